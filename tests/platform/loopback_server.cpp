#include "loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace lrv::test {

LoopbackServer::LoopbackServer() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0) {
        return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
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

LoopbackServer::~LoopbackServer() {
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    for (int fd : m_held) {
        ::close(fd);
    }
    if (m_listener >= 0) {
        ::close(m_listener);
    }
}

QString LoopbackServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QByteArray LoopbackServer::body(int n) {
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i) {
        bytes[i] = static_cast<char>('a' + i % 26);
    }
    return bytes;
}

void LoopbackServer::run() {
    // Bounded: the server lives only as long as its test, checking for the stop every 50 ms.
    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            serve(client);
        }
    }
}

void LoopbackServer::serve(int client) {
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
    const size_t start = request.find(' ');
    const size_t end = request.find(' ', start + 1);
    const std::string path =
        start == std::string::npos ? std::string() : request.substr(start + 1, end - start - 1);

    auto send = [client](const QByteArray& bytes) {
        ::send(client, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL);
    };
    if (path == "/silent") {
        m_held.push_back(client);
        return;
    }
    if (path.rfind("/ok/", 0) == 0) {
        const QByteArray content = body(std::stoi(path.substr(4)));
        send(
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
            "Content-Length: " +
            QByteArray::number(content.size()) + "\r\n\r\n" + content);
    } else if (path == "/partial") {
        send("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 1000\r\n\r\n0123456789");
    } else {
        send("HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 9\r\n\r\nnot found");
    }
    ::close(client);
}

}  // namespace lrv::test
