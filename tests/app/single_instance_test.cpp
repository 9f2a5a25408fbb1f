// One running copy per user: a second start reaches the first and asks it to come to the front.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/single_instance.h"

namespace lrv {
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    const QString name = QStringLiteral("lorvanta-test");
};

TEST_F(SingleInstanceTest, SecondStartFindsTheFirstAndAsksItToComeToTheFront) {
    SingleInstance first(dir.path(), name);
    ASSERT_TRUE(first.claim());
    int raised = 0;
    first.onRaiseRequested = [&raised] { ++raised; };

    SingleInstance second(dir.path(), name);
    EXPECT_FALSE(second.claim());
    // The second start waits on its own; the running copy answers from its event loop.
    std::atomic<bool> reached = false;
    std::atomic<bool> done = false;
    std::thread asker([&] {
        reached = second.askRunningToRaise(3000);
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    asker.join();
    EXPECT_TRUE(reached);
    EXPECT_EQ(raised, 1);
}

TEST_F(SingleInstanceTest, AnotherEditionIsAnotherProgram) {
    SingleInstance german(dir.path(), name);
    SingleInstance spanish(dir.path(), QStringLiteral("lorvanta-other"));
    EXPECT_TRUE(german.claim());
    EXPECT_TRUE(spanish.claim());
}

TEST_F(SingleInstanceTest, TheNextStartRunsOnceTheFirstHasEnded) {
    {
        SingleInstance first(dir.path(), name);
        ASSERT_TRUE(first.claim());
    }
    SingleInstance next(dir.path(), name);
    EXPECT_TRUE(next.claim());
}

TEST_F(SingleInstanceTest, ACopyThatEndedWithoutCleaningUpDoesNotBlockTheNextStart) {
    // The program ends at once when its main window unloads, leaving its lock and socket behind.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstance crashed(dir.path(), name);
        _exit(crashed.claim() ? 0 : 1);  // no destructors: the lock file stays
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(QFile::exists(dir.filePath(name + QStringLiteral(".lock"))));

    SingleInstance next(dir.path(), name);
    EXPECT_TRUE(next.claim());
    int raised = 0;
    next.onRaiseRequested = [&raised] { ++raised; };
    SingleInstance third(dir.path(), name);
    EXPECT_FALSE(third.claim());
    std::atomic<bool> done = false;
    std::thread asker([&] {
        third.askRunningToRaise(3000);
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    asker.join();
    EXPECT_EQ(raised, 1) << "the socket left behind was not replaced";
}

// What reaches the running copy through its socket: only a whole request raises it, however it
// arrives; anything else is closed and forgotten. The socket is for this user alone.
TEST_F(SingleInstanceTest, OnlyAWholeRaiseRequestRaises) {
    SingleInstance first(dir.path(), name);
    ASSERT_TRUE(first.claim());
    int raised = 0;
    first.onRaiseRequested = [&raised] { ++raised; };
    const QString socketFile = dir.filePath(name + QStringLiteral(".socket"));
    EXPECT_EQ(QFileInfo(socketFile).permissions() &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());

    struct Case {
        std::vector<std::string> pieces;
        int raises;
    };
    const Case cases[] = {
        {{"raise\n"}, 1}, {{"ra", "is", "e\n"}, 1}, {{"hello\n"}, 0}, {{"rais"}, 0},  // cut short
        {{}, 0},  // connected and gone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pieces.empty() ? std::string("nothing") : c.pieces.front());
        raised = 0;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketFile);
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        for (const std::string& piece : c.pieces) {
            ASSERT_EQ(::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL),
                      static_cast<ssize_t>(piece.size()));
            QTest::qWait(20);  // each piece its own read
        }
        ::shutdown(fd, SHUT_WR);
        // The running copy closes its end in every case.
        std::atomic<bool> closed = false;
        std::thread waiter([&] {
            char byte = 0;
            closed = ::recv(fd, &byte, 1, 0) == 0;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return closed.load(); }, 5000));
        ::shutdown(fd, SHUT_RDWR);
        waiter.join();
        ::close(fd);
        QTest::qWait(20);
        EXPECT_EQ(raised, c.raises);
    }
    // A start that asks still gets through after all that.
    SingleInstance second(dir.path(), name);
    std::atomic<bool> done = false;
    std::thread asker([&] { done = second.askRunningToRaise(3000); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    asker.join();
    EXPECT_EQ(raised, 1);
}

// A copy that has ended removes its socket; none is running, so a later start asks nobody.
TEST_F(SingleInstanceTest, NobodyToAskOnceTheRunningCopyHasEnded) {
    const QString socketFile = dir.filePath(name + QStringLiteral(".socket"));
    {
        SingleInstance first(dir.path(), name);
        ASSERT_TRUE(first.claim());
        EXPECT_TRUE(QFileInfo::exists(socketFile));
    }
    EXPECT_FALSE(QFileInfo::exists(socketFile));
    SingleInstance later(dir.path(), name);
    EXPECT_FALSE(later.askRunningToRaise(500));
}

TEST_F(SingleInstanceTest, WithoutAFolderToShareTheProgramStillStarts) {
    SingleInstance nowhere(QStringLiteral("/proc/no-such-folder"), name);
    EXPECT_TRUE(nowhere.claim());
}

}  // namespace
}  // namespace lrv
