// The side menu: entries from the template, the slide in and out, underline and press feedback,
// the links it opens, the keyboard, and more entries than fit.

#include <gtest/gtest.h>
#include <QApplication>
#include <QScrollArea>
#include <QTest>

#include "app/shared_state.h"
#include "mainwindow/presentation.h"
#include "mainwindow/presentation_fixture.h"
#include "platform/frm_msgbox.h"
#include "platform/toolkit/twips.h"

namespace lrv {
namespace {

using presentation::isUnderlined;

// Loads a menu from rows and drives its slide by calling the tick methods directly, so no test
// waits for the real timers.
class SideMenuTest : public test::PresentationFixture {
protected:
    // The template carries only menu rows; messages and tips stay empty.
    void load(const std::vector<content::LinkRow>& rows) {
        writeTemplate({}, {}, rows);
        main().Get_Menu_Links();
    }
    // at() throws for an index past the entries made, instead of reading beyond them.
    QLabel* entry(int k) { return menu().lblMenu.at(static_cast<size_t>(k)); }
    // Ticks a slide timer until it stops; returns the number of ticks that moved the panel.
    int slide(QTimer* timer, void (SideMenu::*tick)()) {
        // The guard ends the loop after 100 ticks if the timer never stops; a tick that stops the
        // timer without moving the panel is not counted.
        int moves = 0;
        for (int guard = 0; guard < 100 && timer->isActive(); ++guard) {
            const int before = menu().panelLeftTwips();
            (menu().*tick)();
            moves += menu().panelLeftTwips() != before ? 1 : 0;
        }
        return moves;
    }
    // Each slide timer is paired with its own tick method through a pointer to member.
    int slideIn() { return slide(main().TimShowMenu, &SideMenu::TimShowMenu_Timer); }
    int slideOut() { return slide(main().TimHideMenu, &SideMenu::TimHideMenu_Timer); }
};

// The level-1 row is skipped because the edition level is 3, so only three entries are made and
// LastMenuIndex, the last index, is 2.
TEST_F(SideMenuTest, EntriesOfTheLevelStandSevenHundredFiftyTwipsApart) {
    content::LinkRow otherLevel = row("Only level 1", "one.htm");
    otherLevel.levels = {1};
    load({row("Courses", "courses.htm"), otherLevel, row("Shop", "shop/index.htm"),
          row("Contact", "contact.htm")});

    EXPECT_EQ(menu().LastMenuIndex, 2);
    ASSERT_EQ(menu().lblMenu.size(), 3u);
    const struct {
        const char* text;
        const char* link;
        int top;
    } expected[] = {{"Courses", "courses.htm", 960},
                    {"Shop", "shop/index.htm", 1710},
                    {"Contact", "contact.htm", 2460}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const auto& e = expected[k];
        EXPECT_EQ(entry(k)->text(), QLatin1String(e.text));
        EXPECT_EQ(entry(k)->property("tag").toString(), QLatin1String(e.link));
        EXPECT_EQ(entry(k)->toolTip(), test::kSite + QLatin1String(e.link));
        // Tops start at 960 and step by 750 twips: 960, 1710, 2460.
        EXPECT_EQ(menu().entryTopTwips(k), e.top);
        EXPECT_TRUE(entry(k)->isVisibleTo(main().picMenu));
        EXPECT_TRUE(menu().imgMenu[static_cast<size_t>(k)]->isVisibleTo(main().picMenu));
        EXPECT_EQ(entry(k)->accessibleName(), QLatin1String(e.text));
        // Nothing of it cut off by the strip that holds the entries.
        EXPECT_TRUE(entry(k)->parentWidget()->rect().contains(entry(k)->geometry()));
        EXPECT_EQ(entry(k)->width(), px(3105));
        // Copies of entry 0 in every respect but their place.
        EXPECT_EQ(entry(k)->x(), entry(0)->x());
        EXPECT_EQ(entry(k)->font(), entry(0)->font());
        EXPECT_EQ(entry(k)->size(), entry(0)->size());
        EXPECT_EQ(entry(k)->cursor().shape(), Qt::PointingHandCursor);
    }
    // The address label shows caption 94, the site.
    EXPECT_EQ(menu().lblURL->text(), test::kSite);
}

// With no rows, one entry still exists; its tag is empty, and pressing it while online opens the
// bare site address.
TEST_F(SideMenuTest, WithoutRowsTheDesignEntryOpensTheSite) {
    load({});
    EXPECT_EQ(menu().LastMenuIndex, -1);
    ASSERT_EQ(menu().lblMenu.size(), 1u);
    EXPECT_TRUE(entry(0)->property("tag").toString().isEmpty());
    EXPECT_TRUE(port.messages().empty());

    port.setOnline(true);
    press(entry(0));
    release(entry(0));
    ASSERT_EQ(port.openedUrls().size(), 1u);
    EXPECT_EQ(port.openedUrls()[0], QUrl(test::kSite));
}

TEST_F(SideMenuTest, ANullFieldStopsTheLoadingAndKeepsTheEntriesMade) {
    // Queues the answer for the error box the broken row raises, so the load can go on past it.
    port.answerNext(MsgAnswer::OK);
    load({row("Courses", "courses.htm"), row("Shop", "shop.htm"), row("Broken", std::nullopt),
          row("Never", "never.htm")});
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_EQ(port.messages()[0].request.title, QStringLiteral("ERROR"));
    EXPECT_TRUE(port.messages()[0].request.text.contains(QStringLiteral("Get_Menu_Links: ")));
    // The row with no link stops the load, so only Courses and Shop are made (indices 0 and 1) and
    // the later Never row is never read.
    EXPECT_EQ(menu().LastMenuIndex, 1);
    EXPECT_EQ(entry(1)->text(), QStringLiteral("Shop"));
    for (size_t k = 2; k < menu().lblMenu.size(); ++k) {
        EXPECT_FALSE(menu().lblMenu[k]->isVisibleTo(main().picMenu));
    }
    // Both entries made take part in the underlining.
    moveOver(entry(1));
    moveOver(entry(0));
    EXPECT_FALSE(isUnderlined(entry(1)));
}

TEST_F(SideMenuTest, SlidesInToMinus35AndOutToTheParkedPlace) {
    load({row("Courses", "courses.htm")});
    // The parked place is -3785 twips; sliding in to -35 covers 3750 twips, which is 15 moves of
    // 250 twips.
    EXPECT_EQ(menu().panelLeftTwips(), -3785);
    EXPECT_EQ(main().TimShowMenu->interval(), 2);
    EXPECT_EQ(main().TimHideMenu->interval(), 2);

    menu().Show_Side_Menu();
    EXPECT_TRUE(main().TimShowMenu->isActive());
    EXPECT_FALSE(main().TimHideMenu->isActive());
    EXPECT_EQ(slideIn(), 15);
    EXPECT_EQ(menu().panelLeftTwips(), -35);
    EXPECT_FALSE(main().TimShowMenu->isActive());
    // Open already: nothing starts.
    menu().Show_Side_Menu();
    EXPECT_FALSE(main().TimShowMenu->isActive());

    menu().Hide_Side_Menu();
    EXPECT_TRUE(main().TimHideMenu->isActive());
    EXPECT_EQ(slideOut(), 15);
    EXPECT_EQ(menu().panelLeftTwips(), -3785);
    EXPECT_EQ(main().picMenu->x(), -252);
    menu().Hide_Side_Menu();
    EXPECT_FALSE(main().TimHideMenu->isActive());
}

TEST_F(SideMenuTest, AnInterruptedSlideReversesFromWhereThePanelIs) {
    load({row("Courses", "courses.htm")});
    menu().Show_Side_Menu();
    for (int i = 0; i < 6; ++i) {
        menu().TimShowMenu_Timer();
    }
    // Six ticks in from -3785 leave the panel at -2285.
    EXPECT_EQ(menu().panelLeftTwips(), -3785 + 6 * 250);
    menu().Hide_Side_Menu();
    EXPECT_FALSE(main().TimShowMenu->isActive());
    // Back in before it is out: the slide out stops, or the two timers would pull both ways.
    for (int i = 0; i < 2; ++i) {
        menu().TimHideMenu_Timer();
    }
    menu().Show_Side_Menu();
    EXPECT_FALSE(main().TimHideMenu->isActive());
    EXPECT_TRUE(main().TimShowMenu->isActive());
    // Six moves in and two out leave a net four from the parked place, so 11 of the 15 moves
    // remain.
    EXPECT_EQ(slideIn(), 15 - 4);
    EXPECT_EQ(menu().panelLeftTwips(), -35);
    menu().Hide_Side_Menu();
    EXPECT_EQ(slideOut(), 15);
    EXPECT_EQ(menu().panelLeftTwips(), -3785);
}

TEST_F(SideMenuTest, TheUnderlineFollowsThePointer) {
    load({row("Courses", "courses.htm"), row("Shop", "shop.htm"), row("Contact", "c.htm")});
    moveOver(entry(0));
    EXPECT_TRUE(isUnderlined(entry(0)));
    moveOver(entry(1));
    EXPECT_TRUE(isUnderlined(entry(1)));
    EXPECT_FALSE(isUnderlined(entry(0)));
    // The address is underlined on its own group: the entry's underline stays.
    moveOver(menu().lblURL);
    EXPECT_TRUE(isUnderlined(menu().lblURL));
    EXPECT_TRUE(isUnderlined(entry(1))) << "the address leaves the entries alone";
    EXPECT_FALSE(main().TimShowMenu->isActive()) << "entries do not slide the menu";

    // A bullet and the title have no handler: nothing changes.
    moveOver(menu().imgMenu[2]);
    moveOver(main().lblCaption);
    EXPECT_TRUE(isUnderlined(entry(1)));
    EXPECT_FALSE(main().TimShowMenu->isActive());

    // The panel's background clears every underline and slides the menu in.
    moveOver(main().picMenu, QPoint(3, main().picMenu->height() - 3));
    for (int k = 0; k <= 2; ++k) {
        EXPECT_FALSE(isUnderlined(entry(k))) << k;
    }
    EXPECT_FALSE(isUnderlined(menu().lblURL));
    EXPECT_TRUE(main().TimShowMenu->isActive());
}

TEST_F(SideMenuTest, PressAndClickOfAnEntryOpenItsPage) {
    load({row("Courses", "courses.htm"), row("Shop", "shop.htm")});
    // A press turns only the pressed entry black; the click sound waits for the release.
    press(entry(1));
    EXPECT_EQ(presentation::textColor(entry(1)), QColor(Qt::black));
    EXPECT_EQ(presentation::textColor(entry(0)), QColor(Qt::white));
    EXPECT_EQ(clickSounds(), 0);
    port.setOnline(true);
    release(entry(1));
    EXPECT_EQ(presentation::textColor(entry(1)), QColor(Qt::white));
    EXPECT_EQ(clickSounds(), 1);
    ASSERT_EQ(port.openedUrls().size(), 1u);
    EXPECT_EQ(port.openedUrls()[0], QUrl(test::kSite + QStringLiteral("shop.htm")));

    port.setOnline(false);
    press(entry(0));
    release(entry(0));
    ASSERT_EQ(port.openedUrls().size(), 2u);
    // Offline, an entry opens the local file named by caption 95 in the program folder instead of
    // its web page.
    EXPECT_EQ(port.openedUrls()[1], QUrl::fromLocalFile(m_program + QStringLiteral("offline.htm")));
}

// The address opens the site even when offline and shows no modal; more activities opens
// activities.htm with no click sound.
TEST_F(SideMenuTest, TheAddressOpensDirectlyAndMoreActivitiesThroughTheService) {
    load({row("Courses", "courses.htm")});
    port.setOnline(false);
    press(menu().lblURL);
    release(menu().lblURL);
    EXPECT_EQ(clickSounds(), 1);
    ASSERT_EQ(port.openedUrls().size(), 1u);
    EXPECT_EQ(port.openedUrls()[0], QUrl(test::kSite)) << "no offline page for the address";
    EXPECT_TRUE(port.modalsShown().empty());

    QLabel* more = main().lblMoreActs;
    moveOver(more);
    EXPECT_TRUE(isUnderlined(more));
    port.setOnline(true);
    press(more);
    release(more);
    EXPECT_EQ(clickSounds(), 1) << "no click sound for more activities";
    ASSERT_EQ(port.openedUrls().size(), 2u);
    EXPECT_EQ(port.openedUrls()[1], QUrl(test::kSite + QStringLiteral("activities.htm")));
}

TEST_F(SideMenuTest, TheKeyboardOpensTheMenuAndItsLinks) {
    load({row("Courses", "courses.htm"), row("Shop", "shop.htm")});
    main().show();
    // The window must be active, or hasFocus reports false even after setFocus.
    QApplication::setActiveWindow(&main());
    entry(1)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(entry(1)->hasFocus());
    // Focus on an entry underlines it and starts the slide in, just as the pointer does.
    EXPECT_TRUE(main().TimShowMenu->isActive());
    EXPECT_TRUE(isUnderlined(entry(1)));
    slideIn();
    EXPECT_EQ(menu().panelLeftTwips(), -35);

    menu().lblURL->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(isUnderlined(menu().lblURL));
    EXPECT_FALSE(isUnderlined(entry(1)));
    // Focus moving to the address keeps the menu in; focus moving to any control outside the menu
    // starts the slide out.
    EXPECT_FALSE(main().TimHideMenu->isActive()) << "the address is part of the menu";

    // Leaving the menu for another control slides it out.
    main().lblMoreActs->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(main().lblMoreActs->hasFocus());
    EXPECT_TRUE(main().TimHideMenu->isActive());

    port.setOnline(true);
    entry(1)->setFocus(Qt::TabFocusReason);
    // Return on a focused entry opens its page; Space on the more-activities label opens its page.
    QTest::keyClick(entry(1), Qt::Key_Return);
    ASSERT_EQ(port.openedUrls().size(), 1u);
    EXPECT_EQ(port.openedUrls()[0], QUrl(test::kSite + QStringLiteral("shop.htm")));
    QTest::keyClick(main().lblMoreActs, Qt::Key_Space);
    ASSERT_EQ(port.openedUrls().size(), 2u);
    EXPECT_EQ(port.openedUrls()[1], QUrl(test::kSite + QStringLiteral("activities.htm")));
}

// Twenty entries overflow the strip; focusing the last one must scroll it fully into the viewport.
TEST_F(SideMenuTest, MoreEntriesThanFitScrollIntoView) {
    std::vector<content::LinkRow> rows;
    for (int i = 0; i < 20; ++i) {
        rows.push_back(row("Entry " + std::to_string(i), "e" + std::to_string(i) + ".htm"));
    }
    load(rows);
    ASSERT_EQ(menu().LastMenuIndex, 19);
    auto* strip = main().picMenu->findChild<QScrollArea*>(QStringLiteral("menuEntries"));
    ASSERT_NE(strip, nullptr);
    main().show();
    QApplication::setActiveWindow(&main());
    entry(19)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(entry(19)->hasFocus());
    // Maps the entry's origin into the viewport's coordinates so that it can be compared with the
    // viewport's own rectangle.
    const QRect shown(entry(19)->mapTo(strip->viewport(), QPoint(0, 0)), entry(19)->size());
    EXPECT_TRUE(strip->viewport()->rect().contains(shown));
    // The foot of the panel stays where it was.
    EXPECT_GE(menu().lblURL->y(), strip->geometry().bottom());
}

}  // namespace
}  // namespace lrv
