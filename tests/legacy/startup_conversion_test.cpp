// Earlier-format files found by start-up and by the login are converted, with the splash showing
// it; a file that cannot be converted is reported and stays as it was.

#include <gtest/gtest.h>
#include <QTest>

#include <QDir>
#include <QFile>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

#include "app/frm_splash.h"
#include "app/shared_state.h"
#include "catalogue/catalogue_fixture.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "legacy/converter.h"
#include "legacy/gui/legacy_hooks.h"
#include "legacy/jet_reader.h"
#include "legacy_files.h"
#include "platform/services.h"
#include "profiles/frm_login.h"
#include "profiles/profiles_fixture.h"
#include "support/small_disk.h"

namespace lrv {
namespace {

using legacy::test::dataFile;
using legacy::test::fileBytes;

class StartupConversionTest : public test::CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        Captions.redim(185);
        for (int n = 1; n <= 184; ++n) {
            Captions.set(n, QStringLiteral("C%1").arg(n));
        }
    }
    void copyIn(const char* source, const QString& target) {
        std::filesystem::copy_file(dataFile(source), target.toStdString());
        QFile(target).setPermissions(QFile(target).permissions() | QFileDevice::WriteOwner);
    }
};

TEST_F(StartupConversionTest, SubjectsAndVirtualFilesAreConvertedWhileTheSplashShowsIt) {
    copyIn("mdbreader_V2000_with-password.mdb", m_installed + "family_words.ger");
    copyIn("jackcess_testUnicodeCompV2003.mdb", m_virtual + "Mine.vger");
    addSubject(QStringLiteral("plain.ger"), 2);
    const std::string original = fileBytes(dataFile("mdbreader_V2000_with-password.mdb"));
    FrmSplash::get().Show();

    build();

    EXPECT_TRUE(port.messages().empty());
    (void)QTest::qWaitFor(
        [] {
            return FrmSplash::get().txtStatus->toPlainText().contains(
                QStringLiteral("C176 Mine.vger"));
        },
        1000);
    const QString status = FrmSplash::get().txtStatus->toPlainText();
    EXPECT_TRUE(status.contains(QStringLiteral("C176 family_words.ger")));
    EXPECT_TRUE(status.contains(QStringLiteral("C176 Mine.vger")));
    EXPECT_FALSE(status.contains(QStringLiteral("C176 plain.ger")));
    // Converted in place, originals kept beside them and not listed.
    EXPECT_FALSE(legacy::isJet4File((m_installed + "family_words.ger").toStdString()));
    EXPECT_TRUE(fileBytes((m_installed + "family_words.ger.jet4").toStdString()) == original);
    EXPECT_TRUE(QFile::exists(m_virtual + "Mine.vger.jet4"));
    EXPECT_EQ(tree().childCount(1), 2);
    EXPECT_NE(childByText(1, QStringLiteral("Family Words")), 0);
    EXPECT_EQ(tree().tag(6), QStringLiteral("FOLDER*Mine.vger"));  // after the two subjects
    FrmSplash::get().Unload();

    // A second listing finds nothing more to convert.
    subjects().Get_Subjects();
    EXPECT_EQ(QDir(m_installed).entryList(QDir::Files).size(), 3);
}

// Start-up asks the subjects whether they are of the earlier format while the splash pauses; the
// listing that follows takes those answers instead of opening every file again.
TEST_F(StartupConversionTest, AnswersAskedAheadServeTheListingTheyWereAskedFor) {
    addSubject(QStringLiteral("plain.ger"), 2);
    addSubject(QStringLiteral("zebra.ger"), 2);
    FileList& files = m_main->File1;
    files.Refresh();
    checkLegacyFilesAhead(files, InstalledSubjectsDir);
    waitForLegacyFilesAhead();
    // Changed after the answers, under the same name: this listing goes by the answers, the next
    // one finds it.
    std::filesystem::remove((m_installed + "zebra.ger").toStdString());
    copyIn("mdbreader_V2000_with-password.mdb", m_installed + "zebra.ger");

    build();
    EXPECT_TRUE(legacy::isJet4File((m_installed + "zebra.ger").toStdString()));
    subjects().Get_Subjects();
    EXPECT_FALSE(legacy::isJet4File((m_installed + "zebra.ger").toStdString()));

    // Answers for another listing of the folder are not taken: a file added since is asked.
    files.Refresh();
    checkLegacyFilesAhead(files, InstalledSubjectsDir);
    copyIn("mdbreader_V2000_with-password.mdb", m_installed + "added.ger");
    subjects().Get_Subjects();
    EXPECT_FALSE(legacy::isJet4File((m_installed + "added.ger").toStdString()));
    EXPECT_TRUE(QFile::exists(m_installed + "added.ger.jet4"));
    EXPECT_TRUE(port.messages().empty());
}

TEST_F(StartupConversionTest, AFileThatCannotBeConvertedIsReportedAndLeftAsItWas) {
    std::string bytes = fileBytes(dataFile("mdbreader_V2000_with-password.mdb")).substr(0, 4096);
    bytes += std::string(8192, '\x5a');
    legacy::test::writeBytes((m_installed + "broken.ger").toStdString(), bytes);
    port.allowUnexpectedMessages();

    build();

    ASSERT_EQ(port.messages().size(), 1u);
    const QString text = port.messages()[0].request.text;
    EXPECT_TRUE(text.contains(QStringLiteral("Get_Subjects: C178 ")));
    EXPECT_TRUE(text.contains(QStringLiteral("broken.ger")));
    EXPECT_TRUE(fileBytes((m_installed + "broken.ger").toStdString()) == bytes);
    EXPECT_EQ(QDir(m_installed).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("broken.ger")});
    // Still listed, as an unreadable subject is today.
    EXPECT_NE(childByText(1, QStringLiteral("Broken")), 0);
    // Unreadable: nothing to try again at the next start.
    EXPECT_FALSE(text.contains(QStringLiteral("C179")));

    // A refresh of the tree neither reads it again nor repeats the message while it stays the
    // same; once it changed it is tried again.
    subjects().Get_Subjects();
    EXPECT_EQ(port.messages().size(), 1u);
    EXPECT_NE(childByText(1, QStringLiteral("Broken")), 0);
    legacy::test::writeBytes((m_installed + "broken.ger").toStdString(), bytes + "Z");
    subjects().Get_Subjects();
    EXPECT_EQ(port.messages().size(), 2u);
}

// A subject whose content cannot be stored in this format stays as it is and listed; it is not
// promised another try.
TEST_F(StartupConversionTest, ASubjectThatCanNeverBeConvertedIsReportedWithoutAPromise) {
    const std::string bytes = legacy::test::duplicateColumnCopy();
    legacy::test::writeBytes((m_installed + "doubled.ger").toStdString(), bytes);
    port.allowUnexpectedMessages();

    build();

    ASSERT_EQ(port.messages().size(), 1u);
    const QString text = port.messages()[0].request.text;
    EXPECT_TRUE(text.contains(QStringLiteral("Get_Subjects: C178 "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("duplicate column name"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("C179"))) << text.toStdString();
    EXPECT_TRUE(fileBytes((m_installed + "doubled.ger").toStdString()) == bytes);
    EXPECT_NE(childByText(1, QStringLiteral("Doubled")), 0);
    subjects().Get_Subjects();
    EXPECT_EQ(port.messages().size(), 1u);
}

TEST_F(StartupConversionTest, TemporaryFilesOfAKilledConversionAreClearedAtStartUp) {
    const pid_t gone = ::fork();
    if (gone == 0) {
        ::_exit(0);
    }
    ::waitpid(gone, nullptr, 0);
    const QString stale = QStringLiteral(".family.ger.converting-%1-1").arg(gone);
    legacy::test::writeBytes((m_installed + stale).toStdString(), "half a database");
    legacy::test::writeBytes((m_virtual + QLatin1Char('.') + QStringLiteral("Mine.vger") +
                              QStringLiteral(".converting-%1-2").arg(gone))
                                 .toStdString(),
                             "half");
    addSubject(QStringLiteral("family.ger"), 1);

    build();

    EXPECT_FALSE(QFile::exists(m_installed + stale));
    EXPECT_EQ(
        QDir(m_virtual).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("converting")),
        QStringList());
    EXPECT_TRUE(port.messages().empty());
}

// A subject of the earlier edition: properties, and phrases with their sounds.
std::vector<legacy::JetTable> earlierSubject(const content::Bytes& wave) {
    using legacy::ValueKind;
    auto text = [](const char* s) {
        legacy::JetValue v;
        v.isNull = false;
        v.bytes = s;
        return v;
    };
    legacy::JetTable properties;
    properties.name = "tblProperties";
    properties.columns = {{"tProgramCode", ValueKind::Text, 10, 0}};
    properties.rows.push_back({{text("lrvger")}, 1, 0});
    legacy::JetTable phrases;
    phrases.name = "tblPhrases";
    phrases.columns = {{"pkPhraseNo", ValueKind::Integer, 4, 1},
                       {"tPhrase", ValueKind::Text, 10, 0},
                       {"tTranslation", ValueKind::Text, 10, 0},
                       {"tTranslation2", ValueKind::Text, 10, 0},
                       {"bsound", ValueKind::Bytes, 11, 0}};
    for (int n : {2, 1}) {  // stored out of order; the key puts them right
        legacy::JetValue key;
        key.isNull = false;
        key.integer = n;
        legacy::JetValue sound;
        sound.isNull = false;
        sound.bytes.assign(wave.begin(), wave.end());
        phrases.rows.push_back({{key, text(n == 1 ? "Hallo" : "Tschüs"),
                                 text(n == 1 ? "hello" : "bye"), legacy::JetValue{}, sound},
                                static_cast<std::uint32_t>(n),
                                0});
    }
    legacy::sortRows(phrases);
    return {properties, phrases};
}

TEST_F(StartupConversionTest, AConvertedSubjectListsItsPhrasesAndPlaysThem) {
    const content::Bytes wave = content::tinyWav();
    const QString path = m_installed + "greetings.ger";
    legacy::test::writeBytes(path.toStdString(), "earlier");
    legacy::installConverted(path.toStdString(), data::DatabaseKind::InstalledSubject,
                             earlierSubject(wave));
    build();

    const int subject = childByText(1, QStringLiteral("Greetings"));
    ASSERT_NE(subject, 0);
    tree().clickNode(subject);
    ASSERT_EQ(tree().childCount(subject), 2);
    const std::vector<int> listed = tree().children(subject);
    EXPECT_EQ(tree().tag(listed[0]), QStringLiteral("greetings.ger*1*Hallo*hello*"));
    EXPECT_EQ(tree().tag(listed[1]), QStringLiteral("greetings.ger*2*Tschüs*bye*"));
    EXPECT_TRUE(port.messages().empty());

    // The sound comes back whole and plays.
    data::Connection connection(data::Subject_Connection_String(path.toStdString()));
    data::Recordset rs(connection, "SELECT * FROM tblPhrases where pkPhraseNo =2");
    const data::Bytes sound = rs.field("bsound").bytes();
    EXPECT_TRUE(sound == data::Bytes(wave.begin(), wave.end()));
    EXPECT_TRUE(content::isCompleteWave(content::Bytes(sound.begin(), sound.end())));
    const QString file = Get_Temp_Path() + QStringLiteral("~selectedphrase.wav");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(sound.data()), static_cast<qint64>(sound.size()));
    out.close();
    modMain::Play_Sound(file, 0);
    ASSERT_EQ(port.sounds().size(), 1u);
    EXPECT_EQ(port.sounds()[0].path, file);
}

class LoginConversionTest : public test::ProfilesTest {
protected:
    void SetUp() override {
        ProfilesTest::SetUp();
        Captions.redim(185);
        for (int n = 1; n <= 184; ++n) {
            Captions.set(n, caption(n));
        }
    }
    void copyUsers(const char* source) {
        std::filesystem::copy_file(dataFile(source), usersPath().toStdString());
        QFile(usersPath())
            .setPermissions(QFile(usersPath()).permissions() | QFileDevice::WriteOwner);
    }
    QStringList dataFiles() const {
        QStringList names = QDir(dataDir).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral(".filler"));
        return names;
    }
};

// A conversion that fails for a cause that passes says so, leaves the file as it is and ends
// the program: nothing is set aside and no empty database takes its place.
TEST_F(LoginConversionTest, AFullDiskLeavesTheUserDatabaseForTheNextStart) {
    test::SmallDisk disk(dataDir.toStdString(), 1 << 20);
    if (!disk.ok()) {
        GTEST_SKIP() << "no small file system can be mounted here (needs root)";
    }
    copyUsers("mdbreader_V2000_with-password.mdb");
    const std::string original = fileBytes(usersPath().toStdString());
    ASSERT_TRUE(disk.fill());
    port.allowUnexpectedMessages();

    FrmLogin::get().Show();

    EXPECT_TRUE(port.ended());
    ASSERT_EQ(port.messages().size(), 1u);
    const QString text = port.messages()[0].request.text;
    EXPECT_TRUE(text.contains(QStringLiteral("Get_Users: Caption 178 Caption 156")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Caption 179"))) << text.toStdString();
    EXPECT_TRUE(fileBytes(usersPath().toStdString()) == original);
    EXPECT_EQ(dataFiles(), QStringList{QStringLiteral("Users.dat")});
}

// Only a file its reader cannot read as a whole goes the way of every unusable user database.
TEST_F(LoginConversionTest, AnUnreadableUserDatabaseIsSetAside) {
    std::string bytes = fileBytes(dataFile("mdbreader_V2000_with-password.mdb")).substr(0, 4096);
    bytes += std::string(8192, '\x5a');
    legacy::test::writeBytes(usersPath().toStdString(), bytes);
    port.allowUnexpectedMessages();

    FrmLogin::get().Show();

    EXPECT_TRUE(port.ended());
    ASSERT_GE(port.messages().size(), 1u);
    EXPECT_TRUE(port.messages()[0].request.text.contains(QStringLiteral("Get_Users: Caption 178")));
    EXPECT_FALSE(port.messages()[0].request.text.contains(QStringLiteral("Caption 179")));
    const QStringList kept = QDir(dataDir).entryList({QStringLiteral("Users.unreadable-*")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(fileBytes((dataDir + kept[0]).toStdString()) == bytes);
}

// A user database whose content can never be converted is reported once, with its reason, and
// set aside whole; the program goes on with a new one (which the next start simply opens).
TEST_F(LoginConversionTest, AUserDatabaseThatCanNeverBeConvertedIsSetAsideForANewOne) {
    const std::string bytes = legacy::test::duplicateColumnCopy();
    legacy::test::writeBytes(usersPath().toStdString(), bytes);
    port.allowUnexpectedMessages();

    FrmLogin& login = FrmLogin::get();
    login.Show();

    EXPECT_FALSE(port.ended());
    ASSERT_EQ(port.messages().size(), 1u);
    const QString text = port.messages()[0].request.text;
    EXPECT_TRUE(text.contains(QStringLiteral("Get_Users: Caption 178 "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("duplicate column name"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Caption 179"))) << text.toStdString();
    const QStringList kept = QDir(dataDir).entryList({QStringLiteral("Users.unreadable-*")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Caption 180\r\n") + dataDir + kept[0]))
        << text.toStdString();
    EXPECT_TRUE(fileBytes((dataDir + kept[0]).toStdString()) == bytes);
    // A new database of this format under the name, with its (empty) list of profiles.
    EXPECT_FALSE(legacy::isJet4File(usersPath().toStdString()));
    EXPECT_EQ(login.ListView1->count(), 0);
    data::Connection connection(
        data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
    data::Recordset users(connection, "Select * from tblUsers");
    EXPECT_EQ(users.recordCount(), 0);
}

TEST_F(LoginConversionTest, AUserDatabaseOfTheEarlierFormatIsConvertedAtLogin) {
    std::filesystem::copy_file(dataFile("mdbreader_V2000_with-password.mdb"),
                               usersPath().toStdString());
    QFile(usersPath()).setPermissions(QFile(usersPath()).permissions() | QFileDevice::WriteOwner);

    FrmLogin& login = FrmLogin::get();
    login.Show();

    EXPECT_TRUE(port.messages().empty());
    EXPECT_FALSE(port.ended());
    EXPECT_FALSE(legacy::isJet4File(usersPath().toStdString()));
    EXPECT_TRUE(QFile::exists(usersPath() + ".jet4"));
    EXPECT_EQ(login.ListView1->count(), 0);
    data::Connection connection(
        data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
    data::Recordset rs(connection, "SELECT * FROM Table1");
    EXPECT_EQ(rs.recordCount(), 3);
}

}  // namespace
}  // namespace lrv
