/*
 * Test fixture for the phrase tools: SetUp builds on the base fixture with course 184, makes an
 * installed and a virtual subject folder, and opens a main window over both, while TearDown
 * deletes that window before the base teardown. Tests write installed subject databases with
 * addSubjectRows, run the start-up subject loading with build, and pick a subject in the folder
 * tree with listSubject. They check results by reading a phrase's column back through SQL, or the
 * bytes of the sound file the tools write. The free functions turn content bytes into Qt bytes and
 * make WAVE data that differs by seed.
 */
#include "phrases/phrases_fixture.h"

#include <QFile>

#include "app/shared_state.h"
#include "catalogue/subject_browser.h"
#include "catalogue/subject_tree.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"

namespace lrv::test {

void PhrasesFixture::SetUp() {
    AppFixture::SetUp();
    // Each test starts from course 184, before the folders and the window that uses them are made.
    setUpCourse(184);
    m_installed = makeFolder(QStringLiteral("installed"));
    m_virtual = makeFolder(QStringLiteral("virtual"));
    m_main = makeMainWindow(m_installed, m_virtual);
    // The administrator's menu, as a login leaves it.
    main().mnuOption->setEnabled(true);
}

void PhrasesFixture::TearDown() {
    // The QPointer gives null if the window was already destroyed, so the delete then does
    // nothing; the window goes before the base teardown runs.
    delete m_main.data();
    AppFixture::TearDown();
}

void PhrasesFixture::addSubjectRows(const QString& file,
                                    const std::vector<content::PhraseRow>& rows) {
    // The file name is appended straight to the folder path with no separator added, so `file` is
    // a bare name inside the installed folder.
    content::makeInstalledSubject((m_installed + file).toStdString(), "lrvger", rows);
}

void PhrasesFixture::build() {
    main().subjects().Create_Folders();
    main().subjects().Get_Subjects();
    main().subjects().Get_vSubjects();
}

std::vector<int> PhrasesFixture::listSubject(const QString& title) {
    // Only direct children of node 1 are searched, and the first node whose text matches wins; the
    // node is clicked before its children are read.
    for (int child : tree().children(1)) {
        if (tree().text(child) == title) {
            tree().clickNode(child);
            return tree().children(child);
        }
    }
    // A non-fatal failure: the test goes on with an empty list.
    ADD_FAILURE() << "no subject " << title.toStdString();
    return {};
}

std::string PhrasesFixture::column(const QString& file, long long number, const std::string& name) {
    data::Connection c(data::Subject_Connection_String((m_installed + file).toStdString()));
    // The phrase number is written into the query text, and only the first matching row is read.
    data::Recordset rs(c, "SELECT * FROM tblPhrases where pkPhraseNo =" + std::to_string(number));
    if (rs.eof()) {
        return "<no row>";
    }
    const data::Field f = rs.field(name);
    return f.isNull() ? "<null>" : f.text();
}

QString PhrasesFixture::soundPath() const {
    return path(QStringLiteral("tmp/~selectedphrase.wav"));
}

QByteArray PhrasesFixture::soundBytes() const {
    QFile f(soundPath());
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray toBytes(const content::Bytes& bytes) {
    // QByteArray copies the bytes, so the result does not depend on `bytes` living on.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

content::Bytes waveOf(std::size_t samples, int seed) {
    content::Bytes wave = content::tinyWav(samples);
    // Mark the samples (after the 44-byte header) so that sounds of equal length differ.
    for (std::size_t i = 44; i < wave.size(); i += 7) {
        wave[i] = static_cast<unsigned char>(seed + i);
    }
    return wave;
}

}  // namespace lrv::test
