// Clicking through the subject tree: phrase lists, random draws, checks, pop-up, folder button.

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include "app/shared_state.h"
#include "catalogue/catalogue_fixture.h"
#include "catalogue/node_tag.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/db_error.h"
#include "platform/frm_msgbox.h"

namespace lrv::test {
namespace {

// Uses CatalogueFixture's tree, browser, ports and seeded random draws; in these trees node 2 is
// the random subject folder, node 3 the random phrases folder and node 4 the first installed
// subject.
class SubjectBrowserTest : public CatalogueFixture {};

TEST_F(SubjectBrowserTest, ClickingASubjectListsItsPhrasesOnce) {
    // Three rows: one with sound, one with every text null, and one whose texts contain '*' and
    // '%'.
    addSubjectRows(QStringLiteral("food.ger"), {{"Brot", "bread", "loaf", content::tinyWav(), 0},
                                                {std::nullopt, std::nullopt, std::nullopt, {}, 0},
                                                {"a*b", "x*y", "100%", {}, 0}});
    build();
    tree().clickNode(4);
    // The second click must not add the phrases a second time.
    tree().clickNode(4);
    ASSERT_EQ(tree().childCount(4), 3);
    const std::vector<int> phrases = tree().children(4);
    EXPECT_EQ(tree().text(phrases[0]), "bread");
    // The tag is file, row number and the three texts, joined by '*'.
    EXPECT_EQ(tree().tag(phrases[0]), "food.ger*1*Brot*bread*loaf");
    EXPECT_EQ(tree().image(phrases[0]), 9);
    EXPECT_EQ(tree().selectedImage(phrases[0]), 0);
    // Null texts are empty elements; the tag keeps its five elements.
    EXPECT_EQ(tree().tag(phrases[1]), "food.ger*2***");
    EXPECT_EQ(subjects().tagItem(2, phrases[2]), "a*b");
    EXPECT_EQ(subjects().tagItem(3, phrases[2]), "x*y");
    EXPECT_EQ(subjects().tagItem(4, phrases[2]), "100%");
    // Stars inside the texts add no separators: the tag still has exactly four, and tagItem
    // returns each text unchanged.
    EXPECT_EQ(tree().tag(phrases[2]).count(QLatin1Char('*')), 4);
    // Listing adds children but leaves the subject collapsed.
    EXPECT_FALSE(tree().expanded(4));
    EXPECT_TRUE(main().isEnabled());
    EXPECT_TRUE(port.messages().empty());
}

TEST_F(SubjectBrowserTest, AnUnreadableSubjectIsMarkedAndReported) {
    // A file that is not a readable database, placed among the installed subjects.
    addJunk(m_installed + "broken_one.ger");
    build();
    port.answerNext(MsgAnswer::OK);
    // Clicking the unreadable subject reports it with a warning and does not list it.
    tree().clickNode(4);
    ASSERT_EQ(port.messages().size(), 1u);
    const MessageRequest& m = port.messages()[0].request;
    EXPECT_EQ(m.title, "C103");
    EXPECT_EQ(m.icon, MsgIcon::Warning);
    // The error text is the data layer's own description of the file.
    QString description;
    // The file is opened here only to get the same error text the browser shows.
    try {
        data::Connection cn(
            data::Subject_Connection_String((m_installed + "broken_one.ger").toStdString()));
    } catch (const data::DbError& e) {
        description = QString::fromStdString(e.description());
    }
    ASSERT_FALSE(description.isEmpty());
    // The upper-cased file name, the C6 caption, a blank line, then the data layer's description.
    EXPECT_EQ(m.text, "BROKEN_ONE.GERC6\r\n\r\n" + description);
    // Picture 11 marks the failed subject both selected and unselected.
    EXPECT_EQ(tree().image(4), 11);
    EXPECT_EQ(tree().selectedImage(4), 11);
    EXPECT_EQ(tree().childCount(4), 0);
    // Selection moves to node 1.
    EXPECT_EQ(tree().selectedIndex(), 1);
    EXPECT_TRUE(main().isEnabled());
}

TEST_F(SubjectBrowserTest, SubjectWithoutPhraseTableIsReportedTheSameWay) {
    // A valid database for this edition that has no phrase table.
    addBareSubjectDb(m_installed + "nophrases.ger",
                     "CREATE TABLE tblProperties(tProgramCode TEXT);"
                     "INSERT INTO tblProperties VALUES('lrvger')");
    build();
    port.answerNext(MsgAnswer::OK);
    tree().clickNode(4);
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_EQ(port.messages()[0].request.title, "C103");
    // It is marked with the same picture 11 as an unreadable file.
    EXPECT_EQ(tree().image(4), 11);
}

TEST_F(SubjectBrowserTest, RandomSubjectFolderDrawsRemovesAndDrawsAgain) {
    addSubject(QStringLiteral("aa.ger"), 1);
    addSubject(QStringLiteral("bb_cc.ger"), 1);
    addSubject(QStringLiteral("dd.ger"), 1);
    build();
    // With three subjects, 0.5 lands on the second ("bb_cc.ger") and 0.99 on the third ("dd.ger").
    seedRandom({0.5, 0.99});
    tree().clickNode(2);
    ASSERT_EQ(tree().childCount(2), 1);
    int child = tree().firstChild(2);
    // The title drops the extension, turns underscores into spaces and capitalises each word,
    // keeping the leading space.
    EXPECT_EQ(tree().text(child), " Bb Cc");  // untrimmed
    EXPECT_EQ(tree().tag(child), "SUBJECT*bb_cc.ger");
    EXPECT_EQ(tree().image(child), 5);
    EXPECT_EQ(tree().selectedImage(child), 6);
    EXPECT_EQ(tree().selectedIndex(), child);
    // Picture 2 is the open folder and 1 the closed one.
    EXPECT_EQ(tree().image(2), 2);
    EXPECT_TRUE(tree().expanded(2));

    tree().clickNode(child);  // its phrases list under it
    EXPECT_EQ(tree().childCount(child), 1);

    // A second click on the folder removes the drawn subject instead of drawing another.
    tree().clickNode(2);
    EXPECT_EQ(tree().childCount(2), 0);
    EXPECT_EQ(tree().image(2), 1);

    // The third click draws again and uses the next value, 0.99.
    tree().clickNode(2);
    child = tree().firstChild(2);
    EXPECT_EQ(tree().tag(child), "SUBJECT*dd.ger");
    EXPECT_TRUE(port.messages().empty());
}

TEST_F(SubjectBrowserTest, RandomPhrasesSetHoldsTenPhrasesFromValidSubjects) {
    addSubject(QStringLiteral("a.ger"), 4);
    // Written for another edition's program code, so it is refused.
    addSubject(QStringLiteral("b.ger"), 2, "lrvspa");  // refused
    addSubject(QStringLiteral("c.ger"), 3);
    build();
    // Each draw takes a subject among those not refused, then a phrase.
    seedRandom({0.0, 0.0,    // a.ger, phrase 1
                0.5,         // b.ger: refused
                0.99, 0.7,   // c.ger (second of a, c), phrase 3
                0.0, 0.3});  // a.ger, phrase 2 ... repeated
    tree().clickNode(3);
    const int set = tree().firstChild(3);
    ASSERT_NE(set, 0);
    // A single set node holds the draws, titled by a caption and tagged as virtual.
    EXPECT_EQ(tree().text(set), "C118");
    EXPECT_EQ(tree().tag(set), "SUBJECT*VIRTUALSUBJECT");
    EXPECT_EQ(tree().image(3), 2);
    // A set always holds ten phrases, drawn from only the subjects not refused.
    ASSERT_EQ(tree().childCount(set), 10);
    const std::vector<int> phrases = tree().children(set);
    EXPECT_EQ(tree().tag(phrases[0]), "a.ger*1*p1*t1*u1");
    EXPECT_EQ(tree().tag(phrases[1]), "c.ger*3*p3*t3*u3");
    EXPECT_EQ(tree().tag(phrases[2]), "a.ger*2*p2*t2*u2");
    for (int p : phrases) {
        EXPECT_EQ(tree().image(p), 9);
        EXPECT_FALSE(tree().tag(p).startsWith("b.ger"));
    }
    EXPECT_TRUE(main().isEnabled());

    tree().clickNode(set);  // nothing more is drawn
    EXPECT_EQ(tree().childCount(set), 10);

    tree().clickNode(3);  // closes the set
    EXPECT_EQ(tree().childCount(3), 0);
    EXPECT_EQ(tree().image(3), 1);
    EXPECT_TRUE(port.messages().empty());
}

TEST_F(SubjectBrowserTest, GapsInPhraseNumbersStillGiveAPhrase) {
    addSubjectRows(
        QStringLiteral("gaps.ger"),
        {{"p2", "t2", "u2", {}, 2}, {"p5", "t5", "u5", {}, 5}, {"p9", "t9", "u9", {}, 9}});
    build();
    // Pairs of subject and phrase draws; the phrase number runs from 1 to the row count, 3 here,
    // not up to the highest stored number 9.
    seedRandom({0.0, 0.99, 0.0, 0.0, 0.0, 0.4});
    tree().clickNode(3);
    const int set = tree().firstChild(3);
    ASSERT_EQ(tree().childCount(set), 10);
    const std::vector<int> phrases = tree().children(set);
    EXPECT_EQ(tree().tag(phrases[0]), "gaps.ger*9*p9*t9*u9");  // p = 3: no row, third stored
    EXPECT_EQ(tree().tag(phrases[1]), "gaps.ger*2*p2*t2*u2");  // p = 1: no row, first stored
    EXPECT_EQ(tree().tag(phrases[2]), "gaps.ger*2*p2*t2*u2");  // p = 2 exists
}

TEST_F(SubjectBrowserTest, ADrawSeesPhrasesAddedToASubjectSinceTheLastDraw) {
    // Two phrases: 0.99 draws phrase 2.
    addSubject(QStringLiteral("grow.ger"), 2);
    build();
    seedRandom({0.0, 0.99});
    tree().clickNode(3);
    EXPECT_EQ(tree().tag(tree().children(tree().firstChild(3))[0]), "grow.ger*2*p2*t2*u2");
    tree().clickNode(3);  // closes the set

    // The subject grows (a new version of it is installed): the count must follow.
    ASSERT_TRUE(QFile::remove(m_installed + QStringLiteral("grow.ger")));
    // Eight phrases now: the same 0.99 draws phrase 8, so the phrase count is read again for each
    // draw and not kept from the first.
    addSubject(QStringLiteral("grow.ger"), 8);
    seedRandom({0.0, 0.99});
    tree().clickNode(3);
    EXPECT_EQ(tree().tag(tree().children(tree().firstChild(3))[0]), "grow.ger*8*p8*t8*u8");
}

TEST_F(SubjectBrowserTest, EverySubjectRefusedRemovesTheSet) {
    // The three subjects are refused for three different reasons: wrong edition, unreadable file,
    // no phrases.
    addSubject(QStringLiteral("a.ger"), 2, "lrvspa");
    addJunk(m_installed + "b.ger");
    addSubject(QStringLiteral("c.ger"), 0);  // no phrases to give
    build();
    port.answerNext(MsgAnswer::OK);
    tree().clickNode(3);
    ASSERT_EQ(port.messages().size(), 1u);
    // One message with an OK button, the C140 caption, reports that nothing could be drawn.
    EXPECT_EQ(port.messages()[0].request.text, "C140");
    EXPECT_EQ(port.messages()[0].request.buttons, MsgButtons::OK);
    EXPECT_EQ(tree().childCount(3), 0);
    // Three folder nodes plus three subjects: the set is removed, not left empty.
    EXPECT_EQ(tree().count(), 6);
    EXPECT_EQ(tree().image(3), 2);  // the folder keeps its open picture
    EXPECT_TRUE(main().isEnabled());
    // No progress window remains loaded after the draw ends.
    EXPECT_FALSE(FrmMsgBox::isLoaded());
}

TEST_F(SubjectBrowserTest, ProgressWindowAppearsOnlyAfterMoreThanTenRefusals) {
    for (int i = 0; i < 12; ++i) {
        // Twelve subjects of another edition, named bad00 to bad11, sorted before "zgood.ger".
        addSubject(QStringLiteral("bad%1.ger").arg(i, 2, 10, QLatin1Char('0')), 1, "lrvita");
    }
    addSubject(QStringLiteral("zgood.ger"), 1);
    build();
    std::vector<QString> seen;  // the progress text at every draw
    std::vector<QString> titles;
    std::vector<int> heights;
    std::vector<double> times;  // the fake clock at every draw
    bool enabledWhileDrawing = false;
    // Every draw records what the progress window shows and when, and whether the main window was
    // enabled.
    browser().setRandomSource([&] {
        FrmMsgBox* box = FrmMsgBox::peek();
        const bool shown = box != nullptr && box->isVisible();
        seen.push_back(shown ? box->lblMsg->text() : QString());
        titles.push_back(shown ? box->Caption() : QString());
        heights.push_back(shown ? box->heightTwips() : 0);
        times.push_back(port.clockNow());
        enabledWhileDrawing = enabledWhileDrawing || main().isEnabled();
        // So subjects are refused in order, bad00 to bad11, before "zgood.ger" supplies the
        // phrases.
        return 0.0;  // always the first subject not refused yet
    });
    tree().clickNode(3);
    ASSERT_EQ(tree().childCount(tree().firstChild(3)), 10);
    // Draws 1-11 refuse bad00-bad10 without a window; the 12th draw sees bad10's line.
    ASSERT_GE(seen.size(), 13u);
    for (size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(seen[i], QString()) << i;
    }
    // The window is first visible at the 12th draw and names the subject refused just before it,
    // in a C148 line.
    EXPECT_EQ(seen[11], "C148\r\n\r\nbad10.ger");
    EXPECT_EQ(seen[12], "C148\r\n\r\nbad11.ger");
    EXPECT_EQ(titles[11], "C119");
    // Height in twips, titled with the C119 caption.
    EXPECT_EQ(heights[11], 2000);
    // One second's pause when the window first shows, and only then.
    EXPECT_GE(times[11] - times[10], 1.0);
    EXPECT_LT(times[12] - times[11], 1.0);
    EXPECT_LT(times[10] - times[9], 1.0);
    EXPECT_FALSE(enabledWhileDrawing) << "the main window is disabled while drawing";
    // After the draw, the progress window is unloaded and the main window enabled again.
    EXPECT_FALSE(FrmMsgBox::isLoaded());
    EXPECT_TRUE(main().isEnabled());
}

TEST_F(SubjectBrowserTest, AFailureWhileDrawingIsReportedAndTheWindowEnabled) {
    // Passes the edition check but has no phrase table, so drawing a set fails.
    addBareSubjectDb(m_installed + "nophrases.ger",
                     "CREATE TABLE tblProperties(tProgramCode TEXT);"
                     "INSERT INTO tblProperties VALUES('lrvger')");
    build();
    port.answerNext(MsgAnswer::OK);
    tree().clickNode(3);
    ASSERT_EQ(port.messages().size(), 1u);
    // The text is the C149 caption, a blank line, then the failing method's name.
    EXPECT_TRUE(port.messages()[0].request.text.startsWith("C149\r\n\r\nGet_Random_Phrases: "));
    EXPECT_TRUE(main().isEnabled());
    EXPECT_EQ(tree().childCount(3), 0);
    // No set is left and the folder shows its closed picture again.
    EXPECT_EQ(tree().image(3), 1);
}

TEST_F(SubjectBrowserTest, VirtualSubjectsListTheirPhrasesOrAPlaceholder) {
    // One subject with two phrases, one with none; the second phrase belongs to a file that is
    // never installed.
    const auto ids = addVirtualFile(
        QStringLiteral("Trip.vger"),
        {{"Full", {{"food.ger", 7, "Brot", "bread", std::nullopt}, {"x.ger", 2, "a", "b", "c"}}},
         {"Empty", {}}});
    addSubject(QStringLiteral("food.ger"), 1);
    build();
    const int full = childByText(5, "Full");
    const int empty = childByText(5, "Empty");
    tree().clickNode(full);
    ASSERT_EQ(tree().childCount(full), 2);
    const int first = tree().firstChild(full);
    // A null third text leaves the tag's last element empty, so it ends in '*'.
    EXPECT_EQ(tree().tag(first), "food.ger*7*Brot*bread*");
    EXPECT_EQ(tree().text(first), "bread");
    // Virtual phrases take picture 10, installed ones 9.
    EXPECT_EQ(tree().image(first), 10);

    tree().clickNode(empty);
    ASSERT_EQ(tree().childCount(empty), 1);
    const int placeholder = tree().firstChild(empty);
    // An empty virtual subject gets one placeholder, tagged IGNORE.
    EXPECT_EQ(tree().text(placeholder), "C127");
    EXPECT_EQ(tree().tag(placeholder), "IGNORE");
    tree().clickNode(placeholder);
    // Clicking the placeholder sends the selection back to its subject.
    EXPECT_EQ(tree().selectedIndex(), empty);
    tree().clickNode(empty);
    // Clicking again does not add a second placeholder.
    EXPECT_EQ(tree().childCount(empty), 1);
    EXPECT_TRUE(port.messages().empty());
    (void)ids;
}

TEST_F(SubjectBrowserTest, FoldersOfEitherLetterCaseListTheirOwnFilesPhrases) {
    // "Food" twice: each node must read the file it was listed from.
    addSubject(QStringLiteral("food.ger"), 3);
    // "Food.vger" and "Food.VGER" differ only in the case of the extension and show as two "Food"
    // folders, nodes 5 and 7.
    addVirtualFile(QStringLiteral("Food.vger"), {{"Lower", {{"food.ger", 1, "p1", "t1", "u1"}}}});
    addVirtualFile(
        QStringLiteral("Food.VGER"),
        {{"Upper", {{"food.ger", 2, "p2", "t2", "u2"}, {"food.ger", 3, "p3", "t3", "u3"}}}});
    build();
    const std::vector<int> folders = {5, 7};
    ASSERT_EQ(tree().text(5), "Food");
    ASSERT_EQ(tree().text(7), "Food");
    for (const auto& [subject, phrases] :
         {std::pair<QString, QStringList>{"Upper", {"t2", "t3"}}, {"Lower", {"t1"}}}) {
        int node = 0;
        for (int folder : folders) {
            // Keeps the first match, so each subject is found in whichever folder holds it.
            node = node != 0 ? node : childByText(folder, subject);
        }
        ASSERT_NE(node, 0) << subject.toStdString();
        tree().clickNode(node);
        QStringList texts;
        for (int child : tree().children(node)) {
            texts << tree().text(child);
        }
        // Each subject shows its own file's phrases: "Upper" two, "Lower" one.
        EXPECT_EQ(texts, phrases) << subject.toStdString();
    }
    EXPECT_TRUE(port.messages().empty());
}

TEST_F(SubjectBrowserTest, AVirtualFileThatBreaksLaterIsReportedAndTheWindowEnabled) {
    addSubject(QStringLiteral("a.ger"), 1);
    addVirtualFile(QStringLiteral("Trip.vger"), {{"S", {}}});
    build();
    // The file is swapped for junk after the tree is built, so the failure happens on the
    // subject's click.
    QFile::remove(m_virtual + "Trip.vger");
    addJunk(m_virtual + "Trip.vger");
    port.answerNext(MsgAnswer::OK);
    tree().clickNode(childByText(5, "S"));
    ASSERT_EQ(port.messages().size(), 1u);
    // Reported with C149 and the method's name, as for a failed random draw.
    EXPECT_TRUE(port.messages()[0].request.text.startsWith("C149\r\n\r\nList_Virtual_Phrases: "));
    EXPECT_TRUE(main().isEnabled());
}

TEST_F(SubjectBrowserTest, ClickingAPhraseChecksItsSubject) {
    addSubject(QStringLiteral("food.ger"), 2);
    build();
    tree().clickNode(4);
    const int phrase = tree().firstChild(4);
    // A click on a phrase checks its subject file; while it is valid nothing is shown and the
    // phrase stays selected.
    tree().clickNode(phrase);
    EXPECT_TRUE(port.messages().empty());
    EXPECT_EQ(tree().selectedIndex(), phrase);

    // The file is replaced by one of another edition while the program runs.
    QFile::remove(m_installed + "food.ger");
    // Same name, but the program code of another edition.
    addSubject(QStringLiteral("food.ger"), 2, "lrvspa");
    port.answerNext(MsgAnswer::OK);
    tree().clickNode(phrase);
    ASSERT_EQ(port.messages().size(), 1u);
    // The message gives the file name, the C5 caption and the window title, and selection goes
    // back to subject node 4.
    EXPECT_EQ(port.messages()[0].request.text, "food.gerC5 Lorvanta German");
    EXPECT_EQ(tree().selectedIndex(), 4);
}

TEST_F(SubjectBrowserTest, AVirtualPhraseWhoseSubjectIsGoneIsReported) {
    addSubject(QStringLiteral("a.ger"), 1);
    addVirtualFile(QStringLiteral("Trip.vger"),
                   {{"S", {{"gone.ger", 1, "p", "t", "u"}, {"", 2, "q", "v", "w"}}}});
    build();
    const int subject = childByText(5, "S");
    tree().clickNode(subject);
    ASSERT_EQ(tree().childCount(subject), 2);
    // The two phrases are numbered one after the other under the subject.
    for (int phrase : {tree().firstChild(subject), tree().firstChild(subject) + 1}) {
        SCOPED_TRACE(tree().tag(phrase).toStdString());
        const size_t before = port.messages().size();
        // No is answered, and selection still goes back to the virtual subject.
        port.answerNext(MsgAnswer::No);
        tree().clickNode(phrase);
        ASSERT_EQ(port.messages().size(), before + 1);
        EXPECT_EQ(port.messages().back().request.buttons, MsgButtons::YesNo);
        EXPECT_EQ(port.messages().back().request.title, "C103");
        EXPECT_EQ(tree().selectedIndex(), subject);
    }
}

// Without any installed subject, every node click shows the same message telling where to put
// subjects, and nothing is listed.
TEST_F(SubjectBrowserTest, AnyClickWithoutInstalledSubjectsOnlyShowsWhereToPutThem) {
    addVirtualFile(QStringLiteral("Trip.vger"), {{"S", {}}});
    build();
    for (int node : {1, 2, 3, 4, 5, 6}) {
        port.answerNext(MsgAnswer::OK);
        tree().clickNode(node);
    }
    ASSERT_EQ(port.messages().size(), 6u);
    // The folder is shown with a '/' appended after removing the path's final character.
    const QString folder = m_installed.left(m_installed.size() - 1);
    EXPECT_EQ(port.messages()[0].request.text, "C131 \r\n\r\n" + folder + "/\r\n\r\nC132\r\n");
    EXPECT_EQ(port.messages()[0].request.icon, MsgIcon::None);
    EXPECT_EQ(port.messages()[0].request.title, QString());
    EXPECT_EQ(tree().childCount(2), 0);
    EXPECT_EQ(tree().childCount(3), 0);
    EXPECT_EQ(tree().childCount(6), 0);
}

TEST_F(SubjectBrowserTest, FoldersOpenAndCloseWithTheirPictures) {
    addSubject(QStringLiteral("a.ger"), 1);
    addVirtualFile(QStringLiteral("Trip.vger"), {{"S", {}}});
    build();
    // The virtual file's folder uses pictures 3 (closed) and 4 (open).
    tree().clickNode(5);
    EXPECT_TRUE(tree().expanded(5));
    EXPECT_EQ(tree().image(5), 4);
    tree().clickNode(5);
    EXPECT_FALSE(tree().expanded(5));
    EXPECT_EQ(tree().image(5), 3);
    tree().clickNode(1);
    EXPECT_EQ(tree().image(1), 2);
    tree().clickNode(1);
    EXPECT_EQ(tree().image(1), 1);
    // Expanding a subject leaves its picture at 5.
    tree().setExpanded(4, true);  // a subject keeps its picture
    EXPECT_EQ(tree().image(4), 5);
}

TEST_F(SubjectBrowserTest, PopUpMenuOnlyOnPhrasesOfInstalledSubjects) {
    addSubject(QStringLiteral("a.ger"), 1);
    addSubject(QStringLiteral("b.ger"), 1);
    addVirtualFile(QStringLiteral("Trip.vger"), {{"S", {{"a.ger", 1, "p", "t", "u"}}}});
    build();
    // Draws "a.ger" for the random subject folder.
    seedRandom({0.0});
    tree().clickNode(4);
    const int installedPhrase = tree().firstChild(4);
    tree().clickNode(2);
    const int randomSubject = tree().firstChild(2);
    tree().clickNode(randomSubject);
    const int randomSubjectPhrase = tree().firstChild(randomSubject);
    const int virtualSubject = childByText(6, "S");
    tree().clickNode(virtualSubject);
    const int virtualPhrase = tree().firstChild(virtualSubject);
    tree().clickNode(3);
    const int set = tree().firstChild(3);
    const int setPhrase = tree().firstChild(set);

    struct Case {
        int node;
        Qt::MouseButton button;
        bool offered;
    };
    // Only a right press on a phrase of an installed subject, listed directly or under the random
    // subject folder, offers the pop-up; set phrases, virtual phrases and folders do not.
    const Case cases[] = {
        {installedPhrase, Qt::RightButton, true},
        {installedPhrase, Qt::LeftButton, false},
        {randomSubjectPhrase, Qt::RightButton, true},
        {virtualPhrase, Qt::RightButton, false},
        {setPhrase, Qt::RightButton, false},
        {4, Qt::RightButton, false},
        {1, Qt::RightButton, false},
        {6, Qt::RightButton, false},
        {virtualSubject, Qt::RightButton, false},
        {set, Qt::RightButton, false},
    };
    int popups = 0;
    // Counts offers instead of showing a real menu.
    browser().onPopupMenu = [&popups](QPoint) { ++popups; };
    for (const Case& c : cases) {
        const int before = popups;
        tree().select(c.node);
        tree().onMouseDown(c.button, Qt::NoModifier, QPoint(5, 5));
        EXPECT_EQ(popups - before, c.offered ? 1 : 0) << "node " << c.node;
    }
    // The browser's own count matches the two offered cases.
    EXPECT_EQ(browser().popupsOffered(), 2);
}

// The login disables the menu for everyone but the administrator: a student gets no pop-up at all.
TEST_F(SubjectBrowserTest, OnlyTheAdministratorGetsThePopUpMenu) {
    addSubject(QStringLiteral("a.ger"), 1);
    build();
    main().show();
    tree().clickNode(4);
    const int phrase = tree().firstChild(4);
    // mnuOption's enabled state stands for the login; false after true checks the menu does not
    // show again.
    for (const bool administrator : {false, true, false}) {
        SCOPED_TRACE(administrator);
        main().mnuOption->setEnabled(administrator);
        tree().select(phrase);
        tree().onMouseDown(Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
        QCoreApplication::processEvents();
        EXPECT_EQ(main().mnuOption->isVisible(), administrator);
        // Hidden so the next round starts from a hidden menu.
        main().mnuOption->hide();
    }
}

TEST_F(SubjectBrowserTest, OpenSubjectsFolderButtonOpensTheFolderInTheFileManager) {
    build();
    main().btnOpenSubjectsFolder->click();
    ASSERT_EQ(port.openedUrls().size(), 1u);
    // Opened as a local-file URL of the installed subjects folder.
    EXPECT_EQ(port.openedUrls()[0], QUrl::fromLocalFile(m_installed));
}

TEST_F(SubjectBrowserTest, DoubleClickPlaysAPhraseAndNothingElse) {
    const content::Bytes sound = content::tinyWav(120);
    addSubjectRows(QStringLiteral("a.ger"), {{"Brot", "bread", "loaf", sound, 0}});
    build();
    tree().clickNode(4);
    // Double-clicks on folders and on a subject play nothing.
    for (const int node : {1, 2, 3, 4}) {
        tree().select(node);
        tree().onDblClick();
    }
    EXPECT_TRUE(port.sounds().empty());

    tree().select(tree().firstChild(4));
    tree().onDblClick();
    ASSERT_EQ(port.sounds().size(), 1u);
    QFile played(port.sounds()[0].path);
    ASSERT_TRUE(played.open(QIODevice::ReadOnly));
    // The played file holds exactly the WAV bytes stored with the phrase.
    EXPECT_EQ(played.readAll(), QByteArray(reinterpret_cast<const char*>(sound.data()),
                                           static_cast<qsizetype>(sound.size())));
    EXPECT_TRUE(port.messages().empty());
}

}  // namespace
}  // namespace lrv::test

namespace lrv::test {
namespace {

// The same paths through real mouse events on the shown window, so that the wiring is covered.
TEST_F(SubjectBrowserTest, RealMouseClicksReachTheHandlers) {
    addSubject(QStringLiteral("food.ger"), 2);
    build();
    main().show();
    // Node 1 is opened so node 4's row has a place on screen to click.
    tree().setExpanded(1, true);
    QCoreApplication::processEvents();
    QWidget* viewport = tree().viewport();
    const QPoint subject = tree().nodeRect(4).center();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, subject);
    // The real left click lists the subject's two phrases, as clickNode does.
    ASSERT_EQ(tree().childCount(4), 2);

    tree().setExpanded(4, true);
    QCoreApplication::processEvents();
    int popups = 0;
    browser().onPopupMenu = [&popups](QPoint) { ++popups; };
    const int first = tree().firstChild(4);
    const QPoint phrase = tree().nodeRect(first).center();
    // The second phrase, just below the first.
    const QPoint other = tree().nodeRect(first + 1).center();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, phrase);
    EXPECT_EQ(tree().selectedIndex(), first);
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, phrase);
    // Press and release together offer the pop-up once.
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, phrase);
    EXPECT_EQ(popups, 1);
    // A right press elsewhere offers the pop-up for the selected phrase, which stays selected.
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, other);
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, other);
    EXPECT_EQ(popups, 2);
    EXPECT_EQ(tree().selectedIndex(), first);
    EXPECT_TRUE(port.messages().empty());
}

// Listing disables the window for a moment; the tree keeps the keyboard through it, so the arrow
// keys open and walk the subject just clicked. Checked for each kind of listing click.
TEST_F(SubjectBrowserTest, TheTreeKeepsTheKeyboardAfterAClickThatLists) {
    // Twelve phrases, so both the subject and the set have children to open.
    addSubject(QStringLiteral("food.ger"), 12);
    build();
    main().show();
    // The window must be active for focus and key presses to reach the tree.
    QApplication::setActiveWindow(&main());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    tree().setExpanded(1, true);
    QCoreApplication::processEvents();
    QWidget* viewport = tree().viewport();
    struct Case {
        const char* what;
        int node;
    };
    for (const Case& c : {Case{"an installed subject", 4}, Case{"the random phrases folder", 3}}) {
        SCOPED_TRACE(c.what);
        const QPoint point = tree().nodeRect(c.node).center();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, point);
        ASSERT_TRUE(main().isEnabled());
        EXPECT_TRUE(tree().hasFocus());
        // Clicking node 3 selects the new set, so the node checked is whichever one the click left
        // selected.
        const int listed = tree().selectedIndex();
        ASSERT_GT(tree().childCount(listed), 0);
        // The key goes to the focus widget, so it proves the tree kept the focus through the
        // disabled moment.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        EXPECT_TRUE(tree().expanded(listed));
    }
    EXPECT_TRUE(port.messages().empty());
}

}  // namespace
}  // namespace lrv::test
