#include "app/single_instance.h"

#include <QApplication>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>

namespace lrv {

namespace {
constexpr char kRaise[] = "raise\n";
}

SingleInstance::SingleInstance(const QString& folder, const QString& name)
    : m_folder(folder), m_name(name), m_lock(QDir(folder).filePath(name + QStringLiteral(".lock"))) {
    // A copy that crashed leaves its lock behind: QLockFile takes it over once that process is gone.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (m_server) {
        m_server->close();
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
    QLocalServer::removeServer(socketPath());  // left behind by a copy that crashed
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().startsWith(kRaise) && onRaiseRequested) {
                    onRaiseRequested();
                }
                peer->disconnectFromServer();
            });
        }
    });
    m_server->listen(socketPath());
    return true;
}

bool SingleInstance::askRunningToRaise(int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    socket.write(kRaise);
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.waitForDisconnected(timeoutMs);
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
