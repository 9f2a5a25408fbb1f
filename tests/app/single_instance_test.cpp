// One running copy per user: a second start reaches the first and asks it to come to the front.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/single_instance.h"
#include "platform/temp_folder.h"
#include "support/test_port.h"
#include "support/unprivileged.h"

namespace lrv {
namespace {

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// A connected client socket of `path`; -1 when it cannot connect.
int connectTo(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = encoded(path);
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the other end closes `fd` within `ms`, while this thread runs the event loop.
bool closedByPeer(int fd, int ms) {
    std::atomic<bool> closed = false;
    std::atomic<bool> done = false;
    std::thread waiter([&] {
        timeval limit{ms / 1000, (ms % 1000) * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char byte = 0;
        // A peer closed with our bytes unread resets the connection.
        const ssize_t n = ::recv(fd, &byte, 1, 0);
        closed = n == 0 || (n < 0 && errno == ECONNRESET);
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done.load(); }, ms + 2000);
    waiter.join();
    return closed;
}

// Sets an environment variable for the scope (unset for nullopt) and puts it back after.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, std::optional<QByteArray> value)
        : m_name(name),
          m_was(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        set(value);
    }
    ~EnvironmentVariable() { set(m_was); }

private:
    void set(const std::optional<QByteArray>& value) {
        if (value) {
            qputenv(m_name, *value);
        } else {
            qunsetenv(m_name);
        }
    }
    const char* m_name;
    std::optional<QByteArray> m_was;
};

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

// The folder where the copies meet is one place per user, whatever the session's environment,
// and only a folder of this user alone is used.
TEST_F(SingleInstanceTest, TheFolderIsTheRuntimeFolderWhenItIsTheUsersOwnElseOneInTheHome) {
    const bool root = ::geteuid() == 0;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString fixed = home + QStringLiteral("/.cache/lorvanta");
    ASSERT_TRUE(QDir().mkpath(home));
    const QString mine = dir.filePath(QStringLiteral("run-mine"));
    const QString others = dir.filePath(QStringLiteral("run-others"));
    const QString loose = dir.filePath(QStringLiteral("run-loose"));
    const QString linked = dir.filePath(QStringLiteral("run-link"));
    for (const QString& folder : {mine, others, loose}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(encoded(folder).constData(), 0700), 0);
    }
    ASSERT_EQ(::chmod(encoded(loose).constData(), 0755), 0);
    ASSERT_TRUE(test::giveToOrdinaryUser(others));
    ASSERT_TRUE(QFile::link(mine, linked));

    struct Case {
        const char* what;
        std::optional<QString> runtime;
        QString expected;
        bool needsRoot = false;
    };
    const Case cases[] = {
        {"the user's own", mine, mine},
        {"none set (su, ssh)", std::nullopt, fixed},
        {"another user's (kept by su)", others, fixed, true},
        {"open to others", loose, fixed},
        {"a link", linked, fixed},
        {"relative", QStringLiteral("run-mine"), fixed},
    };
    EnvironmentVariable homeVariable("HOME", encoded(home));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !root) {
            continue;  // another user is played by root only
        }
        EnvironmentVariable runtime("XDG_RUNTIME_DIR",
                                    c.runtime ? std::optional(encoded(*c.runtime)) : std::nullopt);
        EXPECT_EQ(SingleInstance::defaultFolder(), c.expected);
    }
    EXPECT_EQ(QFileInfo(loose).permissions() & QFile::ReadOther, QFile::ReadOther)
        << "the session's folder is left as it is";
}

// Without a runtime folder, each start used a folder in the shared temporary folder; one that
// another user had made first sent every start to a new folder of its own, and two copies ran.
TEST_F(SingleInstanceTest, AFolderAnotherUserMadeInTheTemporaryFolderDoesNotLetTwoCopiesRun) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "another user is played by root only";
    }
    const QString shared = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(encoded(shared).constData(), 01777), 0);
    const QString taken = shared + QStringLiteral("/lorvanta-%1").arg(::geteuid());
    ASSERT_TRUE(QDir().mkpath(taken));
    ASSERT_TRUE(test::giveToOrdinaryUser(taken));
    const QString home = dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    EnvironmentVariable homeVariable("HOME", encoded(home));
    EnvironmentVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
    EnvironmentVariable tmp("TMPDIR", encoded(shared));

    // Each start as main() makes it, in a process of its own.
    auto start = [&]() -> std::unique_ptr<SingleInstance> {
        qputenv("TMPDIR", encoded(shared));
        usePrivateTempFolder();
        auto instance = std::make_unique<SingleInstance>(SingleInstance::defaultFolder(), name);
        return instance;
    };
    const auto first = start();
    ASSERT_TRUE(first->claim()) << first->problem().toStdString();
    const auto second = start();
    EXPECT_FALSE(second->claim());
    EXPECT_EQ(second->problem(), QString());
}

// The folder named is checked before it holds the lock: only a real folder of this user.
TEST_F(SingleInstanceTest, AFolderThatIsNotTheUsersOwnIsRefusedAndSaid) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        const char* said;  // empty: claimed
        bool needsRoot = false;
    };
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(target));
    const Case cases[] = {
        {"missing", [](const QString&) {}, ""},
        {"ours but open to others",
         [](const QString& f) {
             QDir().mkpath(f);
             ::chmod(encoded(f).constData(), 0777);
         },
         ""},
        {"another user's",
         [](const QString& f) {
             QDir().mkpath(f);
             ::chmod(encoded(f).constData(), 0700);
             test::giveToOrdinaryUser(f);
         },
         "belongs to another user", true},
        {"a link", [&](const QString& f) { QFile::link(target, f); }, "is a link"},
        {"a file",
         [](const QString& f) {
             QFile file(f);
             file.open(QIODevice::WriteOnly);
         },
         "is not a folder"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !root) {
            continue;
        }
        const QString folder = dir.filePath(QStringLiteral("home%1/.cache/lorvanta").arg(++n));
        QDir().mkpath(QFileInfo(folder).path());
        c.make(folder);
        SingleInstance instance(folder, name);
        const bool claimed = instance.claim();
        if (*c.said == '\0') {
            EXPECT_TRUE(claimed) << instance.problem().toStdString();
            struct stat st {};
            ASSERT_EQ(::lstat(encoded(folder).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        } else {
            EXPECT_FALSE(claimed);
            EXPECT_TRUE(instance.problem().contains(folder)) << instance.problem().toStdString();
            EXPECT_TRUE(instance.problem().contains(QLatin1String(c.said)))
                << instance.problem().toStdString();
            EXPECT_FALSE(QFileInfo::exists(QDir(target).filePath(name + ".lock")));
        }
    }
}

// A peer is heard only when it runs as this user, even where someone opened the modes.
TEST_F(SingleInstanceTest, APeerOfAnotherUserIsNotHeard) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "another user is played by root only";
    }
    SingleInstance first(dir.path(), name);
    ASSERT_TRUE(first.claim());
    int raised = 0;
    first.onRaiseRequested = [&raised] { ++raised; };
    const QString socketFile = dir.filePath(name + QStringLiteral(".socket"));
    ASSERT_EQ(::chmod(encoded(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(encoded(socketFile).constData(), 0666), 0);
    int fd = -1;
    {
        test::Unprivileged nobody;
        ASSERT_TRUE(nobody.ok());
        fd = connectTo(socketFile);
    }
    ASSERT_GE(fd, 0);
    ::send(fd, "raise\n", 6, MSG_NOSIGNAL);
    EXPECT_TRUE(closedByPeer(fd, 3000));
    ::close(fd);
    QTest::qWait(20);
    EXPECT_EQ(raised, 0);
}

// Nor does a start ask a socket that another user listens on.
TEST_F(SingleInstanceTest, AStartDoesNotAskASocketOfAnotherUser) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "another user is played by root only";
    }
    ASSERT_TRUE(test::giveToOrdinaryUser(dir.path()));
    const QString socketFile = dir.filePath(name + QStringLiteral(".socket"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = encoded(socketFile);
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    {
        test::Unprivileged nobody;
        ASSERT_TRUE(nobody.ok());
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener, 8), 0);
    }
    SingleInstance asker(dir.path(), name);
    EXPECT_FALSE(asker.askRunningToRaise(500));
    const int peer = ::accept(listener, nullptr, nullptr);
    if (peer >= 0) {
        char buffer[8];
        EXPECT_LE(::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT), 0) << "the request was sent";
        ::close(peer);
    }
    ::close(listener);
}

// A start that connects and says nothing holds a descriptor of the running copy: it is dropped
// after a moment, and no more than a few are kept however many come.
TEST_F(SingleInstanceTest, SilentPeersAreDroppedAndCapped) {
    SingleInstance first(dir.path(), name);
    ASSERT_TRUE(first.claim());
    int raised = 0;
    first.onRaiseRequested = [&raised] { ++raised; };
    const QString socketFile = dir.filePath(name + QStringLiteral(".socket"));

    const int silent = connectTo(socketFile);
    ASSERT_GE(silent, 0);
    EXPECT_TRUE(closedByPeer(silent, SingleInstance::kPeerPatienceMs + 3000));
    ::close(silent);
    EXPECT_EQ(first.peerCount(), 0);

    // Many at once (connected from a thread: this one serves them).
    constexpr int kMany = 5 * SingleInstance::kMostPeers;
    std::vector<int> crowd;
    std::atomic<bool> connected = false;
    std::thread connector([&] {
        for (int i = 0; i < kMany; ++i) {
            crowd.push_back(connectTo(socketFile));
        }
        connected = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return connected.load(); }, 10000));
    connector.join();
    QTest::qWait(50);
    EXPECT_LE(first.peerCount(), SingleInstance::kMostPeers);
    // A start that asks still gets through while they stay connected.
    SingleInstance second(dir.path(), name);
    std::atomic<bool> done = false;
    std::thread asker([&] { done = second.askRunningToRaise(3000); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    asker.join();
    QTest::qWait(20);
    EXPECT_EQ(raised, 1);
    for (const int fd : crowd) {
        EXPECT_GE(fd, 0);
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

// A lock file as QLockFile writes it: process, program, computer, machine id, boot id.
void writeLock(const QString& path, qint64 pid, const QByteArray& program, const QByteArray& host,
               const QByteArray& machine, const QByteArray& boot) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(pid) + '\n' + program + '\n' + host + '\n' + machine + '\n' +
               boot + '\n');
}

qint64 endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

QByteArray thisProgram() {
    return QFile::encodeName(
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName());
}

void makeOld(const QString& path) {
    const time_t then = ::time(nullptr) - 60;
    const utimbuf times{then, then};
    ::utime(encoded(path).constData(), &times);
}

// What a start finds in place of the lock, for an ordinary user (the folder is theirs, the files
// in it root's: another user's). Stale locks that QLockFile cannot remove (it opens them for
// writing first) are told from live ones, removed, or said.
TEST_F(SingleInstanceTest, AStaleLockIsToldFromALiveOneAndRemovedOrSaid) {
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray machine = QSysInfo::machineUniqueId();
    const QByteArray boot = QSysInfo::bootUniqueId();
    const qint64 self = QCoreApplication::applicationPid();
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;  // given the lock's path
        bool claimed;
        const char* said;  // in problem(); empty: none
    };
    const Case cases[] = {
        {"left by a copy that ended, read-only",
         [&](const QString& p) {
             writeLock(p, endedProcess(), thisProgram(), host, machine, boot);
         },
         true, ""},
        {"its number now another program's",
         [&](const QString& p) { writeLock(p, self, "lorvanta-other", host, machine, boot); }, true,
         ""},
        {"from before the machine started",
         [&](const QString& p) { writeLock(p, self, thisProgram(), host, machine, "earlier"); },
         true, ""},
        {"an empty folder in its place", [](const QString& p) { QDir().mkpath(p); }, true, ""},
        {"cut short long ago",
         [](const QString& p) {
             (void)QFile(p).open(QIODevice::WriteOnly);
             makeOld(p);
         },
         true, ""},
        {"cut short a moment ago (being written)",
         [](const QString& p) { (void)QFile(p).open(QIODevice::WriteOnly); }, false, ""},
        {"a folder with a file in it",
         [](const QString& p) {
             QDir().mkpath(p);
             (void)QFile(p + QStringLiteral("/x")).open(QIODevice::WriteOnly);
         },
         false, "cannot be removed"},
        {"held on another computer",
         [&](const QString& p) { writeLock(p, self, thisProgram(), "elsewhere", "0123", boot); },
         false, "the computer \"elsewhere\""},
        {"a live copy",
         [&](const QString& p) { writeLock(p, self, thisProgram(), host, machine, boot); }, false,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString lock = folder.filePath(name + QStringLiteral(".lock"));
        c.make(lock);
        ::chmod(encoded(lock).constData(), 0444);
        ASSERT_TRUE(test::giveToOrdinaryUser(folder.path()));
        bool claimed = false;
        QString problem;
        {
            test::Unprivileged user;
            ASSERT_TRUE(user.ok());
            SingleInstance start(folder.path(), name);
            claimed = start.claim();
            problem = start.problem();
        }
        EXPECT_EQ(claimed, c.claimed) << problem.toStdString();
        if (*c.said == '\0') {
            EXPECT_EQ(problem, QString());
        } else {
            EXPECT_TRUE(problem.contains(lock)) << problem.toStdString();
            EXPECT_TRUE(problem.contains(QLatin1String(c.said))) << problem.toStdString();
        }
        // Removed by the start that took over, its own lock gone with it.
        EXPECT_EQ(QFileInfo::exists(lock), !c.claimed);
    }
}

// What the user sees: a live copy comes to the front and the start ends quietly; what cannot be
// mended is said in a box (in English: the captions are not read yet), and the start ends with 1.
TEST_F(SingleInstanceTest, AStartThatCannotRunSaysWhyAndALiveCopyIsRaised) {
    test::TestPort port;
    const QString title = QStringLiteral("Lorvanta German");
    {
        SingleInstance first(dir.path(), name);
        ASSERT_TRUE(first.claim());
        int raised = 0;
        first.onRaiseRequested = [&raised] { ++raised; };
        SingleInstance second(dir.path(), name);
        std::atomic<bool> done = false;
        bool goesOn = true;
        int exitCode = -1;
        std::thread start([&] {
            goesOn = claimOrHandOver(second, title, exitCode);
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
        start.join();
        QTest::qWait(20);
        EXPECT_FALSE(goesOn);
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(raised, 1);
        EXPECT_TRUE(port.messages().empty());
    }

    const QString lock = dir.filePath(name + QStringLiteral(".lock"));
    ASSERT_TRUE(QDir().mkpath(lock + QStringLiteral("/kept")));
    SingleInstance blocked(dir.path(), name);
    port.answerNext(MsgAnswer::OK);
    int exitCode = -1;
    EXPECT_FALSE(claimOrHandOver(blocked, title, exitCode));
    EXPECT_EQ(exitCode, 1);
    ASSERT_EQ(port.messages().size(), 1u);
    const MessageRequest& box = port.messages()[0].request;
    EXPECT_EQ(box.title, title);
    EXPECT_EQ(box.icon, MsgIcon::Critical);
    EXPECT_TRUE(box.text.startsWith(title + QStringLiteral(" cannot start.\r\n\r\n")))
        << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(lock)) << box.text.toStdString();

    QDir(lock).removeRecursively();
    SingleInstance later(dir.path(), name);
    EXPECT_TRUE(claimOrHandOver(later, title, exitCode));
    EXPECT_EQ(port.messages().size(), 1u);
}

}  // namespace
}  // namespace lrv
