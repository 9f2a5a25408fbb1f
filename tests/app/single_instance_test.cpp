// One running copy per user: a second start reaches the first and asks it to come to the front.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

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

TEST_F(SingleInstanceTest, WithoutAFolderToShareTheProgramStillStarts) {
    SingleInstance nowhere(QStringLiteral("/proc/no-such-folder"), name);
    EXPECT_TRUE(nowhere.claim());
}

}  // namespace
}  // namespace lrv
