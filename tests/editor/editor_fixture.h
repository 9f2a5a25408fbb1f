#pragma once
// A main window (built, not loaded) over private subject folders and a program folder holding
// custom.tpl, with captions "C<n>", and the editor loaded for it on demand.

#include <QPointer>
#include <QString>
#include <ostream>
#include <string>
#include <vector>

#include "app/frm_main.h"
#include "editor/editor_trees.h"
#include "editor/folder_commands.h"
#include "editor/frm_custom_subject.h"
#include "editor/phrase_copy.h"
#include "lrv-content/content_builder.h"
#include "support/app_fixture.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace lrv::test {

class EditorFixture : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // An installed subject with phrases "p<i>", "t<i>", "u<i>" and a small sound each.
    void addSubject(const QString& file, int phraseCount, const content::OptText& code = "lrvger");
    std::vector<long long> addVirtualFile(const QString& file,
                                          const std::vector<content::VirtualSubjectRow>& subjects);
    // `count` phrase references to subject `file`, numbered from 1.
    static std::vector<content::VirtualPhraseRow> refs(const std::string& file, int count);

    // Loads and shows the editor.
    FrmCustomSubject& open();
    FrmCustomSubject& win() { return *m_editor; }
    TreeView& left() { return *m_editor->TreeSubjects; }
    TreeView& right() { return *m_editor->TreeVirtual; }

    // The node of `tree` at the given path of texts from the top ("Travel", "Food", ...); 0 if
    // none.
    static int find(const TreeView& tree, const QStringList& path);
    // The texts of the children of a node, in order.
    static QStringList childTexts(const TreeView& tree, int node);

    // Rows of an SQL query on a subject database, each as its columns joined by "|".
    QStringList rows(const QString& path, const std::string& sql);
    QString vpath(const QString& folder) const { return m_virtual + folder + ".vger"; }

    // Types `text` into the running label edit of the right tree and presses `key`.
    void finishEdit(const QString& text, Qt::Key key = Qt::Key_Return);
    bool editing();

    // Answers the next modal window by closing it.
    void closeNextModal() {
        port.onNextModal([](Form& form) { form.Unload(); });
    }

    QString m_program;
    QString m_installed;
    QString m_virtual;
    QPointer<FrmMain> m_main;
    QPointer<FrmCustomSubject> m_editor;
};

}  // namespace lrv::test
