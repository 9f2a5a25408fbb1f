#include "activities/study_set.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "app/shared_state.h"
#include "data/schema.h"
#include "platform/folders.h"
#include "platform/services.h"

namespace lrv::modMain {

QString StudySubjectText;
QStringList StudyFurtherChoices;

namespace {
QString handleText() {
    return QString::number(QCoreApplication::applicationPid());
}

void addLine(QByteArray& out, const QString& line) {
    out += line.toUtf8();
    out += "\r\n";
}

// Quotes inside the value are written as they are, not doubled: activities read the text
// between the first and the last quote of the line.
void addQuoted(QByteArray& out, const QString& value) {
    addLine(out, QLatin1Char('"') + value + QLatin1Char('"'));
}
}  // namespace

QString studySetFileName() {
    return QStringLiteral("~lrv") + handleText() + QStringLiteral(".txt");
}

QString studySetFilePath() {
    return Get_Temp_Path() + studySetFileName();
}

QString studySoundFilePath(int slot) {
    return Get_Temp_Path() + QStringLiteral("~lrv") + handleText() + QString::number(slot) +
           QStringLiteral(".wav");
}

QString studyKeysFilePath() {
    return Get_Temp_Path() + QStringLiteral("~lrv") + handleText() + QStringLiteral(".keys");
}

QString studyChoicesFilePath() {
    return Get_Temp_Path() + QStringLiteral("~lrv") + handleText() + QStringLiteral(".choices");
}

QStringList studyFilePaths() {
    QStringList paths;
    for (int n = 1; n <= StudyCount; ++n) {
        paths.append(studySoundFilePath(n));
    }
    paths.append(studyKeysFilePath());
    paths.append(studyChoicesFilePath());
    paths.append(studySetFilePath());
    return paths;
}

void Delete_Study_Files() {
    for (const QString& path : studyFilePaths()) {
        QFile::remove(path);
    }
}

QString printForm(int number) {
    return (number < 0 ? QStringLiteral("-") : QStringLiteral(" ")) +
           QString::number(number < 0 ? -qint64(number) : qint64(number)) + QLatin1Char(' ');
}

QByteArray studySetText() {
    QByteArray out;
    addLine(out, handleText());
    addLine(out, ProgramCode);
    addLine(out, ProductTitle);
    addLine(out, LearnerLanguage);
    addLine(out, TargetLanguage);
    addLine(out, CurrentUser);
    addLine(out, StudySubjectText);
    addLine(out, QString::number(StudyCount));
    addLine(out, AppDataDir + QLatin1String(data::kUserDatabaseFileName));
    for (int i = 0; i < 5; ++i) {
        addLine(out, QStringLiteral("EMPTY"));
    }
    addLine(out, printForm(EditionLevel));
    for (int n = 1; n <= StudyCount && n < static_cast<int>(StudySet.size()); ++n) {
        const StudyItem& item = StudySet[static_cast<size_t>(n)];
        addQuoted(out, item.phrase);
        addQuoted(out, item.translation);
        addQuoted(out, item.translation2);
        addQuoted(out, item.soundFile);
    }
    return out;
}

QByteArray studyKeysText() {
    QByteArray out;
    for (int n = 1; n <= StudyCount && n < static_cast<int>(StudySet.size()); ++n) {
        const StudyItem& item = StudySet[static_cast<size_t>(n)];
        addLine(out, QString::number(item.phraseNo) + QLatin1Char('\t') + item.subjectFile);
    }
    return out;
}

QByteArray studyChoicesText() {
    QByteArray out;
    for (QString choice : StudyFurtherChoices) {
        choice.replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        addLine(out, choice);
    }
    return out;
}

namespace {

// Written aside and renamed into place, so that a full or read-only folder never leaves half a
// file for an activity to read. No flush to the disk: the files are temporary, and the rename
// alone already makes them appear whole.
void writeWhole(const QString& path, const QByteArray& bytes) {
    const QString aside = path + QStringLiteral(".part");
    QFile file(aside);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
    int error = errno;
    const QString reason = file.errorString();
    file.close();
    const bool renamed = written && std::rename(QFile::encodeName(aside).constData(),
                                                QFile::encodeName(path).constData()) == 0;
    if (!renamed) {
        error = written ? errno : error;
        QFile::remove(aside);
        throwWriteFailure(path, written ? QStringLiteral("the file could not be renamed") : reason,
                          error);
    }
}

}  // namespace

void Write_Study_File() {
    // The files beside it first: once the study set is there, everything it stands for is.
    writeWhole(studyKeysFilePath(), studyKeysText());
    writeWhole(studyChoicesFilePath(), studyChoicesText());
    writeWhole(studySetFilePath(), studySetText());
}

}  // namespace lrv::modMain
