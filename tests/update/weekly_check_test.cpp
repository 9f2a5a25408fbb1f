// Start-up's weekly trigger of the update check, with the check going to a server of the test.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QDate>

#include "app/build_info.h"
#include "app/frm_main.h"
#include "platform/registry.h"
#include "support/app_fixture.h"
#include "support/program_folder.h"
#include "support/http_server.h"

namespace lrv::test {
namespace {

using namespace modRegistry;
using ::testing::IsEmpty;

// Builds a program folder whose site address is this test's server, so the startup check reaches
// it, and serves a NO file for the current build.
class WeeklyCheckTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(server.ok());
        ProgramFolderOptions options;
        options.captions[94] = server.url(QStringLiteral("/"));
        makeProgramFolder(path(QStringLiteral("program")), options);
        // A NO flag lets checks run without ending the program; AYesFlagEndsTheProgramAtStartUp
        // replaces this answer.
        server.answer(QStringLiteral("/updates/Ver_%1_%2_%3.txt")
                          .arg(build::kVersionMajor)
                          .arg(build::kVersionMinor)
                          .arg(build::kVersionRevision)
                          .toStdString(),
                      withBody("NO,Nothing new"));
    }

    static QString key() { return QStringLiteral("Software\\Lorvanta\\lrvger"); }
    static QString dateChecked() {
        return Get_Registry_Value(HKEY_CURRENT_USER, key(), QStringLiteral("DateChecked"),
                                  QStringLiteral("<none>"));
    }
    static void setDateChecked(const QString& value) {
        Save_Registry_Value(HKEY_CURRENT_USER, key(), QStringLiteral("DateChecked"), value);
    }
    // ISO form, e.g. yyyy-MM-dd, the form in which the test expects the date to be stored.
    static QString daysFromToday(int days) {
        return QDate::currentDate().addDays(days).toString(Qt::ISODate);
    }

    HttpServer server;
};

TEST_F(WeeklyCheckTest, ChecksOnceAWeekAndNeverStopsChecking) {
    FrmMain& main = FrmMain::get();  // the first start sets the date and checks nothing
    EXPECT_EQ(dateChecked(), daysFromToday(0));
    EXPECT_THAT(server.requested(), IsEmpty());

    struct Case {
        const char* name;
        QString stored;
        bool online;
        bool checks;
        QString afterwards;
    };
    // Six days is too soon; seven days checks and stores today only while online; offline leaves
    // the date as it was; a future, empty or unreadable date is replaced by today without a check.
    const Case cases[] = {
        {"six days ago", daysFromToday(-6), true, false, daysFromToday(-6)},
        {"seven days ago, online", daysFromToday(-7), true, true, daysFromToday(0)},
        {"seven days ago, offline", daysFromToday(-7), false, false, daysFromToday(-7)},
        {"today", daysFromToday(0), true, false, daysFromToday(0)},
        // A date after today would stop the checks for good: it counts as no date.
        {"tomorrow", daysFromToday(1), true, false, daysFromToday(0)},
        {"the end of time", QStringLiteral("9999-12-31"), true, false, daysFromToday(0)},
        {"empty", QString(), true, false, daysFromToday(0)},
        {"not a date", QStringLiteral("someday"), true, false, daysFromToday(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setDateChecked(c.stored);
        port.setOnline(c.online);
        const size_t asked = server.requested().size();
        // A check shows the question and then the note, so both answers are queued only when a
        // request is expected.
        if (c.checks) {
            port.answerNext(MsgAnswer::No);
            port.answerNext(MsgAnswer::OK);
        }
        // Every case returns false, since the served flag is NO or no check runs.
        EXPECT_FALSE(main.Weekly_Update_Check());
        EXPECT_EQ(server.requested().size(), asked + (c.checks ? 1 : 0));
        EXPECT_EQ(dateChecked(), c.afterwards);
    }
    // Running through all cases must not end the program.
    EXPECT_FALSE(port.ended());
}

TEST_F(WeeklyCheckTest, TheDateIsWrittenBeforeTheCheckSoAFailureCountsAsThisWeeks) {
    FrmMain& main = FrmMain::get();
    setDateChecked(daysFromToday(-30));
    port.setOnline(true);
    QString atDownload;
    // The handler records the stored date at download time and then fails the download.
    port.setDownloadHandler([&atDownload](const QString&, const QString&) {
        atDownload = dateChecked();
        return false;
    });
    EXPECT_FALSE(main.Weekly_Update_Check());
    // The date already read today during the download, so it was written before the check began.
    EXPECT_EQ(atDownload, daysFromToday(0));
    EXPECT_EQ(dateChecked(), daysFromToday(0));
    // A failed download shows no message.
    EXPECT_THAT(port.messages(), IsEmpty());
}

TEST_F(WeeklyCheckTest, AYesFlagEndsTheProgramAtStartUp) {
    setDateChecked(daysFromToday(-7));
    port.setOnline(true);
    // A YES flag replaces the usual NO answer, so the check at startup asks for the program to
    // close.
    server.answer(QStringLiteral("/updates/Ver_%1_%2_%3.txt")
                      .arg(build::kVersionMajor)
                      .arg(build::kVersionMinor)
                      .arg(build::kVersionRevision)
                      .toStdString(),
                  withBody("YES,This version must be replaced"));
    port.answerNext(MsgAnswer::No);
    port.answerNext(MsgAnswer::OK);
    // Creating the main form runs the weekly check; with the date seven days old it checks, gets
    // YES and ends the program.
    FrmMain::get();
    EXPECT_TRUE(port.ended());
    EXPECT_FALSE(FrmMain::isLoaded());
    ASSERT_EQ(port.messages().size(), 2u);
    // The question starts with the text served after the flag.
    EXPECT_TRUE(port.messages()[0].request.text.startsWith(
        QStringLiteral("This version must be replaced")));
}

}  // namespace
}  // namespace lrv::test
