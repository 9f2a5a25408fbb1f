#pragma once
// Forwards new score rows while the program runs: a pass at once, then a pass whenever
// Users.dat changed (looked at every two seconds: an activity's score arrives within a few
// seconds of its end), and every ten seconds while the server could not take everything.
// Passes run on a worker thread with their own server connection, so a server that does not
// answer never holds up the windows.

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "userdb/server/classroom_server.h"

namespace lrv::userdb {

class BackgroundForwarder : public QObject {
    Q_OBJECT
public:
    BackgroundForwarder(QString path, QString connection, int intervalMs = 2000);
    ~BackgroundForwarder() override;

    // Runs a pass now (when none is running).
    void passNow();
    // Starts no more passes and waits until `deadline` for the one running; true when none runs.
    bool finish(std::chrono::steady_clock::time_point deadline);
    // Passes finished so far, and whether the last one left rows for later.
    int passes() const { return m_passes.load(); }
    bool retrying() const { return m_retry.load(); }

private:
    void tick();
    void startPass();

    QString m_path;
    QString m_connection;
    QTimer m_timer;
    QDateTime m_seenModified;
    qint64 m_seenSize = -1;
    QElapsedTimer m_sinceFailure;
    std::unique_ptr<ClassroomServer> m_server;  // used by one pass at a time, on the worker
    std::thread m_worker;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_retry{false};
    std::atomic<int> m_passes{0};
};

// Starts the program's forwarder when classroom mode is set (once; later calls make a pass).
// The program's end lets a pass under way finish, for a bounded time.
void startForwarding();
void stopForwarding();

}  // namespace lrv::userdb
