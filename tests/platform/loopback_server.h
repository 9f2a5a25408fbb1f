#pragma once
// The download tests' HTTP server on 127.0.0.1. It answers by path:
//   /ok/<n>     200 with n bytes
//   /missing    404
//   /silent     accepts and never answers
//   /partial    announces 1000 bytes, sends 10 and hangs up
// It stops in its destructor.

#include <QByteArray>
#include <QString>

#include "support/http_server.h"

namespace lrv::test {

class LoopbackServer {
public:
    LoopbackServer();

    bool ok() const { return m_server.ok(); }
    QString url(const QString& path) const { return m_server.url(path); }
    // The bytes /ok/<n> sends.
    static QByteArray body(int n);

private:
    HttpServer m_server;
};

}  // namespace lrv::test
