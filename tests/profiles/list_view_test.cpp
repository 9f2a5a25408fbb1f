// The report-view list and the picture combo under the login and profile windows.

#include <gtest/gtest.h>
#include <QTest>

#include "platform/toolkit/image_combo.h"
#include "platform/toolkit/list_view.h"

namespace lrv {
namespace {

std::vector<QString> texts(const ListView& list) {
    std::vector<QString> out;
    for (int i = 1; i <= list.count(); ++i) {
        out.push_back(list.text(i));
    }
    return out;
}

TEST(ListViewTest, SortedSwitchSortsStablyIgnoringCaseAndKeepsTheSelection) {
    ListView list;
    list.addColumn(QStringLiteral("Name"), 4000);
    list.addColumn(QStringLiteral("key"), 0);
    const char* names[] = {"delta", "Bravo", "alpha", "bravo", "Charlie"};
    for (const char* name : names) {
        const int n = list.add(0, QLatin1String(name));
        list.setSubItem(n, 1, QString::fromLatin1(name).toUpper() + QString::number(n));
    }
    EXPECT_EQ(list.selectedIndex(), 1) << "the first entry added is selected";
    list.select(5);  // Charlie
    list.setSorted(true);
    EXPECT_EQ(texts(list), (std::vector<QString>{"alpha", "Bravo", "bravo", "Charlie", "delta"}));
    EXPECT_EQ(list.text(list.selectedIndex()), QStringLiteral("Charlie"));
    EXPECT_EQ(list.subItem(4, 1), QStringLiteral("CHARLIE5")) << "sub-items travel with the entry";

    // While sorted, new and renamed entries take their places.
    EXPECT_EQ(list.add(0, QStringLiteral("Bz")), 4);
    list.setText(1, QStringLiteral("zulu"));
    EXPECT_EQ(list.text(list.count()), QStringLiteral("zulu"));
    EXPECT_EQ(list.text(list.selectedIndex()), QStringLiteral("Charlie"));

    // Switched off, entries are appended where they are added.
    list.setSorted(false);
    list.add(0, QStringLiteral("aaa"));
    EXPECT_EQ(list.text(list.count()), QStringLiteral("aaa"));
    EXPECT_TRUE(list.isColumnHidden(1));
    EXPECT_EQ(list.columnTitle(1), QStringLiteral("key"));
}

TEST(ListViewTest, ClicksKeysAndBoldRaiseAndKeepWhatTheyShould) {
    ListView list;
    list.addColumn(QStringLiteral("Name"), 4000);
    for (const char* name : {"a", "b", "c"}) {
        list.add(0, QLatin1String(name), 2, 3);
    }
    int clicks = 0;
    int doubles = 0;
    list.onClick = [&clicks] { ++clicks; };
    list.onDblClick = [&doubles] { ++doubles; };
    list.clickEntry(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list.selectedIndex(), 2);
    // Moving with the keys acts as a click on the entry reached.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.selectedIndex(), 3);
    EXPECT_EQ(clicks, 2);
    list.setBold(3, true);
    EXPECT_TRUE(list.bold(3));
    EXPECT_FALSE(list.bold(2));
    EXPECT_EQ(list.icon(1), 2);
    EXPECT_EQ(list.smallIcon(1), 3);
    EXPECT_EQ(list.text(9), QString()) << "outside the list reads empty";
    EXPECT_EQ(list.subItem(1, 4), QString());
    list.remove(1);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(doubles, 0);
}

TEST(ImageComboTest, ItemsShowTheirPicturesAndOnlyExistingItemsCanBeSelected) {
    ImageList images(QSize(32, 32));
    images.addFile(QStringLiteral(":/icons/101.svg"));
    images.addFile(QStringLiteral(":/icons/102.svg"));
    ImageCombo combo;
    combo.setImageList(&images);
    EXPECT_EQ(combo.selectedIndex(), 0);
    combo.addImageItem(2);
    combo.addImageItem(1);
    EXPECT_EQ(combo.iconSize(), QSize(32, 32));
    EXPECT_EQ(combo.itemImage(1), 2);
    EXPECT_FALSE(combo.itemIcon(0).isNull());
    EXPECT_TRUE(combo.select(2));
    EXPECT_FALSE(combo.select(0));
    EXPECT_FALSE(combo.select(3));
    EXPECT_EQ(combo.selectedIndex(), 2);
    EXPECT_FALSE(combo.isEditable());
}

}  // namespace
}  // namespace lrv
