// Where the data folder goes: the program folder when it can be written, else the local
// application data folder (seeded once), else the temp folder. The read-only case runs for
// real: as root, the test drops to the "nobody" user for the call, since root writes anywhere.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cstdio>
#include <filesystem>

#include "platform/folders.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/toolkit/folder_listing.h"
#include "platform_fixture.h"
#include "support/small_disk.h"
#include "support/unprivileged.h"

namespace lrv::test {
namespace {

// Whether the effective user may write into folder (access() would ask for the real user).
bool writable(const QString& folder) {
    // faccessat with AT_EACCESS checks the effective user, the one Unprivileged switches to; any
    // failure, a missing folder included, reads as not writable.
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) == 0;
}

// Each test gets a program folder holding "Virtual Subjects/Travel/Hotel.vger" with "v1", and the
// code under test is pointed at it through overrideProgramDir.
class Folders : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // Captions 10 and 11 name the "Subjects" and "Virtual Subjects" folders that Set_Paths
        // appends; MissingCaptionsAreReportedAndLaterFoldersStayEmpty shows what happens without
        // them.
        loadCaptions();
        // The returned path ends in a slash, which the concatenations here and the expected values
        // rely on.
        m_program = makeFolder(QStringLiteral("program"));
        makeFolder(QStringLiteral("program/Virtual Subjects/Travel"));
        writeFile(m_program + QStringLiteral("Virtual Subjects/Travel/Hotel.vger"), "v1");
        modMain::overrideProgramDir(m_program);
    }
    void TearDown() override {
        // An empty string drops the override, so later tests see the real program folder again.
        modMain::overrideProgramDir(QString());
        ::chmod(QFile::encodeName(m_program).constData(), 0755);
        PlatformFixture::TearDown();
    }

    // Creates or truncates the file; it is closed when f is destroyed at the end of the call.
    static void writeFile(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened reads as empty, so it never equals any of the non-empty
    // contents the tests expect.
    static QByteArray readFile(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Makes the program folder read-only for the user the test runs the code as; the folders
    // that user must write get that user as owner.
    void makeProgramReadOnly(const QStringList& writable) {
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        ::chmod(QFile::encodeName(m_program).constData(), 0555);
        // The earlier chmod of the test folder to 0755 lets the other user reach what is inside
        // it. Only root needs ownership handed over: after the switch those folders stay writable
        // while the 0555 program folder does not.
        if (::geteuid() == 0) {
            for (const QString& folder : writable) {
                ASSERT_TRUE(giveToOrdinaryUser(path(folder)));
            }
        }
    }

    // Only the activities folder comes back through the out-parameter; the other folders land in
    // AppDataDir, InstalledSubjectsDir and VirtualSubjectsDir, which the tests read afterwards.
    QString setPaths() {
        QString activities;
        Set_Paths(activities);
        return activities;
    }

    QString m_program;
};

// With a writable program folder every data folder sits inside it, the write probe leaves no
// test.txt behind, and nothing is copied or shown.
TEST_F(Folders, WritableProgramFolderHoldsTheData) {
    const QString activities = setPaths();
    EXPECT_EQ(AppDataDir, m_program);
    EXPECT_EQ(InstalledSubjectsDir, m_program + QStringLiteral("Subjects/"));
    EXPECT_EQ(VirtualSubjectsDir, m_program + QStringLiteral("Virtual Subjects/"));
    EXPECT_EQ(activities, m_program + QStringLiteral("Activities/"));
    EXPECT_FALSE(QFile::exists(m_program + QStringLiteral("test.txt")));
    // Nothing was created or copied.
    EXPECT_TRUE(QDir(path(QStringLiteral("data"))).isEmpty());
    EXPECT_TRUE(port.messages().empty());
}

// The probe uses the name "test.txt"; one that is already there must keep its content, and no
// other file may be left beside it.
TEST_F(Folders, WriteTestKeepsAUsersOwnTestFile) {
    writeFile(m_program + QStringLiteral("test.txt"), "mine");
    EXPECT_FALSE(Is_Read_Only_Folder(m_program));
    EXPECT_EQ(readFile(m_program + QStringLiteral("test.txt")), QByteArray("mine"));
    EXPECT_EQ(QDir(m_program).entryList(QDir::Files), QStringList{QStringLiteral("test.txt")});
}

// A folder that does not exist cannot take the probe's file, so it counts as read-only.
TEST_F(Folders, MissingFolderCountsAsReadOnly) {
    EXPECT_TRUE(Is_Read_Only_Folder(path(QStringLiteral("nowhere/"))));
}

TEST_F(Folders, ReadOnlyProgramFolderForReal) {
    makeProgramReadOnly({QStringLiteral("data"), QStringLiteral("tmp")});
    const QString dataHome = path(QStringLiteral("data"));
    const QString seeded = dataHome + QStringLiteral("/Lorvanta German/Virtual Subjects/");
    {
        // The ordinary user is scoped to these braces; the chmod and writes after the block need
        // the test's own user.
        Unprivileged user;
        if (!user.ok()) {
            GTEST_SKIP() << "cannot run as an ordinary user here";
        }
        // On a file system without permission checks the 0555 mode means nothing, so the read-only
        // path cannot be reached and the test skips.
        if (writable(m_program)) {
            GTEST_SKIP() << "the program folder stays writable (no permission checks here)";
        }
        EXPECT_TRUE(Is_Read_Only_Folder(m_program));

        // First run: the data folder is made and seeded.
        setPaths();
        // The data folder is the application data folder plus ProductTitle and a slash.
        EXPECT_EQ(AppDataDir, dataHome + QStringLiteral("/Lorvanta German/"));
        EXPECT_EQ(VirtualSubjectsDir, seeded);
        // Installed subjects are still read from the program folder; only Virtual Subjects is
        // copied.
        EXPECT_EQ(InstalledSubjectsDir, m_program + QStringLiteral("Subjects/"));
        EXPECT_EQ(readFile(seeded + QStringLiteral("Travel/Hotel.vger")), QByteArray("v1"));
        EXPECT_TRUE(port.messages().empty());
    }
    // The shipped folder changes (an update), and the user changed the copy.
    ::chmod(QFile::encodeName(m_program).constData(), 0755);
    writeFile(m_program + QStringLiteral("Virtual Subjects/Travel/Hotel.vger"), "v2");
    writeFile(m_program + QStringLiteral("Virtual Subjects/New.vger"), "new");
    ::chmod(QFile::encodeName(m_program).constData(), 0555);
    {
        // The first block already proved the switch works here, so a failure now is an error
        // rather than a skip.
        Unprivileged user;
        ASSERT_TRUE(user.ok());
        // Second run: left as it is.
        setPaths();
        // Seeding happens only while the copy is missing: the existing copy keeps v1 and does not
        // receive New.vger.
        EXPECT_EQ(VirtualSubjectsDir, seeded);
        EXPECT_EQ(readFile(seeded + QStringLiteral("Travel/Hotel.vger")), QByteArray("v1"));
        EXPECT_FALSE(QFile::exists(seeded + QStringLiteral("New.vger")));
    }
}

TEST_F(Folders, WithoutApplicationDataFolderTheTempFolderHoldsTheData) {
    // The data folder cannot be created: a file stands where it would be.
    writeFile(path(QStringLiteral("blocker")), "x");
    // A path under a regular file cannot be made into folders, so creating the data folder fails.
    qputenv("XDG_DATA_HOME", path(QStringLiteral("blocker/share")).toUtf8());
    // The temp folder does not exist yet either.
    qputenv("TMPDIR", path(QStringLiteral("tmp/missing")).toUtf8());
    makeProgramReadOnly({QStringLiteral("tmp")});
    // The queued answer closes the single error message the fallback shows.
    port.answerNext(MsgAnswer::OK);
    {
        Unprivileged user;
        if (!user.ok() || writable(m_program)) {
            GTEST_SKIP() << "cannot make the program folder read-only here";
        }
        setPaths();
    }
    // The message is checked word for word, with no icon and an empty title.
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_EQ(port.messages()[0].request.text,
              QStringLiteral("Please report the following message to support@lorvanta.example:"
                             "\r\n\r\nError creating the APP DATA FOLDER. The App Data folder "
                             "does not exist"));
    EXPECT_EQ(port.messages()[0].request.icon, MsgIcon::None);
    EXPECT_TRUE(port.messages()[0].request.title.isEmpty());
    // The temp fallback is seeded from the program folder just as the data folder is.
    const QString temp = path(QStringLiteral("tmp/missing/Lorvanta German/"));
    EXPECT_EQ(AppDataDir, temp);
    EXPECT_EQ(VirtualSubjectsDir, temp + QStringLiteral("Virtual Subjects/"));
    EXPECT_EQ(readFile(VirtualSubjectsDir + QStringLiteral("Travel/Hotel.vger")), QByteArray("v1"));
}

TEST_F(Folders, ApplicationDataFolderIsMadeWhenMissing) {
    const QString home = path(QStringLiteral("data/new/share"));
    // The trailing slash is dropped in the result, and the missing "new" parent is created along
    // with it.
    qputenv("XDG_DATA_HOME", (home + QLatin1Char('/')).toUtf8());
    EXPECT_EQ(Get_Application_Data_Folder(), home);
    EXPECT_TRUE(QFileInfo(home).isDir());
    // A relative value is passed over for the default under the home folder.
    qputenv("XDG_DATA_HOME", "relative/share");
    qputenv("HOME", path(QStringLiteral("home")).toUtf8());
    EXPECT_EQ(Get_Application_Data_Folder(), path(QStringLiteral("home/.local/share")));
    EXPECT_TRUE(port.messages().empty());
}

TEST_F(Folders, MissingCaptionsAreReportedAndLaterFoldersStayEmpty) {
    // With no captions, the lookup of folder names fails after AppDataDir is set, and that one
    // error is reported with the "Set_Paths: " prefix.
    Captions.clear();
    port.answerNext(MsgAnswer::OK);
    const QString activities = setPaths();
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_TRUE(port.messages()[0].request.text.startsWith(QStringLiteral("Set_Paths: ")))
        << port.messages()[0].request.text.toStdString();
    EXPECT_EQ(AppDataDir, m_program);  // set before the error
    EXPECT_TRUE(InstalledSubjectsDir.isEmpty());
    EXPECT_TRUE(VirtualSubjectsDir.isEmpty());
    EXPECT_TRUE(activities.isEmpty());
}

// First a real copy of the nested folder, then a copy from a missing source, which must show one
// message and leave neither the target nor a ".partial" sibling.
TEST_F(Folders, CopyFolderCopiesEverythingOrNothing) {
    const QString target = path(QStringLiteral("copy"));
    Copy_Folder(m_program + QStringLiteral("Virtual Subjects"), target);
    EXPECT_EQ(readFile(target + QStringLiteral("/Travel/Hotel.vger")), QByteArray("v1"));

    port.answerNext(MsgAnswer::OK);
    Copy_Folder(path(QStringLiteral("no such folder")), path(QStringLiteral("copy2")));
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_TRUE(port.messages()[0].request.text.startsWith(
        QStringLiteral("An error occurred.\r\n\r\nCopy_Folder: ")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("copy2"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("copy2.partial"))));
}

TEST_F(Folders, AFullDiskIsNoReadOnlyFolder) {
    // 64 << 10 is 65536 bytes; mounting needs root, so elsewhere the test skips.
    SmallDisk disk(path(QStringLiteral("small")).toStdString(), 64 << 10);
    if (!disk.ok()) {
        GTEST_SKIP() << "no small file system can be mounted here (needs root)";
    }
    const QString folder = path(QStringLiteral("small/"));
    ASSERT_TRUE(disk.fill());
    // A write that fails for lack of space does not make the folder read-only.
    EXPECT_FALSE(Is_Read_Only_Folder(folder));
    // A user's own "test.txt" makes the test take a name of its own: still full, not read-only.
    disk.makeRoom();
    writeFile(folder + QStringLiteral("test.txt"), "mine");
    ASSERT_TRUE(disk.fill());
    EXPECT_FALSE(Is_Read_Only_Folder(folder));
    EXPECT_EQ(readFile(folder + QStringLiteral("test.txt")), "mine");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("test.txt")});
    // The program folder on the full disk keeps the data.
    modMain::overrideProgramDir(folder);
    // Set_Paths keeps the data in a program folder that is full but writable.
    setPaths();
    EXPECT_EQ(AppDataDir, folder);
    // What must be written says that the disk is full, in the user's language, and leaves
    // no half copy.
    Captions.redim(157);
    Captions.set(156, QStringLiteral("The disk is full."));
    port.answerNext(MsgAnswer::OK);
    Copy_Folder(m_program + QStringLiteral("Virtual Subjects"), folder + QStringLiteral("copy"));
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_TRUE(port.messages()[0].request.text.contains(
        QStringLiteral("Copy_Folder: The disk is full.\r\n")))
        << port.messages()[0].request.text.toStdString();
    // After the failed copy only the user's file remains: no target and no partial folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("test.txt")});
}

TEST_F(Folders, NamesThatAreNotUtf8AreFoundInAReadableForm) {
    const std::string folder = QFile::encodeName(m_program).toStdString();
    for (const char* name : {"Caf\xe9.ger",
                             "Stra\xdf"
                             "e_und_Caf\xc3\xa9.GER",
                             "\xff.spa", ".\xe9.ger", "Good.ger"}) {
        std::FILE* file = std::fopen((folder + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    ::mkdir((folder + "Ordner\xe9.ger").c_str(), 0755);
    // Only the names given here for the *.ger files are expected; the valid name, the name with a
    // leading dot and the folder are not in the list.
    EXPECT_EQ(listFolder(m_program, QStringLiteral("*.ger")).unreadable,
              (QStringList{QString::fromUtf8("Caf\u00e9.ger"),
                           QString::fromUtf8("Stra\u00dfe_und_Caf\u00e9.GER")}));
    // Adding *.spa brings in the third file, so the count rises from 2 to 3.
    EXPECT_EQ(listFolder(m_program, QStringLiteral("*.ger;*.spa")).unreadable.size(), 3);
    EXPECT_TRUE(
        listFolder(path(QStringLiteral("nowhere")), QStringLiteral("*.ger")).unreadable.isEmpty());
    std::filesystem::remove_all(folder);  // Qt could not remove what it cannot name
}

// Values are kept in an INI file through QSettings; one written as a string list or as raw bytes
// reads back as the caller's default, just as a missing one does.
TEST_F(Folders, RegistryValueThatIsNoStringReadsAsTheDefault) {
    const QString key = modRegistry::ProgramKey();
    modRegistry::Save_Registry_Value(HKEY_CURRENT_USER, key, QStringLiteral("ProgramDir"),
                                     QStringLiteral("/opt/x/"));
    {
        QSettings raw(modRegistry::settingsFilePath(key), QSettings::IniFormat);
        // Registry keys separated by backslashes become QSettings groups separated by slashes.
        const QString group = key.split(QLatin1Char('\\')).join(QLatin1Char('/'));
        raw.setValue(group + QStringLiteral("/InstalledSubjectsDir"),
                     QStringList{QStringLiteral("a"), QStringLiteral("b")});
        raw.setValue(group + QStringLiteral("/DateChecked"), QByteArray("\x01\x02", 2));
    }
    auto read = [&key](const char* name) {
        return modRegistry::Get_Registry_Value(HKEY_CURRENT_USER, key, QString::fromLatin1(name),
                                               QStringLiteral("default"));
    };
    EXPECT_EQ(read("ProgramDir"), QStringLiteral("/opt/x/"));
    EXPECT_EQ(read("InstalledSubjectsDir"), QStringLiteral("default"));
    EXPECT_EQ(read("DateChecked"), QStringLiteral("default"));
    EXPECT_EQ(read("Missing"), QStringLiteral("default"));
}

}  // namespace
}  // namespace lrv::test
