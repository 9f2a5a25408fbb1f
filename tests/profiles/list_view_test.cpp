// The report-view list and the picture combo under the login and profile windows.

#include <gtest/gtest.h>
#include <QAccessible>
#include <QMimeData>
#include <QTest>
#include <functional>
#include <memory>

#include "platform/toolkit/image_combo.h"
#include "platform/toolkit/list_view.h"

namespace lrv {
namespace {

// Exercises the ListView and ImageCombo widgets through their public calls and through QTest keys
// and mouse clicks, checking the sort order, the selection, sub-items, icons, bold text and
// everything the list exposes to other programs. ListView entries are numbered from 1, while Qt
// model rows and tree items start at 0. That is why texts and the entry loops run from 1 to count,
// and the model loops run from 0. The ImageCombo tests check which indices may be selected and how
// tall the open popup is for a long list of faces.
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
        // Each sub-item is the upper-cased name plus the number add returned, so "Charlie", added
        // fifth, carries "CHARLIE5" and can be followed after sorting.
        list.setSubItem(n, 1, QString::fromLatin1(name).toUpper() + QString::number(n));
    }
    EXPECT_EQ(list.selectedIndex(), 1) << "the first entry added is selected";
    list.select(5);  // Charlie
    // Before sorting, the selection is moved to the last entry, so that keeping it means following
    // "Charlie" from entry 5 to entry 4.
    list.setSorted(true);
    // Case is ignored, so "Bravo" and "bravo" tie; they stay in the order they were added, which
    // shows the sort is stable.
    EXPECT_EQ(texts(list), (std::vector<QString>{"alpha", "Bravo", "bravo", "Charlie", "delta"}));
    EXPECT_EQ(list.text(list.selectedIndex()), QStringLiteral("Charlie"));
    EXPECT_EQ(list.subItem(4, 1), QStringLiteral("CHARLIE5")) << "sub-items travel with the entry";

    // While sorted, new and renamed entries take their places.
    EXPECT_EQ(list.add(0, QStringLiteral("Bz")), 4);
    // Before this, "Bz" went in after "bravo", giving alpha, Bravo, bravo, Bz, Charlie, delta;
    // renaming entry 1 to "zulu" must move it to the end.
    list.setText(1, QStringLiteral("zulu"));
    EXPECT_EQ(list.text(list.count()), QStringLiteral("zulu"));
    // "Charlie" moved from 4 to 5 when "Bz" was added and back to 4 when "alpha" left the top, yet
    // stays selected.
    EXPECT_EQ(list.text(list.selectedIndex()), QStringLiteral("Charlie"));

    // Switched off, entries are appended where they are added.
    list.setSorted(false);
    list.add(0, QStringLiteral("aaa"));
    EXPECT_EQ(list.text(list.count()), QStringLiteral("aaa"));
    // A column added with width 0 counts as not shown but still keeps its title.
    EXPECT_FALSE(list.columnShown(1));
    EXPECT_EQ(list.columnTitle(1), QStringLiteral("key"));
}

TEST(ListViewTest, ClicksKeysAndBoldRaiseAndKeepWhatTheyShould) {
    ListView list;
    list.addColumn(QStringLiteral("Name"), 4000);
    for (const char* name : {"a", "b", "c"}) {
        // The two numbers after the text are the large and small icon indices, read back as 2 and
        // 3 further down.
        list.add(0, QLatin1String(name), 2, 3);
    }
    int clicks = 0;
    int doubles = 0;
    list.onClick = [&clicks] { ++clicks; };
    list.onDblClick = [&doubles] { ++doubles; };
    // clickEntry both selects entry 2 and raises onClick exactly once.
    list.clickEntry(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list.selectedIndex(), 2);
    // Moving with the keys acts as a click on the entry reached.
    QTest::keyClick(&list, Qt::Key_Down);
    // Key_Down from entry 2 reaches entry 3 and raises onClick a second time, as a click would.
    EXPECT_EQ(list.selectedIndex(), 3);
    EXPECT_EQ(clicks, 2);
    list.setBold(3, true);
    EXPECT_TRUE(list.bold(3));
    EXPECT_FALSE(list.bold(2));
    EXPECT_EQ(list.icon(1), 2);
    EXPECT_EQ(list.smallIcon(1), 3);
    // Entry 9 and sub-item column 4 do not exist; reading them returns an empty string rather than
    // failing.
    EXPECT_EQ(list.text(9), QString()) << "outside the list reads empty";
    EXPECT_EQ(list.subItem(1, 4), QString());
    list.remove(1);
    EXPECT_EQ(list.count(), 2);
    // None of the clicks or keys above may count as a double click.
    EXPECT_EQ(doubles, 0);
}

// Everything the list shows to other programs: the accessibility tree, every role of every cell
// of the model (tooltips among them), the header and the drag data.
QStringList exposedTexts(ListView& list) {
    // Collects the texts in visiting order; duplicates and empty strings are kept, since callers
    // only search it.
    QStringList out;
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node,
                                                               int depth) {
        // The depth limit bounds the recursion on the widget's accessibility tree.
        if (node == nullptr || depth > 6) {
            return;
        }
        for (QAccessible::Text t :
             {QAccessible::Name, QAccessible::Value, QAccessible::Description, QAccessible::Help}) {
            out << node->text(t);
        }
        for (int i = 0; i < node->childCount(); ++i) {
            walk(node->child(i), depth + 1);
        }
    };
    walk(QAccessible::queryAccessibleInterface(&list), 0);
    QAbstractItemModel* model = list.model();
    QModelIndexList all;
    for (int c = 0; c < model->columnCount(); ++c) {
        out << model->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < model->rowCount(); ++r) {
            all << model->index(r, c);
            // Every role up to Qt::UserRole + 15 is read, so display, tooltip, status tip and the
            // first user roles of each cell are all covered.
            for (int role = 0; role < Qt::UserRole + 16; ++role) {
                out << model->data(model->index(r, c), role).toString();
            }
        }
    }
    // mimeData returns a new object the caller owns, or null; unique_ptr frees it, and the block
    // is skipped on null.
    if (std::unique_ptr<QMimeData> drag{model->mimeData(all)}) {
        for (const QString& format : drag->formats()) {
            // Both the hex and the decoded form are kept, so a secret is found whether it sits in
            // the drag data as readable text or only as bytes.
            out << QString::fromLatin1(drag->data(format).toHex());
            out << QString::fromUtf8(drag->data(format));
        }
    }
    return out;
}

TEST(ListViewTest, HiddenColumnsAreNeverExposedToOtherPrograms) {
    ListView list;
    list.resize(300, 200);
    list.addColumn(QStringLiteral("Name"), 4000);
    // Width 0 hides the column; its sub-item is the value that must never leave the widget.
    list.addColumn(QStringLiteral("Password"), 0);
    const int n = list.add(0, QStringLiteral("Ann Lee"));
    list.setSubItem(n, 1, QStringLiteral("Zq7secret"));
    // The list is shown and exposed so that accessibility interfaces exist for its rows before the
    // walk.
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_EQ(list.subItem(n, 1), QStringLiteral("Zq7secret")) << "the working store keeps it";

    const QStringList exposed = exposedTexts(list);
    EXPECT_TRUE(exposed.contains(QStringLiteral("Ann Lee"))) << "the walk reaches the entries";
    const QString hex = QString::fromLatin1(QStringLiteral("Zq7secret").toUtf8().toHex());
    const QString hex16 = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(QStringLiteral("Zq7secret").utf16()), 18).toHex());
    for (const QString& text : exposed) {
        EXPECT_FALSE(text.contains(QStringLiteral("Zq7secret"))) << text.toStdString();
        EXPECT_FALSE(text.contains(hex) || text.contains(hex16)) << "in the drag data";
        // The hidden column's title counts as exposed data as well.
        EXPECT_FALSE(text.contains(QStringLiteral("Password"))) << "a password column";
    }
}

// A click beside the entries, or a Ctrl+click on the selected one, keeps an entry selected.
TEST(ListViewTest, ClicksNeverLeaveTheListWithoutASelection) {
    ListView list;
    list.resize(300, 300);
    list.addColumn(QStringLiteral("Name"), 4000);
    for (const char* name : {"a", "b"}) {
        list.add(0, QLatin1String(name));
    }
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.clickEntry(2);
    QWidget* area = list.viewport();
    // A point 5 pixels above the bottom of the viewport lies below both rows; the assert confirms
    // that no entry is there.
    const QPoint below(20, area->height() - 5);
    ASSERT_FALSE(list.indexAt(below).isValid());
    QTest::mouseClick(area, Qt::LeftButton, {}, below);
    EXPECT_EQ(list.selectedIndex(), 2);
    const QPoint onB = list.visualItemRect(list.topLevelItem(1)).center();
    // A Ctrl+click on entry 2, which is already selected, would toggle it off in a plain Qt view;
    // here entry 2 must stay selected.
    QTest::mouseClick(area, Qt::LeftButton, Qt::ControlModifier, onB);
    EXPECT_EQ(list.selectedIndex(), 2);
    // Ctrl+Space, the keyboard toggle, must not clear the selection either.
    QTest::keyClick(&list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(list.selectedIndex(), 2);
    const QPoint onA = list.visualItemRect(list.topLevelItem(0)).center();
    QTest::mouseClick(area, Qt::LeftButton, {}, onA);
    EXPECT_EQ(list.selectedIndex(), 1) << "a click on an entry still selects it";
}

TEST(ImageComboTest, ItemsShowTheirPicturesAndOnlyExistingItemsCanBeSelected) {
    // Every picture in the list is 32 by 32; the combo takes this as its icon size.
    ImageList images(QSize(32, 32));
    images.addFile(QStringLiteral(":/icons/101.svg"));
    images.addFile(QStringLiteral(":/icons/102.svg"));
    ImageCombo combo;
    combo.setImageList(&images);
    // With no items yet, the selected index is 0.
    EXPECT_EQ(combo.selectedIndex(), 0);
    combo.addImageItem(2);
    combo.addImageItem(1);
    EXPECT_EQ(combo.iconSize(), QSize(32, 32));
    // Combo items are numbered from 1, and each keeps the picture index it was added with, so item
    // 1 shows picture 2.
    EXPECT_EQ(combo.itemImage(1), 2);
    EXPECT_FALSE(combo.itemIcon(0).isNull());
    // Only 1 and 2 exist: select returns false for 0 and for 3 and leaves item 2 selected.
    EXPECT_TRUE(combo.select(2));
    EXPECT_FALSE(combo.select(0));
    EXPECT_FALSE(combo.select(3));
    EXPECT_EQ(combo.selectedIndex(), 2);
    EXPECT_FALSE(combo.isEditable());
}

// Forty faces open as a list of a few rows that scrolls, not as a strip as tall as the screen.
TEST(ImageComboTest, TheOpenListHasASensibleHeight) {
    ImageList images(QSize(32, 32));
    for (int i = 1; i <= 40; ++i) {
        // The second argument gives each file its picture index, so picture i is icon file 100 +
        // i.
        images.addFile(QStringLiteral(":/icons/%1.svg").arg(100 + i), i);
    }
    QWidget window;
    window.resize(400, 300);
    ImageCombo combo(&window);
    combo.setImageList(&images);
    for (int i = 1; i <= 40; ++i) {
        combo.addImageItem(i);
    }
    combo.setGeometry(10, 10, 90, 24);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // select is 1-based, so item 20 is row 19 of the popup's view.
    combo.select(20);
    combo.showPopup();
    // The popup is the top-level window that holds the combo's view.
    QWidget* popup = combo.view()->window();
    ASSERT_TRUE(popup->isVisible());
    // The height of one row, taken from the first item, is the unit for the bounds below.
    const int row = combo.view()->visualRect(combo.model()->index(0, 0)).height();
    ASSERT_GT(row, 0);
    // One row of slack over kVisibleItems allows for the popup's frame; 4 rows is the least that
    // still counts as a list.
    EXPECT_LE(popup->height(), (ImageCombo::kVisibleItems + 1) * row) << "row height " << row;
    EXPECT_GE(popup->height(), 4 * row);
    EXPECT_EQ(combo.view()->currentIndex().row(), 19) << "the chosen face is in view";
    combo.hidePopup();
}

}  // namespace
}  // namespace lrv
