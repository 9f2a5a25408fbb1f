/*
 * Drives the custom-subject editor through EditorFixture. Installed subjects fill the left tree,
 * and the virtual folder's files fill the right tree. The tests check node texts, pictures, tags,
 * button states, the reports shown through port, and sound playback through the selected-phrase
 * sound file. They also check the busy notice's repaint rate and the handoff between the main
 * window and the editor. port records message boxes, opened URLs and played sounds and hands out
 * scripted answers. Each test queues answerNext before the click that raises a box.
 */
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include "app/shared_state.h"
#include "catalogue/node_tag.h"
#include "catalogue/subject_tree.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/schema.h"
#include "editor/editor_fixture.h"
#include "editor/open_editor.h"
#include "phrases/phrase_sound.h"
#include "platform/frm_msgbox.h"

namespace lrv::test {
namespace {

using editor::RightKind;

class EditorWindowTest : public EditorFixture {};

TEST_F(EditorWindowTest, BothTreesAreFilledAsTheFilesSay) {
    addSubject("market_words.ger", 2);
    addSubject("greetings.ger", 1);
    // Only .ger files are listed, so the left root ends up with two children.
    addSubject("other_edition.spa", 1);  // another edition's extension: not listed
    // The returned ids are the nParent values, which the right tree uses as subject tags.
    const auto ids = addVirtualFile("Travel.vger", {{"Zebra", {}}, {"Apple", {}}});
    addVirtualFile("Empty.vger", {});
    open();

    EXPECT_EQ(win().windowTitle(), "C65 - Lorvanta German");
    EXPECT_EQ(left().text(1), "C2");
    EXPECT_TRUE(left().bold(1));
    EXPECT_TRUE(left().expanded(1));
    EXPECT_EQ(left().image(1), TreeImage::FolderOpen);
    EXPECT_EQ(left().selectedIndex(), 1);
    // File names become words sorted by text, so market_words.ger shows as "Market Words" after
    // "Greetings".
    EXPECT_EQ(childTexts(left(), 1), QStringList({"Greetings", "Market Words"}));
    const int market = find(left(), {"C2", "Market Words"});
    EXPECT_EQ(left().tag(market), "1");  // its position in File1
    EXPECT_EQ(left().image(market), TreeImage::Subject);
    EXPECT_EQ(left().selectedImage(market), TreeImage::SubjectSelected);

    // Folders in file-list order, subjects in stored order, tags their nParent.
    EXPECT_EQ(right().text(1), "Empty");
    EXPECT_TRUE(right().bold(1));
    EXPECT_EQ(right().image(1), TreeImage::VirtualFileClosed);
    const int travel = find(right(), {"Travel"});
    // Right-tree subjects keep their stored order, so Zebra stays before Apple.
    EXPECT_EQ(childTexts(right(), travel), QStringList({"Zebra", "Apple"}));
    const int zebra = find(right(), {"Travel", "Zebra"});
    EXPECT_EQ(right().tag(zebra), QString::number(ids[0]));
    EXPECT_EQ(right().image(zebra), TreeImage::VirtualSubject);
    EXPECT_EQ(right().selectedIndex(), 1);

    // Selecting from code is no click: the buttons keep their first states.
    EXPECT_TRUE(win().btnNewFolder->isEnabled());
    EXPECT_FALSE(win().btnNewSubject->isEnabled());
    EXPECT_FALSE(win().mnuNew->isEnabled());
    EXPECT_FALSE(win().btnRename->isEnabled());
    EXPECT_FALSE(win().btnDelete->isEnabled());
    EXPECT_TRUE(win().btnDone->isEnabled());
    EXPECT_FALSE(win().btnCopyALLSubjects->isVisible());
    EXPECT_EQ(win().btnNewFolder->text(), "C123");
    EXPECT_EQ(win().mnuRename->text(), "C84");
    EXPECT_EQ(win().lblCaption[1]->text(), "C64");
}

TEST_F(EditorWindowTest, FolderFilesThatCannotBeReadAreListedAsUnusableAndLeftAlone) {
    addVirtualFile("Good.vger", {{"Kept", {}}});
    QFile empty(m_virtual + "Empty.vger");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile junk(m_virtual + "Junk.vger");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' with no database structure.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    // An installed-subject database under a virtual extension has the wrong tables.
    content::makeInstalledSubject((m_virtual + "Other.vger").toStdString(), "lrvger", {});
    {
        // A database of this program, but with the other password.
        const std::string locked = (m_virtual + "Locked.vger").toStdString();
        // Created and filled with the template password, this file has the right tables but cannot
        // be opened with the subject password.
        data::createDatabase(locked, data::kTemplatePassword);
        data::Connection c(data::makeConnectionString(locked, data::kTemplatePassword));
        data::createSchema(c, data::DatabaseKind::VirtualSubject);
    }
    open();
    // None of the four unreadable files raises a box while the trees fill.
    EXPECT_TRUE(port.messages().empty());  // listing them asks nothing
    for (const char* name : {"Empty", "Junk", "Locked", "Other"}) {
        const int node = find(right(), {name});
        ASSERT_NE(node, 0) << name;
        EXPECT_EQ(right().image(node), TreeImage::Unusable) << name;
        EXPECT_FALSE(win().trees().unusableReason(node).isEmpty()) << name;
    }
    EXPECT_EQ(childTexts(right(), find(right(), {"Good"})), QStringList({"Kept"}));

    // Clicking one says why; New Subject and drops do not write to it.
    const int locked = find(right(), {"Locked"});
    port.answerNext(MsgAnswer::OK);
    right().clickNode(locked);
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_EQ(port.messages()[0].request.title, "ERROR");
    EXPECT_TRUE(port.messages()[0].request.text.contains("TreeVirtual_NodeClick: "));
    EXPECT_FALSE(win().btnNewSubject->isEnabled());
    port.answerNext(MsgAnswer::OK);
    // New Subject on the unreadable node raises one more box but adds no child.
    win().folders().New_Subject();
    EXPECT_EQ(right().childCount(locked), 0);
    const QByteArray junkBytes = QByteArray(4096, 'x');
    QFile check(m_virtual + "Junk.vger");
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // The junk file is byte-for-byte as written, so nothing was written to it.
    EXPECT_EQ(check.readAll(), junkBytes);
}

TEST_F(EditorWindowTest, ASubjectListsItsPhrasesOnceAndOnlyWhenItPassesTheCheck) {
    addSubject("food.ger", 3);
    // The code "lrvspa" marks another edition, so this subject fails the check on its first click.
    addSubject("spanish.ger", 2, "lrvspa");
    open();
    const int food = find(left(), {"C2", "Food"});
    left().clickNode(food);
    EXPECT_EQ(childTexts(left(), food), QStringList({"t1", "t2", "t3"}));
    EXPECT_FALSE(left().expanded(food));  // listing does not open it
    const int first = left().firstChild(food);
    // A phrase tag holds the file name, the phrase number, the phrase and, at element 4, its
    // second translation.
    EXPECT_EQ(tagElement(left().tag(first), 0), "food.ger");
    EXPECT_EQ(tagElement(left().tag(first), 1), "1");
    EXPECT_EQ(tagElement(left().tag(first), 2), "p1");
    EXPECT_EQ(tagElement(left().tag(first), 4), "u1");
    EXPECT_EQ(left().image(first), TreeImage::Phrase);
    // A second click does not list the phrases again, so the count stays at 3.
    left().clickNode(food);
    EXPECT_EQ(left().childCount(food), 3);
    EXPECT_TRUE(win().isEnabled());

    // Another edition's subject: picture 11, the report, the root selected, nothing listed.
    const int spanish = find(left(), {"C2", "Spanish"});
    port.answerNext(MsgAnswer::OK);
    left().clickNode(spanish);
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_EQ(left().image(spanish), TreeImage::Unusable);
    EXPECT_EQ(left().selectedImage(spanish), TreeImage::Unusable);
    EXPECT_EQ(left().selectedIndex(), 1);
    EXPECT_EQ(left().childCount(spanish), 0);

    // The root opens and closes with its picture.
    left().clickNode(1);
    EXPECT_FALSE(left().expanded(1));
    EXPECT_EQ(left().image(1), TreeImage::FolderClosed);
}

TEST_F(EditorWindowTest, RightClicksListPhrasesAndSetTheButtons) {
    addSubject("food.ger", 2);
    const auto ids = addVirtualFile("Travel.vger", {{"Meals", refs("food.ger", 2)}, {"None", {}}});
    addVirtualFile("Work.vger", {});
    open();
    struct Step {
        QStringList node;
        bool newSubject, rename, del;
    };
    // Folders allow New Subject, Rename and Delete. Subjects allow Rename and Delete. A phrase
    // allows only Delete.
    const Step steps[] = {
        {{"Travel"}, true, true, true},
        {{"Travel", "Meals"}, false, true, true},
        {{"Travel", "Meals", "t1"}, false, false, true},
        {{"Work"}, true, true, true},
        {{"Travel", "None"}, false, true, true},
    };
    for (const Step& s : steps) {
        const int node = find(right(), s.node);
        ASSERT_NE(node, 0) << s.node.join("/").toStdString();
        right().clickNode(node);
        EXPECT_EQ(win().btnNewSubject->isEnabled(), s.newSubject) << s.node.join("/").toStdString();
        EXPECT_EQ(win().mnuNew->isEnabled(), s.newSubject);
        EXPECT_EQ(win().btnRename->isEnabled(), s.rename) << s.node.join("/").toStdString();
        EXPECT_EQ(win().btnDelete->isEnabled(), s.del);
    }
    const int meals = find(right(), {"Travel", "Meals"});
    const int phrase = right().firstChild(meals);
    EXPECT_EQ(right().image(phrase), TreeImage::VirtualPhrase);
    EXPECT_EQ(tagElement(right().tag(phrase), 0), "food.ger");
    EXPECT_EQ(tagElement(right().tag(phrase), 1), "1");
    EXPECT_FALSE(tagElement(right().tag(phrase), 5).isEmpty());
    right().clickNode(meals);
    EXPECT_EQ(right().childCount(meals), 2);  // listed once
    EXPECT_EQ(right().childCount(find(right(), {"Travel", "None"})), 0);
    (void)ids;

    // A folder without children shows open and closed by its own click.
    const int work = find(right(), {"Work"});
    EXPECT_EQ(right().image(work), TreeImage::VirtualFileOpen);
    right().clickNode(work);
    EXPECT_EQ(right().image(work), TreeImage::VirtualFileClosed);
}

TEST_F(EditorWindowTest, AVirtualPhraseOfAMissingSubjectIsReportedAndItsSubjectSelected) {
    addSubject("food.ger", 1);
    addVirtualFile("Travel.vger", {{"Meals", refs("food.ger", 1)}});
    open();
    right().clickNode(find(right(), {"Travel", "Meals"}));
    // The file is removed after the listing, so the tree still holds the phrase whose source is
    // now gone.
    QFile::remove(m_installed + "food.ger");  // deleted while the editor is open
    const int phrase = find(right(), {"Travel", "Meals", "t1"});
    // Answering No to the Yes/No box opens no URL, as the check below confirms.
    port.answerNext(MsgAnswer::No);
    right().clickNode(phrase);
    ASSERT_EQ(port.messages().size(), 1u);
    const MessageRequest& shown = port.messages()[0].request;
    EXPECT_EQ(shown.title, "C103");
    EXPECT_EQ(shown.buttons, MsgButtons::YesNo);
    EXPECT_TRUE(shown.text.contains("\r\n\r\nfood.gerC6\r\n\r\nC135")) << shown.text.toStdString();
    EXPECT_TRUE(port.openedUrls().empty());
    // Selection moves from the phrase to its subject.
    EXPECT_EQ(right().selectedIndex(), find(right(), {"Travel", "Meals"}));
}

TEST_F(EditorWindowTest, ARightPressShowsTheMenuForTheNodeSelectedBefore) {
    addVirtualFile("A.vger", {});
    addVirtualFile("B.vger", {});
    addSubject("food.ger", 1);
    open();
    const int a = find(right(), {"A"});
    const int b = find(right(), {"B"});
    right().clickNode(a);
    int selectedDuringMenu = -1;
    // The hook records the selection at the moment the menu is shown.
    win().trees().onPopupMenu = [&](QPoint) { selectedDuringMenu = right().selectedIndex(); };
    QTest::mouseClick(right().viewport(), Qt::RightButton, {}, right().nodeRect(b).center());
    // While the menu shows, the node selected before the press is still selected. The pressed node
    // is selected afterwards.
    EXPECT_EQ(selectedDuringMenu, a);
    EXPECT_EQ(right().selectedIndex(), b);
    // treeTag marks the tree pressed last and clears the other tree's tag.
    EXPECT_EQ(treeTag(right()), "SELECTED");
    EXPECT_EQ(treeTag(left()), "");

    // On the left any button marks the tree and selects the pressed node.
    const int food = find(left(), {"C2", "Food"});
    QTest::mouseClick(left().viewport(), Qt::RightButton, {}, left().nodeRect(food).center());
    EXPECT_EQ(treeTag(left()), "SELECTED");
    EXPECT_EQ(treeTag(right()), "");
    EXPECT_EQ(left().selectedIndex(), food);
}

TEST_F(EditorWindowTest, APhraseSoundsWithTheRecordingOfItsSourceFromEitherTree) {
    addSubject("food.ger", 3);
    addVirtualFile("Travel.vger", {{"Meals", {{"food.ger", 2, "p2", "t2", "u2"}}}});
    open();
    const int food = find(left(), {"C2", "Food"});
    left().clickNode(food);

    int noticeShown = 0;
    QString noticeText;
    // An interval of 0 polls on every pass of the event loop, so the notice is seen while it is
    // visible. The notice is gone by the time the double click returns.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (FrmMsgBox* box = FrmMsgBox::peek(); box && box->isVisible()) {
            ++noticeShown;
            noticeText = box->lblMsg->text();
        }
    });
    watch.start(0);

    // Left tree: a press marks it, the double click plays phrase 3.
    left().setExpanded(food, true);
    QApplication::processEvents();
    // children[2] is phrase 3, whose sound is tinyWav(43) because addSubject gives phrase i
    // tinyWav(40 + i).
    QTest::mouseDClick(left().viewport(), Qt::LeftButton, {},
                       left().nodeRect(left().children(food)[2]).center());
    ASSERT_EQ(port.sounds().size(), 1u);
    EXPECT_EQ(port.sounds()[0].path, phrases::selectedPhraseSoundPath());
    EXPECT_EQ(port.sounds()[0].flags, 0);
    QFile wav(phrases::selectedPhraseSoundPath());
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const content::Bytes expected = content::tinyWav(43);
    EXPECT_EQ(wav.readAll(), QByteArray(reinterpret_cast<const char*>(expected.data()),
                                        qsizetype(expected.size())));
    wav.close();
    EXPECT_GT(noticeShown, 0);
    EXPECT_EQ(noticeText, "p3");
    EXPECT_EQ(FrmMsgBox::peek(), nullptr);

    // Right tree: the virtual phrase plays phrase 2 of its source, written over the longer one.
    right().clickNode(find(right(), {"Travel"}));
    right().clickNode(find(right(), {"Travel", "Meals"}));
    right().setExpanded(find(right(), {"Travel", "Meals"}), true);
    QApplication::processEvents();
    const int phrase = find(right(), {"Travel", "Meals", "t2"});
    QTest::mouseDClick(right().viewport(), Qt::LeftButton, {}, right().nodeRect(phrase).center());
    ASSERT_EQ(port.sounds().size(), 2u);
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const content::Bytes second = content::tinyWav(42);
    // The exact comparison shows the file now holds only phrase 2's sound, with nothing left over
    // from the sound written before.
    EXPECT_EQ(wav.readAll(),
              QByteArray(reinterpret_cast<const char*>(second.data()), qsizetype(second.size())));
    EXPECT_EQ(noticeText, "p2");
}

TEST_F(EditorWindowTest, HearingSaysWhatIsWrongAndReplacesALinkAtTheSoundFile) {
    content::makeInstalledSubject(
        (m_installed + "food.ger").toStdString(), "lrvger",
        {{"silent", "t1", "u1", {}, 0}, {"spoken", "t2", "u2", content::tinyWav(44), 0}});
    addVirtualFile("Travel.vger", {{"Meals",
                                    {{"food.ger", 1, "silent", "t1", "u1"},
                                     {"food.ger", 9, "gone", "t9", "u9"},
                                     {"food.ger", 2, "spoken", "t2", "u2"}}}});
    open();
    right().clickNode(find(right(), {"Travel", "Meals"}));
    const auto hear = [&](const QString& text) {
        right().clickNode(find(right(), {"Travel", "Meals", text}));
        // The handler is called directly, acting on the node the click selected.
        win().trees().virtualDblClick();
    };
    struct Case {
        const char* text;
        const char* report;  // the end of the error box's text
    };
    for (const Case& c :
         {Case{"t1", "Hear_Selected_Phrase: C162"}, Case{"t9", "Hear_Selected_Phrase: C163"}}) {
        port.answerNext(MsgAnswer::OK);
        hear(c.text);
        ASSERT_FALSE(port.messages().empty()) << c.text;
        EXPECT_TRUE(port.messages().back().request.text.endsWith(c.report))
            << port.messages().back().request.text.toStdString();
        EXPECT_TRUE(port.sounds().empty()) << c.text;
        // The error path leaves no notice loaded.
        EXPECT_FALSE(FrmMsgBox::isLoaded());
    }

    // A link placed at the sound file's name is replaced, never written through.
    const QString sound = phrases::selectedPhraseSoundPath();
    const QString other = path("other.txt");
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    QFile::remove(sound);
    // A symbolic link at the sound file's path points at other.txt. After playback, other.txt is
    // unchanged and the path is a regular file holding the new sound.
    ASSERT_TRUE(QFile::link(other, sound));
    hear("t2");
    ASSERT_EQ(port.sounds().size(), 1u);
    EXPECT_FALSE(QFileInfo(sound).isSymLink());
    QFile kept(other);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep me");
    QFile wav(sound);
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const content::Bytes expected = content::tinyWav(44);
    EXPECT_EQ(wav.readAll(), QByteArray(reinterpret_cast<const char*>(expected.data()),
                                        qsizetype(expected.size())));
}

TEST_F(EditorWindowTest, OnlyPhrasesPlayAndAMissingSubjectPlaysNothing) {
    addSubject("food.ger", 1);
    addVirtualFile("Travel.vger", {{"Meals", {{"gone.ger", 1, "p", "t", "u"}}}});
    open();
    const int food = find(left(), {"C2", "Food"});
    // The root and a subject are not phrases, so double clicks on them add no sound. The empty
    // sounds check further down covers these double clicks too.
    for (int node : {1, food}) {
        left().select(node);
        setTreeTag(left(), "SELECTED");
        left().onDblClick();
    }
    for (const QStringList& path : {QStringList{"Travel"}, QStringList{"Travel", "Meals"}}) {
        right().select(find(right(), path));
        setTreeTag(left(), "");
        right().onDblClick();
    }
    right().clickNode(find(right(), {"Travel", "Meals"}));
    // The phrase of a subject that is gone: the click says so, the double click plays nothing
    // and says nothing more.
    port.answerNext(MsgAnswer::No);
    right().clickNode(find(right(), {"Travel", "Meals", "t"}));
    ASSERT_EQ(port.messages().size(), 1u);
    // The report names the missing subject file.
    EXPECT_TRUE(port.messages()[0].request.text.contains("gone.gerC6"));
    right().select(find(right(), {"Travel", "Meals", "t"}));
    right().onDblClick();
    EXPECT_TRUE(port.sounds().empty());
    // The double click on the phrase of the missing subject adds no further message.
    EXPECT_EQ(port.messages().size(), 1u);
}

// The notice names what is being listed a few times a second, not once per node: a repaint per
// node cost more than the listing. The test's clock moves 0.2 s while the trees fill, so the
// notice changes once.
TEST_F(EditorWindowTest, TheNoticeIsNotRepaintedForEveryListedNode) {
    // Every clock reading advances 0.01 s, so the notice's text may change only after enough
    // readings have passed.
    port.setClockStep(0.01);  // a hundredth of a second a reading
    for (int i = 0; i < 10; ++i) {
        addSubject(QStringLiteral("subject_%1.ger").arg(i, 2, 10, QLatin1Char('0')), 1);
    }
    std::vector<content::VirtualSubjectRow> subjects;
    for (int i = 0; i < 10; ++i) {
        subjects.push_back({"Virtual " + std::to_string(i), {}});
    }
    addVirtualFile("Travel.vger", subjects);
    m_main->show();
    struct Counter : QObject {
        int paints = 0;
        QStringList texts;
        QLabel* label = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint && watched == label) {
                ++paints;
                if (texts.isEmpty() || texts.last() != label->text()) {
                    texts << label->text();
                }
            }
            return false;
        }
    } counter;
    FrmMsgBox& notice = FrmMsgBox::get();
    counter.label = notice.lblMsg;
    notice.lblMsg->installEventFilter(&counter);
    openEditor(*m_main);
    m_editor = FrmCustomSubject::peek();
    ASSERT_NE(m_editor, nullptr);
    // The notice's own text, then the first listed subject; the trees hold everything.
    EXPECT_EQ(counter.texts, QStringList({"C13...", "Subject 00"}));
    // Twenty nodes are listed with at most four paints of the label.
    EXPECT_LE(counter.paints, 4);
    EXPECT_EQ(left().childCount(1), 10);
    EXPECT_EQ(right().childCount(find(right(), {"Travel"})), 10);
}

TEST_F(EditorWindowTest, TheMainWindowOpensTheEditorAndGetsItsTreeRebuiltOnlyAfterAChange) {
    addSubject("food.ger", 1);
    // The main window builds its own tree first, so that a rebuild can be told apart from no
    // rebuild.
    m_main->subjects().Create_Folders();
    m_main->subjects().Get_Subjects();
    m_main->subjects().Get_vSubjects();
    m_main->show();
    connectEditor(*m_main);
    m_main->btnCreateVirtualSubjects->click();
    m_editor = FrmCustomSubject::peek();
    ASSERT_NE(m_editor, nullptr);
    EXPECT_TRUE(win().isVisible());
    EXPECT_FALSE(m_main->isVisible());
    EXPECT_EQ(FrmMsgBox::peek(), nullptr);  // the notice is gone again

    // Closing without a change: the main tree stays as it was (its listed node kept).
    const int before = m_main->TreeFolders->count();
    // The marker survives only if the main tree is not rebuilt.
    m_main->TreeFolders->add(1, "marker");
    win().btnDone->click();
    QApplication::processEvents();
    EXPECT_TRUE(m_main->isVisible());
    EXPECT_EQ(m_main->TreeFolders->count(), before + 1);

    // With a change: rebuilt, with the new folder in it, and the flag cleared.
    m_main->btnCreateVirtualSubjects->click();
    m_editor = FrmCustomSubject::peek();
    ASSERT_NE(m_editor, nullptr);
    win().btnNewFolder->click();
    // The new folder opens a label edit, and naming it "Holidays" is the change that triggers a
    // rebuild.
    finishEdit("Holidays");
    win().close();  // the close box does what Done does
    QApplication::processEvents();
    EXPECT_FALSE(FrmCustomSubject::isLoaded());
    EXPECT_TRUE(m_main->isVisible());
    // VirtualSubjectsChanged is cleared once the rebuild is done.
    EXPECT_FALSE(VirtualSubjectsChanged);
    bool found = false;
    for (int i = 1; i <= m_main->TreeFolders->count(); ++i) {
        found = found || m_main->TreeFolders->text(i) == "Holidays";
        // The marker's absence shows that the tree was built anew.
        EXPECT_NE(m_main->TreeFolders->text(i), "marker");
    }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace lrv::test
