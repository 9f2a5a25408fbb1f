/*
 * Sets up each presentation test: SetUp fills the shared caption table and program settings, makes
 * a program folder without a template and builds the main window, and writeTemplate then writes
 * the template that a test's loaders read. The press, release and move helpers send single mouse
 * events straight to a widget. seedDraws replaces the ticker's random source with a scripted list.
 * TearDown deletes the window before the base fixture's own teardown runs.
 */
#include "mainwindow/presentation_fixture.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <memory>

#include "app/shared_state.h"
#include "platform/services.h"
#include "platform/toolkit/twips.h"
#include "support/program_folder.h"

namespace lrv::test {

namespace {
// Captions are numbered 1 to 184; the table is sized one more so that index n holds caption n and
// slot 0 stays unused.
constexpr int kCaptionCount = 184;

// Caption 94 is the site address and 95 the offline page's file name; every other n reads "Caption
// n", so a test can tell from the text alone which caption a control shows.
QString captionText(int n) {
    switch (n) {
        case 94:
            return kSite;
        case 95:
            return QStringLiteral("offline.htm");
        default:
            return QStringLiteral("Caption %1").arg(n);
    }
}
}  // namespace

void PresentationFixture::SetUp() {
    AppFixture::SetUp();
    ProgramFolderOptions options;
    options.captionCount = kCaptionCount;
    options.withTemplate = false;
    m_program = makeProgramFolder(path(QStringLiteral("program")), options);
    Captions.redim(kCaptionCount + 1);
    for (int n = 1; n <= kCaptionCount; ++n) {
        Captions.set(n, captionText(n));
    }
    ProgramCode = QStringLiteral("lrvger");
    ProductTitle = QStringLiteral("Lorvanta German");
    LanguageCode = QStringLiteral("ger");
    LearnerLanguage = QStringLiteral("English");
    EditionLevel = 3;
    m_main = new FrmMain();
    // What start-up's settings step does to the ticker and the side menu.
    main().NextMsgText = Captions(63);
    // Places the menu panel so that its right edge lies 100 twips in from the window's left edge.
    main().picMenu->move(px(100) - main().picMenu->width(), main().picMenu->y());
}

void PresentationFixture::TearDown() {
    // If the window was already destroyed, the QPointer yields null and the delete does nothing.
    delete m_main.data();
    AppFixture::TearDown();
    modMain::overrideProgramDir(QString());
}

void PresentationFixture::writeTemplate(const std::vector<content::LinkRow>& messages,
                                        const std::vector<content::OptText>& tips,
                                        const std::vector<content::LinkRow>& menu) {
    const QString file = m_program + QStringLiteral("Lorvanta.tpl");
    // The file is removed first so that the builder writes a fresh template rather than adding to
    // one left by an earlier call.
    QFile::remove(file);
    std::vector<content::CaptionRow> captions;
    // Every template carries the same caption rows as SetUp's table, so only the menu, messages
    // and tips differ between calls.
    for (int n = 1; n <= kCaptionCount; ++n) {
        captions.push_back({captionText(n).toStdString(), captionText(n).toStdString()});
    }
    content::TipColumns columns;
    // With no tips, the column map stays empty.
    if (!tips.empty()) {
        columns["lrvger"] = tips;
        // Another edition's column of the same length, never read here.
        columns["lrvspa"] = std::vector<content::OptText>(tips.size(), "other edition");
    }
    content::makeTemplate(file.toStdString(), captions, messages, columns, menu);
}

content::LinkRow PresentationFixture::row(const content::OptText& text,
                                          const content::OptText& link) {
    return content::LinkRow{text, text, link, content::allLevels()};
}

void PresentationFixture::seedDraws(std::vector<double> values) {
    // The list and its cursor live in shared pointers, so every copy of the lambda the ticker
    // keeps advances the same position.
    auto list = std::make_shared<std::vector<double>>(std::move(values));
    auto next = std::make_shared<size_t>(0);
    ticker().setRandomSource([list, next] {
        // The index is clamped to the last element: {0.9, 0.1} yields 0.9, then 0.1, then 0.1 on
        // every later draw.
        const double v = (*list)[std::min(*next, list->size() - 1)];
        ++*next;
        return v;
    });
}

void PresentationFixture::moveOver(QWidget* widget, QPoint at) {
    // (-1, -1) is the sentinel for the centre, so that exact point itself cannot be targeted.
    const QPoint local = at == QPoint(-1, -1) ? widget->rect().center() : at;
    QMouseEvent event(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once instead of queueing; Qt hands a mouse event the widget ignores up
    // to its parent.
    QApplication::sendEvent(widget, &event);
}

void PresentationFixture::press(QWidget* widget) {
    const QPoint local = widget->rect().center();
    QMouseEvent event(QEvent::MouseButtonPress, local, widget->mapToGlobal(local), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void PresentationFixture::release(QWidget* widget) {
    const QPoint local = widget->rect().center();
    // The released button is Left, while the buttons still held are none.
    QMouseEvent event(QEvent::MouseButtonRelease, local, widget->mapToGlobal(local), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Counts only the recorded sounds that have an empty path and bit 1 set in their flags; every
// other sound the port records is ignored.
int PresentationFixture::clickSounds() const {
    int count = 0;
    for (const PlayedSound& sound : port.sounds()) {
        if (sound.path.isEmpty() && (sound.flags & 1) != 0) {  // the click, from memory
            ++count;
        }
    }
    return count;
}

}  // namespace lrv::test
