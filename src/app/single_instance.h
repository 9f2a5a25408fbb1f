#pragma once
// One running copy per user and edition. A second start asks the running copy to bring its window
// to the front and ends, so two copies never work on the same user database at once.
//
// The copies meet on a Unix socket of the runtime folder, through plain system calls: the
// program then needs no network library at its start.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;

namespace lrv {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `folder` holds the lock file and the socket (the user's runtime folder in the program);
    // `name` tells editions apart.
    SingleInstance(const QString& folder, const QString& name);
    ~SingleInstance() override;

    // True when this process is the one running copy; it then listens for later starts.
    bool claim();
    // Asks the running copy to come to the front; false when it could not be reached.
    bool askRunningToRaise(int timeoutMs = 2000) const;

    // Called in the running copy when a later start asked it to come to the front.
    std::function<void()> onRaiseRequested;

    // The runtime folder of the current user.
    static QString defaultFolder();

private:
    QString socketPath() const;
    void acceptPeers();
    void readPeer(int fd);
    void closePeer(int fd);

    QString m_folder;
    QString m_name;
    QLockFile m_lock;
    int m_listener = -1;
    std::unique_ptr<QSocketNotifier> m_listening;
    struct Peer {
        std::unique_ptr<QSocketNotifier> notifier;
        QByteArray received;
    };
    std::map<int, Peer> m_peers;
};

// Brings the program's active window (a modal box first, else any visible window) to the front.
void raiseProgramWindow();

}  // namespace lrv
