#include "app/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QWidget>
#include <cerrno>
#include <cstring>

namespace lrv {

namespace {

constexpr char kRaise[] = "raise\n";
constexpr qsizetype kRaiseLength = sizeof kRaise - 1;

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

}  // namespace

SingleInstance::SingleInstance(const QString& folder, const QString& name)
    : m_folder(folder),
      m_name(name),
      m_lock(QDir(folder).filePath(name + QStringLiteral(".lock"))) {
    // A copy that crashed leaves its lock behind: QLockFile takes it over once that process is
    // gone.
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
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) {
        dir = QDir::tempPath();
    }
    return dir;
}

QString SingleInstance::socketPath() const {
    return QDir(m_folder).filePath(m_name + QStringLiteral(".socket"));
}

bool SingleInstance::claim() {
    QDir().mkpath(m_folder);
    if (!m_lock.tryLock(0)) {
        // Without a writable runtime folder nothing can be shared: run rather than refuse.
        return m_lock.error() != QLockFile::LockFailedError;
    }
    sockaddr_un address{};
    if (!addressOf(socketPath(), address)) {
        return true;
    }
    ::unlink(address.sun_path);  // left behind by a copy that crashed
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return true;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return true;
    }
    m_listener = fd;
    m_listening = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_listening.get(), &QSocketNotifier::activated, this, [this] { acceptPeers(); });
    return true;
}

void SingleInstance::acceptPeers() {
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;  // none waiting (or a peer gone before it was taken)
        }
        Peer& peer = m_peers[fd];
        peer.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(peer.notifier.get(), &QSocketNotifier::activated, this,
                [this, fd] { readPeer(fd); });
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
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        written = ::send(fd, kRaise, kRaiseLength, MSG_NOSIGNAL) == kRaiseLength;
        // The running copy closes its end once it has read the request.
        char ignored = 0;
        while (written && ::recv(fd, &ignored, 1, 0) > 0) {
        }
    }
    ::close(fd);
    return written;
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
