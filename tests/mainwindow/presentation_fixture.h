#pragma once
// A main window (built, not loaded) over a program folder whose template holds the menu,
// messages and tips a test gives; caption n reads "Caption n" except the web addresses.

#include <QPoint>
#include <QPointer>
#include <QString>
#include <ostream>
#include <vector>

#include "app/frm_main.h"
#include "lrv-content/content_builder.h"
#include "mainwindow/side_menu.h"
#include "mainwindow/ticker.h"
#include "support/app_fixture.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace lrv::test {

inline const QString kSite = QStringLiteral("http://www.lorvanta.example/");

class PresentationFixture : public AppFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Lorvanta.tpl of the program folder with these rows (the captions stay).
    void writeTemplate(const std::vector<content::LinkRow>& messages,
                       const std::vector<content::OptText>& tips,
                       const std::vector<content::LinkRow>& menu);
    // A menu or message row shown at every level.
    static content::LinkRow row(const content::OptText& text, const content::OptText& link);

    FrmMain& main() { return *m_main; }
    SideMenu& menu() { return m_main->sideMenu(); }
    Ticker& ticker() { return m_main->ticker(); }

    // Draws in turn from a list; the last one repeats.
    void seedDraws(std::vector<double> values);

    // A pointer move over `widget` (at its centre unless given), delivered as the toolkit
    // delivers it: to the control and, when it does not take it, up to its parents.
    static void moveOver(QWidget* widget, QPoint at = QPoint(-1, -1));
    static void press(QWidget* widget);
    static void release(QWidget* widget);
    // The clicks recorded by the test port.
    int clickSounds() const;

    QString m_program;
    QPointer<FrmMain> m_main;
};

}  // namespace lrv::test
