#pragma once
// The test version of the system port: message boxes and modal windows answered by script and
// recorded; sounds, pages, started programs recorded; the online state, the screen size and the
// clock set by the test; the end of the program recorded instead of ending the process.

#include <QSize>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/system_port.h"
#include "platform/toolkit/form.h"

namespace lrv::test {

struct ShownMessage {
    MessageRequest request;
    MsgAnswer answer;
};

struct PlayedSound {
    QString path;         // empty for a sound from memory
    qsizetype bytes = 0;  // size of a sound from memory
    int flags = 0;
    double at = 0;  // the fake clock's time when it was played
};

struct StartedProgram {
    QString program;
    QStringList arguments;
    QString workingFolder;
    std::function<void()> ended;  // what the caller asked to run at the program's end
};

class TestPort : public SystemPort {
public:
    TestPort();
    ~TestPort() override;

    // Queues the answer to the next message box. A message box without a queued answer fails the
    // test (and is answered OK / No).
    void answerNext(MsgAnswer answer) { m_answers.push_back(answer); }
    // Allows message boxes without queued answers (answered OK / No), e.g. for a test that only
    // counts them.
    void allowUnexpectedMessages(bool allow = true) { m_allowUnexpected = allow; }
    const std::vector<ShownMessage>& messages() const { return m_messages; }

    // Queues what to do inside the next modal window; the handler acts on it (clicks, types) and
    // should close it. A modal window without a queued handler fails the test and is unloaded.
    void onNextModal(std::function<void(Form&)> handler) {
        m_modalHandlers.push_back(std::move(handler));
    }
    // Object names of the modal windows shown, in order, and for frmMsgBox its message text.
    const std::vector<QString>& modalsShown() const { return m_modals; }

    const std::vector<PlayedSound>& sounds() const { return m_sounds; }
    // WAVE files the sound output was made ready for, in order.
    const std::vector<QByteArray>& preparedSounds() const { return m_prepared; }
    // Whether sound files reach a sound device (recorded either way); false as on a machine
    // without one.
    void setSoundOutput(bool on) { m_soundOutput = on; }
    const std::vector<QUrl>& openedUrls() const { return m_urls; }
    // The fake clock's time at which each page was opened.
    const std::vector<double>& openedAt() const { return m_urlTimes; }
    // The fake clock's time now, without moving it.
    double clockNow() const { return m_clock; }
    const std::vector<StartedProgram>& startedPrograms() const { return m_programs; }
    void setProgramStarts(bool ok) { m_programStarts = ok; }
    // Program `index` of startedPrograms() ends: what its caller asked for at its end runs now.
    void endStartedProgram(size_t index);

    void setOnline(bool online) { m_online = online; }
    // Downloads go to the real client unless a handler is set.
    void setDownloadHandler(std::function<bool(const QString&, const QString&)> handler) {
        m_download = std::move(handler);
    }
    int onlineQueries() const { return m_onlineQueries; }

    // The fake clock moves by `step` seconds at every reading, so pauses end at once.
    // useRealClock() switches to the real monotonic clock.
    void setClockStep(double step) { m_clockStep = step; }
    void useRealClock(bool real = true) { m_realClock = real; }

    void setScreenSize(QSize size) { m_screen = size; }

    // The wall clock: a fixed local date and time that only the test moves.
    void setDateTime(const QDateTime& now) { m_now = now; }
    void advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }

    bool ended() const { return m_ended; }
    // Runs at the moment the program is asked to end, e.g. to see what was done before it.
    void onEnd(std::function<void()> observer) { m_onEnd = std::move(observer); }
    int exitCode() const { return m_exitCode; }

    // SystemPort
    MsgAnswer messageBox(const MessageRequest& request) override;
    void runModal(Form& form) override;
    bool playSoundFile(const QString& path, int flags) override;
    void playSoundMemory(std::shared_ptr<const QByteArray> wave, int flags) override;
    void prepareSound(const QByteArray& wave) override { m_prepared.push_back(wave); }
    void openUrl(const QUrl& url) override;
    bool startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingFolder, std::function<void()> ended = {}) override;
    bool isOnline() override;
    bool download(const QString& url, const QString& path) override;
    double monotonicSeconds() override;
    QDateTime currentDateTime() override { return m_now; }
    QSize screenSizePixels() override;
    void endProgram(int exitCode) override;

private:
    std::deque<MsgAnswer> m_answers;
    bool m_allowUnexpected = false;
    std::vector<ShownMessage> m_messages;
    std::deque<std::function<void(Form&)>> m_modalHandlers;
    std::vector<QString> m_modals;
    std::vector<PlayedSound> m_sounds;
    std::vector<QByteArray> m_prepared;
    bool m_soundOutput = true;
    std::vector<QUrl> m_urls;
    std::vector<double> m_urlTimes;
    std::vector<StartedProgram> m_programs;
    bool m_programStarts = true;
    bool m_online = false;
    int m_onlineQueries = 0;
    std::function<bool(const QString&, const QString&)> m_download;
    double m_clock = 1000.0;
    double m_clockStep = 0.25;
    bool m_realClock = false;
    QSize m_screen{1024, 768};
    QDateTime m_now{QDate(2026, 3, 2), QTime(9, 30, 0)};
    std::function<void()> m_onEnd;
    bool m_ended = false;
    int m_exitCode = -1;
};

}  // namespace lrv::test
