/*
 * Wraps a tree widget as a flat, single-selection list whose public positions are 1-based
 * top-level rows. Logical columns live in m_columns; each shown one maps to a tree column, while
 * hidden ones keep their texts in the Entry that add() creates. Icon numbers are stored on column
 * 0 under private roles, and refreshIcon turns them into pictures from the small-icon list.
 * Sorting uses a case-insensitive collator of the user's language in both add() and sortEntries(),
 * and the click callback is raised for mouse clicks, key moves and clickEntry.
 */
#include "platform/toolkit/list_view.h"

#include <QCollator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <algorithm>
#include <vector>

#include "platform/toolkit/twips.h"

namespace lrv {

namespace {
// Roles for the icon numbers on column 0, apart from those the widget itself shows.
constexpr int kIconRole = Qt::UserRole + 1;
constexpr int kSmallIconRole = Qt::UserRole + 2;

// Ascending by text in the reading order of the user's language, ignoring case.
bool textLess(const QCollator& collator, const QString& a, const QString& b) {
    return collator.compare(a, b) < 0;
}

// An entry; the texts of its hidden columns live here, not in the model.
class Entry : public QTreeWidgetItem {
public:
    // Index 0 is never used: sub-items start at 1, and the vector grows only as far as the highest
    // one set.
    std::vector<QString> hidden;  // by column number
};

// The user's language decides the order; without one (the "C" locale) English rules put
// accented letters beside their plain ones instead of after "z".
QCollator makeCollator() {
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C) {
        locale = QLocale(QLocale::English);
    }
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}
}  // namespace

ListView::ListView(QWidget* parent) : QTreeWidget(parent) {
    // There are no columns until addColumn; every shown column comes from there.
    setColumnCount(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    header()->setSectionsMovable(false);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem*, int) {
        if (onClick) {
            onClick();
        }
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) {
        if (onDblClick) {
            onDblClick();
        }
    });
}

void ListView::setSmallIcons(const ImageList* images) {
    m_smallIcons = images;
    if (images != nullptr) {
        setIconSize(images->imageSize());
    }
    // Existing entries take their pictures from the new list; with null they lose their icons.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        refreshIcon(topLevelItem(i));
    }
}

void ListView::addColumn(const QString& title, int widthTwips) {
    // Every call adds a logical column, shown or not: titles Name 1500, Key 0 and Date 900 give
    // tree columns 0, none and 1, so sub-item 2 reads tree column 1 and sub-item 1 lives in the
    // entry.
    Column added{title, -1};
    if (widthTwips > 0) {
        added.shownAs = columnCount();
        setColumnCount(added.shownAs + 1);
        headerItem()->setText(added.shownAs, title);
        setColumnWidth(added.shownAs, px(widthTwips));
    }
    m_columns.push_back(added);
}

QString ListView::columnTitle(int column) const {
    return column >= 0 && column < static_cast<int>(m_columns.size()) ? m_columns[column].title
                                                                      : QString();
}

void ListView::setColumnTitle(int column, const QString& title) {
    if (column < 0 || column >= static_cast<int>(m_columns.size())) {
        return;
    }
    m_columns[column].title = title;
    if (m_columns[column].shownAs >= 0) {
        headerItem()->setText(m_columns[column].shownAs, title);
    }
}

bool ListView::columnShown(int column) const {
    return column >= 0 && column < static_cast<int>(m_columns.size()) &&
           m_columns[column].shownAs >= 0;
}

QTreeWidgetItem* ListView::item(int index) const {
    return isValid(index) ? topLevelItem(index - 1) : nullptr;
}

int ListView::add(int position, const QString& text, int icon, int smallIcon) {
    auto* it = new Entry();
    it->setText(0, text);
    it->setData(0, kIconRole, icon);
    it->setData(0, kSmallIconRole, smallIcon);
    refreshIcon(it);
    // Outside 1..count() the entry is appended; position 3 inserts it at row 2.
    int row = (position <= 0 || position > count()) ? count() : position - 1;
    if (m_sorted) {
        // After the entries that sort before it or equal to it, so that equal texts keep the
        // order of their addition.
        const QCollator collator = makeCollator();
        // A linear scan: with apple and Banana listed, adding banana passes both (banana is not
        // less than Banana when case is ignored), lands at row 2 and returns 3.
        row = 0;
        while (row < count() && !textLess(collator, text, topLevelItem(row)->text(0))) {
            ++row;
        }
    }
    insertTopLevelItem(row, it);
    // Only the very first entry gets selected; later additions leave the selection alone.
    if (count() == 1) {
        setCurrentItem(it);
    }
    return row + 1;
}

void ListView::remove(int index) {
    // Deleting the item takes it out of the tree; an invalid index gives nullptr, and deleting
    // that does nothing.
    delete item(index);
}

void ListView::clearEntries() {
    clear();
}

QString ListView::text(int index) const {
    const QTreeWidgetItem* it = item(index);
    return it != nullptr ? it->text(0) : QString();
}

void ListView::setText(int index, const QString& text) {
    if (QTreeWidgetItem* it = item(index)) {
        it->setText(0, text);
        // A renamed entry may move, so its index can change after this call.
        if (m_sorted) {
            sortEntries();
        }
    }
}

int ListView::icon(int index) const {
    const QTreeWidgetItem* it = item(index);
    return it != nullptr ? it->data(0, kIconRole).toInt() : 0;
}

void ListView::setIcon(int index, int icon) {
    if (QTreeWidgetItem* it = item(index)) {
        // Only stored: the report view shows the small icon, so no picture is refreshed.
        it->setData(0, kIconRole, icon);
    }
}

int ListView::smallIcon(int index) const {
    const QTreeWidgetItem* it = item(index);
    return it != nullptr ? it->data(0, kSmallIconRole).toInt() : 0;
}

void ListView::setSmallIcon(int index, int icon) {
    if (QTreeWidgetItem* it = item(index)) {
        it->setData(0, kSmallIconRole, icon);
        refreshIcon(it);
    }
}

bool ListView::bold(int index) const {
    const QTreeWidgetItem* it = item(index);
    return it != nullptr && it->font(0).bold();
}

void ListView::setBold(int index, bool bold) {
    if (QTreeWidgetItem* it = item(index)) {
        QFont f = it->font(0);
        f.setBold(bold);
        it->setFont(0, f);
    }
}

QString ListView::subItem(int index, int n) const {
    const QTreeWidgetItem* it = item(index);
    // Sub-item 0 is the entry's text, which is reached through text(), not here.
    if (it == nullptr || n < 1) {
        return QString();
    }
    if (columnShown(n)) {
        return it->text(m_columns[n].shownAs);
    }
    // Entries made by add() are Entry objects; an item inserted some other way has no hidden store
    // and reads as empty.
    const auto* entry = dynamic_cast<const Entry*>(it);
    return entry != nullptr && n < static_cast<int>(entry->hidden.size()) ? entry->hidden[n]
                                                                          : QString();
}

void ListView::setSubItem(int index, int n, const QString& text) {
    QTreeWidgetItem* it = item(index);
    if (it == nullptr || n < 1) {
        return;
    }
    if (columnShown(n)) {
        it->setText(m_columns[n].shownAs, text);
        return;
    }
    auto* entry = dynamic_cast<Entry*>(it);
    if (entry == nullptr) {
        return;
    }
    if (n >= static_cast<int>(entry->hidden.size())) {
        // Grown on demand, so setting sub-item 5 on an entry with no sub-items sizes the vector to
        // 6.
        entry->hidden.resize(n + 1);
    }
    entry->hidden[n] = text;
}

void ListView::setSorted(bool sorted) {
    m_sorted = sorted;
    if (sorted) {
        sortEntries();
    }
}

void ListView::sortEntries() {
    // Kept as a pointer, since the selected entry's index changes with the sort.
    QTreeWidgetItem* selected = item(selectedIndex());
    std::vector<QTreeWidgetItem*> items;
    // All items are taken out and put back in order, which renumbers them; stable_sort keeps equal
    // texts in their previous order.
    while (topLevelItemCount() > 0) {
        items.push_back(takeTopLevelItem(0));
    }
    const QCollator collator = makeCollator();
    std::stable_sort(items.begin(), items.end(),
                     [&collator](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
                         return textLess(collator, a->text(0), b->text(0));
                     });
    for (QTreeWidgetItem* it : items) {
        addTopLevelItem(it);
    }
    if (selected != nullptr) {
        setCurrentItem(selected);
    }
}

int ListView::selectedIndex() const {
    const QList<QTreeWidgetItem*> items = selectedItems();
    // Reads the first selected item; the constructor sets single selection.
    return items.isEmpty() ? 0 : indexOfTopLevelItem(items.first()) + 1;
}

void ListView::select(int index) {
    if (QTreeWidgetItem* it = item(index)) {
        setCurrentItem(it);
    } else {
        // An index of 0 or out of range clears the selection instead of being ignored.
        clearSelection();
    }
}

void ListView::clickEntry(int index) {
    select(index);
    if (onClick) {
        onClick();
    }
}

void ListView::keyPressEvent(QKeyEvent* event) {
    // Moving through the list with the keys acts like clicking the entry reached.
    const int before = selectedIndex();
    QTreeWidget::keyPressEvent(event);
    // Compared by index, so a key that leaves the selection where it was raises nothing.
    if (selectedIndex() != before && onClick) {
        onClick();
    }
}

QItemSelectionModel::SelectionFlags ListView::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags command = QTreeWidget::selectionCommand(index, event);
    // A click below the last entry has no valid index, so the selection stays.
    if (!index.isValid()) {
        return QItemSelectionModel::NoUpdate;
    }
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) {
        // A Ctrl+click on the selected entry would deselect it; reselecting the whole row keeps it
        // selected.
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
    return command;
}

void ListView::refreshIcon(QTreeWidgetItem* it) const {
    const int number = it->data(0, kSmallIconRole).toInt();
    // Small icon 0, or any number outside the list, gives an empty icon.
    it->setIcon(0, m_smallIcons != nullptr ? m_smallIcons->icon(number) : QIcon());
}

}  // namespace lrv
