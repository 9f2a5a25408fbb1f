/*
 * Serves canned HTTP answers from a background thread on a loopback port that the kernel picks.
 * The constructor binds and starts run(), which polls accept every 50 ms and hands each connection
 * to serve(). serve() reads the request line, records its path and picks an answer under m_mutex,
 * the same lock that the test-facing setters take. The destructor raises m_stop, joins the thread,
 * then closes the held sockets.
 */
#include "support/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace lrv::test {

HttpServer::HttpServer() {
    // On any failure m_listener ends negative, ok() is false and no thread starts, so the
    // destructor skips the join.
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0) {
        return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port stays 0 from value-initialization, so bind takes a free port, which getsockname
    // reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 8) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listener);
        m_listener = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

HttpServer::~HttpServer() {
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    // These are closed only after the join, because the server thread appends to m_held.
    for (int fd : m_held) {
        ::close(fd);
    }
    if (m_listener >= 0) {
        ::close(m_listener);
    }
}

QString HttpServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

void HttpServer::answer(const std::string& path, const Answer& answer) {
    std::lock_guard lock(m_mutex);
    m_answers[path] = answer;
}

void HttpServer::answerOthers(std::function<std::optional<Answer>(const std::string&)> rule) {
    std::lock_guard lock(m_mutex);
    m_others = std::move(rule);
}

std::vector<std::string> HttpServer::requested() const {
    std::lock_guard lock(m_mutex);
    return m_requested;
}

void HttpServer::run() {
    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            // Clients are served one at a time, so a trickling answer delays every other
            // connection.
            serve(client);
        }
    }
}

void HttpServer::serve(int client) {
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) {
            break;
        }
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        request.append(buffer, static_cast<size_t>(n));
    }
    // For "GET /a?b HTTP/1.1" start is 3, end is 8 and the path is "/a?b", query included; a
    // request without a space gives an empty path.
    const size_t start = request.find(' ');
    const size_t end = request.find(' ', start + 1);
    const std::string path =
        start == std::string::npos ? std::string() : request.substr(start + 1, end - start - 1);

    Answer a;
    {
        std::lock_guard lock(m_mutex);
        m_requested.push_back(path);
        const auto found = m_answers.find(path);
        std::optional<Answer> other;
        if (found != m_answers.end()) {
            // An exact path wins over the rule; a rule that returns nullopt falls through to 404.
            a = found->second;
        } else if (m_others && (other = m_others(path))) {
            a = *other;
        } else {
            a.status = 404;
            a.body = "not found";
        }
    }
    if (a.silent) {
        m_held.push_back(client);
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nConnection: close\r\n";
    if (!a.location.isEmpty()) {
        head += "Location: " + a.location + "\r\n";
    }
    if (a.announceLength) {
        head += "Content-Length: " +
                QByteArray::number(a.announced >= 0 ? a.announced : a.body.size()) + "\r\n";
    }
    head += "\r\n";
    // The client may hang up early (a refused body): stop sending then.
    auto sendAll = [client](const QByteArray& bytes) {
        for (qsizetype sent = 0; sent < bytes.size();) {
            // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE sent to
            // the test process.
            const ssize_t n = ::send(client, bytes.constData() + sent,
                                     static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            sent += n;
        }
        return true;
    };
    if (a.trickleMs <= 0) {
        sendAll(head + a.body);
    } else if (sendAll(head)) {
        // One byte goes out per sleep: a 5-byte body at 20 ms takes about 100 ms, and m_stop cuts
        // it short.
        for (qsizetype i = 0; i < a.body.size() && !m_stop; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(a.trickleMs));
            if (!sendAll(a.body.mid(i, 1))) {
                break;
            }
        }
    }
    ::close(client);
}

}  // namespace lrv::test
