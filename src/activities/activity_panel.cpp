/*
 * Builds the main window's activity buttons from the programs FileAct lists. It reads each
 * program's resting and highlighted picture from that program's configuration database and stores
 * them in ImgOFF and ImgON at 1-based indexes. readPicturesAhead may start these reads on another
 * thread; Get_Activities lays out the grid first, then takes each program's pictures from the
 * read-ahead once, or reads them directly. An event filter on every button turns pointer, focus
 * and key events into lighting, press frames and launches. All state lives in FrmMain's members,
 * which this panel reads and changes.
 */
#include "activities/activity_panel.h"

#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <utility>

#include "activities/activity_launch.h"
#include "activities/activity_layout.h"
#include "app/frm_main.h"
#include "app/frm_splash.h"
#include "app/shared_state.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "mainwindow/side_menu.h"
#include "platform/dialogs.h"
#include "platform/services.h"
#include "platform/toolkit/toolkit.h"
#include "platform/toolkit/twips.h"

namespace lrv {

namespace {

// The file the loader reads, in the temporary folder. It is removed before each write and again
// after reading, so no cell's picture is left behind for the next.
const char* const kTempPicture = "0X2341KLZX.dat";

QImage decoded(QIODevice& device) {
    QImageReader reader(&device);
    // The in-memory bytes have no file suffix, so the format is taken from their content; data
    // that cannot be decoded gives a null image.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

// One picture of a cell, through the temporary picture file that the loader reads. When that
// file cannot be written (a full or read-only temporary folder) the bytes are decoded in memory:
// a good picture must not look damaged and end start-up. Throws when the cell holds no picture.
// An image, not a pixmap, so that it may be read on any thread.
QImage pictureFromCell(const data::Bytes& bytes) {
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QString temp = modMain::Get_Temp_Path();
    temp += QLatin1String(kTempPicture);
    QFile::remove(temp);
    QImage picture;
    bool read = false;
    {
        QFile file(temp);
        // Only a write that is whole and flushed goes to the loader; anything less falls through
        // to decoding the same bytes in memory.
        if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush()) {
            file.close();
            picture = LoadPicture(temp);
            // This is set even when the loader yields a null image; the null check below then
            // throws instead of trying memory.
            read = true;
        }
    }
    // The QFile went out of scope above and is closed, so the file can be removed on every path.
    QFile::remove(temp);
    if (!read) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        picture = decoded(buffer);
    }
    if (picture.isNull()) {
        throw std::runtime_error("a picture cell holds no picture");
    }
    // In the form the buttons draw with, so that making their pictures of it is a copy (the
    // read ahead converts on its own thread).
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
}

}  // namespace

ActivityPanel::ActivityPanel(FrmMain& window)
    : m_window(window), m_launcher(std::make_unique<ActivityLauncher>(window)) {}

ActivityPanel::~ActivityPanel() = default;

// The first row of tblImages gives the resting picture and the second the highlighted one, both
// from the same column. The method is static so that the read-ahead thread can call it without the
// window.
ActivityPanel::Pictures ActivityPanel::readPictures(const QString& cfgPath, const QString& column) {
    data::Connection connection(
        data::makeConnectionString(cfgPath.toStdString(), data::kTemplatePassword));
    data::Recordset rows(connection, "SELECT * FROM tblImages");
    rows.moveFirst();
    const std::string name = column.toStdString();
    Pictures pictures;
    pictures.resting = pictureFromCell(rows.field(name).bytes());
    rows.moveNext();
    // Only the second row is checked for end of data before its field is read.
    if (rows.eof()) {
        throw std::runtime_error("the highlighted picture is missing");
    }
    pictures.lit = pictureFromCell(rows.field(name).bytes());
    return pictures;
}

// Copies each path and column now, so the reading thread never touches the window. A LastActIndex
// of −1 queues nothing.
void ActivityPanel::readPicturesAhead() {
    FrmMain& w = m_window;
    std::vector<PicturesRead> reads;
    for (int i = 0; i <= w.LastActIndex; ++i) {
        reads.push_back(
            {configPath(w.ActivitiesDir, w.FileAct.List(i)), pictureColumn(ProgramCode), {}});
    }
    // The list is captured by copy and returned filled in. An entry whose read threw keeps no
    // pictures, so Load_Activity_Images reads it again and reports the error itself.
    m_reading = std::make_unique<ReadAhead<std::vector<PicturesRead>>>([reads]() mutable {
        for (PicturesRead& read : reads) {
            try {
                read.pictures = readPictures(read.cfgPath, read.column);
            } catch (const std::exception&) {
                // Read again, and reported, when the pictures are asked for.
            }
        }
        return reads;
    });
}

// The first call collects whatever the reader returns and drops the reader; a missing result
// becomes an empty list, so every lookup after that falls back to a direct read.
std::optional<ActivityPanel::Pictures> ActivityPanel::takeReadAhead(short imageIndex,
                                                                    const QString& cfgPath,
                                                                    const QString& column) {
    if (m_reading) {
        m_readAhead = m_reading->take().value_or(std::vector<PicturesRead>());
        m_reading.reset();
    }
    // Image indexes start at 1: imageIndex 3 looks at entry 2. The path and column must match too,
    // so a read made for a different list or edition is never used.
    const auto at = static_cast<size_t>(imageIndex - 1);
    if (imageIndex < 1 || at >= m_readAhead.size() || m_readAhead[at].cfgPath != cfgPath ||
        m_readAhead[at].column != column) {
        return std::nullopt;
    }
    // Once: a later call reads the database as it is then.
    return std::exchange(m_readAhead[at].pictures, std::nullopt);
}

void ActivityPanel::wire() {
    // The grid follows the value only when it is set, not while the thumb is dragged.
    m_window.VScroll->setTracking(false);
    connect(m_window.VScroll, &QScrollBar::valueChanged, this,
            [this](int value) { m_window.picActs->move(0, -px(value)); });
}

// No separator is added, so the folder must end with one: folder "acts/" and "Quiz.v2.exe" give
// "acts/Quiz.cfg".
QString ActivityPanel::configPath(const QString& folder, const QString& programFile) {
    const qsizetype dot = programFile.indexOf(QLatin1Char('.'));
    return folder + (dot < 0 ? programFile : programFile.left(dot)) + QStringLiteral(".cfg");
}

QString ActivityPanel::activityName(const QString& programFile) {
    const qsizetype dot = programFile.indexOf(QLatin1Char('.'));
    QString name = dot < 0 ? programFile : programFile.left(dot);
    // "ListeningQuiz" reads as "Listening Quiz", "flash_cards" as "flash cards".
    static const QRegularExpression wordStart(QStringLiteral("(?<=\\p{Ll})(?=\\p{Lu})"));
    name.replace(wordStart, QStringLiteral(" "));
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    // Folds the blanks left by doubled or edge underscores ("_a__b" gives "a b").
    return name.simplified();
}

QString ActivityPanel::pictureColumn(const QString& programCode) {
    static const QStringList spanish = {QStringLiteral("lrveng"), QStringLiteral("lrvfra"),
                                        QStringLiteral("lrvale"), QStringLiteral("lrvito")};
    // The match is exact and case-sensitive, so any other code, including a differently cased one,
    // gives "bEnglish".
    return spanish.contains(programCode) ? QStringLiteral("bSpanish") : QStringLiteral("bEnglish");
}

void ActivityPanel::Get_Activities() {
    FrmMain& w = m_window;
    const int count = w.LastActIndex + 1;
    try {
        if (count <= 0) {
            return;
        }
        // Every button exists and is placed before any picture is loaded, so the grid shows its
        // full size while the pictures come in.
        layOut(count);
        for (int i = 0; i < count; ++i) {
            const QString program = w.FileAct.List(i);
            FrmSplash::prependStatus(Captions(23) + QLatin1Char(' ') + program);
            // Lets the splash show the new status line before the possibly slow read.
            DoEvents();
            if (!Load_Activity_Images(static_cast<short>(i + 1),
                                      configPath(w.ActivitiesDir, program),
                                      pictureColumn(ProgramCode))) {
                // The failure has already been reported and the program is ending; the remaining
                // buttons are left as they are.
                return;
            }
            QLabel* button = w.btnAct[static_cast<size_t>(i)];
            button->setPixmap(w.ImgOFF.picture(i + 1));
            // The picture carries the name; screen readers get it as text.
            button->setAccessibleName(activityName(program));
            button->setAccessibleDescription(Captions(15));
            button->show();
            FrmSplash::prependStatus(Captions(8));
            DoEvents();
        }
    } catch (const std::exception& e) {
        Show_Error_Report(QStringLiteral("Get_Activities"), errorText(e));
    }
}

void ActivityPanel::layOut(int count) {
    FrmMain& w = m_window;
    const ActivityLayout layout = activityLayout(count);
    // Only missing buttons are created, so a second call reuses the earlier ones. Buttons beyond
    // `count` keep their old place, and the event filter ignores them by index.
    for (int i = static_cast<int>(w.btnAct.size()); i < count; ++i) {
        auto* button = new QLabel(w.picActs);
        button->setObjectName(QStringLiteral("btnAct_%1").arg(i));
        w.btnAct.push_back(button);
    }
    for (int i = 0; i < count; ++i) {
        QLabel* button = w.btnAct[static_cast<size_t>(i)];
        const QPoint at = layout.buttons[static_cast<size_t>(i)];
        // A width of 2415 within a column step of 2550 leaves a 135-twip gap between the columns.
        place(button, at.x(), at.y(), 2415, ActivityGrid::kButtonHeight);
        button->setScaledContents(true);
        button->setMouseTracking(true);
        button->setCursor(Qt::PointingHandCursor);
        // Reached with Tab like the side menu's entries; a click does not leave a focus frame.
        button->setFocusPolicy(Qt::TabFocus);
        if (i > 0) {
            // Tab goes from one activity to the next, not to wherever the button was made (both
            // must take focus already, or the order is not changed).
            QWidget::setTabOrder(w.btnAct[static_cast<size_t>(i - 1)], button);
        }
        // Routes this button's events to eventFilter, which finds the button by its position in
        // btnAct.
        button->installEventFilter(this);
        button->show();
    }
    w.picActs->resize(w.picActs->width(), px(layout.areaHeight));
    w.lblMoreActs->move(w.lblMoreActs->x(), px(layout.moreActsTop));
    w.VScroll->setMaximum(std::max(0, layout.scrollMax));
    // A new grid starts at its top whatever the earlier scroll position was.
    w.VScroll->setValue(0);
    w.VScroll->setVisible(layout.scrollBar);
}

bool ActivityPanel::Load_Activity_Images(short imageIndex, const QString& cfgPath,
                                         const QString& column) {
    try {
        // The read-ahead is tried first; reading the database again is the fallback, and its
        // exception leads to the report below.
        std::optional<Pictures> pictures = takeReadAhead(imageIndex, cfgPath, column);
        if (!pictures) {
            pictures = readPictures(cfgPath, column);
        }
        m_window.ImgOFF.add(QPixmap::fromImage(std::move(pictures->resting)), imageIndex);
        m_window.ImgON.add(QPixmap::fromImage(std::move(pictures->lit)), imageIndex);
        return true;
    } catch (const std::exception&) {
        // Image indexes start at 1 and FileAct at 0.
        const QString program = m_window.FileAct.List(imageIndex - 1);
        MsgBox(Captions(105) + vbCrLf + program + vbCrLf + vbCrLf + Captions(106), MsgButtons::OK,
               MsgIcon::Critical, ProductTitle);
        MsgBox(Captions(107), MsgButtons::OK, MsgIcon::Warning, ProductTitle);
        // EndProgram(0) is called, and false still tells Get_Activities to stop its loop.
        EndProgram(0);
        return false;
    }
}

void ActivityPanel::Reset_Activity_Pictures() {
    FrmMain& w = m_window;
    // The loop is bounded by both the listed programs and the buttons that exist, so a short
    // btnAct is never indexed past its end.
    for (int i = 0; i <= w.LastActIndex && i < static_cast<int>(w.btnAct.size()); ++i) {
        const QPixmap resting = w.ImgOFF.picture(i + 1);
        // A button with no resting picture keeps whatever picture it shows.
        if (!resting.isNull()) {
            w.btnAct[static_cast<size_t>(i)]->setPixmap(resting);
        }
    }
}

void ActivityPanel::buttonMouseMove(int k) {
    FrmMain& w = m_window;
    // Every button is reset first, so only button k stays lit.
    Reset_Activity_Pictures();
    const QPixmap lit = w.ImgON.picture(k + 1);
    if (!lit.isNull()) {
        w.btnAct[static_cast<size_t>(k)]->setPixmap(lit);
    }
    w.sideMenu().Hide_Side_Menu();
    QFont font = w.lblMoreActs->font();
    font.setUnderline(false);
    w.lblMoreActs->setFont(font);
}

void ActivityPanel::buttonMouseDown(int k) {
    modMain::Play_Wave_Resource(QStringLiteral("click"), 1);
    QLabel* button = m_window.btnAct[static_cast<size_t>(k)];
    // The 1-pixel box is the pressed look; buttonMouseUp clears it.
    button->setFrameStyle(QFrame::Box | QFrame::Plain);
    button->setLineWidth(1);
}

void ActivityPanel::buttonMouseUp(int k, bool inside) {
    modMain::Play_Wave_Resource(QStringLiteral("click"), 1);
    m_window.btnAct[static_cast<size_t>(k)]->setFrameStyle(QFrame::NoFrame);
    // The activity starts only when the release happens over the same button.
    if (inside) {
        btnAct_Click(k);
    }
}

void ActivityPanel::btnAct_Click(int index) {
    // The launch disables the window for a moment, which takes the keyboard from the button: a
    // keyboard user finds it where it was.
    QWidget* button = index >= 0 && index < static_cast<int>(m_window.btnAct.size())
                          ? m_window.btnAct[static_cast<size_t>(index)]
                          : nullptr;
    const bool hadKeyboard = button != nullptr && button->hasFocus();
    // FileAct is asked for `index` even when no button matches it; only the focus restore depends
    // on the button.
    m_launcher->launch(m_window.FileAct.List(index));
    // Focus is given back only when the window is enabled again and focus went elsewhere.
    if (hadKeyboard && m_window.isEnabled() && !button->hasFocus()) {
        button->setFocus(Qt::TabFocusReason);
    }
}

int ActivityPanel::buttonIndex(QObject* object) const {
    const auto& buttons = m_window.btnAct;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == object) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool ActivityPanel::eventFilter(QObject* watched, QEvent* event) {
    const int k = buttonIndex(watched);
    // Objects that are not activity buttons, and buttons past LastActIndex left from a longer
    // list, get the default handling.
    if (k < 0 || k > m_window.LastActIndex) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::MouseMove:
            buttonMouseMove(k);
            // Returning false still lets the label receive the move.
            return false;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                buttonMouseDown(k);
                // The press is consumed, so the label never handles it; only the left button gives
                // the pressed look.
                return true;
            }
            return false;
        case QEvent::KeyPress: {
            // Enter or Space starts the activity, as a click does.
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                 key->key() == Qt::Key_Space) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                // Held keys are consumed but do not launch again.
                if (!key->isAutoRepeat()) {
                    modMain::Play_Wave_Resource(QStringLiteral("click"), 1);
                    btnAct_Click(k);
                }
                return true;
            }
            return false;
        }
        case QEvent::FocusIn:
            // The focused button is lit as the one under the pointer is.
            buttonMouseMove(k);
            return false;
        case QEvent::FocusOut:
            Reset_Activity_Pictures();
            return false;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                auto* button = static_cast<QWidget*>(watched);
                // Both the release position and rect() use the button's own coordinates.
                buttonMouseUp(k, button->rect().contains(mouse->position().toPoint()));
                return true;
            }
            return false;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace lrv
