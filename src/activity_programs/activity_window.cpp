/*
 * Provides the base window every activity derives from, and the program's start-up. openActivity
 * reads the study set named on the command line, hands it to the caller's factory and shows the
 * window. A StudySetError becomes a message box in the best known language and a null window
 * instead, which activityMain turns into exit code 2. During a session the subclass plays phrases
 * with playPhrase and calls finish with its score. On a failed save, finish keeps the score so
 * that the save-again button or the S key can retry through saveScoreAgain.
 */
#include "activity_programs/activity_window.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QScreen>
#include <QTimer>

#include "platform/services.h"
#include "platform/system_port.h"
#include "platform/toolkit/toolkit.h"

namespace lrv::activity {

// Sets the look shared by the activities, white text on deep blue, and creates the save-again
// button hidden. The subclass places that button through saveAgainButton().
ActivityWindow::ActivityWindow(StudySetFile set, Text nameText)
    : m_set(std::move(set)), m_nameText(nameText) {
    setWindowTitle(activityName() + QStringLiteral(" - ") + m_set.productTitle);
    setObjectName(QStringLiteral("activityWindow"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x00, 0x00, 0xC0));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    resize(640, 420);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // This must follow resize(), because rect() gives the size being centred; the window's
        // centre lands on the centre of the screen's free area.
        move(screen->availableGeometry().center() - rect().center());
    }
    m_saveAgain = makeButton(say(Text::SaveAgain) + QStringLiteral("  [S]"));
    m_saveAgain->setObjectName(QStringLiteral("btnSaveAgain"));
    m_saveAgain->setVisible(false);
    connect(m_saveAgain, &QPushButton::clicked, this, &ActivityWindow::saveScoreAgain);
}

// An index outside the phrases returns false without playing. Play_Sound is still called for an
// empty file, but the result is true only when the file has bytes and the call also reports
// success.
bool ActivityWindow::playPhrase(int i) {
    if (i < 0 || i >= static_cast<int>(m_set.phrases.size())) {
        return false;
    }
    const QString& file = m_set.phrases[static_cast<size_t>(i)].soundFile;
    // A phrase without a recording has an empty sound file: nothing to hear, not even a beep.
    const bool recorded = QFileInfo(file).size() > 0;
    const bool played = modMain::Play_Sound(file, SoundFlags::Async | SoundFlags::NoDefault);
    return recorded && played;
}

// Once a row is written, every later call returns at once, so no duplicate row is written.
// m_finishing and m_score are set before the attempt, so a failed save keeps what saveScoreAgain
// needs. clock() is read at each attempt, so a retry stamps the time of the retry.
void ActivityWindow::finish(const Score& score) {
    if (m_scoreWritten) {
        return;
    }
    m_finishing = true;
    m_score = score;
    try {
        writeScoreRow(m_set, activityName(), score, clock());
        m_scoreWritten = true;
        m_saveAgain->setVisible(false);
    } catch (const std::exception& e) {
        // The window stays open; the error text follows the localized heading after a blank line,
        // with the activity's name as title.
        MsgBox(say(Text::ScoreNotSaved) + vbCrLf + vbCrLf + errorText(e), MsgButtons::OK,
               MsgIcon::Critical, activityName());
        m_saveAgain->setVisible(true);
    }
}

// Before finish() has run there is no score, so the call is ignored; after a successful write,
// finish() itself returns early.
void ActivityWindow::saveScoreAgain() {
    if (m_finishing) {
        finish(m_score);
    }
}

// S retries only while a score waits unsaved. Otherwise S, like every key a subclass passes on,
// goes to QWidget.
void ActivityWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_S && m_finishing && !m_scoreWritten) {
        saveScoreAgain();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Plain text format makes phrases containing < or & show literally instead of being read as rich
// text; word wrap keeps long phrases inside the window.
QLabel* ActivityWindow::makeLabel(int points, bool bold) {
    auto* label = new QLabel(this);
    QFont font = label->font();
    font.setPointSize(points);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Buttons share a 12-point font and a 36-pixel minimum height.
QPushButton* ActivityWindow::makeButton(const QString& caption) {
    auto* button = new QPushButton(caption, this);
    QFont font = button->font();
    font.setPointSize(12);
    button->setFont(font);
    button->setMinimumHeight(36);
    // The window takes every key itself, so that Space and Enter mean the same on every screen.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// An empty argument skips studySetPath and passes an empty path on. Only StudySetError is caught
// here; any other exception from reading or from the factory reaches the caller.
std::unique_ptr<ActivityWindow> openActivity(const QString& argument, const ActivityFactory& make) {
    const QString path = argument.isEmpty() ? QString() : studySetPath(argument);
    try {
        auto window = make(readStudySetFile(path));
        window->show();
        return window;
    } catch (const StudySetError& e) {
        // Without a readable header the desktop's language decides.
        QString language = e.learnerLanguage;
        // For example, a German desktop reads English; only a Spanish system locale gives Spanish.
        if (language.isEmpty()) {
            language = QLocale::system().language() == QLocale::Spanish ? QStringLiteral("Spanish")
                                                                        : QStringLiteral("English");
        }
        // Every kind other than Missing and Foreign is reported as damaged.
        const Text what = e.kind() == StudySetError::Kind::Missing   ? Text::Missing
                          : e.kind() == StudySetError::Kind::Foreign ? Text::Foreign
                                                                     : Text::Damaged;
        // The message names the resolved path, or the raw argument when no path was derived, then
        // the reader's own description of the error.
        MsgBox(text(what, language) + vbCrLf + (path.isEmpty() ? argument : path) + vbCrLf +
                   QString::fromUtf8(e.what()) + vbCrLf + vbCrLf +
                   text(Text::StartFromMenu, language),
               MsgButtons::OK, MsgIcon::Critical);
        return nullptr;
    }
}

namespace {

// For measurements (bench/activities_bench.cpp): with LRV_ACTIVITY_SHOWN naming a file (a pipe
// the benchmark reads), the program writes one line there once its window is painted, and ends.
class ShownReporter : public QObject {
public:
    explicit ShownReporter(QByteArray path) : m_path(std::move(path)) {}
    // Acts on the first paint only. It opens the named file with ExistingOnly, so it writes only
    // to a file that already exists and never creates one, then queues quit. The zero-delay timer
    // lets the paint finish before the loop ends. The base result, false, lets the paint go
    // through.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            QFile out(QFile::decodeName(m_path));
            if (out.open(QIODevice::WriteOnly | QIODevice::ExistingOnly)) {
                out.write("shown\n");
            }
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QByteArray m_path;
    bool m_done = false;
};

}  // namespace

// The application is created first: widgets need it, and it must outlive the window, which is
// destroyed earlier because it is declared later.
int activityMain(int argc, char** argv, const ActivityFactory& make) {
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    auto window = openActivity(arguments.value(1), make);
    if (!window) {
        return 2;
    }
    std::unique_ptr<ShownReporter> reporter;
    // The reporter is installed only when the variable is set and non-empty, so a normal run pays
    // nothing.
    if (const QByteArray shown = qgetenv("LRV_ACTIVITY_SHOWN"); !shown.isEmpty()) {
        reporter = std::make_unique<ShownReporter>(shown);
        window->installEventFilter(reporter.get());
    }
    return QApplication::exec();
}

}  // namespace lrv::activity
