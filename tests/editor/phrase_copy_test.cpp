/*
 * Tests copying installed subjects and phrases from the left tree into the folders of the right
 * tree through the right tree's onDragOver and onDragDrop handlers, and the edge auto-scroll they
 * drive. onDragOver records DragY in twips, highlights the node under the pointer and, near the
 * top or bottom edge, sets ScrollDirection and starts Timer1. A drop or a mouse release stops the
 * timer and clears the highlight. Drops are checked against the rows written to the folder's
 * tblParents and tblPhrases and the nodes added under the target.
 */
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include "app/shared_state.h"
#include "catalogue/node_tag.h"
#include "catalogue/subject_tree.h"
#include "editor/editor_fixture.h"

namespace lrv::test {
namespace {

class PhraseCopyTest : public EditorFixture {
protected:
    QPoint at(int node) {
        // Scrolls the node into view and lets the layout settle before reading its row, so the
        // point lies inside the viewport.
        right().scrollToNode(node);
        QApplication::processEvents();
        return right().nodeRect(node).center();
    }
    // Drags the left tree's selected node over the right tree to `point` and drops it there.
    void dropAt(QPoint point) {
        // A drop only follows an accepted drag-over, as in a real drag.
        bool accept = true;
        right().onDragOver(&left(), point, accept);
        ASSERT_TRUE(accept);
        right().onDragDrop(&left(), point);
    }
    void dropOn(int node) { dropAt(at(node)); }
    // Selects an installed subject, and lists its phrases when `listed`.
    int pick(const QString& title, bool listed = false) {
        // Installed subjects sit under the "C2" node of the left tree.
        const int node = find(left(), {"C2", title});
        if (listed) {
            // Clicking lists the subject's phrases as children; select then makes it the drag
            // source whether or not it was clicked.
            left().clickNode(node);
        }
        left().select(node);
        return node;
    }
    int pickPhrase(const QString& title, const QString& translation) {
        // Phrase nodes exist only once the subject is listed.
        pick(title, true);
        const int node = find(left(), {"C2", title, translation});
        left().select(node);
        return node;
    }
};

TEST_F(PhraseCopyTest, DragOverHighlightsTheNodeAndScrollsOnlyAtTheEdges) {
    addVirtualFile("Travel.vger", {});
    open();
    const int h = right().viewport()->height();
    struct Case {
        int y;  // pixels; 15 twips each
        bool scrolls;
        short direction;
    };
    // At the top, y from 1 to 6 px (15 to 90 twips) scrolls up and 7 px (105 twips) does not; at
    // the bottom, h − 13 to h − 1 scrolls down and h − 14 does not; y = 0 and y = h are in neither
    // zone.
    const Case cases[] = {
        {0, false, 0},      {1, true, -1},     {6, true, -1},    {7, false, 0}, {h / 2, false, 0},
        {h - 14, false, 0}, {h - 13, true, 1}, {h - 1, true, 1}, {h, false, 0},
    };
    for (const Case& c : cases) {
        // Each case starts with the timer off and no direction, so any scroll seen is this case's
        // own.
        win().Timer1->stop();
        win().ScrollDirection = 0;
        bool accept = true;
        right().onDragOver(&left(), QPoint(20, c.y), accept);
        EXPECT_TRUE(accept);
        EXPECT_EQ(win().Timer1->isActive(), c.scrolls) << c.y;
        EXPECT_EQ(win().DragY, float(c.y * 15)) << c.y;
        if (c.scrolls) {
            EXPECT_EQ(win().ScrollDirection, c.direction) << c.y;
        }
    }
    // The highlight follows the pointer; over empty space there is none.
    bool accept = true;
    right().onDragOver(&left(), at(1), accept);
    EXPECT_EQ(right().dropHighlight(), 1);
    right().onDragOver(&left(), QPoint(20, h - 30), accept);
    EXPECT_EQ(right().dropHighlight(), 0);
    // Only the left tree's nodes are taken.
    right().onDragOver(&right(), at(1), accept);
    EXPECT_FALSE(accept);
}

TEST_F(PhraseCopyTest, Timer1ScrollsOneLinePerTickUntilTheDropOrRelease) {
    std::vector<content::VirtualSubjectRow> many;
    // 80 subjects make the tree tall enough to scroll.
    for (int i = 0; i < 80; ++i) {
        many.push_back({"S" + std::to_string(i), {}});
    }
    addVirtualFile("Travel.vger", many);
    open();
    right().clickNode(1);
    QApplication::processEvents();
    QScrollBar& bar = *right().verticalScrollBar();
    ASSERT_GT(bar.maximum(), 10);
    // Starting mid-range leaves room to scroll up.
    bar.setValue(10);
    bool accept = true;
    right().onDragOver(&left(), QPoint(20, 3), accept);  // within 100 twips of the top
    // One line per tick: over 450 ms the bar rises by one to three lines.
    QTest::qWait(450);
    EXPECT_LE(bar.value(), 9);
    EXPECT_GE(bar.value(), 7);
    const int atDrop = bar.value();
    EXPECT_NE(right().dropHighlight(), 0);
    right().onDragDrop(&left(), QPoint(20, 3));  // the root is selected: nothing copied
    EXPECT_FALSE(win().Timer1->isActive());
    EXPECT_EQ(right().dropHighlight(), 0);
    // No tick after the drop moves the bar.
    QTest::qWait(250);
    EXPECT_EQ(bar.value(), atDrop);

    // Down at the bottom edge; a mouse release over the tree stops it.
    right().onDragOver(&left(), QPoint(20, right().viewport()->height() - 5), accept);
    EXPECT_EQ(win().ScrollDirection, 1);
    QTest::qWait(250);
    EXPECT_GT(bar.value(), atDrop);
    QTest::mouseRelease(right().viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(win().Timer1->isActive());

    // A pointer that keeps moving inside the zone does not hold the ticks back.
    const int before = bar.value();
    // Drag-overs repeated every 50 ms inside the zone must not delay the ticks, so after nine of
    // them the bar has moved up.
    for (int i = 0; i < 9; ++i) {
        right().onDragOver(&left(), QPoint(20 + i, 3), accept);
        QTest::qWait(50);
    }
    EXPECT_LT(bar.value(), before);
}

TEST_F(PhraseCopyTest, ASubjectDroppedOnAFolderBecomesAVirtualSubjectWithEveryPhrase) {
    addSubject("market_words.ger", 25);
    addVirtualFile("Travel.vger", {{"Old", {}}});
    open();
    const int travel = find(right(), {"Travel"});
    pick("Market Words");
    dropOn(travel);
    // The target folder is expanded to show the new subject.
    EXPECT_TRUE(right().expanded(travel));
    const int added = find(right(), {"Travel", "Market Words"});
    ASSERT_NE(added, 0);
    EXPECT_EQ(right().image(added), TreeImage::VirtualSubject);
    EXPECT_EQ(right().selectedImage(added), TreeImage::VirtualSubjectSelected);
    const QString id = right().tag(added);
    // The new tblParents row is the node's tag id and the subject's title.
    EXPECT_EQ(rows(vpath("Travel"), "SELECT * FROM tblParents").back(), id + "|Market Words");
    const QStringList stored =
        rows(vpath("Travel"), "SELECT * FROM tblPhrases where fkParent =" + id.toStdString());
    ASSERT_EQ(stored.size(), 25);
    const std::vector<int> children = right().children(added);
    ASSERT_EQ(children.size(), 25u);
    for (int i = 0; i < 25; ++i) {
        const QString n = QString::number(i + 1);
        // Element 5 of a phrase node's tag is its row key, elements 0 and 1 its source file and
        // phrase number; rows run key, fkParent, tfilename, nPhraseNo, tPhrase, tTranslation,
        // tTranslation2.
        const QString key = tagElement(right().tag(children[size_t(i)]), 5);
        EXPECT_EQ(stored[i], QString("%1|%2|market_words.ger|%3|p%3|t%3|u%3").arg(key, id, n));
        EXPECT_EQ(right().text(children[size_t(i)]), "t" + n);
        EXPECT_EQ(right().image(children[size_t(i)]), TreeImage::VirtualPhrase);
        EXPECT_EQ(tagElement(right().tag(children[size_t(i)]), 0), "market_words.ger");
        EXPECT_EQ(tagElement(right().tag(children[size_t(i)]), 1), n);
    }
    EXPECT_TRUE(win().btnRename->isEnabled());
    EXPECT_TRUE(win().btnDelete->isEnabled());
    EXPECT_TRUE(VirtualSubjectsChanged);
    EXPECT_FALSE(win().Timer1->isActive());
    EXPECT_EQ(right().dropHighlight(), 0);
    // The copy holds no sound of its own.
    EXPECT_EQ(rows(vpath("Travel"), "SELECT count(*) FROM sqlite_master WHERE sql LIKE '%bsound%'"),
              QStringList({"0"}));

    // Twice: two subjects of that name. An empty subject gives one without phrases.
    addSubject("nothing.ger", 0);
    // Reloads the left tree so the new empty subject shows.
    win().trees().Load_Installed_Subjects();
    pick("Market Words");
    dropOn(travel);
    pick("Nothing");
    dropOn(travel);
    // Equal titles are not merged: each drop adds its own subject.
    EXPECT_EQ(childTexts(right(), travel),
              QStringList({"Old", "Market Words", "Market Words", "Nothing"}));
    EXPECT_EQ(right().childCount(find(right(), {"Travel", "Nothing"})), 0);
}

TEST_F(PhraseCopyTest, DropsOnTheWrongNodeAreRefusedAndCopyNothing) {
    addSubject("food.ger", 2);
    addVirtualFile("Travel.vger", {{"Meals", refs("food.ger", 1)}});
    open();
    const int travel = find(right(), {"Travel"});
    const int meals = find(right(), {"Travel", "Meals"});
    const QStringList before = rows(vpath("Travel"), "SELECT * FROM tblPhrases");

    pick("Food");
    right().clickNode(travel);
    // A subject dropped on a subject is refused with C137, an OK button and an empty title.
    port.answerNext(MsgAnswer::OK);
    dropOn(meals);
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_EQ(port.messages()[0].request.text, "C137");
    EXPECT_EQ(port.messages()[0].request.buttons, MsgButtons::OK);
    EXPECT_EQ(port.messages()[0].request.title, "");

    pickPhrase("Food", "t2");
    port.answerNext(MsgAnswer::OK);
    right().clickNode(travel);  // closes it
    // A phrase dropped on a folder is refused with C126; the folder closed by the click is
    // expanded and selected again.
    dropOn(travel);
    ASSERT_EQ(port.messages().size(), 2u);
    EXPECT_EQ(port.messages()[1].request.text, "C126");
    EXPECT_TRUE(right().expanded(travel));
    EXPECT_EQ(right().selectedIndex(), travel);

    // Empty space, or the root: nothing, not even a message.
    dropAt(QPoint(20, right().viewport()->height() - 3));
    // Left node 1 as the source gives no copy and no message either.
    left().select(1);
    dropOn(meals);
    EXPECT_EQ(port.messages().size(), 2u);
    // None of the refused drops touched the file, the flag or the timer.
    EXPECT_EQ(rows(vpath("Travel"), "SELECT * FROM tblPhrases"), before);
    EXPECT_FALSE(VirtualSubjectsChanged);
    EXPECT_FALSE(win().Timer1->isActive());
}

TEST_F(PhraseCopyTest, TheTenthPhraseIsAddedAndTheEleventhRefused) {
    addSubject("food.ger", 12);
    const auto ids = addVirtualFile("Travel.vger", {{"Meals", refs("food.ger", 9)}});
    open();
    right().clickNode(find(right(), {"Travel"}));
    const int meals = find(right(), {"Travel", "Meals"});
    // The subject has not been opened: its nine phrases still count, and stay listed.
    pickPhrase("Food", "t10");
    // The tenth phrase joins Meals: the nine stored rows count even though the subject was never
    // opened.
    dropOn(meals);
    EXPECT_EQ(right().childCount(meals), 10);
    const int added = right().selectedIndex();
    EXPECT_EQ(right().text(added), "t10");
    EXPECT_EQ(right().parentOf(added), meals);
    EXPECT_EQ(right().image(added), TreeImage::VirtualPhrase);
    // Its tag carries phrase number 10.
    EXPECT_EQ(tagElement(right().tag(added), 1), "10");
    EXPECT_EQ(rows(vpath("Travel"),
                   "SELECT fkParent, tfilename, nPhraseNo, tPhrase, tTranslation, "
                   "tTranslation2 FROM tblPhrases")
                  .back(),
              QString("%1|food.ger|10|p10|t10|u10").arg(ids[0]));
    EXPECT_TRUE(VirtualSubjectsChanged);

    pickPhrase("Food", "t11");
    port.answerNext(MsgAnswer::OK);
    dropOn(find(right(), {"Travel", "Meals", "t3"}));  // on one of its phrases: the same subject
    ASSERT_EQ(port.messages().size(), 1u);
    // An eleventh is refused with C7, leaving ten rows and ten children.
    EXPECT_EQ(port.messages()[0].request.text, "C7");
    EXPECT_EQ(rows(vpath("Travel"), "SELECT * FROM tblPhrases").size(), 10);
    EXPECT_EQ(right().childCount(meals), 10);
}

TEST_F(PhraseCopyTest, APhraseDroppedOnAVirtualPhraseJoinsItsSubjectAndTwiceIsTwice) {
    addSubject("food.ger", 3);
    addVirtualFile("Travel.vger", {{"Meals", refs("food.ger", 1)}});
    open();
    right().clickNode(find(right(), {"Travel"}));
    right().clickNode(find(right(), {"Travel", "Meals"}));
    pickPhrase("Food", "t3");
    dropOn(find(right(), {"Travel", "Meals", "t1"}));
    // A drop on a phrase adds to that phrase's subject, and the same phrase dropped twice is
    // stored twice.
    dropOn(find(right(), {"Travel", "Meals", "t1"}));
    EXPECT_EQ(childTexts(right(), find(right(), {"Travel", "Meals"})),
              QStringList({"t1", "t3", "t3"}));
    EXPECT_EQ(rows(vpath("Travel"), "SELECT nPhraseNo FROM tblPhrases"),
              QStringList({"1", "3", "3"}));
}

TEST_F(PhraseCopyTest, ASourceDeletedWhileTheEditorIsOpenIsReportedAndCopiesNothing) {
    addSubject("food.ger", 3);
    addVirtualFile("Travel.vger", {{"Meals", {}}});
    open();
    const int travel = find(right(), {"Travel"});
    pick("Food");
    // Removing the listed source makes the copy fail at the drop.
    QFile::remove(m_installed + "food.ger");
    port.answerNext(MsgAnswer::OK);
    dropOn(travel);
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_EQ(port.messages()[0].request.title, "ERROR");
    // An ERROR box from Copy_Subject, and no partial subject is left.
    EXPECT_TRUE(port.messages()[0].request.text.contains("Copy_Subject: "));
    EXPECT_EQ(childTexts(right(), travel), QStringList({"Meals"}));
    EXPECT_EQ(rows(vpath("Travel"), "SELECT tParentName FROM tblParents"), QStringList({"Meals"}));
    EXPECT_FALSE(VirtualSubjectsChanged);
    EXPECT_FALSE(win().Timer1->isActive());
}

TEST_F(PhraseCopyTest, TheHiddenActionCopiesEverySubjectFirstIntoTheSelectedFolder) {
    addSubject("a.ger", 1);
    addSubject("b.ger", 2);
    addSubject("c.ger", 3);
    addVirtualFile("First.vger", {});
    addVirtualFile("Second.vger", {});
    open();
    right().select(find(right(), {"Second"}));
    // The hidden button puts A into the selected Second and B and C into First, with all three of
    // C's phrases.
    win().btnCopyALLSubjects->click();
    EXPECT_EQ(childTexts(right(), find(right(), {"Second"})), QStringList({"A"}));
    EXPECT_EQ(childTexts(right(), find(right(), {"First"})), QStringList({"B", "C"}));
    EXPECT_EQ(right().childCount(find(right(), {"First", "C"})), 3);
}

// The offscreen platform runs no drag loop (its drags end at once and drop nothing): the mouse
// starts the drag here, and the drop is delivered where the pointer lets go.
TEST_F(PhraseCopyTest, ARealMouseDragStartsFromThePressedNodeAndDropsWhereItEnds) {
    addSubject("food.ger", 2);
    addSubject("greetings.ger", 1);
    addVirtualFile("Travel.vger", {});
    addVirtualFile("Work.vger", {});
    open();
    QApplication::processEvents();
    const int food = find(left(), {"C2", "Food"});
    const int work = find(right(), {"Work"});
    // Greetings is selected first, to show that the press moves the selection to Food.
    left().select(find(left(), {"C2", "Greetings"}));  // the press must take over from it

    QWindow* window = win().windowHandle();
    ASSERT_NE(window, nullptr);
    // Moves with the button held, as the pointer reports them while it drags.
    // Down from the bottom of Food's row: the first moves reach Greetings' row before the pointer
    // has gone far enough for a drag.
    const QRect row = left().nodeRect(food);
    // Just above the bottom of Food's row, so small moves soon cross into the next row.
    const QPoint inside(row.center().x(), row.bottom() - 1);
    QTest::mousePress(window, Qt::LeftButton, {}, left().viewport()->mapTo(&win(), inside));
    for (int step = 1; step <= 6; ++step) {
        // Steps of 4 px, 24 px in all.
        const QPointF p = inside + QPoint(0, step * 4);
        // A move carries NoButton as its button but LeftButton among the held buttons.
        QMouseEvent move(QEvent::MouseMove, p, left().viewport()->mapToGlobal(p), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(left().viewport(), &move);
    }
    // The drag started (its object waits for deletion), a copy of the pressed node: moving the
    // pointer over Greetings on the way did not change that.
    const QDrag* drag = left().findChild<QDrag*>();
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->source(), &left());
    EXPECT_EQ(drag->mimeData()->text(), "Food");
    // Only a copy is offered.
    EXPECT_EQ(drag->supportedActions(), Qt::CopyAction);
    EXPECT_EQ(left().selectedIndex(), food);
    QTest::mouseRelease(window, Qt::LeftButton, {},
                        left().viewport()->mapTo(&win(), inside + QPoint(0, 24)));
    // Ending the drag leaves the left tree's tag set to "SELECTED".
    EXPECT_EQ(treeTag(left()), "SELECTED");

    // The drop on Work brings Food with both phrases, and Travel stays empty.
    dropOn(work);
    EXPECT_EQ(childTexts(right(), work), QStringList({"Food"}));
    EXPECT_EQ(right().childCount(find(right(), {"Work", "Food"})), 2);
    EXPECT_EQ(right().childCount(find(right(), {"Travel"})), 0);
}

}  // namespace
}  // namespace lrv::test
