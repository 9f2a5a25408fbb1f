#pragma once
// An HTTP server on 127.0.0.1 and a free port whose answers the test sets path by path (or by a
// rule for paths it was not given), for downloads and the update check. Other paths get 404. It
// records the paths asked for and stops in its destructor.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lrv::test {

struct Answer {
    int status = 200;
    QByteArray body;
    bool announceLength = true;  // false: no Content-Length, the body ends when the server closes
    bool silent = false;         // accept and never answer
    QByteArray location;         // a redirect's target
    int trickleMs = 0;           // > 0: the body byte by byte, this long apart
    qint64 announced = -1;       // >= 0: the length announced instead of the body's
};

// The answers the tests use.
inline Answer withBody(const QByteArray& body, int status = 200) {
    Answer a;
    a.status = status;
    a.body = body;
    return a;
}
inline Answer withoutLength(const QByteArray& body) {
    Answer a = withBody(body);
    a.announceLength = false;
    return a;
}
inline Answer silence() {
    Answer a;
    a.silent = true;
    return a;
}
inline Answer trickle(const QByteArray& body, int everyMs) {
    Answer a = withBody(body);
    a.trickleMs = everyMs;
    return a;
}
inline Answer redirectTo(const QByteArray& location) {
    Answer a;
    a.status = 302;
    a.location = location;
    return a;
}

class HttpServer {
public:
    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    bool ok() const { return m_listener >= 0; }
    // http://127.0.0.1:<port> followed by path.
    QString url(const QString& path) const;
    void answer(const std::string& path, const Answer& answer);
    // Answers paths without an answer of their own; nothing: 404.
    void answerOthers(std::function<std::optional<Answer>(const std::string& path)> rule);
    std::vector<std::string> requested() const;

private:
    void run();
    void serve(int client);

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::map<std::string, Answer> m_answers;
    std::function<std::optional<Answer>(const std::string&)> m_others;
    std::vector<std::string> m_requested;
    std::vector<int> m_held;  // silent connections, closed at the end
};

}  // namespace lrv::test
