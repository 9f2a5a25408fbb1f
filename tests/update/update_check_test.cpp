// The update check against a server of the test's own on the loopback address.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "app/build_info.h"
#include "app/shared_state.h"
#include "platform/download.h"
#include "platform/services.h"
#include "support/app_fixture.h"
#include "support/unprivileged.h"
#include "update/update_check.h"
#include "support/http_server.h"

namespace lrv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test gets a fresh loopback HTTP server and a caption table whose site address points at it,
// so Check_For_Update only ever talks to this server.
class UpdateCheckTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // If the server could not start, the assertion in SetUp stops the test before any check
        // runs.
        ASSERT_TRUE(server.ok());
        Captions.redim(185);
        for (int n = 1; n <= 184; ++n) {
            Captions.set(n, QStringLiteral("Caption %1").arg(n));
        }
        // The site's address ends with "/", as the shipped caption does.
        Captions.set(94, server.url(QStringLiteral("/")));
        // Together with the site address this gives the download page; downloadPage() expects the
        // server address followed by "download.htm".
        Captions.set(67, QStringLiteral("download.htm"));
    }

    // Follows the program's naming for the current build, e.g. version 3.0.7 gives
    // "/updates/Ver_3_0_7.txt".
    static std::string versionPath() {
        return QStringLiteral("/updates/Ver_%1_%2_%3.txt")
            .arg(build::kVersionMajor)
            .arg(build::kVersionMinor)
            .arg(build::kVersionRevision)
            .toStdString();
    }
    void serveVersionFile(const QByteArray& body) { server.answer(versionPath(), withBody(body)); }
    // Whatever was left in the temporary folder.
    QStringList tempFiles() const {
        // Hidden files are listed too, so no leftover copy of the version file goes unnoticed.
        return QDir(path(QStringLiteral("tmp")))
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QString downloadPage() const { return server.url(QStringLiteral("/download.htm")); }

    HttpServer server;
};

// Each body is served in turn; the question is answered No and the following note OK, and the
// result tells whether the program is to close.
TEST_F(UpdateCheckTest, TheLastLineDecidesWhatIsShownAndReturned) {
    struct Case {
        const char* name;
        QByteArray body;
        bool closes;
        QString message;
    };
    // The cases show the parsing: the flag is trimmed and its case ignored, e.g. "  yEs  ,  Please
    // update  \r\n" closes and shows "Please update"; only the second field is the message
    // ("First"); when there are several lines the last one counts; the byte order mark case still
    // reads its flag as YES.
    const Case cases[] = {
        {"yes", "YES,A new version is out", true, QStringLiteral("A new version is out")},
        {"yes in any case, with blanks", "  yEs  ,  Please update  \r\n", true,
         QStringLiteral("Please update")},
        {"further fields", "Yes,First,Second", true, QStringLiteral("First")},
        {"no", "NO,Nothing new", false, QStringLiteral("Nothing new")},
        {"something else", "maybe, Later", false, QStringLiteral("Later")},
        {"several lines, CR LF", "YES,old\r\nNO,newest\r\n", false, QStringLiteral("newest")},
        {"several lines, LF", "NO,old\nYES,newest", true, QStringLiteral("newest")},
        {"a byte order mark", "\xEF\xBB\xBFYES,Marked", true, QStringLiteral("Marked")},
        {"letters beyond ASCII", "NO,Neue Übungen für Fortgeschrittene", false,
         QStringLiteral("Neue Übungen für Fortgeschrittene")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The port keeps every message across cases, so the two new ones are found after the count
        // taken here.
        const size_t before = port.messages().size();
        serveVersionFile(c.body);
        // Answers are used in the order queued: No for the question, then OK for the note that
        // names the download page.
        port.answerNext(MsgAnswer::No);
        port.answerNext(MsgAnswer::OK);
        EXPECT_EQ(Check_For_Update(), c.closes);
        ASSERT_EQ(port.messages().size(), before + 2);
        const MessageRequest& question = port.messages()[before].request;
        // The question is the message, a blank line, then caption 18, e.g. "Later\r\n\r\nCaption
        // 18".
        EXPECT_EQ(question.text, c.message + QStringLiteral("\r\n\r\nCaption 18"));
        EXPECT_EQ(question.title, QStringLiteral("Caption 98"));
        EXPECT_EQ(question.buttons, MsgButtons::YesNo);
        EXPECT_EQ(question.icon, MsgIcon::None);
        const MessageRequest& note = port.messages()[before + 1].request;
        EXPECT_EQ(note.text, QStringLiteral("Caption 68 ") + downloadPage());
        EXPECT_EQ(note.title, QStringLiteral("Caption 98"));
        EXPECT_EQ(note.buttons, MsgButtons::OK);
        // The downloaded copy is deleted after every case, whatever the flag says.
        EXPECT_THAT(tempFiles(), IsEmpty());
    }
    // Answering No never opens the download page.
    EXPECT_THAT(port.openedUrls(), IsEmpty());
}

// Yes opens the page and shows no note, yet the result still follows the flag: true for YES, false
// for NO.
TEST_F(UpdateCheckTest, YesOpensTheDownloadPageAndTheFlagStillDecides) {
    for (const char* flag : {"YES", "NO"}) {
        SCOPED_TRACE(flag);
        serveVersionFile(QByteArray(flag) + ",Get it");
        port.answerNext(MsgAnswer::Yes);
        EXPECT_EQ(Check_For_Update(), std::string(flag) == "YES");
    }
    // One question each, no note after Yes.
    EXPECT_EQ(port.messages().size(), 2u);
    // One opened address per run, both being the download page.
    EXPECT_THAT(port.openedUrls(), ElementsAre(QUrl(downloadPage()), QUrl(downloadPage())));
}

TEST_F(UpdateCheckTest, AsksForThisVersionOnly) {
    // With or without a "/" at the end of the site's address, one "/" before "updates".
    for (const QString& site : {server.url(QStringLiteral("/")), server.url(QString())}) {
        Captions.set(94, site);
        // Each version file is "NO,...", so the check returns false; no answers are queued.
        EXPECT_FALSE(Check_For_Update());
    }
    // Exactly two requests, both for the current build's file.
    EXPECT_THAT(server.requested(), ElementsAre(versionPath(), versionPath()));
    EXPECT_EQ(update::versionFileAddress(QStringLiteral("http://x.example/"), 3, 0, 7),
              QStringLiteral("http://x.example/updates/Ver_3_0_7.txt"));
}

// The name is month, day, year, hour, minute, second, each zero-padded and on a 24-hour clock:
// 2026-03-07 14:05:09 gives "~03072026140509.tmp"; midnight gives "000000".
TEST_F(UpdateCheckTest, TheLocalCopyIsNamedByDateAndTime) {
    const QDateTime when(QDate(2026, 3, 7), QTime(14, 5, 9));
    EXPECT_EQ(update::localCopyPath(when), path(QStringLiteral("tmp/~03072026140509.tmp")));
    const QDateTime midnight(QDate(2026, 12, 31), QTime(0, 0, 0));
    EXPECT_EQ(update::localCopyPath(midnight), path(QStringLiteral("tmp/~12312026000000.tmp")));
}

TEST_F(UpdateCheckTest, EveryFailureIsSilentAndLeavesNoFile) {
    struct Case {
        const char* name;
        Answer answer;
    };
    // A valid "YES," line in front of 10 MB of 'x' leaves the size as the only reason for failure.
    QByteArray tenMegabytes(10 * 1024 * 1024, 'x');
    tenMegabytes.prepend("YES,");
    const Case cases[] = {
        {"an empty file", withBody("")},
        {"no comma", withBody("YES please update")},
        {"a blank last line", withBody("YES,Update\r\n\r\n")},
        {"no version file", withBody("not here", 404)},
        {"a server error", withBody("oops", 500)},
        {"10 MB announced", withBody(tenMegabytes)},
        {"10 MB without a length", withoutLength(tenMegabytes)},
        {"a redirect to another scheme", redirectTo("ftp://127.0.0.1/Ver.txt")},
        {"a redirect to a local file", redirectTo("file:///etc/hostname")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.answer(versionPath(), c.answer);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(Check_For_Update());
        // Even the large bodies and the bad redirects must fail within 10 seconds.
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_THAT(tempFiles(), IsEmpty());
    }
    // Across all nine failures, no message is shown and no page is opened.
    EXPECT_THAT(port.messages(), IsEmpty());
    EXPECT_THAT(port.openedUrls(), IsEmpty());
}

TEST_F(UpdateCheckTest, ARedirectToAnotherWebAddressIsFollowed) {
    // A redirect to another http address on the same server is followed; the NO answer then yields
    // the usual question and note.
    server.answer(versionPath(), redirectTo(server.url(QStringLiteral("/moved.txt")).toUtf8()));
    server.answer("/moved.txt", withBody("NO,Moved"));
    port.answerNext(MsgAnswer::No);
    port.answerNext(MsgAnswer::OK);
    EXPECT_FALSE(Check_For_Update());
    EXPECT_EQ(port.messages().size(), 2u);
}

TEST_F(UpdateCheckTest, ASilentServerCostsAFewSecondsAtMost) {
    // The program's own time-outs, not shortened.
    ASSERT_EQ(downloadTimeouts().totalSeconds, DownloadTimeouts{}.totalSeconds);
    server.answer(versionPath(), silence());
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Check_For_Update());
    EXPECT_LT(clock.elapsed(), 10000) << "bounded by the time-outs";
    EXPECT_THAT(tempFiles(), IsEmpty());
    EXPECT_THAT(port.messages(), IsEmpty());
}

TEST_F(UpdateCheckTest, AnUnreadableCopyIsDeletedToo) {
    // The copy arrives but cannot be read by the user running the program.
    const QString tmp = path(QStringLiteral("tmp"));
    // The temporary folder and the test folder are handed to the ordinary user so that the
    // unprivileged check can create and delete its copy.
    ASSERT_TRUE(giveToOrdinaryUser(tmp));
    ASSERT_TRUE(giveToOrdinaryUser(m_dir.path()));
    // The handler writes a valid YES file and then removes all permissions, so the copy exists but
    // cannot be read.
    port.setDownloadHandler([](const QString&, const QString& local) {
        QFile file(local);
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
        file.write("YES,Unseen");
        file.close();
        file.setPermissions(QFileDevice::Permissions());
        return true;
    });
    // closes starts as true, so only a call that really returns false passes the check below.
    bool closes = true;
    {
        // The check runs as an ordinary user only within this scope; where that cannot be done,
        // the test is skipped.
        Unprivileged user;
        if (!user.ok()) {
            GTEST_SKIP() << "cannot run as an ordinary user here";
        }
        closes = Check_For_Update();
    }
    EXPECT_FALSE(closes);
    EXPECT_THAT(tempFiles(), IsEmpty());
    EXPECT_THAT(port.messages(), IsEmpty());
}

TEST_F(UpdateCheckTest, WithoutCaptionsNothingHappens) {
    // With an empty caption table no address can be built, and the server receives no request.
    Captions.clear();
    EXPECT_FALSE(Check_For_Update());
    EXPECT_THAT(server.requested(), IsEmpty());
}

TEST(LastLine, AFinalLineBreakEndsTheLine) {
    struct Case {
        QString text;
        QString last;
    };
    // A final line break ends the line without starting an empty one ("a\r\n" gives "a"); a lone
    // CR also counts as a break; a blank line after it ("a\r\n\r\n") makes the last line empty.
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("a"), QStringLiteral("a")},
        {QStringLiteral("a\r\n"), QStringLiteral("a")},
        {QStringLiteral("a\r\nb"), QStringLiteral("b")},
        {QStringLiteral("a\nb\n"), QStringLiteral("b")},
        {QStringLiteral("a\rb\r"), QStringLiteral("b")},
        {QStringLiteral("a\r\n\r\n"), QString()},
        {QStringLiteral("\r\n"), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(update::lastLine(c.text), c.last) << c.text.toStdString();
    }
}

}  // namespace
}  // namespace lrv::test
