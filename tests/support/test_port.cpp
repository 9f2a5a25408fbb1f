/*
 * Stands in for the system port for as long as it lives: the constructor installs it and the
 * destructor uninstalls it. Dialog calls take scripted answers from the front of deques and fail
 * the test when none is queued. Other calls are recorded with the fake clock's current time, which
 * only monotonicSeconds() advances.
 */
#include "support/test_port.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>

#include "platform/download.h"

namespace lrv::test {

TestPort::TestPort() {
    installSystemPort(this);
}

TestPort::~TestPort() {
    installSystemPort(nullptr);
}

MsgAnswer TestPort::messageBox(const MessageRequest& request) {
    // With an empty queue a YesNo box is answered No and any other box OK; the answer is recorded
    // either way.
    MsgAnswer answer = request.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::OK;
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    } else if (!m_allowUnexpected) {
        ADD_FAILURE() << "Unexpected message box \"" << request.title.toStdString()
                      << "\": " << request.text.toStdString();
    }
    m_messages.push_back({request, answer});
    return answer;
}

void TestPort::runModal(Form& form) {
    QString record = form.objectName();
    if (auto* msg = form.findChild<QLabel*>(QStringLiteral("lblMsg"))) {
        record += QStringLiteral(": ") + msg->text();
    }
    m_modals.push_back(record);
    // The handler may unload or delete the form, and the guard turns null then.
    QPointer<Form> guard(&form);
    if (m_modalHandlers.empty()) {
        ADD_FAILURE() << "Unexpected modal window " << record.toStdString();
    } else {
        auto handler = std::move(m_modalHandlers.front());
        m_modalHandlers.pop_front();
        handler(form);
    }
    // A modal window always ends its modal run: close what the handler left open.
    if (guard && guard->isVisible() && !guard->isUnloading()) {
        guard->Unload();
    }
}

bool TestPort::playSoundFile(const QString& path, int flags) {
    m_sounds.push_back({path, 0, flags, m_clock});
    return m_soundOutput;
}

void TestPort::playSoundMemory(std::shared_ptr<const QByteArray> wave, int flags) {
    m_sounds.push_back({QString(), wave ? wave->size() : 0, flags, m_clock});
}

void TestPort::openUrl(const QUrl& url) {
    m_urls.push_back(url);
    m_urlTimes.push_back(m_clock);
}

bool TestPort::startProgram(const QString& program, const QStringList& arguments,
                            const QString& workingFolder, std::function<void()> ended) {
    m_programs.push_back({program, arguments, workingFolder, std::move(ended)});
    return m_programStarts;
}

void TestPort::endStartedProgram(size_t index) {
    // ASSERT_LT returns from this function on a bad index, so the vector is never read out of
    // range.
    ASSERT_LT(index, m_programs.size());
    if (m_programs[index].ended) {
        m_programs[index].ended();
    }
}

bool TestPort::isOnline() {
    ++m_onlineQueries;
    return m_online;
}

bool TestPort::download(const QString& url, const QString& path) {
    return m_download ? m_download(url, path) : downloadToFile(url, path);
}

double TestPort::monotonicSeconds() {
    if (m_realClock) {
        static QElapsedTimer clock = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        // The static timer is shared by all ports and starts at the first real reading.
        return clock.nsecsElapsed() / 1e9;
    }
    // The clock moves before returning: with the defaults the first reading is 1000.25.
    m_clock += m_clockStep;
    return m_clock;
}

QSize TestPort::screenSizePixels() {
    return m_screen;
}

void TestPort::endProgram(int exitCode) {
    // The observer runs only on the first end; later calls still overwrite the exit code.
    if (m_onEnd && !m_ended) {
        m_onEnd();
    }
    m_ended = true;
    m_exitCode = exitCode;
}

}  // namespace lrv::test
