// Clearing the student database from frmAdmin, and the main window's button that opens it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "activities/study_set.h"
#include "app/frm_main.h"
#include "app/shared_state.h"
#include "data/answers.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "profiles/frm_login.h"
#include "profiles/user_store.h"
#include "support/program_folder.h"
#include "support/unprivileged.h"
#include "tracking/review_store.h"
#include "tracking/score_store.h"
#include "tracking_fixture.h"

namespace lrv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Every test starts with two seeded profiles and one score, the SHA-256 of that Users.dat, and
// three one-byte study files, so each test can check whether clearing touched any of them.
class ClearingTest : public TrackingTest {
protected:
    void SetUp() override {
        TrackingTest::SetUp();
        // Two profiles, Ann and Bob, and one score of Bob's dated 2026-03-07.
        seed({{"Ann", "Admin", "", 5}, {"Bob", "Brown", "", 12}},
             {{"Bob Brown", "Quiz", "Food", "good", 3, "2026-03-07", "14:05:09"}});
        before = digest(usersPath());
        // A study set of this run: its text file and two sound files.
        StudyCount = 2;
        studyFiles = {modMain::studySetFilePath(), modMain::studySoundFilePath(1),
                      modMain::studySoundFilePath(2)};
        for (const QString& f : studyFiles) {
            QFile file(f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
    }

    // A file that is missing or can't be read gives an empty array, which never equals a real
    // 32-byte hash.
    static QByteArray digest(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    QStringList dataFiles() const {
        // Hidden is included so that a leftover dot file would also show up in the listing.
        return QDir(dataDir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    void clickClear() { admin().btnClearDatabase->click(); }

    QByteArray before;
    std::vector<QString> studyFiles;
};

TEST_F(ClearingTest, NoToEitherQuestionLeavesEverything) {
    // The scripts are No to the first question, then Yes and No; each must leave the database, the
    // data folder and the study files as they were.
    const std::vector<std::vector<MsgAnswer>> answers = {{MsgAnswer::No},
                                                         {MsgAnswer::Yes, MsgAnswer::No}};
    for (const auto& script : answers) {
        SCOPED_TRACE(script.size());
        const size_t shown = port.messages().size();
        for (MsgAnswer a : script) {
            port.answerNext(a);
        }
        clickClear();
        // Only the scripted boxes appear: the count goes from 0 to 1 after the first run and from
        // 1 to 3 after the second.
        EXPECT_EQ(port.messages().size(), shown + script.size());
        EXPECT_EQ(digest(usersPath()), before);
        EXPECT_THAT(dataFiles(), ElementsAre("Users.dat"));
        for (const QString& f : studyFiles) {
            EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
        }
        EXPECT_FALSE(port.ended());
    }
    EXPECT_TRUE(port.modalsShown().empty());

    // The two questions as asked.
    const auto& m = port.messages();
    // m[0] is the first run's question; m[1] and m[2] are the two questions of the second run.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[1].request.text,
              caption(57) + QStringLiteral(" Lorvanta German\r\n\r\n") + caption(58));
    EXPECT_EQ(m[2].request.text, QStringLiteral("Lorvanta German ") + caption(59) +
                                     QStringLiteral("\r\n\r\n") + caption(60));
    for (const ShownMessage& s : m) {
        EXPECT_EQ(s.request.title, caption(56));
        EXPECT_EQ(s.request.buttons, MsgButtons::YesNo);
        EXPECT_EQ(s.request.icon, MsgIcon::None);
    }
}

TEST_F(ClearingTest, YesTwiceKeepsTheDatabaseAsideAndEnds) {
    port.answerNext(MsgAnswer::Yes);
    port.answerNext(MsgAnswer::Yes);
    QString notice;
    expectNotice(&notice);
    clickClear();

    EXPECT_TRUE(port.ended());
    EXPECT_EQ(port.exitCode(), 0);
    for (const QString& f : studyFiles) {
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    }
    // Users.dat is gone and exactly one data file remains, named in the form
    // Users.cleared-YYYY-MM-DD_hh-mm-ss.dat.
    EXPECT_FALSE(QFile::exists(usersPath()));
    const QStringList files = dataFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_THAT(files[0].toStdString(),
                MatchesRegex(
                    "Users\\.cleared-[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}\\.dat"));
    const QString kept = dataDir + files[0];
    // Byte for byte what was there, so the profiles and scores can be brought back.
    EXPECT_EQ(digest(kept), before);
    // The notice is caption 61, a blank line, caption 171 and the full path of the kept copy.
    EXPECT_EQ(notice, caption(61) + QStringLiteral("\r\n\r\n") + caption(171) +
                          QStringLiteral("\r\n") + kept);

    // The next start finds no Users.dat and makes a fresh, empty one; the backup stays.
    closeAllWindows();
    clearEndRequest();
    makeProgramFolder(path(QStringLiteral("program")));
    FrmLogin& login = FrmLogin::get();
    EXPECT_EQ(login.ListView1->count(), 0);
    EXPECT_TRUE(QFile::exists(usersPath()));
    EXPECT_TRUE(profiles::readUsers(usersPath()).empty());
    // The kept copy still reads as the two seeded profiles.
    EXPECT_EQ(profiles::readUsers(kept).size(), 2u);
}

TEST_F(ClearingTest, TheAnswersGoWithTheClearedDatabase) {
    {
        data::Connection cn(
            data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
        data::addAnswers(cn, {{"Bob Brown", "food.ger", 1, false, "2026-03-07", "14:05:09"}});
    }
    // Gives Bob Brown's phrases due by local midnight of 2026-03-08, the day after the answer.
    const auto due = [](const QString& path) {
        return review::duePhrases(path.toStdString(), "Bob Brown",
                                  review::localSeconds(2026, 3, 8, 0), 10);
    };
    // Precondition: the answer added above makes one phrase due before the clear.
    ASSERT_EQ(due(usersPath()).due.size(), 1u);
    const QString kept = tracking::clearUserDatabase(usersPath());
    makeProgramFolder(path(QStringLiteral("program")));
    // A fresh database, as the next start would make.
    profiles::createUserDatabase(usersPath());
    const review::ReviewList fresh = due(usersPath());
    EXPECT_TRUE(fresh.due.empty());
    EXPECT_FALSE(fresh.answered);
    EXPECT_EQ(due(kept).due.size(), 1u) << "the kept copy keeps them, as it keeps the scores";
}

TEST_F(ClearingTest, ClearingTwiceInOneSecondKeepsBoth) {
    // clearUserDatabase returns the path of the kept copy.
    const QString first = tracking::clearUserDatabase(usersPath());
    // Reseeds with one profile so the two copies can be told apart; the second clear follows at
    // once, so the names must differ even within one second.
    seed({{"Cy", "Clark", "", 1}}, {});
    const QString second = tracking::clearUserDatabase(usersPath());
    EXPECT_NE(first, second);
    EXPECT_EQ(profiles::readUsers(first).size(), 2u);
    EXPECT_EQ(profiles::readUsers(second).size(), 1u);
}

TEST_F(ClearingTest, AFolderThatCannotBeWrittenKeepsEverything) {
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    QFile::setPermissions(dataDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                       QFileDevice::ReadOther | QFileDevice::ExeOther);
    port.answerNext(MsgAnswer::Yes);
    port.answerNext(MsgAnswer::Yes);
    // The third answer closes the error report.
    port.answerNext(MsgAnswer::OK);
    {
        // The ordinary user lasts only for the click; root is back before the permissions are
        // restored below.
        Unprivileged user;
        if (!user.ok()) {
            // Skipping leaves the block, and the destructor still restores root.
            GTEST_SKIP() << "cannot run as an ordinary user here";
        }
        clickClear();
    }
    // Write access comes back so the temporary folder can be removed.
    QFile::setPermissions(dataDir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(port.messages().size(), 3u);
    const MessageRequest& report = port.messages()[2].request;
    // The report begins with caption 170 and a blank line, and it names Users.dat.
    EXPECT_TRUE(report.text.startsWith(caption(170) + QStringLiteral("\r\n\r\n")))
        << report.text.toStdString();
    EXPECT_THAT(report.text.toStdString(), HasSubstr("Users.dat"));
    EXPECT_EQ(report.buttons, MsgButtons::OK);
    EXPECT_EQ(report.icon, MsgIcon::None);
    EXPECT_TRUE(report.title.isEmpty());
    EXPECT_THAT(dataFiles(), ElementsAre("Users.dat"));
    EXPECT_EQ(digest(usersPath()), before);
    for (const QString& f : studyFiles) {
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    }
    EXPECT_FALSE(port.ended());
    EXPECT_TRUE(port.modalsShown().empty());
    // The admin window stays open after the failed clear.
    EXPECT_TRUE(FrmAdmin::isLoaded());
}

TEST_F(ClearingTest, AnActivitySavingAScoreKeepsEverything) {
    // The activity holds the file for its write longer than the program waits.
    data::Connection activity(
        data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
    // A write transaction is kept open through the clear, standing for an activity that is saving
    // a score.
    activity.execute("BEGIN IMMEDIATE");
    activity.execute("INSERT INTO tblscores (tName, textScore) VALUES ('Bob Brown', 'late')");
    port.answerNext(MsgAnswer::Yes);
    port.answerNext(MsgAnswer::Yes);
    port.answerNext(MsgAnswer::OK);
    clickClear();
    ASSERT_EQ(port.messages().size(), 3u);
    EXPECT_TRUE(port.messages()[2].request.text.startsWith(caption(170)));
    // The report says the file is in use.
    EXPECT_THAT(port.messages()[2].request.text.toStdString(), HasSubstr("in use"));
    EXPECT_FALSE(port.ended());
    // The running activity keeps its study set.
    for (const QString& f : studyFiles) {
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    }
    // The activity's score lands where the activity expects it.
    activity.execute("COMMIT");
    activity.close();
    EXPECT_THAT(dataFiles(), ElementsAre("Users.dat"));
    data::Connection cn(
        data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
    data::Recordset rs(cn, "Select * from tblscores");
    // Two rows: the seeded score and the one inserted above.
    EXPECT_EQ(rs.recordCount(), 2);
}

TEST_F(ClearingTest, TheAdminButtonOpensTheViewerModally) {
    makeProgramFolder(path(QStringLiteral("program")));
    FrmMain& main = FrmMain::get();
    ASSERT_FALSE(port.ended());
    // The login enables it for the administrator.
    main.btnAdmin->setEnabled(true);
    bool opened = false;
    port.onNextModal([&opened](Form& form) {
        opened = true;
        EXPECT_EQ(form.objectName(), QStringLiteral("frmAdmin"));
        EXPECT_TRUE(form.isShownModally());
        // The viewer offers three views when it opens.
        EXPECT_EQ(static_cast<FrmAdmin&>(form).cboView->count(), 3);
    });
    main.btnAdmin->click();
    EXPECT_TRUE(opened);
    // The handler does not close the viewer, so runModal in the test port unloads it and isLoaded
    // is false afterwards.
    EXPECT_FALSE(FrmAdmin::isLoaded()) << "closing the viewer unloads it";
}

}  // namespace
}  // namespace lrv::test
