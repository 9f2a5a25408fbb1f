#pragma once
// A tiny HTTP server on 127.0.0.1 and a free port, for download tests. It answers by path:
//   /ok/<n>     200 with n bytes
//   /missing    404
//   /silent     accepts and never answers
//   /partial    announces 1000 bytes, sends 10 and hangs up
// It stops in its destructor.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <thread>
#include <vector>

namespace lrv::test {

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool ok() const { return m_listener >= 0; }
    QString url(const QString& path) const;
    // The bytes /ok/<n> sends.
    static QByteArray body(int n);

private:
    void run();
    void serve(int client);

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::vector<int> m_held;  // silent connections, closed at the end
};

}  // namespace lrv::test
