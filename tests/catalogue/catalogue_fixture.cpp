/*
 * Builds the catalogue tests' world: SetUp makes the installed and virtual subject folders and a
 * main window over them, and the add helpers write subject databases, virtual subject files or
 * junk into those folders for build() to scan. TearDown deletes the window before AppFixture's own
 * teardown.
 */
#include "catalogue/catalogue_fixture.h"

#include <QFile>
#include <memory>

#include "app/shared_state.h"
#include "data/connection.h"
#include "data/connection_string.h"

namespace lrv::test {

void CatalogueFixture::SetUp() {
    AppFixture::SetUp();
    setUpCourse(149);
    m_installed = makeFolder(QStringLiteral("installed"));
    m_virtual = makeFolder(QStringLiteral("virtual"));
    m_main = makeMainWindow(m_installed, m_virtual);
}

void CatalogueFixture::TearDown() {
    // QPointer reads null if the window was already deleted, and deleting null does nothing.
    delete m_main.data();
    AppFixture::TearDown();
}

void CatalogueFixture::addSubject(const QString& file, int phraseCount,
                                  const content::OptText& code) {
    std::vector<content::PhraseRow> rows;
    // For phraseCount 2 the rows are {"p1","t1","u1"} and {"p2","t2","u2"}; 0 or less gives no
    // rows.
    for (int i = 1; i <= phraseCount; ++i) {
        const std::string n = std::to_string(i);
        rows.push_back({"p" + n, "t" + n, "u" + n, {}, 0});
    }
    addSubjectRows(file, rows, code);
}

void CatalogueFixture::addSubjectRows(const QString& file,
                                      const std::vector<content::PhraseRow>& rows,
                                      const content::OptText& code) {
    // The file name is appended to the folder path as it stands, with no separator added.
    content::makeInstalledSubject((m_installed + file).toStdString(), code, rows);
}

std::vector<long long> CatalogueFixture::addVirtualFile(
    const QString& file, const std::vector<content::VirtualSubjectRow>& rows) {
    return content::makeVirtualSubjectFile((m_virtual + file).toStdString(), rows);
}

void CatalogueFixture::addJunk(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray bytes;
    // 4096 bytes from a fixed formula, the same on every run.
    for (int i = 0; i < 4096; ++i) {
        bytes.append(char((i * 7919 + 13) & 0xFF));
    }
    f.write(bytes);
}

void CatalogueFixture::addBareSubjectDb(const QString& path, const std::string& schemaSql) {
    data::createDatabase(path.toStdString(), data::kSubjectPassword);
    data::Connection c(data::Subject_Connection_String(path.toStdString()));
    // With an empty schema the database keeps only its password and has no tables.
    if (!schemaSql.empty()) {
        c.execute(schemaSql);
    }
}

void CatalogueFixture::build() {
    subjects().Create_Folders();
    subjects().Get_Subjects();
    subjects().Get_vSubjects();
}

int CatalogueFixture::childByText(int parent, const QString& text) {
    // Returns the first match in display order.
    for (int child : tree().children(parent)) {
        if (tree().text(child) == text) {
            return child;
        }
    }
    return 0;
}

void CatalogueFixture::seedRandom(std::vector<double> values) {
    // Both are shared, so every copy of the lambda reads and advances the same position: with
    // {0.2, 0.7} the calls give 0.2, 0.7, 0.7 and so on.
    auto list = std::make_shared<std::vector<double>>(std::move(values));
    auto next = std::make_shared<size_t>(0);
    browser().setRandomSource([list, next] {
        const double v = (*list)[std::min(*next, list->size() - 1)];
        ++*next;
        return v;
    });
}

}  // namespace lrv::test
