#pragma once
// A main window (built, not loaded: no start-up runs) over private subject folders, with
// captions "C<n>" so that every text shows which caption it came from.

#include <QPointer>
#include <QString>
#include <ostream>
#include <string>
#include <vector>

#include "app/frm_main.h"
#include "catalogue/subject_browser.h"
#include "catalogue/subject_tree.h"
#include "lrv-content/content_builder.h"
#include "support/app_fixture.h"

// Failure messages show texts rather than bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace lrv::test {

class CatalogueFixture : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    FrmMain& main() { return *m_main; }
    TreeView& tree() { return *m_main->TreeFolders; }
    SubjectTree& subjects() { return m_main->subjects(); }
    SubjectBrowser& browser() { return m_main->browser(); }

    // An installed subject of this edition with phrases "p<i>", "t<i>", "u<i>".
    void addSubject(const QString& file, int phraseCount, const content::OptText& code = "lrvger");
    void addSubjectRows(const QString& file, const std::vector<content::PhraseRow>& rows,
                        const content::OptText& code = "lrvger");
    // A virtual subject file; returns the ids of its subjects.
    std::vector<long long> addVirtualFile(const QString& file,
                                          const std::vector<content::VirtualSubjectRow>& subjects);
    // A file of random bytes.
    void addJunk(const QString& path);
    // A database with the subject password and only the given SQL schema.
    void addBareSubjectDb(const QString& path, const std::string& schemaSql);

    // Create_Folders, Get_Subjects, Get_vSubjects, as start-up runs them.
    void build();
    // The child of `parent` whose text is `text`; 0 when none.
    int childByText(int parent, const QString& text);
    // Answers from a list, in turn; the last one repeats.
    void seedRandom(std::vector<double> values);

    QString m_installed;
    QString m_virtual;
    QPointer<FrmMain> m_main;
};

}  // namespace lrv::test
