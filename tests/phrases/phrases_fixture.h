#pragma once
// A main window (built, not loaded) over private subject folders, with captions "C<n>", for the
// phrase tools: subjects whose phrases carry their own sounds, and helpers to list and select.

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <ostream>
#include <string>
#include <vector>

#include "app/frm_main.h"
#include "lrv-content/content_builder.h"
#include "support/app_fixture.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace lrv::test {

class PhrasesFixture : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    FrmMain& main() { return *m_main; }
    TreeView& tree() { return *m_main->TreeFolders; }

    // An installed subject of this edition with the given rows.
    void addSubjectRows(const QString& file, const std::vector<content::PhraseRow>& rows);
    // Create_Folders, Get_Subjects, Get_vSubjects, as start-up runs them.
    void build();
    // Clicks the subject node titled `title` under node 1 and returns its phrase nodes.
    std::vector<int> listSubject(const QString& title);
    // The column of phrase `number` of installed subject `file`, as text; "<null>" for null.
    std::string column(const QString& file, long long number, const std::string& name);
    // The sound file the phrase tools write, and its bytes.
    QString soundPath() const;
    QByteArray soundBytes() const;

    QString m_installed;
    QString m_virtual;
    QPointer<FrmMain> m_main;
};

// Bytes as Qt holds them.
QByteArray toBytes(const content::Bytes& bytes);
// A complete WAVE file of `samples` samples whose tone depends on `seed`, so that two sounds
// differ.
content::Bytes waveOf(std::size_t samples, int seed);

}  // namespace lrv::test
