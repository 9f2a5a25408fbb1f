/*
 * Builds the world the activity tests run in. SetUp sets fixed session globals and makes four
 * private folders, then creates a main window over the installed and virtual subject folders, with
 * its activity list pointed at the activities folder. The helpers write installed subjects,
 * virtual subject files and shell-script activity programs with their picture databases. Tests
 * call build() after adding them, to load everything in start-up order. Tree lookups find nodes by
 * their text, and the study-set readers with expectedHeader let tests compare the file a launch
 * writes.
 */
#include "activities/activities_fixture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include "activities/study_set.h"
#include "app/shared_state.h"
#include "catalogue/subject_tree.h"

namespace lrv::test {

void ActivitiesFixture::SetUp() {
    AppFixture::SetUp();
    setUpCourse(169);
    TargetLanguage = QStringLiteral("German");
    CurrentUser = QStringLiteral("Ana Díaz");
    EditionLevel = 3;
    // AppDataDir is set before the window is made; expectedHeader later builds the users file path
    // from it.
    AppDataDir = makeFolder(QStringLiteral("appdata"));
    m_installed = makeFolder(QStringLiteral("installed"));
    m_virtual = makeFolder(QStringLiteral("virtual"));
    m_activities = makeFolder(QStringLiteral("Activities"));
    // The window is created only after every folder exists and the session globals are set.
    m_main = makeMainWindow(m_installed, m_virtual);
    main().ActivitiesDir = m_activities;
    main().FileAct.setPath(m_activities);
}

void ActivitiesFixture::TearDown() {
    // Study files are deleted while the window still exists, before the base fixture tears down.
    modMain::Delete_Study_Files();
    delete m_main.data();
    AppFixture::TearDown();
}

void ActivitiesFixture::addSubject(const QString& file, int phraseCount,
                                   const content::OptText& code) {
    std::vector<content::PhraseRow> rows;
    // Phrase i gets the texts "p<i>", "t<i>" and "u<i>" and a sound of 100 + i samples; for
    // example, phraseCount 2 gives "p1", "t1", "u1" with 101 samples, then "p2", "t2", "u2" with
    // 102.
    for (int i = 1; i <= phraseCount; ++i) {
        const std::string n = std::to_string(i);
        rows.push_back({"p" + n, "t" + n, "u" + n, content::tinyWav(100 + i), 0});
    }
    addSubjectRows(file, rows, code);
}

void ActivitiesFixture::addSubjectRows(const QString& file,
                                       const std::vector<content::PhraseRow>& rows,
                                       const content::OptText& code) {
    content::makeInstalledSubject((m_installed + file).toStdString(), code, rows);
}

void ActivitiesFixture::addVirtualFile(const QString& file,
                                       const std::vector<content::VirtualSubjectRow>& subjects) {
    content::makeVirtualSubjectFile((m_virtual + file).toStdString(), subjects);
}

content::Bytes ActivitiesFixture::pngBytes(QColor color) {
    // One uniform colour means any pixel a test reads, such as (2, 2), gives that colour.
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return content::Bytes(bytes.begin(), bytes.end());
}

void ActivitiesFixture::addActivity(const QString& program, const QString& script) {
    QFile file(m_activities + program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The shebang line lets the system run the file as a shell script.
    file.write("#!/bin/sh\n" + script.toUtf8());
    file.close();
    // Execute bits for owner, group and others are added so the launcher can start it.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                        QFileDevice::ExeOther);
    // Four pictures: blue and yellow, the resting and lit pictures in the bEnglish column, then
    // red and green, the same pair in the bSpanish column (the Catalogue tests rely on this).
    content::makeActivityConfig(ActivityPanel::configPath(m_activities, program).toStdString(),
                                pngBytes(Qt::blue), pngBytes(Qt::yellow), pngBytes(Qt::red),
                                pngBytes(Qt::green));
}

void ActivitiesFixture::build() {
    // The order is folders, installed subjects, virtual subjects, then the activity list.
    // LastActIndex becomes the last program's index: 3 programs give 2, and none gives -1.
    main().subjects().Create_Folders();
    main().subjects().Get_Subjects();
    main().subjects().Get_vSubjects();
    main().FileAct.Refresh();
    main().LastActIndex = static_cast<short>(main().FileAct.ListCount() - 1);
}

int ActivitiesFixture::childByText(int parent, const QString& text) {
    std::vector<int> nodes;
    // Only with parent 0 does this loop run, gathering the root nodes by scanning every node index
    // from 1 for a parent of 0.
    for (int i = 1; parent == 0 && i <= tree().count(); ++i) {
        if (tree().parentOf(i) == 0) {
            nodes.push_back(i);
        }
    }
    // Returns the first child with that text; 0 when nothing matches.
    for (int child : parent == 0 ? nodes : tree().children(parent)) {
        if (tree().text(child) == text) {
            return child;
        }
    }
    return 0;
}

int ActivitiesFixture::installedNode(const QString& title) {
    return childByText(TreeNode::InstalledSubjects, title);
}

int ActivitiesFixture::virtualNode(const QString& folder, const QString& subject) {
    const int file = childByText(0, folder);
    if (file == 0) {
        return 0;
    }
    // The folder is expanded before its children are searched for the subject.
    tree().setExpanded(file, true);
    return childByText(file, subject);
}

QByteArray ActivitiesFixture::studySetBytes() {
    QFile file(modMain::studySetFilePath());
    // An empty array when the file cannot be opened, e.g. before any launch wrote it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList ActivitiesFixture::studySetLines() {
    // Splitting text that ends in CR LF leaves an empty last piece, which is dropped: "a\r\nb\r\n"
    // gives "a", "b", "" and then "a", "b".
    QStringList lines = QString::fromUtf8(studySetBytes()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

QByteArray ActivitiesFixture::expectedHeader(const QString& subject, int count) const {
    // One CR LF line per field: the process id, the program code, the title, the languages,
    // SetUp's user, the subject, the count, the users file, five EMPTY lines, and SetUp's edition
    // level written as " 3 ".
    const QString pid = QString::number(QCoreApplication::applicationPid());
    return (pid + "\r\nlrvger\r\nLorvanta German\r\nEnglish\r\nGerman\r\nAna Díaz\r\n" + subject +
            "\r\n" + QString::number(count) + "\r\n" + AppDataDir +
            "Users.dat\r\nEMPTY\r\nEMPTY\r\nEMPTY\r\nEMPTY\r\nEMPTY\r\n 3 \r\n")
        .toUtf8();
}

}  // namespace lrv::test
