/*
 * Implements the system port that the program reaches through sys(): the real port forwards to the
 * desktop message box, a local modal event loop, the sound module, the desktop's URL handler,
 * spawnDetached, the kernel's routing tables, downloadToFile, a process-wide clock, the primary
 * screen and _exit. sys() returns the port last given to installSystemPort, else a RealPort built
 * on first use. EndProgram sets a flag, runs the steps registered with atProgramEnd in order
 * against one shared deadline, and then asks the port to end.
 */
#include "platform/system_port.h"

#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTextStream>
#include <vector>

#include "app/shared_state.h"
#include "platform/download.h"
#include "platform/sound.h"
#include "platform/spawn.h"
#include "platform/toolkit/form.h"

namespace lrv {

namespace {

// Quits a modal loop when its window is hidden.
class HideWatcher : public QObject {
public:
    // Holds the loop by reference; in runModal the watcher is declared after the loop, so it is
    // destroyed first.
    HideWatcher(QEventLoop& loop) : m_loop(loop) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            m_loop.quit();
        }
        // Never swallows the event, so the form still receives its Hide.
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& m_loop;
};

// Reads /proc/net/route and then /proc/net/ipv6_route; when neither file can be read, the answer
// is false.
bool hasDefaultRoute() {
    // A default route (IPv4 or IPv6) means the machine has a network connection.
    QFile v4(QStringLiteral("/proc/net/route"));
    if (v4.open(QIODevice::ReadOnly)) {
        QTextStream in(&v4);
        // Skips the column header line.
        in.readLine();
        while (!in.atEnd()) {
            // Column 0 is the interface and column 1 the destination in hex; an all-zero
            // destination on any interface but loopback is a default route.
            const QStringList fields = in.readLine().split(QLatin1Char('\t'), Qt::SkipEmptyParts);
            if (fields.size() > 2 && fields[1] == QLatin1String("00000000") &&
                fields[0] != QLatin1String("lo")) {
                return true;
            }
        }
    }
    QFile v6(QStringLiteral("/proc/net/ipv6_route"));
    if (v6.open(QIODevice::ReadOnly)) {
        QTextStream in(&v6);
        while (!in.atEnd()) {
            // The IPv6 table has no header and pads its columns with spaces; simplified()
            // collapses them so each column is one field: destination, prefix length, and the
            // interface at index 9.
            const QStringList fields = in.readLine().simplified().split(QLatin1Char(' '));
            if (fields.size() >= 10 && fields[0] == QString(32, QLatin1Char('0')) &&
                fields[1] == QLatin1String("00") && fields[9] != QLatin1String("lo")) {
                return true;
            }
        }
    }
    return false;
}

// A Yes/No question answers only through its buttons: Esc and the close box would otherwise
// count as No, and for some questions No ends the program.
class DesktopBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    // Set before exec for Yes/No boxes; Esc and closing then depend on it.
    bool question = false;
    // Set by the buttonClicked handler in showMessageBox; until then a close is refused.
    bool answered = false;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Only for questions; an OK box keeps Esc as usual.
        if (question && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (question && !answered) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

// The desktop's box names its buttons in the learner's language: captions 3 (Yes), 4 (No) and
// 8 (OK). Before the captions are read (the box that says they are missing) it keeps its own.
void nameButton(QMessageBox& box, QMessageBox::StandardButton which, int caption) {
    // The button exists because each call follows setStandardButtons with the same button.
    QAbstractButton* button = box.button(which);
    button->setText(Captions.orDefault(caption, button->text()));
}

}  // namespace

MsgAnswer showMessageBox(const MessageRequest& request) {
    DesktopBox box;
    // Messages carry names of subjects and users: shown as typed, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    // An empty title falls back to the application's name.
    box.setWindowTitle(request.title.isEmpty() ? QApplication::applicationName() : request.title);
    switch (request.icon) {
        case MsgIcon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case MsgIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MsgIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    if (request.buttons == MsgButtons::YesNo) {
        box.question = true;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        nameButton(box, QMessageBox::Yes, 3);
        nameButton(box, QMessageBox::No, 4);
        // Captures the box by reference; the connection lives on the box, so it cannot outlive it.
        QObject::connect(&box, &QMessageBox::buttonClicked, &box,
                         [&box](QAbstractButton*) { box.answered = true; });
        // Any result other than Yes maps to No.
        return box.exec() == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    nameButton(box, QMessageBox::Ok, 8);
    // The result is not read: an OK box answers OK however it was dismissed.
    box.exec();
    return MsgAnswer::OK;
}

namespace {

class RealPort : public SystemPort {
public:
    MsgAnswer messageBox(const MessageRequest& request) override { return showMessageBox(request); }

    // A hidden form returns at once, since no Hide event would ever quit the loop. The loop quits
    // on Hide, on unloaded, or on destruction. The QPointer tells whether the form survived, so
    // the filter is removed only from a live form.
    void runModal(Form& form) override {
        QPointer<Form> guard(&form);
        if (!form.isVisible()) {
            return;
        }
        QEventLoop loop;
        HideWatcher watcher(loop);
        form.installEventFilter(&watcher);
        QObject::connect(&form, &Form::unloaded, &loop, &QEventLoop::quit);
        QObject::connect(&form, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::DialogExec);
        if (guard) {
            guard->removeEventFilter(&watcher);
        }
    }

    bool playSoundFile(const QString& path, int flags) override {
        return sound::playFile(path, flags);
    }
    void playSoundMemory(std::shared_ptr<const QByteArray> wave, int flags) override {
        sound::playMemory(std::move(wave), flags);
    }

    void prepareSound(const QByteArray& wave) override { sound::prepare(wave); }

    void openUrl(const QUrl& url) override { QDesktopServices::openUrl(url); }

    bool startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingFolder, std::function<void()> ended) override {
        return spawnDetached(program, arguments, workingFolder, std::move(ended));
    }

    bool isOnline() override { return hasDefaultRoute(); }

    bool download(const QString& url, const QString& path) override {
        return downloadToFile(url, path);
    }

    double monotonicSeconds() override {
        // Started on the first call, so values count seconds from then: 1,500,000,000 ns elapsed
        // gives 1.5.
        static QElapsedTimer clock = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return clock.nsecsElapsed() / 1e9;
    }

    QSize screenSizePixels() override {
        QScreen* screen = QGuiApplication::primaryScreen();
        // An empty size when there is no primary screen.
        return screen != nullptr ? screen->size() : QSize();
    }

    void endProgram(int exitCode) override {
        // _exit runs no destructors or atexit handlers, so sound is stopped and every C output
        // stream is flushed first.
        sound::stopAll();
        std::fflush(nullptr);
        ::_exit(exitCode);
    }
};

RealPort& realPort() {
    static RealPort port;
    return port;
}

// Null means the real port is in use; the installed port is not owned.
SystemPort* g_port = nullptr;

}  // namespace

SystemPort& sys() {
    if (g_port != nullptr) {
        return *g_port;
    }
    return realPort();
}

void installSystemPort(SystemPort* port) {
    g_port = port;
}

}  // namespace lrv

namespace lrv {
namespace {
// Set by EndProgram and cleared only by clearEndRequest; with a port whose endProgram returns,
// callers check it to stop.
bool g_endRequested = false;

std::vector<std::function<void(std::chrono::steady_clock::time_point)>>& endSteps() {
    static std::vector<std::function<void(std::chrono::steady_clock::time_point)>> steps;
    return steps;
}
}  // namespace

void atProgramEnd(std::function<void(std::chrono::steady_clock::time_point deadline)> finish) {
    endSteps().push_back(std::move(finish));
}

// One deadline is computed for all steps together: if the first takes 2000 ms of the 3000, the
// rest share what remains.
void EndProgram(int exitCode) {
    g_endRequested = true;
    // The real port ends the process at once, without destructors: what is under way is
    // finished here, but a disk or a server that does not answer does not keep the program.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndWaitMs);
    for (const auto& finish : endSteps()) {
        finish(deadline);
    }
    sys().endProgram(exitCode);
}
bool endRequested() {
    return g_endRequested;
}
void clearEndRequest() {
    g_endRequested = false;
}
}  // namespace lrv
