/*
 * Exercises the toolkit's widgets through their public calls and, where looks matter, through the
 * Qt model or a screen grab. TreeView numbers nodes from 1 in the order they were made and
 * renumbers them after a removal, while display order shows only in its model rows and persistent
 * handles. ImageList draws file pictures on demand, and CachedLabel is compared pixel by pixel
 * with a plain QLabel. LabelEditTest drives the in-place editor with real key clicks, FileList is
 * checked against a temporary folder and its change time, and SampleForm's static counters track
 * how SingleForm creates, loads and unloads its single window.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <filesystem>

#include "platform/toolkit/cached_label.h"
#include "platform/toolkit/file_list.h"
#include "platform/toolkit/form.h"
#include "platform/toolkit/image_list.h"
#include "platform/toolkit/tree_view.h"
#include "support/app_fixture.h"

namespace lrv {
namespace {

using ::testing::ElementsAre;

// Each test gets a fresh TreeView; tests that never touch the tree use this fixture only for the
// application set-up it inherits.
class TreeViewTest : public test::AppFixture {
protected:
    // Node texts in collection order.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        // Node numbers run from 1 to count(); 0 is the root, and text(0) throws.
        for (int i = 1; i <= tree.count(); ++i) {
            out.push_back(tree.text(i).toStdString());
        }
        return out;
    }
    TreeView tree;
};

// Pictures added from files are drawn when first asked for, each once, and come out as they
// would have been drawn at once: twice the list's size, in their places.
TEST_F(TreeViewTest, AnImageListDrawsAPictureFromItsFileOnFirstUse) {
    ImageList images(QSize(16, 16));
    QPixmap red(16, 16);
    red.fill(Qt::red);
    images.addFile(QStringLiteral(":/tree/1.svg"));
    images.addFile(QStringLiteral(":/tree/2.svg"));
    // Adding at a place shifts the later pictures: after these four calls the order is red, 3.svg,
    // 1.svg, 2.svg, which is what the reads below expect.
    images.add(red, 1);
    images.addFile(QStringLiteral(":/tree/3.svg"), 2);
    EXPECT_EQ(images.count(), 4);
    // Four pictures are held, but none has been drawn yet.
    EXPECT_EQ(images.drawnCount(), 0);
    auto drawn = [](const char* path) {
        // The reference picture, drawn straight from the SVG at twice the list's 16x16 size.
        return QIcon(QString::fromLatin1(path)).pixmap(QSize(32, 32)).toImage();
    };
    EXPECT_EQ(images.picture(4).toImage(), drawn(":/tree/2.svg"));
    EXPECT_EQ(images.drawnCount(), 1);
    // Red was given as a pixmap, so reading it draws nothing: the count of 3 below comes from
    // pictures 4, 2 and 3 only.
    EXPECT_EQ(images.picture(1).toImage(), red.toImage());
    // icon() draws its picture too and counts toward the three.
    EXPECT_EQ(images.icon(2).pixmap(QSize(32, 32)).toImage(), drawn(":/tree/3.svg"));
    EXPECT_EQ(images.picture(3).toImage(), drawn(":/tree/1.svg"));
    EXPECT_EQ(images.picture(3).size(), QSize(32, 32));
    EXPECT_EQ(images.drawnCount(), 3);
    images.picture(3);
    EXPECT_EQ(images.drawnCount(), 3);  // drawn once
    // A number past the end gives a null pixmap rather than throwing.
    EXPECT_TRUE(images.picture(5).isNull());
}

TEST_F(TreeViewTest, NumbersNodesInTheOrderTheyWereAdded) {
    // add returns count()+1 whatever the parent, so a child can get a higher number than a later
    // top-level node.
    EXPECT_EQ(tree.add(0, QStringLiteral("A")), 1);
    EXPECT_EQ(tree.add(0, QStringLiteral("B")), 2);
    // The two trailing arguments are the picture and the selected picture, read back below.
    EXPECT_EQ(tree.add(1, QStringLiteral("A1"), 5, 6), 3);
    EXPECT_EQ(tree.add(2, QStringLiteral("B1")), 4);
    EXPECT_EQ(tree.add(1, QStringLiteral("A2")), 5);
    EXPECT_EQ(tree.parentOf(3), 1);
    EXPECT_EQ(tree.parentOf(1), 0);
    EXPECT_EQ(tree.firstChild(1), 3);
    // A node without children answers 0.
    EXPECT_EQ(tree.firstChild(3), 0);
    EXPECT_THAT(tree.children(1), ElementsAre(3, 5));
    EXPECT_EQ(tree.image(3), 5);
    EXPECT_EQ(tree.selectedImage(3), 6);
    // An unknown parent throws instead of adding at the root.
    EXPECT_THROW(tree.add(9, QStringLiteral("nowhere")), std::out_of_range);
    EXPECT_THROW(tree.text(0), std::out_of_range);
}

TEST_F(TreeViewTest, ANodeInsertedBetweenOthersIsNumberedLastAndShownInItsPlace) {
    tree.add(0, QStringLiteral("A"));
    tree.add(0, QStringLiteral("B"));
    tree.add(0, QStringLiteral("C"));
    tree.add(1, QStringLiteral("A1"));
    // The place 2 counts from 0 among the root's children, so "new" goes before C, yet it takes
    // the next free number, 5.
    EXPECT_EQ(tree.insert(0, 2, QStringLiteral("new"), 3), 5);
    EXPECT_THAT(tree.children(0), ElementsAre(1, 2, 5, 3));
    EXPECT_EQ(tree.image(5), 3);
    EXPECT_EQ(tree.add(5, QStringLiteral("new1")), 6);
    // Numbers keep counting from the highest, so D is 7 even though 6 sits under "new".
    EXPECT_EQ(tree.add(0, QStringLiteral("D")), 7);
    EXPECT_THAT(tree.children(0), ElementsAre(1, 2, 5, 3, 7));
    // Drawn in that order: the model's rows follow the places.
    const QModelIndex third = tree.model()->index(2, 0);
    EXPECT_EQ(tree.model()->data(third).toString(), QStringLiteral("new"));
    EXPECT_EQ(tree.model()->data(tree.model()->index(3, 0)).toString(), QStringLiteral("C"));
    // indexOf maps a model index back to its node number.
    EXPECT_EQ(tree.indexOf(third), 5);
    // Removing it gives the later nodes their numbers and places back.
    tree.select(3);
    // Removing 5 also removes its child 6, so D drops from 7 to 5; selection on node 3 keeps its
    // number because it came before.
    tree.remove(5);
    EXPECT_THAT(tree.children(0), ElementsAre(1, 2, 3, 5));
    EXPECT_EQ(tree.text(5), QStringLiteral("D"));
    EXPECT_EQ(tree.selectedIndex(), 3);
    EXPECT_EQ(tree.indexOf(tree.model()->index(2, 0)), 3);
    // With five nodes left, the new one is 6 and goes after A1 (4).
    EXPECT_EQ(tree.insert(1, 99, QStringLiteral("A2")), 6) << "a place past the end: last";
    EXPECT_THAT(tree.children(1), ElementsAre(4, 6));
}

TEST_F(TreeViewTest, RemovingANodeRemovesItsSubtreeAndRenumbers) {
    tree.add(0, QStringLiteral("A"));
    tree.add(0, QStringLiteral("B"));
    tree.add(1, QStringLiteral("A1"));
    tree.add(3, QStringLiteral("A1a"));
    tree.add(2, QStringLiteral("B1"));
    tree.setTag(5, QStringLiteral("tag of B1"));
    // Removes A1 (3) and its child A1a (4); B1 moves from 5 to 3, and its tag and parent go with
    // it.
    tree.remove(3);
    EXPECT_THAT(texts(), ElementsAre("A", "B", "B1"));
    EXPECT_EQ(tree.tag(3), QStringLiteral("tag of B1"));
    EXPECT_EQ(tree.parentOf(3), 2);
    EXPECT_EQ(tree.childCount(1), 0);
    tree.clearNodes();
    EXPECT_EQ(tree.count(), 0);
}

TEST_F(TreeViewTest, RaisesExpandAndCollapseAlsoFromCode) {
    std::vector<std::string> events;
    // Each handler records its event so the test can check both order and count.
    tree.onExpand = [&](int i) { events.push_back("expand " + std::to_string(i)); };
    tree.onCollapse = [&](int i) { events.push_back("collapse " + std::to_string(i)); };
    tree.onNodeClick = [&](int i) { events.push_back("click " + std::to_string(i)); };
    tree.add(0, QStringLiteral("with child"));
    tree.add(1, QStringLiteral("child"));
    tree.add(0, QStringLiteral("empty"));
    tree.setExpanded(1, true);
    tree.setExpanded(1, true);  // no change, no event
    // Node 3 has no children, yet expanding it still raises the event and sticks.
    tree.setExpanded(3, true);
    tree.setExpanded(1, false);
    // A click from code raises the event and also selects the node.
    tree.clickNode(2);
    EXPECT_THAT(events, ElementsAre("expand 1", "expand 3", "collapse 1", "click 2"));
    EXPECT_EQ(tree.selectedIndex(), 2);
    EXPECT_TRUE(tree.expanded(3));
}

TEST_F(TreeViewTest, AHandleFollowsItsNodeUntilItIsGone) {
    tree.add(0, QStringLiteral("A"));
    tree.add(1, QStringLiteral("A1"));
    tree.add(0, QStringLiteral("B"));
    tree.add(3, QStringLiteral("B1"));
    // Persistent model indexes, taken before the removal, keep pointing at their nodes' rows.
    const QPersistentModelIndex b1 = tree.handle(4);
    const QPersistentModelIndex a1 = tree.handle(2);
    // Removes A (1) with A1 (2); B goes from 3 to 1 and B1 from 4 to 2.
    tree.remove(1);
    EXPECT_EQ(tree.indexOf(b1), 2);  // renumbered with the others
    EXPECT_EQ(tree.text(tree.indexOf(b1)), QStringLiteral("B1"));
    // A handle whose node is gone answers 0.
    EXPECT_EQ(tree.indexOf(a1), 0);
    EXPECT_THAT(tree.children(1), ElementsAre(2));
    // Asking for a handle to a number that does not exist gives one that also answers 0.
    EXPECT_EQ(tree.indexOf(tree.handle(9)), 0);
}

// What the view draws for a node: its picture (the selected one while it is current), bold,
// colour, tool tip and the drop highlight, all through the tree's model.
TEST_F(TreeViewTest, DrawsEachNodeWithItsOwnLooks) {
    ImageList images;
    // List numbers follow adding order: red is 1, blue 2, green 3.
    QPixmap red(16, 16), blue(16, 16), green(16, 16);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    green.fill(Qt::green);
    images.add(red);
    images.add(blue);
    images.add(green);
    tree.setImageList(&images);
    // folder shows picture 1 and, while selected, picture 2; leaf has only picture 3.
    tree.add(0, QStringLiteral("folder"), 1, 2);
    tree.add(1, QStringLiteral("leaf"), 3);
    const QAbstractItemModel& model = *tree.model();
    const QModelIndex folder = model.index(0, 0);
    const QModelIndex leaf = model.index(0, 0, folder);
    auto colourOf = [&](const QModelIndex& at) {
        const QIcon icon = qvariant_cast<QIcon>(model.data(at, Qt::DecorationRole));
        // Samples the centre pixel of the icon drawn at the list's size.
        return icon.pixmap(16, 16).toImage().pixelColor(8, 8);
    };
    EXPECT_EQ(colourOf(folder), QColor(Qt::red));
    tree.select(1);
    EXPECT_EQ(colourOf(folder), QColor(Qt::blue));
    tree.select(2);
    // Once the selection moves away, the folder returns to its own picture.
    EXPECT_EQ(colourOf(folder), QColor(Qt::red));
    EXPECT_EQ(colourOf(leaf), QColor(Qt::green));  // no selected picture: keeps its own

    // No font data until bold is set, so the view's default font applies.
    EXPECT_FALSE(model.data(leaf, Qt::FontRole).isValid());
    tree.setBold(2, true);
    EXPECT_TRUE(qvariant_cast<QFont>(model.data(leaf, Qt::FontRole)).bold());
    EXPECT_TRUE(tree.bold(2));

    // A node's colour reads black until it is set.
    EXPECT_EQ(tree.foreColor(2), QColor(Qt::black));
    tree.setForeColor(2, Qt::blue);
    EXPECT_EQ(qvariant_cast<QBrush>(model.data(leaf, Qt::ForegroundRole)).color(),
              QColor(Qt::blue));

    tree.setToolTip(1, QStringLiteral("why"));
    EXPECT_EQ(model.data(folder, Qt::ToolTipRole).toString(), QStringLiteral("why"));
    EXPECT_FALSE(model.data(leaf, Qt::ToolTipRole).isValid());

    tree.setDropHighlight(2);
    EXPECT_TRUE(model.data(leaf, Qt::BackgroundRole).isValid());
    EXPECT_FALSE(model.data(folder, Qt::BackgroundRole).isValid());
    EXPECT_EQ(tree.dropHighlight(), 2);
    tree.remove(2);
    EXPECT_EQ(tree.dropHighlight(), 0);  // gone with its node
    tree.setToolTip(1, QString());
    // An empty tool tip removes the role's data rather than storing an empty string.
    EXPECT_FALSE(model.data(folder, Qt::ToolTipRole).isValid());
}

// The ticker's label paints a picture of its text: it must look exactly like a plain label, and
// follow every change of text and looks.
TEST_F(TreeViewTest, ACachedLabelLooksLikeAPlainLabelThroughEveryChange) {
    QWidget window;
    window.resize(400, 200);
    QPalette white = window.palette();
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);
    // A filled white background makes the two grabbed strips comparable pixel for pixel.
    window.setAutoFillBackground(true);
    QLabel plain(&window);
    CachedLabel cached(&window);
    // The cast gives the initializer list a single element type, QLabel*.
    for (QLabel* label : {&plain, static_cast<QLabel*>(&cached)}) {
        label->setGeometry(0, 0, 300, 80);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setTextFormat(Qt::PlainText);
    }
    // The cached label sits 100 pixels below the plain one; both are grabbed over the same 300x80
    // area.
    cached.move(0, 100);
    window.show();
    auto same = [&](const char* step) {
        // Lets pending repaints run before the grab, so the picture shows the latest change.
        QCoreApplication::processEvents();
        const QImage shot = window.grab().toImage();
        EXPECT_EQ(shot.copy(0, 0, 300, 80), shot.copy(0, 100, 300, 80)) << step;
    };
    const std::vector<std::pair<const char*, std::function<void(QLabel&)>>> steps = {
        {"text",
         [](QLabel& l) {
             // The label is set to plain text, so the bold tags are drawn as written.
             l.setText(QStringLiteral(
                 "Willkommen! <b>Welcome</b> to a long text that wraps onto a second line"));
         }},
        {"new text", [](QLabel& l) { l.setText(QStringLiteral("Guten Tag")); }},
        {"colour",
         [](QLabel& l) {
             QPalette p = l.palette();
             p.setColor(QPalette::WindowText, Qt::blue);
             l.setPalette(p);
         }},
        {"font",
         [](QLabel& l) {
             QFont f = l.font();
             f.setPointSize(f.pointSize() + 6);
             f.setUnderline(true);
             l.setFont(f);
         }},
        {"size", [](QLabel& l) { l.resize(150, 80); }},
    };
    // Each change is made to both labels and compared at once, so a cached picture left stale by
    // any one step fails at that step.
    for (const auto& [what, change] : steps) {
        change(plain);
        change(cached);
        same(what);
    }
    // A strip that comes into view, as the ticker rolls open, is painted from the picture.
    cached.repaint(QRect(0, 40, 150, 10));
    same("strip");
}

class LabelEditTest : public TreeViewTest {
protected:
    void SetUp() override {
        TreeViewTest::SetUp();
        tree.add(0, QStringLiteral("Old"));
        tree.add(0, QStringLiteral("Other"));
        // The tree is shown so the editor it opens can become visible.
        tree.show();
        // Records "<node> <text>" for each finished edit, then lets the test's afterEdit set
        // cancel.
        tree.onAfterLabelEdit = [this](int index, QString& text, bool& cancel) {
            edits.push_back(std::to_string(index) + " " + text.toStdString());
            if (afterEdit) {
                afterEdit(cancel);
            }
        };
    }
    // Starts editing node 1, types `text` and ends the edit with `key`.
    void edit(const QString& text, Qt::Key key) {
        tree.startLabelEdit(1);
        QLineEdit* editor = nullptr;
        // The last visible line edit is taken, since older editors linger as hidden children.
        for (QLineEdit* open : tree.findChildren<QLineEdit*>()) {
            if (open->isVisible()) {
                editor = open;  // closed editors go away only later
            }
        }
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        // Return ends the edit and keeps the text; Escape ends it and drops it.
        QTest::keyClick(editor, key);
        // Lets whatever the end of the edit sets off run before the test checks.
        QCoreApplication::processEvents();
    }
    std::vector<std::string> edits;
    std::function<void(bool& cancel)> afterEdit;
};

TEST_F(LabelEditTest, TheAfterEditEventCarriesTheNewTextAndMayRefuseIt) {
    edit(QStringLiteral("New"), Qt::Key_Return);
    EXPECT_THAT(edits, ElementsAre("1 New"));
    EXPECT_EQ(tree.text(1), QStringLiteral("New"));
    afterEdit = [](bool& cancel) { cancel = true; };
    edit(QStringLiteral("Refused"), Qt::Key_Return);
    // A refused edit still raises the event with the typed text, but the node keeps its old text.
    EXPECT_THAT(edits, ElementsAre("1 New", "1 Refused"));
    EXPECT_EQ(tree.text(1), QStringLiteral("New"));
}

TEST_F(LabelEditTest, AnEditEndedWithEscRaisesNothingLater) {
    edit(QStringLiteral("Typed"), Qt::Key_Escape);
    EXPECT_EQ(tree.text(1), QStringLiteral("Old"));
    // Code changing the node afterwards is no label edit.
    tree.setTag(1, QStringLiteral("FOLDER"));
    tree.setText(1, QStringLiteral("Set by code"));
    tree.setBold(1, true);
    // Escape raised no event, and neither did any of the changes from code.
    EXPECT_TRUE(edits.empty());
}

TEST_F(LabelEditTest, AHandlerThatRemovesTheNodeLeavesTheTreeSound) {
    // The handler empties the tree while its own edit is still being finished.
    afterEdit = [this](bool&) { tree.clearNodes(); };
    edit(QStringLiteral("Gone"), Qt::Key_Return);
    EXPECT_THAT(edits, ElementsAre("1 Gone"));
    EXPECT_EQ(tree.count(), 0);
    // Numbering restarts at 1 after the tree was emptied from inside the handler.
    EXPECT_EQ(tree.add(0, QStringLiteral("Again")), 1);
}

TEST(FileListTest, ListsMatchingFilesSortedByName) {
    QTemporaryDir dir;
    for (const char* name :
         {"b.ger", "A.ger", "c.vger", "notes.txt", "Z.GER", "a_b.ger", "._b.ger"}) {
        QFile f(dir.path() + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder whose name matches the pattern must not be listed.
    QDir(dir.path()).mkdir(QStringLiteral("folder.ger"));
    FileList list;
    list.setPath(dir.path() + QLatin1Char('/'));
    // A trailing separator given to setPath is not kept.
    EXPECT_EQ(list.path(), dir.path());
    list.setPattern(QStringLiteral("*.ger"));
    EXPECT_EQ(list.ListCount(), 0) << "nothing before a refresh";
    list.Refresh();
    QStringList names;
    for (int i = 0; i < list.ListCount(); ++i) {
        names << list.List(i);
    }
    // The match ignores case (Z.GER is in), and so does the sort, which puts a_b between A and b.
    EXPECT_EQ(names, QStringList({"A.ger", "a_b.ger", "b.ger", "Z.GER"}))
        << "hidden files stay out";
    // A number past the end gives an empty string.
    EXPECT_EQ(list.List(99), QString());
    list.setPattern(QStringLiteral("*.vger"));
    list.Refresh();
    EXPECT_EQ(list.ListCount(), 1);
    list.setPath(dir.path() + QStringLiteral("/missing"));
    list.Refresh();
    // A folder that does not exist lists nothing, with no error.
    EXPECT_EQ(list.ListCount(), 0);
}

// A folder's listing is read again only when its entries may have changed.
TEST(FileListTest, ARefreshSeesEveryChangeAndSkipsAFolderThatDidNotChange) {
    QTemporaryDir dir;
    auto touch = [&](const char* name) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    // A change time a minute in the past, later set on the folder to stand for "unchanged since".
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(60);
    auto setChangeTime = [&](std::filesystem::file_time_type when) {
        std::filesystem::last_write_time(dir.path().toStdString(), when);
    };
    touch("a.ger");
    FileList list;
    list.setPath(dir.path());
    list.setPattern(QStringLiteral("*.ger"));
    list.Refresh();
    ASSERT_EQ(list.ListCount(), 1);
    // The new file must be found even though it arrives within the same second as the listing
    // before it.
    touch("b.ger");  // right after the listing, within the same second
    list.Refresh();
    EXPECT_EQ(list.ListCount(), 2);

    setChangeTime(old);
    list.Refresh();
    ASSERT_EQ(list.ListCount(), 2);
    touch("c.ger");  // moves the folder's change time
    list.Refresh();
    EXPECT_EQ(list.ListCount(), 3);

    // A folder whose change time stands where it stood is not read again.
    setChangeTime(old);
    list.Refresh();
    ASSERT_EQ(list.ListCount(), 3);
    touch("d.ger");
    // The folder's change time is put back, so the new d.ger goes unseen and the count stays at 3.
    setChangeTime(old);
    list.Refresh();
    EXPECT_EQ(list.ListCount(), 3);
    list.setPattern(QStringLiteral("*.GER"));  // another pattern is another listing
    list.Refresh();
    // With the pattern changed the folder is read again, and the match ignoring case picks up all
    // four files.
    EXPECT_EQ(list.ListCount(), 4);
}

// A window with a label whose text changes after loading.
class SampleForm : public SingleForm<SampleForm> {
public:
    SampleForm() {
        label = new QLabel(QStringLiteral("design"), this);
        // Counts every instance made, across all tests, since the counters are static.
        ++constructed;
    }
    QLabel* label;
    bool keep = false;
    static inline bool unloadWhileLoading = false;
    static inline int constructed = 0;
    static inline int loads = 0;
    static inline int unloads = 0;

protected:
    void Form_Load() override {
        ++loads;
        if (unloadWhileLoading) {
            // Unloads from inside its own load, for the test that checks what get() then hands
            // back.
            Unload();
        }
    }
    void Form_Unload(bool& cancel) override {
        ++unloads;
        // Refuses the unload while keep is set.
        cancel = keep;
    }
};

TEST_F(TreeViewTest, AnUnloadedWindowLoadsAgainFromItsDesign) {
    // The first get() constructs and loads the window.
    SampleForm::get().label->setText(QStringLiteral("changed"));
    EXPECT_EQ(SampleForm::loads, 1);
    SampleForm::get().keep = true;
    SampleForm::get().close();  // the close box runs the unload handler, which keeps it
    EXPECT_TRUE(SampleForm::isLoaded());
    SampleForm::get().keep = false;
    SampleForm::get().Unload();
    EXPECT_FALSE(SampleForm::isLoaded());
    // Two unload events: the refused one from close() and the one that went through.
    EXPECT_EQ(SampleForm::unloads, 2);
    // get() after the unload builds a new window, so the label shows its design text again.
    EXPECT_EQ(SampleForm::get().label->text(), QStringLiteral("design"));
    EXPECT_EQ(SampleForm::constructed, 2);
    EXPECT_EQ(SampleForm::loads, 2);
    // Unloads so that no window is left loaded for later tests.
    SampleForm::get().Unload();
}

TEST_F(TreeViewTest, AWindowThatUnloadsWhileLoadingIsStillThereForTheCaller) {
    SampleForm::unloadWhileLoading = true;
    SampleForm& form = SampleForm::get();
    // Reset at once, so later loads run normally.
    SampleForm::unloadWhileLoading = false;
    EXPECT_FALSE(SampleForm::isLoaded());
    EXPECT_EQ(form.label->text(), QStringLiteral("design"));  // deleted only when events run
    // Runs the deferred deletion, after which the old form must no longer be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SampleForm::get();  // loads anew
    EXPECT_TRUE(SampleForm::isLoaded());
    SampleForm::get().Unload();
}

}  // namespace
}  // namespace lrv
