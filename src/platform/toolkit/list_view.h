#pragma once
// A list in report view: column titles and widths, entries with text, icon numbers (positions in
// an image list), bold and sub-items. Entries are numbered from 1 in the order shown, so sorting
// renumbers them. Events are plain callbacks that the window's handlers set.

#include <QString>
#include <QTreeWidget>
#include <functional>
#include <vector>

#include "platform/toolkit/image_list.h"

namespace lrv {

class ListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);

    // The pictures of the entries' icons and small icons; the report view shows the small icon.
    void setIcons(const ImageList* images) { m_icons = images; }
    void setSmallIcons(const ImageList* images);

    // Adds a column; a width of 0 twips hides it. A hidden column's sub-items (a working store,
    // passwords among them) are kept outside the list's model: no accessibility client, tooltip
    // or drag ever sees them.
    void addColumn(const QString& title, int widthTwips);
    QString columnTitle(int column) const;  // column from 0
    void setColumnTitle(int column, const QString& title);
    bool columnShown(int column) const;

    int count() const { return topLevelItemCount(); }
    bool isValid(int index) const { return index >= 1 && index <= count(); }
    // Adds an entry at `position` (from 1; 0 or count()+1 appends) and returns its index, which
    // differs from `position` when the list is sorted. The first entry becomes the selected one.
    int add(int position, const QString& text, int icon = 0, int smallIcon = 0);
    void remove(int index);
    void clearEntries();

    QString text(int index) const;
    void setText(int index, const QString& text);
    int icon(int index) const;
    void setIcon(int index, int icon);
    int smallIcon(int index) const;
    void setSmallIcon(int index, int icon);
    bool bold(int index) const;
    void setBold(int index, bool bold);
    // Sub-items from 1; empty text outside the entry's columns.
    QString subItem(int index, int n) const;
    void setSubItem(int index, int n, const QString& text);

    // Sorted: ascending by entry text, ignoring case, stable. Switching it on sorts at once; while
    // it is on, added and renamed entries take their places. The selected entry stays selected.
    bool sorted() const { return m_sorted; }
    void setSorted(bool sorted);

    int selectedIndex() const;  // 0 when nothing is selected
    void select(int index);     // 0 clears the selection
    // Clicks an entry as the user would: selects it and raises the click event.
    void clickEntry(int index);

    std::function<void()> onClick;
    std::function<void()> onDblClick;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A click beside the entries, or a Ctrl+click on the selected one, keeps the selection: the
    // login always acts on the entry the student sees highlighted.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    struct Column {
        QString title;
        int shownAs = -1;  // the column of the tree widget, -1 when hidden
    };

    QTreeWidgetItem* item(int index) const;
    void refreshIcon(QTreeWidgetItem* item) const;
    void sortEntries();

    const ImageList* m_icons = nullptr;
    const ImageList* m_smallIcons = nullptr;
    bool m_sorted = false;
    std::vector<Column> m_columns;
};

}  // namespace lrv
