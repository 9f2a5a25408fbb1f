// The pointer-move handlers of the main window's surfaces, one table: what each does to the side
// menu and to the underlines of the ticker text, the "more activities" link and the entries.

#include <gtest/gtest.h>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "mainwindow/presentation.h"
#include "mainwindow/presentation_fixture.h"
#include "platform/toolkit/twips.h"

namespace lrv {
namespace {

using presentation::isUnderlined;

class PointerFeedbackTest : public test::PresentationFixture {};

// A point of a control's own surface, where no child lies.
QPoint bareSpot(QWidget* widget) {
    for (int y = widget->height() - 2; y > 0; y -= 3) {
        for (int x = widget->width() - 2; x > 0; x -= 3) {
            if (widget->childAt(x, y) == nullptr) {
                return {x, y};
            }
        }
    }
    ADD_FAILURE() << "no bare spot on " << widget->objectName().toStdString();
    return {};
}

TEST_F(PointerFeedbackTest, EveryHandlerOfTheTable) {
    writeTemplate({}, {}, {row("Courses", "courses.htm"), row("Shop", "shop.htm")});
    main().Get_Menu_Links();
    FrmMain& w = main();
    // Controls that track the pointer but leave its moves to their parents, as an activity
    // button does: the surfaces under them must not answer for them.
    const auto probe = [](QWidget* parent) {
        auto* control = new QLabel(parent);
        control->setGeometry(2, 2, 20, 20);
        control->setMouseTracking(true);
        return control;
    };
    QLabel* onWindow = probe(&w);
    QLabel* onActivities = probe(w.picActs);
    QLabel* onTicker = probe(w.Picture1);
    // One activity button, lit as the pointer leaves it lit.
    const auto filled = [](QColor colour) {
        QPixmap picture(8, 8);
        picture.fill(colour);
        return picture;
    };
    w.ImgOFF.add(filled(Qt::blue), 1);
    w.ImgON.add(filled(Qt::yellow), 1);
    w.LastActIndex = 0;
    QLabel* button = w.btnAct[0];
    // One row of buttons, as Get_Activities lays out one or two: the holder shows below the grid.
    w.picActs->resize(w.picActs->width(), px(1175));
    const auto buttonColour = [button] { return button->pixmap().toImage().pixel(2, 2); };

    enum Slide { None, In, Out };
    struct Row {
        const char* over;
        QWidget* control;
        bool ownSurface;
        Slide slide;
        bool msgUnderlined;   // afterwards
        bool moreUnderlined;  // afterwards
        bool entryUnderlined;
        bool picturesReset;  // the activity buttons back to their resting pictures
    };
    const Row rows[] = {
        {"window background", &w, true, Out, false, true, true, true},
        {"subject tree", w.TreeFolders->viewport(), false, Out, false, true, true, true},
        {"activity area", w.picActs, true, Out, true, false, true, true},
        {"activity holder", w.PicActsHolder, true, Out, true, true, true, true},
        {"logo", w.ImgLogo, false, Out, false, true, true, false},
        {"level caption", w.lblLevelString2, false, Out, false, true, true, false},
        {"ticker frame", w.Picture1, true, None, false, true, true, false},
        {"menu panel", w.picMenu, true, In, true, true, false, false},
        // No handler of their own: nothing happens.
        {"ticker panel", w.PicMsg, true, None, true, true, true, false},
        {"picture around tree and activities", w.Picture4, true, None, true, true, true, false},
        {"subject heading", w.lblSelectSubject, false, None, true, true, true, false},
        {"level number", w.lblLevelNumber2, false, None, true, true, true, false},
        {"menu title", w.lblCaption, false, None, true, true, true, false},
        {"menu bullet", menu().imgMenu[1], false, None, true, true, true, false},
        {"a control on the window", onWindow, false, None, true, true, true, false},
        {"a control on the activity area", onActivities, false, None, true, true, true, false},
        {"a control on the ticker frame", onTicker, false, None, true, true, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.over);
        // Half way in, underlines everywhere, a linked message shown.
        menu().park();
        menu().Show_Side_Menu();
        for (int i = 0; i < 7; ++i) {
            menu().TimShowMenu_Timer();
        }
        w.TimShowMenu->stop();
        w.lblMsg->setProperty("tag", QStringLiteral("news.htm"));
        presentation::setUnderline(w.lblMsg, true);
        presentation::setUnderline(w.lblMoreActs, true);
        presentation::setUnderline(menu().lblMenu[0], true);
        button->setPixmap(w.ImgON.picture(1));

        moveOver(r.control, r.ownSurface ? bareSpot(r.control) : QPoint(-1, -1));
        EXPECT_EQ(w.TimShowMenu->isActive(), r.slide == In);
        EXPECT_EQ(w.TimHideMenu->isActive(), r.slide == Out);
        EXPECT_EQ(isUnderlined(w.lblMsg), r.msgUnderlined);
        EXPECT_EQ(isUnderlined(w.lblMoreActs), r.moreUnderlined);
        EXPECT_EQ(isUnderlined(menu().lblMenu[0]), r.entryUnderlined);
        EXPECT_EQ(buttonColour(), QColor(r.picturesReset ? Qt::blue : Qt::yellow).rgb());
    }
}

TEST_F(PointerFeedbackTest, HidingTheWindowStopsEverythingAndShowingItGoesOn) {
    writeTemplate({row("M1", "1.htm")}, {"T1"}, {row("Courses", "courses.htm")});
    main().Get_Menu_Links();
    ticker().Get_System_Messages();
    ticker().Get_Tips();
    main().show();
    ticker().Start_Ticker();
    menu().Show_Side_Menu();
    menu().TimShowMenu_Timer();

    main().hide();
    for (QTimer* timer : main().findChildren<QTimer*>()) {
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
    }
    EXPECT_EQ(menu().panelLeftTwips(), menu().parkedLeftTwips());

    main().show();
    EXPECT_TRUE(main().Timer1->isActive());
    EXPECT_FALSE(main().TimShowMenu->isActive());

    // Hidden during a reading pause: the pause goes on after showing.
    main().Timer1->stop();
    main().Timer2->start();
    main().hide();
    EXPECT_FALSE(main().Timer2->isActive());
    main().show();
    EXPECT_TRUE(main().Timer2->isActive());
    EXPECT_FALSE(main().Timer1->isActive());
}

}  // namespace
}  // namespace lrv
