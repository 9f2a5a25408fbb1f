#pragma once
// One running copy per user and edition. A second start asks the running copy to bring its window
// to the front and ends, so two copies never work on the same user database at once.
//
// The copies meet on a Unix socket of the runtime folder, through plain system calls: the
// program then needs no network library at its start.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;

namespace lrv {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // A peer that has not sent its whole request within this time is dropped.
    static constexpr int kPeerPatienceMs = 1500;
    // Peers served at once; a new one beyond them drops the one waiting longest.
    static constexpr int kMostPeers = 8;

    // `folder` holds the lock file and the socket (defaultFolder() in the program); `name` tells
    // editions apart.
    SingleInstance(const QString& folder, const QString& name);
    ~SingleInstance() override;

    // True when this process is the one running copy; it then listens for later starts. Also
    // true when the folder cannot be made at all (nothing can be shared, the program runs).
    // False when a live copy holds the lock, or when problem() says what keeps the program from
    // starting: a folder that is not this user's own, a lock left by a copy that has ended and
    // that cannot be removed, a lock held on another computer.
    bool claim();
    // One or two sentences for the user; empty unless claim() failed for such a reason.
    const QString& problem() const { return m_problem; }
    // Asks the running copy to come to the front; false when it could not be reached (or the
    // socket belongs to another user).
    bool askRunningToRaise(int timeoutMs = 2000) const;

    // Called in the running copy when a later start asked it to come to the front.
    std::function<void()> onRaiseRequested;

    // Peers connected now (tests).
    int peerCount() const { return static_cast<int>(m_peers.size()); }

    // $XDG_RUNTIME_DIR when it is a real folder of this user that nobody else may enter; else the
    // fixed folder ~/.cache/lorvanta. Every start of this user, whatever its environment beside
    // that, finds the same folder; claim() checks it.
    static QString defaultFolder();

private:
    QString socketPath() const;
    QString lockPath() const;
    void listen();
    bool takeOverStaleLock();
    void acceptPeers();
    void readPeer(int fd);
    void closePeer(int fd);
    void dropOldestPeer();

    QString m_folder;
    QString m_name;
    QLockFile m_lock;
    QString m_problem;
    int m_listener = -1;
    std::unique_ptr<QSocketNotifier> m_listening;
    struct Peer {
        std::unique_ptr<QSocketNotifier> notifier;
        QByteArray received;
        std::uint64_t serial = 0;  // tells a peer from a later one on the same descriptor
    };
    std::map<int, Peer> m_peers;
    std::uint64_t m_serial = 0;
};

// Run by main() before the windows: true when this process is the one running copy. Otherwise
// the running copy was asked to come to the front (exit code 0), or a message box titled `title`
// said what keeps the program from starting (exit code 1).
bool claimOrHandOver(SingleInstance& instance, const QString& title, int& exitCode);

// Brings the program's active window (a modal box first, else any visible window) to the front.
void raiseProgramWindow();

}  // namespace lrv
