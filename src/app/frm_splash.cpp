#include "app/frm_splash.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTextCursor>
#include <algorithm>

#include "app/build_info.h"
#include "app/frm_main.h"
#include "app/shared_state.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/twips.h"
#include "platform/window_dressing.h"

namespace lrv {

FrmSplash::FrmSplash() {
    setObjectName(QStringLiteral("frmSplash"));
    // A bordered window without title bar buttons or taskbar entry.
    setWindowFlags(Qt::SplashScreen);
    setFocusPolicy(Qt::StrongFocus);
    buildControls();
    // The splash cannot go on without its look: a broken tile ends the program.
    applyWindowDressing(*this, TileReport::UnderCaptionAndEnd);
    // Keys anywhere in the program reach the splash first, even when the window manager never
    // gives a splash window the focus.
    qApp->installEventFilter(this);
}

FrmSplash::~FrmSplash() {
    qApp->removeEventFilter(this);
}

bool FrmSplash::eventFilter(QObject* watched, QEvent* event) {
    // A key for a box that start-up is showing (an error report) belongs to that box.
    QWidget* modal = QApplication::activeModalWidget();
    if (event->type() == QEvent::KeyPress && !isUnloading() &&
        (modal == nullptr || modal == this)) {
        Unload();
        return true;
    }
    return Form::eventFilter(watched, event);
}

void FrmSplash::buildControls() {
    setSizeTwips(4725, 4050);
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setAttribute(Qt::WA_TranslucentBackground);
        return l;
    };
    imgLogo = label("imgLogo");
    place(imgLogo, 480, 180, 3750, 1200);
    imgLogo->setScaledContents(true);

    QFont headline(QStringLiteral("Arial"), 14, QFont::Bold);
    lblCatchyWord[0] = label("lblCatchyWord_0");
    lblCatchyWord[1] = label("lblCatchyWord_1");
    place(lblCatchyWord[0], 135, 1455, 4440, 450);
    place(lblCatchyWord[1], 120, 1440, 4440, 450);
    for (int i = 0; i < 2; ++i) {
        lblCatchyWord[i]->setFont(headline);
        lblCatchyWord[i]->setAlignment(Qt::AlignCenter);
    }
    // Colours through the palette rather than style sheets: a style sheet gives its widget a style
    // of its own, which costs the splash's showing more than all its text.
    setPaletteColor(*lblCatchyWord[0], QPalette::WindowText, QColor(0x40, 0x40, 0x40));
    setPaletteColor(*lblCatchyWord[1], QPalette::WindowText, Qt::white);

    lblVersion = label("lblVersion");
    place(lblVersion, 120, 1980, 4440, 255);
    lblVersion->setAlignment(Qt::AlignCenter);
    setPaletteColor(*lblVersion, QPalette::WindowText, Qt::white);

    lblLoading = label("lblLoading");
    place(lblLoading, 240, 2280, 4200, 255);
    setPaletteColor(*lblLoading, QPalette::WindowText, Qt::white);

    txtStatus = new QPlainTextEdit(this);
    txtStatus->setObjectName(QStringLiteral("txtStatus"));
    place(txtStatus, 240, 2535, 4200, 975);
    txtStatus->setReadOnly(true);
    txtStatus->setEnabled(false);
    // Nobody undoes a status line: keeping thousands of them for it costs time at every start.
    txtStatus->setUndoRedoEnabled(false);
    setPaletteColor(*txtStatus, QPalette::Text, Qt::white);
    setPaletteColor(*txtStatus, QPalette::Base, Qt::black);
    // A flat black box: its one-pixel frame in the colour of the box.
    txtStatus->setFrameStyle(QFrame::Box | QFrame::Plain);
    txtStatus->setLineWidth(1);
    setPaletteColor(*txtStatus, QPalette::WindowText, Qt::black);
    m_frameEnd.setSingleShot(true);
    connect(&m_frameEnd, &QTimer::timeout, this, [this] { showPending(); });

    lblCopyRight = label("lblCopyRight");
    place(lblCopyRight, 120, 3600, 4440, 330);
    lblCopyRight->setAlignment(Qt::AlignCenter);
    lblCopyRight->setWordWrap(true);
    QFont small(QStringLiteral("Arial"), 7);
    lblCopyRight->setFont(small);
    setPaletteColor(*lblCopyRight, QPalette::WindowText, Qt::white);
}

QString FrmSplash::versionText(int major, int minor, int revision) {
    return QStringLiteral("v.%1.%2.%3").arg(major).arg(minor).arg(revision);
}

void FrmSplash::Form_Load() {
    lblVersion->setText(
        versionText(build::kVersionMajor, build::kVersionMinor, build::kVersionRevision));
    lblCopyRight->setText(QString::fromUtf8(build::kLegalNotice));
    if (FrmMain* main = FrmMain::peek()) {
        imgLogo->setPixmap(main->ImgLogo->pixmap());
    }
    // Headline: caption 25, a space and the language word of the title.
    QString headline;
    try {
        headline = Captions(25) + QLatin1Char(' ') + ProductTitle.mid(9) + QLatin1Char('!');
    } catch (const CaptionRangeError&) {
        headline = ProductTitle.mid(9) + QLatin1Char('!');
    }
    lblCatchyWord[0]->setText(headline);
    lblCatchyWord[1]->setText(headline);
    try {
        lblLoading->setText(Captions(53));
    } catch (const CaptionRangeError&) {
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
}

void FrmSplash::paintEvent(QPaintEvent* event) {
    Form::paintEvent(event);
    // The fixed dialog border.
    QPainter painter(this);
    painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

void FrmSplash::prependStatus(const QString& line) {
    FrmSplash* splash = peek();
    if (splash == nullptr || !splash->isVisible()) {
        return;
    }
    splash->m_pending.push_back(line);
    splash->statusChanged();
}

// Start-up gives the splash a line for every subject it lists. Putting each line into the box at
// once would lay out and repaint it for every subject, which with thousands of subjects costs more
// than the listing; lines that come within a frame of the last change go in together at the end
// of that frame, newest on top as always.
void FrmSplash::statusChanged() {
    if (!m_sinceChange.isValid() || m_sinceChange.elapsed() >= kFrameMs) {
        m_frameEnd.stop();
        showPending();
        return;
    }
    if (!m_frameEnd.isActive()) {
        m_frameEnd.start(std::max<int>(1, kFrameMs - int(m_sinceChange.elapsed())));
    }
}

void FrmSplash::showPending() {
    m_sinceChange.restart();
    if (m_pending.isEmpty()) {
        return;
    }
    QString lines;
    for (auto line = m_pending.crbegin(); line != m_pending.crend(); ++line) {
        lines += *line + QLatin1Char('\n');
    }
    m_pending.clear();
    // Inserted at the start rather than setting the whole text again, which would make a long
    // listing slow down with every line.
    QTextCursor cursor(txtStatus->document());
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(lines);
}

void FrmSplash::setStatus(const QString& text) {
    if (FrmSplash* splash = peek()) {
        splash->m_pending.clear();
        splash->txtStatus->setPlainText(text);
        splash->m_sinceChange.restart();
    }
}

}  // namespace lrv
