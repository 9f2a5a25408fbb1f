/*
 * Implements EditorFixture. SetUp prepares a course and three private folders, puts an empty
 * virtual-subject custom.tpl in the program folder, and points the program directory at that
 * folder. It then builds a main window over the installed and virtual folders. The helpers write
 * subject files, walk TreeView nodes by text, read a subject database as text rows and drive the
 * right tree's label edit. open() must run before any helper that reaches the editor. TearDown
 * stops the editor's timers, deletes both windows and clears the program-directory override.
 */
#include "editor/editor_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "app/shared_state.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "platform/services.h"

namespace lrv::test {

void EditorFixture::SetUp() {
    AppFixture::SetUp();
    setUpCourse(184);
    m_program = makeFolder(QStringLiteral("program"));
    m_installed = makeFolder(QStringLiteral("installed"));
    m_virtual = makeFolder(QStringLiteral("virtual"));
    // An empty subject list gives a file with the schema and no subjects.
    content::makeVirtualSubjectFile((m_program + "custom.tpl").toStdString(), {});
    modMain::overrideProgramDir(m_program);
    m_main = makeMainWindow(m_installed, m_virtual);
}

void EditorFixture::TearDown() {
    if (m_editor) {
        // Both timers are stopped before the window is deleted, so no timeout reaches it during
        // deletion.
        m_editor->TimerEdit->stop();
        m_editor->Timer1->stop();
    }
    // QPointer::data() is null once the window is gone, and deleting a null pointer does nothing.
    delete m_editor.data();
    delete m_main.data();
    // An empty QString clears the override set in SetUp.
    modMain::overrideProgramDir(QString());
    AppFixture::TearDown();
}

void EditorFixture::addSubject(const QString& file, int phraseCount, const content::OptText& code) {
    std::vector<content::PhraseRow> rows;
    for (int i = 1; i <= phraseCount; ++i) {
        const std::string n = std::to_string(i);
        // Phrase i gets a sound of size argument 40 + i. Phrase 3, for example, carries
        // tinyWav(43), which the window tests compare against.
        rows.push_back({"p" + n, "t" + n, "u" + n, content::tinyWav(40 + size_t(i)), 0});
    }
    content::makeInstalledSubject((m_installed + file).toStdString(), code, rows);
}

std::vector<long long> EditorFixture::addVirtualFile(
    const QString& file, const std::vector<content::VirtualSubjectRow>& subjects) {
    return content::makeVirtualSubjectFile((m_virtual + file).toStdString(), subjects);
}

std::vector<content::VirtualPhraseRow> EditorFixture::refs(const std::string& file, int count) {
    std::vector<content::VirtualPhraseRow> out;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        out.push_back({file, i, "p" + n, "t" + n, "u" + n});
    }
    return out;
}

FrmCustomSubject& EditorFixture::open() {
    m_editor = &FrmCustomSubject::load(*m_main);
    m_editor->Show();
    QApplication::processEvents();
    return *m_editor;
}

// Node numbers start at 1, and parent 0 stands for the top level. Each level takes the first node,
// in index order, whose parent is the node found at the level before and whose text matches. The
// walk returns 0 as soon as a level has no match, and also returns 0 for an empty path.
int EditorFixture::find(const TreeView& tree, const QStringList& path) {
    int parent = 0;
    for (const QString& text : path) {
        int found = 0;
        for (int i = 1; i <= tree.count() && found == 0; ++i) {
            if (tree.parentOf(i) == parent && tree.text(i) == text) {
                found = i;
            }
        }
        if (found == 0) {
            return 0;
        }
        parent = found;
    }
    return parent;
}

QStringList EditorFixture::childTexts(const TreeView& tree, int node) {
    QStringList texts;
    for (int child : tree.children(node)) {
        texts.push_back(tree.text(child));
    }
    return texts;
}

// The database is opened with the subject connection string, so only subject-kind files can be
// read this way.
QStringList EditorFixture::rows(const QString& path, const std::string& sql) {
    data::Connection c(data::Subject_Connection_String(path.toStdString()));
    data::Recordset rs(c, sql);
    QStringList out;
    for (; !rs.eof(); rs.moveNext()) {
        QStringList cols;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            cols.push_back(QString::fromStdString(rs.field(i).text()));
        }
        out.push_back(cols.join(QLatin1Char('|')));
    }
    return out;
}

namespace {
// A running label edit shows up as a visible QLineEdit child of the tree. Hidden line edits are
// skipped.
QLineEdit* runningEdit(const TreeView& tree) {
    for (QLineEdit* line : tree.findChildren<QLineEdit*>()) {
        if (line->isVisible()) {
            return line;
        }
    }
    return nullptr;
}
}  // namespace

bool EditorFixture::editing() {
    return runningEdit(right()) != nullptr;
}

void EditorFixture::finishEdit(const QString& text, Qt::Key key) {
    QLineEdit* line = runningEdit(right());
    ASSERT_NE(line, nullptr) << "no label edit is running";
    line->setText(text);
    // The key goes to the line edit itself. processEvents then runs the handlers that the key
    // triggers.
    QTest::keyClick(line, key);
    QApplication::processEvents();
}

}  // namespace lrv::test
