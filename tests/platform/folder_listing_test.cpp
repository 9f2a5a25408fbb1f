// One pass over a subject folder gives the names the tree lists and the names it cannot list. It
// replaced the toolkit's listing plus a second pass, so the toolkit's listing of the same folder
// stays the measure of what it must give, next to the names written out by hand.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "platform/toolkit/file_list.h"
#include "platform/toolkit/folder_listing.h"

namespace lrv::test {
namespace {

class FolderListingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = QFile::encodeName(m_dir.path()).toStdString() + "/";
        for (const char* name :
             {"apple.ger", "Banana.ger", "cherry.ger", "Z.GER", "a_b.ger", "[x].ger", "zebra.ger",
              "\xc3\x89"
              "clair.ger",  // "Éclair": after "zebra", as lower case compares
              "\xc3\x84rger.ger", "\xc3\xa4nderung.ger",  // "Ärger" after "änderung"
              "notes.txt", "._Banana.ger", ".hidden.ger", "Caf\xe9.ger", ".\xe9.ger"}) {
            touch(name);
        }
        ::mkdir((m_folder + "folder.ger").c_str(), 0755);
        ::mkdir((m_folder + "Ordner\xe9.ger").c_str(), 0755);
        ASSERT_EQ(::symlink((m_folder + "cherry.ger").c_str(), (m_folder + "link.ger").c_str()), 0);
        ASSERT_EQ(::symlink((m_folder + "folder.ger").c_str(), (m_folder + "dirlink.ger").c_str()),
                  0);
        ASSERT_EQ(::symlink((m_folder + "gone.ger").c_str(), (m_folder + "broken.ger").c_str()), 0);
        ASSERT_EQ(::mkfifo((m_folder + "pipe.ger").c_str(), 0644), 0);
    }
    void TearDown() override {
        std::filesystem::remove_all(m_folder);  // Qt could not remove what it cannot name
    }

    void touch(const char* name) {
        const int fd = ::open((m_folder + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
    QString path() const { return m_dir.path(); }

    QTemporaryDir m_dir;
    std::string m_folder;
};

struct ListingCase {
    const char* pattern;
    QStringList names;
    QStringList unreadable;
};

TEST_F(FolderListingTest, GivesTheFilesTheToolkitListsAndTheNamesItCannot) {
    const QString eclair = QString::fromUtf8(
        "\xc3\x89"
        "clair.ger");
    const QString cafe = QString::fromUtf8("Caf\xc3\xa9.ger");
    const QString umlauts[] = {QString::fromUtf8("\xc3\xa4nderung.ger"),
                               QString::fromUtf8("\xc3\x84rger.ger")};
    const ListingCase cases[] = {
        // Letter case ignored in names and endings; hidden files, folders (and links to one),
        // broken links and pipes left out; a link to a file in.
        {"*.ger",
         {"[x].ger", "a_b.ger", "apple.ger", "Banana.ger", "cherry.ger", "link.ger", "Z.GER",
          "zebra.ger", umlauts[0], umlauts[1], eclair},
         {cafe}},
        {"*.GER",
         {"[x].ger", "a_b.ger", "apple.ger", "Banana.ger", "cherry.ger", "link.ger", "Z.GER",
          "zebra.ger", umlauts[0], umlauts[1], eclair},
         {cafe}},
        {"*.txt;*.ger",
         {"[x].ger", "a_b.ger", "apple.ger", "Banana.ger", "cherry.ger", "link.ger", "notes.txt",
          "Z.GER", "zebra.ger", umlauts[0], umlauts[1], eclair},
         {cafe}},
        // Wildcards other than a leading "*".
        {"?.ger", {"Z.GER"}, {}},
        {"[a-b]*.g?r", {"a_b.ger", "apple.ger", "Banana.ger"}, {}},
        {"*.vger", {}, {}},
    };
    for (const ListingCase& c : cases) {
        const QString pattern = QLatin1String(c.pattern);
        const FolderListing listing = listFolder(path(), pattern);
        EXPECT_EQ(listing.names, c.names) << c.pattern;
        EXPECT_EQ(listing.unreadable, c.unreadable) << c.pattern;
        QDir dir(path());
        dir.setNameFilters(pattern.split(QLatin1Char(';')));
        dir.setFilter(QDir::Files);
        dir.setSorting(QDir::Name | QDir::IgnoreCase);
        EXPECT_EQ(listing.names, dir.entryList()) << c.pattern;
    }
    EXPECT_EQ(listFolder(path() + QStringLiteral("/nowhere"), QStringLiteral("*.ger")).names,
              QStringList());
}

TEST_F(FolderListingTest, AFileListKeepsTheNamesItCannotListUntilItsNextListing) {
    FileList list;
    list.setPath(path());
    list.setPattern(QStringLiteral("*.ger"));
    list.Refresh();
    EXPECT_EQ(list.ListCount(), 11);
    EXPECT_EQ(list.unreadable(), QStringList{QString::fromUtf8("Caf\xc3\xa9.ger")});
    list.setPath(path() + QStringLiteral("/nowhere"));
    list.Refresh();
    EXPECT_TRUE(list.unreadable().isEmpty());
}

}  // namespace
}  // namespace lrv::test
