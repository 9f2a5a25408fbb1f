#include "userdb/background_forwarder.h"

#include <QFileInfo>

#include "platform/system_port.h"
#include "profiles/user_store.h"
#include "userdb/classroom.h"
#include "userdb/forwarding.h"

namespace lrv::userdb {

namespace {

constexpr qint64 kRetryMs = 10000;

std::unique_ptr<BackgroundForwarder> g_forwarder;

// A pass under way is let finish; one that a server keeps waiting past the deadline is left to
// the end of the process, which forwarding survives as it survives a process killed mid-pass.
void finishForwarding(std::chrono::steady_clock::time_point deadline) {
    if (g_forwarder && !g_forwarder->finish(deadline)) {
        (void)g_forwarder.release();  // its thread still uses it
    }
    g_forwarder.reset();
}

}  // namespace

BackgroundForwarder::BackgroundForwarder(QString path, QString connection, int intervalMs)
    : m_path(std::move(path)), m_connection(std::move(connection)) {
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_timer.start();
    passNow();
}

BackgroundForwarder::~BackgroundForwarder() {
    m_timer.stop();
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void BackgroundForwarder::passNow() {
    if (!m_running.load()) {
        startPass();
    }
}

bool BackgroundForwarder::finish(std::chrono::steady_clock::time_point deadline) {
    m_timer.stop();
    while (m_running.load() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !m_running.load();
}

void BackgroundForwarder::tick() {
    if (m_running.load()) {
        return;
    }
    const QFileInfo info(m_path);
    const bool changed = info.lastModified() != m_seenModified || info.size() != m_seenSize;
    const bool retryDue =
        m_retry.load() && m_sinceFailure.isValid() && m_sinceFailure.elapsed() >= kRetryMs;
    if (changed || retryDue) {
        startPass();
    }
}

void BackgroundForwarder::startPass() {
    if (m_worker.joinable()) {
        m_worker.join();
    }
    const QFileInfo info(m_path);
    if (!info.isFile()) {
        return;
    }
    // Seen before the pass reads it: a row written during the pass changes it again.
    m_seenModified = info.lastModified();
    m_seenSize = info.size();
    m_sinceFailure.start();
    m_running.store(true);
    m_worker = std::thread([this] {
        bool retry = true;
        try {
            if (!m_server) {
                m_server = createClassroomServer(m_connection);
            }
            const ForwardResult result = forwardScores(m_path, *m_server, sessionTokens());
            // A session the server ended: that student's rows wait for their next login here.
            for (const std::string& name : result.ended) {
                forgetSession(name);
            }
            retry = result.failed;
        } catch (const std::exception&) {
            // A file locked for long or a module that is missing: tried again later.
        }
        m_retry.store(retry);
        ++m_passes;
        m_running.store(false);
    });
}

void startForwarding() {
    if (g_forwarder) {
        g_forwarder->passNow();
        return;
    }
    const QString connection = classroomConnection();
    if (!connection.isEmpty()) {
        g_forwarder =
            std::make_unique<BackgroundForwarder>(profiles::userDatabasePath(), connection);
        static const bool finishedAtEnd = (atProgramEnd(finishForwarding), true);
        (void)finishedAtEnd;
    }
}

void stopForwarding() {
    g_forwarder.reset();
}

}  // namespace lrv::userdb
