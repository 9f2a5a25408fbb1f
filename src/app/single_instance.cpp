#include "app/single_instance.h"

#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/system_port.h"

namespace lrv {

namespace {

constexpr char kRaise[] = "raise\n";
constexpr qsizetype kRaiseLength = sizeof kRaise - 1;
// A lock file that cannot be read may be one that a starting copy is writing this moment.
constexpr std::time_t kUnreadableLockSeconds = 2;

// The socket's address; false when the path does not fit (then the copies cannot meet, and
// each start runs as it would without a runtime folder).
bool addressOf(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || static_cast<size_t>(name.size()) >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    return true;
}

void setTimeouts(int fd, int timeoutMs) {
    timeval limit{};
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = (timeoutMs % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

// The other end of a connected socket runs as this user (the file modes keep others out; this
// holds even when someone loosened them).
bool peerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// What makes `path` unfit to hold the lock and the socket, as the end of a sentence; empty for a
// real folder of this user that nobody else may enter. With `close`, a folder of ours that
// others may enter is closed to them first.
QString folderFault(const QByteArray& path, bool close) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        return QStringLiteral("cannot be read (%1)").arg(errorText(errno));
    }
    if (S_ISLNK(st.st_mode)) {
        return QStringLiteral("is a link");
    }
    if (!S_ISDIR(st.st_mode)) {
        return QStringLiteral("is not a folder");
    }
    if (st.st_uid != ::geteuid()) {
        return QStringLiteral("belongs to another user");
    }
    if ((st.st_mode & 077) != 0 && !(close && ::chmod(path.constData(), 0700) == 0)) {
        return QStringLiteral("is open to other users");
    }
    return {};
}

QString homeFolder() {
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) {
        if (const passwd* user = ::getpwuid(::geteuid())) {
            home = QFile::decodeName(user->pw_dir);
        }
    }
    return home;
}

enum class Holder { Alive, Gone, Elsewhere };

struct LockState {
    Holder holder = Holder::Alive;
    QString host;
    qint64 pid = 0;
};

// Who holds the lock file at `path` (as QLockFile writes it: process, program, computer name,
// machine id, boot id). A file that is no lock of ours (a folder in its place, a file cut short
// long ago) counts as left by a copy that has ended.
LockState judgeLock(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        return {errno == ENOENT ? Holder::Gone : Holder::Alive, {}, 0};
    }
    if (!S_ISREG(st.st_mode)) {
        return {Holder::Gone, {}, 0};
    }
    LockState state;
    QFile file(path);
    const QList<QByteArray> lines =
        file.open(QIODevice::ReadOnly) ? file.read(4096).split('\n') : QList<QByteArray>();
    bool number = false;
    state.pid = lines.value(0).toLongLong(&number);
    if (!number || state.pid <= 0) {
        const bool old = std::time(nullptr) - st.st_mtime > kUnreadableLockSeconds;
        state.holder = old ? Holder::Gone : Holder::Alive;
        return state;
    }
    const QString program = QString::fromUtf8(lines.value(1));
    state.host = QString::fromUtf8(lines.value(2));
    const QByteArray machine = lines.value(3);
    const QByteArray boot = lines.value(4);
    bool here = state.host.isEmpty() || state.host == QSysInfo::machineHostName();
    if (!machine.isEmpty() && !QSysInfo::machineUniqueId().isEmpty()) {
        here = machine == QSysInfo::machineUniqueId();
    }
    if (!here) {
        state.holder = Holder::Elsewhere;
        return state;
    }
    if ((!boot.isEmpty() && boot != QSysInfo::bootUniqueId()) ||
        (::kill(static_cast<pid_t>(state.pid), 0) != 0 && errno == ESRCH)) {
        state.holder = Holder::Gone;  // from before the machine started, or its process ended
        return state;
    }
    // The number may have gone to another program since (a program replaced on disk while it
    // runs reads "name (deleted)").
    QString running =
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(state.pid))).fileName();
    running.remove(QStringLiteral(" (deleted)"));
    const bool other = !running.isEmpty() && !program.isEmpty() && running != program;
    state.holder = other ? Holder::Gone : Holder::Alive;
    return state;
}

}  // namespace

SingleInstance::SingleInstance(const QString& folder, const QString& name)
    : m_folder(folder),
      m_name(name),
      m_lock(QDir(folder).filePath(name + QStringLiteral(".lock"))) {
    // A copy that crashed leaves its lock behind: QLockFile takes it over once that process is
    // gone, where it can (takeOverStaleLock() where it cannot).
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    while (!m_peers.empty()) {
        closePeer(m_peers.begin()->first);
    }
    if (m_listener >= 0) {
        m_listening.reset();
        ::close(m_listener);
        QFile::remove(socketPath());
    }
}

QString SingleInstance::defaultFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // Kept as it is: the session made it and may hold more than ours.
    if (runtime.startsWith('/') && folderFault(runtime, false).isEmpty()) {
        return QFile::decodeName(runtime);
    }
    // Not a folder in the shared temporary folder: another user could make that first.
    return homeFolder() + QStringLiteral("/.cache/lorvanta");
}

QString SingleInstance::socketPath() const {
    return QDir(m_folder).filePath(m_name + QStringLiteral(".socket"));
}

QString SingleInstance::lockPath() const {
    return m_lock.fileName();
}

bool SingleInstance::claim() {
    m_problem.clear();
    const QByteArray folder = QFile::encodeName(m_folder);
    QDir().mkpath(QFileInfo(m_folder).path());
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
        return true;  // nothing can be shared here: run rather than refuse
    }
    if (const QString fault = folderFault(folder, true); !fault.isEmpty()) {
        m_problem = QStringLiteral(
                        "The folder \"%1\", in which the program makes sure that only one copy "
                        "of it runs, %2. Remove it, then start the program again.")
                        .arg(m_folder, fault);
        return false;
    }
    if (!m_lock.tryLock(0)) {
        // A folder that lets nobody write: nothing can be shared, run rather than refuse.
        if (m_lock.error() != QLockFile::LockFailedError) {
            return true;
        }
        if (!takeOverStaleLock()) {
            return false;
        }
    }
    listen();
    return true;
}

// The lock stayed: a live copy holds it, or one that has ended left it where QLockFile could not
// remove it (read-only, another user's, a folder in its place, unreadable). The second is removed
// here, or said in problem().
bool SingleInstance::takeOverStaleLock() {
    const QString path = lockPath();
    // Two starts mending at once: the second finds the first's new lock alive. QLockFile uses the
    // same guard around its own removal.
    QLockFile guard(path + QStringLiteral(".rmlock"));
    guard.setStaleLockTime(0);
    for (int round = 0; round < 2; ++round) {
        const LockState state = judgeLock(path);
        if (state.holder == Holder::Alive) {
            return false;
        }
        if (state.holder == Holder::Elsewhere) {
            m_problem = QStringLiteral(
                            "The file \"%1\" says that the program runs on the computer \"%2\" "
                            "(process %3), which cannot be asked from here. If it does not run "
                            "there any more, remove the file, then start the program again.")
                            .arg(path, state.host)
                            .arg(state.pid);
            return false;
        }
        if (!guard.tryLock(1000)) {
            return false;  // another start is at it: its copy runs
        }
        if (judgeLock(path).holder == Holder::Gone) {
            const QByteArray name = QFile::encodeName(path);
            if (::unlink(name.constData()) != 0 && errno != ENOENT &&
                !(errno == EISDIR && ::rmdir(name.constData()) == 0)) {
                m_problem = QStringLiteral(
                                "The file \"%1\" is left from a copy of the program that has "
                                "ended, and it cannot be removed (%2). Remove it, then start the "
                                "program again.")
                                .arg(path, errorText(errno));
                return false;
            }
            if (m_lock.tryLock(0)) {
                return true;
            }
        }
        guard.unlock();
    }
    return false;
}

void SingleInstance::listen() {
    sockaddr_un address{};
    if (!addressOf(socketPath(), address)) {
        return;
    }
    ::unlink(address.sun_path);  // left behind by a copy that crashed
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return;
    }
    m_listener = fd;
    m_listening = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_listening.get(), &QSocketNotifier::activated, this, [this] { acceptPeers(); });
}

void SingleInstance::acceptPeers() {
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: the waiting peer would wake the listener at once, again and
                // again. Listened to again once the silent peers have been dropped.
                m_listening->setEnabled(false);
                QTimer::singleShot(kPeerPatienceMs, this, [this] {
                    if (m_listening) {
                        m_listening->setEnabled(true);
                    }
                });
            }
            return;  // none waiting (or a peer gone before it was taken)
        }
        if (!peerIsThisUser(fd)) {
            ::close(fd);
            continue;
        }
        if (m_peers.size() >= static_cast<size_t>(kMostPeers)) {
            dropOldestPeer();
        }
        Peer& peer = m_peers[fd];
        peer.serial = ++m_serial;
        peer.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(peer.notifier.get(), &QSocketNotifier::activated, this,
                [this, fd] { readPeer(fd); });
        // A start sends its request at once; a peer silent for longer only holds a descriptor.
        QTimer::singleShot(kPeerPatienceMs, this, [this, fd, serial = peer.serial] {
            const auto found = m_peers.find(fd);
            if (found != m_peers.end() && found->second.serial == serial) {
                closePeer(fd);
            }
        });
    }
}

void SingleInstance::dropOldestPeer() {
    auto oldest = m_peers.begin();
    for (auto it = m_peers.begin(); it != m_peers.end(); ++it) {
        if (it->second.serial < oldest->second.serial) {
            oldest = it;
        }
    }
    if (oldest != m_peers.end()) {
        closePeer(oldest->first);
    }
}

void SingleInstance::readPeer(int fd) {
    const auto found = m_peers.find(fd);
    if (found == m_peers.end()) {
        return;
    }
    QByteArray& received = found->second.received;
    char buffer[64];
    ssize_t n = 0;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0 && received.size() < kRaiseLength) {
        received.append(buffer, n);
    }
    const bool ended = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
    if (received.size() < kRaiseLength && !ended) {
        return;  // the rest is on its way
    }
    const bool raise = received.startsWith(kRaise);
    closePeer(fd);  // the asking start waits for this before it ends
    if (raise && onRaiseRequested) {
        onRaiseRequested();
    }
}

void SingleInstance::closePeer(int fd) {
    const auto found = m_peers.find(fd);
    if (found == m_peers.end()) {
        return;
    }
    // The notifier may be the one whose signal is running: it goes once that is over.
    QSocketNotifier* notifier = found->second.notifier.release();
    notifier->setEnabled(false);
    notifier->deleteLater();
    m_peers.erase(found);
    ::close(fd);
}

bool SingleInstance::askRunningToRaise(int timeoutMs) const {
    sockaddr_un address{};
    if (!addressOf(socketPath(), address)) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    setTimeouts(fd, timeoutMs);
    bool written = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        peerIsThisUser(fd)) {
        written = ::send(fd, kRaise, kRaiseLength, MSG_NOSIGNAL) == kRaiseLength;
        // The running copy closes its end once it has read the request.
        char ignored = 0;
        while (written && ::recv(fd, &ignored, 1, 0) > 0) {
        }
    }
    ::close(fd);
    return written;
}

bool claimOrHandOver(SingleInstance& instance, const QString& title, int& exitCode) {
    exitCode = 0;
    if (instance.claim()) {
        return true;
    }
    if (!instance.problem().isEmpty()) {
        // Before the captions are read: in English, as a damaged installation is said.
        sys().messageBox(
            {QStringLiteral("%1 cannot start.\r\n\r\n%2").arg(title, instance.problem()),
             MsgButtons::OK, MsgIcon::Critical, title});
        exitCode = 1;
        return false;
    }
    if (!instance.askRunningToRaise()) {
        std::fputs("lorvanta: the program is already running.\n", stderr);
    }
    return false;
}

void raiseProgramWindow() {
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->isWindow()) {
                window = top;
                break;
            }
        }
    }
    if (window == nullptr) {
        return;
    }
    if (window->isMinimized()) {
        window->showNormal();
    }
    window->raise();
    window->activateWindow();
}

}  // namespace lrv
