/*
 * Registers the server's answers: /silent never answers, /partial announces 1000 bytes but carries
 * 10, and any other path is tried as /ok/<n>, which gets n bytes running a to z and starting
 * again.
 */
#include "loopback_server.h"

#include <charconv>

namespace lrv::test {

LoopbackServer::LoopbackServer() {
    m_server.answer("/silent", silence());
    Answer partial = withBody("0123456789");
    partial.announced = 1000;
    m_server.answer("/partial", partial);
    m_server.answerOthers([](const std::string& path) -> std::optional<Answer> {
        int n = 0;
        const char* digits = path.data() + 4;
        const char* end = path.data() + path.size();
        // The prefix is tested first, so digits are parsed only behind "/ok/"; from_chars must use
        // up every character left, so "/ok/12x" gets no answer.
        if (path.rfind("/ok/", 0) != 0 || std::from_chars(digits, end, n).ptr != end || n < 0) {
            return std::nullopt;
        }
        return withBody(body(n));
    });
}

QByteArray LoopbackServer::body(int n) {
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i) {
        bytes[i] = static_cast<char>('a' + i % 26);
    }
    return bytes;
}

}  // namespace lrv::test
