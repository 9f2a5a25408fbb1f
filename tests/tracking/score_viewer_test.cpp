// The score viewer driven through frmAdmin's handlers, on a small user database.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QFile>
#include <QLocale>

#include "app/shared_state.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "platform/toolkit/twips.h"
#include "tracking/score_store.h"
#include "tracking/score_viewer.h"
#include "tracking_fixture.h"

namespace lrv::test {
namespace {

using content::ScoreRow;
using content::UserRow;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Each test seeds the user database, then drives frmAdmin only through admin(), chooseView and
// node clicks. It checks the tree and list through treeLines and listLines, where children are
// indented by two spaces and top nodes carry "*".
class ScoreViewerTest : public TrackingTest {
protected:
    // The German locale lets the tests tell locale formatting from stored text: short dates like
    // 07.03.26 and a comma in 87,5.
    void SetUp() override {
        TrackingTest::SetUp();
        // Dates, times and numbers are shown in the user's locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    // The locale goes back to C so that later tests do not read numbers and dates in German.
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        TrackingTest::TearDown();
    }

    // Three students, three activities (first scored: Memory, Quiz, Spelling) and two subjects
    // (Food, Family).
    void seedSchool() {
        // Users are first name, last name, password and icon; the icon becomes the student's tree
        // picture. Scores are name, activity, subject, text score, number score, date and time. A
        // missing or empty text score falls back to the number. The apostrophe in O'Brien checks
        // how names are quoted.
        seed({{"Ann", "Admin", "", 5}, {"Bob", "Brown", "pw", 12}, {"Seán", "O'Brien", "", 40}},
             {
                 {"Bob Brown", "Memory", "Food", std::nullopt, 80, "2026-03-07", "14:05:09"},
                 {"Ann Admin", "Quiz", "Family", "Excellent", 90, "2026-03-08", "09:00:00"},
                 {"Bob Brown", "Quiz", "Food", "", 75, "2026-03-09", "10:11:12"},
                 {"Seán O'Brien", "Memory", "Family", std::nullopt, 87.5, "2026-03-10", "23:59:59"},
                 {"Bob Brown", "Memory", "Family", "Good", 60, "2026-03-11", "00:00:01"},
                 {"Bob Brown", "Spelling", "Food", "7/10", 7, "2026-12-31", "12:00:00"},
             });
    }
};

// On load no view is chosen (index -1), so both the tree and the list stay empty. ImageList2 is
// read from index 1 to 43.
TEST_F(ScoreViewerTest, LoadingShowsTheViewsAndNothingChosen) {
    seedSchool();
    FrmAdmin& w = admin();
    EXPECT_EQ(w.Caption(), caption(54));
    EXPECT_EQ(w.lblView->text(), caption(52));
    EXPECT_EQ(w.btnClearDatabase->text(), caption(56));
    // Item k names the top level of view k: students, activities, subjects.
    ASSERT_EQ(w.cboView->count(), 3);
    EXPECT_EQ(w.cboView->itemText(0), caption(50));
    EXPECT_EQ(w.cboView->itemText(1), caption(46));
    EXPECT_EQ(w.cboView->itemText(2), caption(10));
    EXPECT_EQ(w.cboView->currentIndex(), -1);
    EXPECT_EQ(w.TreeView1->count(), 0);
    EXPECT_EQ(w.ListView1->count(), 0);
    EXPECT_EQ(w.ListView1->columnTitle(1), caption(47));
    EXPECT_EQ(w.ListView1->columnTitle(2), caption(48));
    EXPECT_EQ(w.ListView1->columnTitle(3), caption(49));
    ASSERT_EQ(w.ImageList2.count(), 43);
    for (int i : {1, 40, 41, 42, 43}) {
        EXPECT_FALSE(w.ImageList2.picture(i).isNull()) << "image " << i;
    }
}

// Every top node gets every child of the other kind, even with no score, as with Ann under Memory.
// Activities and subjects appear in the order first scored. TreeTag holds the chosen view's number
// as text. The first list column holds the third kind, so its heading reuses that kind's combo
// caption.
TEST_F(ScoreViewerTest, EachViewIsTheFullCrossProduct) {
    seedSchool();
    struct Case {
        int view;
        int heading;
        std::vector<std::string> tree;
    };
    const Case cases[] = {
        {0,
         10,
         {"Ann Admin*#", "  Memory", "  Quiz", "  Spelling", "Bob Brown*", "  Memory", "  Quiz",
          "  Spelling", "Seán O'Brien*", "  Memory", "  Quiz", "  Spelling"}},
        {1,
         50,
         {"Memory*", "  Food", "  Family", "Quiz*", "  Food", "  Family", "Spelling*", "  Food",
          "  Family"}},
        {2,
         46,
         {"Food*", "  Ann Admin", "  Bob Brown", "  Seán O'Brien", "Family*", "  Ann Admin",
          "  Bob Brown", "  Seán O'Brien"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        chooseView(c.view);
        EXPECT_THAT(treeLines(), ElementsAreArray(c.tree));
        EXPECT_EQ(admin().TreeTag, QString::number(c.view));
        EXPECT_EQ(admin().ListView1->columnTitle(0), caption(c.heading));
    }
    // Pictures: faces for students, 41/42 for activities, 43 for subjects.
    chooseView(0);
    const TreeView& tree = *admin().TreeView1;
    const int ann = topNode(QStringLiteral("Ann Admin"));
    EXPECT_EQ(tree.image(ann), 5);
    EXPECT_EQ(tree.selectedImage(ann), 5);
    EXPECT_EQ(tree.tag(ann), QStringLiteral("1"));
    EXPECT_EQ(tree.image(topNode(QStringLiteral("Seán O'Brien"))), 40);
    const int quiz = nodeOf(QStringLiteral("Bob Brown"), QStringLiteral("Quiz"));
    EXPECT_EQ(tree.image(quiz), 41);
    EXPECT_EQ(tree.selectedImage(quiz), 42);
    chooseView(1);
    EXPECT_EQ(tree.image(topNode(QStringLiteral("Quiz"))), 41);
    const int food = nodeOf(QStringLiteral("Quiz"), QStringLiteral("Food"));
    EXPECT_EQ(tree.image(food), 43);
    EXPECT_EQ(tree.selectedImage(food), 43);
    chooseView(2);
    EXPECT_EQ(tree.image(topNode(QStringLiteral("Food"))), 43);
    EXPECT_EQ(tree.image(nodeOf(QStringLiteral("Food"), QStringLiteral("Bob Brown"))), 12);
}

TEST_F(ScoreViewerTest, ANodeListsItsRowsInStoredOrderInTheLocale) {
    seedSchool();
    struct Case {
        int view;
        QString parent;
        QString node;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {0,
         QStringLiteral("Bob Brown"),
         QStringLiteral("Memory"),
         {"Food|80|07.03.26|14:05:09", "Family|Good|11.03.26|00:00:01"}},
        {1,
         QStringLiteral("Memory"),
         QStringLiteral("Family"),
         {"Seán O'Brien|87,5|10.03.26|23:59:59", "Bob Brown|Good|11.03.26|00:00:01"}},
        {2,
         QStringLiteral("Food"),
         QStringLiteral("Bob Brown"),
         {"Memory|80|07.03.26|14:05:09", "Quiz|75|09.03.26|10:11:12",
          "Spelling|7/10|31.12.26|12:00:00"}},
        // The apostrophe in the name is matched as it is.
        {0,
         QStringLiteral("Seán O'Brien"),
         QStringLiteral("Memory"),
         {"Family|87,5|10.03.26|23:59:59"}},
        {2,
         QStringLiteral("Family"),
         QStringLiteral("Seán O'Brien"),
         {"Memory|87,5|10.03.26|23:59:59"}},
        // A tracked activity without scores of this student: an empty list.
        {0, QStringLiteral("Ann Admin"), QStringLiteral("Memory"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parent.toStdString() + " / " + c.node.toStdString());
        chooseView(c.view);
        admin().TreeView1->clickNode(nodeOf(c.parent, c.node));
        EXPECT_THAT(listLines(), ElementsAreArray(c.lines));
    }
    // None of the clicks may raise a message box.
    EXPECT_TRUE(port.modalsShown().empty());
}

// Choosing the same view again rebuilds all 12 nodes (three students, each with three activities)
// and empties the list.
TEST_F(ScoreViewerTest, ChoosingAViewAgainEmptiesTheList) {
    seedSchool();
    chooseView(0);
    admin().TreeView1->clickNode(nodeOf(QStringLiteral("Bob Brown"), QStringLiteral("Memory")));
    ASSERT_EQ(admin().ListView1->count(), 2);
    // Short dates and times keep the design's widths.
    EXPECT_EQ(admin().ListView1->columnWidth(2), px(1000));
    EXPECT_GE(admin().ListView1->columnWidth(3), px(1300));  // the last one takes the rest
    chooseView(0);
    EXPECT_EQ(admin().ListView1->count(), 0);
    EXPECT_EQ(admin().TreeView1->count(), 12);
}

// Clicking a top node only toggles whether it is expanded. The list keeps the rows of the last
// child clicked.
TEST_F(ScoreViewerTest, ABoldNodeOnlyOpensAndCloses) {
    seedSchool();
    chooseView(0);
    TreeView& tree = *admin().TreeView1;
    tree.clickNode(nodeOf(QStringLiteral("Bob Brown"), QStringLiteral("Memory")));
    const auto shown = listLines();
    ASSERT_EQ(shown.size(), 2u);
    const int bob = topNode(QStringLiteral("Bob Brown"));
    EXPECT_FALSE(tree.expanded(bob));
    tree.clickNode(bob);
    EXPECT_TRUE(tree.expanded(bob));
    tree.clickNode(bob);
    EXPECT_FALSE(tree.expanded(bob));
    EXPECT_EQ(listLines(), shown);
}

// With no scores there are no activities or subjects, so a top-level caption 55 node stands in.
// Clicking it neither lists rows nor expands. View 0 still lists the students above it.
TEST_F(ScoreViewerTest, NoTrackedActivitiesShowsOneInertNode) {
    seed({{"Ann", "Admin", "", 5}, {"Bob", "Brown", "", 12}}, {});
    chooseView(0);
    EXPECT_THAT(treeLines(), ElementsAre("Ann Admin*#", "Bob Brown*", "Caption 55"));
    for (int view : {1, 2}) {
        chooseView(view);
        EXPECT_THAT(treeLines(), ElementsAre("Caption 55"));
        admin().TreeView1->clickNode(1);
        EXPECT_EQ(admin().ListView1->count(), 0);
        EXPECT_FALSE(admin().TreeView1->expanded(1));
    }
    EXPECT_TRUE(port.modalsShown().empty());
}

// An activity whose name equals the placeholder caption still lists its row. Empty date and time
// show as empty columns.
TEST_F(ScoreViewerTest, ANameThatLooksLikeTheEmptyNodeStillLists) {
    // Only the placeholder itself is inert, not an activity that happens to share its text.
    seed({{"Ann", "Admin", "", 5}}, {{"Ann Admin", "Caption 55", "Food", "ok", 1, "", ""}});
    chooseView(0);
    admin().TreeView1->clickNode(nodeOf(QStringLiteral("Ann Admin"), caption(55)));
    EXPECT_THAT(listLines(), ElementsAre("Food|ok||"));
}

// The student's full name is first and last joined by a space. It holds quotes and a comment
// marker, yet only its own row appears and Bob's "secret" does not. The name must therefore be
// matched as a value and never become query text.
TEST_F(ScoreViewerTest, NamesNeverChangeTheQuery) {
    // A student whose name would widen a pasted query to every row sees only rows of that name.
    seed({{"x' or '1'='1", "--", "", 1}, {"Bob", "Brown", "", 2}},
         {{"Bob Brown", "Quiz", "Food", "secret", 1, "2026-01-01", "10:00:00"},
          {"x' or '1'='1 --", "Quiz", "Food", "mine", 2, "2026-01-02", "11:00:00"}});
    chooseView(0);
    admin().TreeView1->clickNode(nodeOf(QStringLiteral("x' or '1'='1 --"), QStringLiteral("Quiz")));
    EXPECT_THAT(listLines(), ElementsAre("Food|mine|02.01.26|11:00:00"));
}

// Markup is shown as literal text. A 10000-character score is kept whole, and dates and times not
// in the stored form pass through unformatted.
TEST_F(ScoreViewerTest, OddTextsAreShownAsTheyAre) {
    const std::string markup = "<b>Quiz</b> & <i>more</i>";
    const std::string rightToLeft = "\xd7\xa2\xd7\x91\xd7\xa8\xd7\x99\xd7\xaa";  // Hebrew
    const std::string longScore(10000, 'x');
    seed({{"Zoë", rightToLeft, "", 3}},
         {{"Zoë " + rightToLeft, markup, "\"Family\"", longScore, 5, "yesterday", "noon"}});
    chooseView(1);
    EXPECT_THAT(treeLines(), ElementsAre(markup + "*", "  \"Family\""));
    admin().TreeView1->clickNode(
        nodeOf(QString::fromStdString(markup), QStringLiteral("\"Family\"")));
    ASSERT_EQ(admin().ListView1->count(), 1);
    EXPECT_EQ(admin().ListView1->text(1).toStdString(), "Zoë " + rightToLeft);
    EXPECT_EQ(admin().ListView1->subItem(1, 1).size(), 10000);
    // A date or time in another form is shown as stored.
    EXPECT_EQ(admin().ListView1->subItem(1, 2), QStringLiteral("yesterday"));
    EXPECT_EQ(admin().ListView1->subItem(1, 3), QStringLiteral("noon"));
}

// Free-text dates and times widen their columns beyond the text's width, and the date column grows
// past its design width.
TEST_F(ScoreViewerTest, LongDatesAndTimesAreNotCutOff) {
    seed({{"Ann", "Admin", "", 5}},
         {{"Ann Admin", "Quiz", "Food", "ok", 1, "the third of November in the year 2026",
           "a quarter past eleven in the morning"}});
    const ListView& list = *admin().ListView1;
    // The width is read before any view is chosen, while the columns still have their design
    // widths.
    const int designDate = list.columnWidth(2);
    chooseView(0);
    admin().TreeView1->clickNode(nodeOf(QStringLiteral("Ann Admin"), QStringLiteral("Quiz")));
    for (int column : {2, 3}) {
        EXPECT_GT(list.columnWidth(column),
                  list.fontMetrics().horizontalAdvance(list.subItem(1, column)))
            << column;
    }
    EXPECT_GT(list.columnWidth(2), designDate);
}

// Every NULL reads as an empty string. An all-NULL score row adds no activity node and shows "|||"
// under its pair.
TEST_F(ScoreViewerTest, NullsReadAsEmpty) {
    seed({{"Ann", "Admin", "", 5}}, {{"Ann Admin", "Quiz", "Food", "ok", 1, "", ""}});
    // Rows and profiles the way a careless program might leave them.
    execute(
        "INSERT INTO tblscores (tName, tActivity, tSubject, textScore, numberScore, nDate, "
        "nTime) VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
        "INSERT INTO tblscores (tName, tActivity, tSubject) VALUES ('Ann Admin', 'Quiz', "
        "NULL);"
        "INSERT INTO tblUsers (tFirstname, tLastname, tPassword, nIcon) VALUES (NULL, NULL, "
        "NULL, NULL);");
    chooseView(0);
    // The all-NULL profile becomes a top node named " ": empty first and last names joined by a
    // space. It still gets every activity.
    EXPECT_THAT(treeLines(), ElementsAre("Ann Admin*#", "  Quiz", " *", "  Quiz"));
    admin().TreeView1->clickNode(nodeOf(QStringLiteral("Ann Admin"), QStringLiteral("Quiz")));
    EXPECT_THAT(listLines(), ElementsAre("Food|ok||", "|||"));
    chooseView(2);
    EXPECT_THAT(treeLines(), ElementsAre("Food*", "  Ann Admin", "   "));
    EXPECT_TRUE(port.modalsShown().empty());
}

// Without tblscores and the two views, each view shows a notice. The notice starts with caption
// 169 and a blank line and names the missing views. The tree stays empty. The unchanged file hash
// and the absence of a journal show that reading created or changed nothing.
TEST_F(ScoreViewerTest, AnOldDatabaseWithoutScoresSaysSoAndWritesNothing) {
    seed({{"Ann", "Admin", "", 5}}, {});
    execute("DROP VIEW qryActivities; DROP VIEW qrySubjects; DROP TABLE tblscores;");
    auto digest = [this] {
        QFile f(usersPath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray before = digest();
    for (int view : {0, 1, 2}) {
        SCOPED_TRACE(view);
        QString text;
        expectNotice(&text);
        chooseView(view);
        EXPECT_TRUE(text.startsWith(caption(169) + QStringLiteral("\r\n\r\n")))
            << text.toStdString();
        EXPECT_THAT(text.toStdString(), HasSubstr("qry"));
        EXPECT_EQ(admin().TreeView1->count(), 0);
    }
    EXPECT_EQ(digest(), before);
    EXPECT_FALSE(QFile::exists(usersPath() + QStringLiteral("-journal")));
}

// A read that fails after the table is dropped shows a notice naming tblscores and leaves the
// earlier rows in the list.
TEST_F(ScoreViewerTest, AFailedReadKeepsTheListAsItWas) {
    seedSchool();
    chooseView(0);
    admin().TreeView1->clickNode(nodeOf(QStringLiteral("Bob Brown"), QStringLiteral("Memory")));
    const auto shown = listLines();
    ASSERT_EQ(shown.size(), 2u);
    execute("DROP VIEW qryActivities; DROP VIEW qrySubjects; DROP TABLE tblscores;");
    QString text;
    expectNotice(&text);
    admin().TreeView1->clickNode(nodeOf(QStringLiteral("Bob Brown"), QStringLiteral("Quiz")));
    EXPECT_THAT(text.toStdString(), HasSubstr("tblscores"));
    EXPECT_EQ(listLines(), shown);
}

// A second connection holds an IMMEDIATE transaction with an uncommitted insert. The viewer's read
// must still succeed without a notice and see only the two committed rows. After COMMIT it sees
// three.
TEST_F(ScoreViewerTest, ReadsWhileAnActivityIsSavingAScore) {
    seedSchool();
    chooseView(0);
    // An activity in the middle of saving: its row is not there yet, the others are.
    data::Connection activity(
        data::makeConnectionString(usersPath().toStdString(), data::kTemplatePassword));
    activity.execute("BEGIN IMMEDIATE");
    activity.execute(
        "INSERT INTO tblscores (tName, tActivity, tSubject, textScore) VALUES ('Bob Brown', "
        "'Memory', 'Food', 'pending')");
    admin().TreeView1->clickNode(nodeOf(QStringLiteral("Bob Brown"), QStringLiteral("Memory")));
    EXPECT_EQ(listLines().size(), 2u);
    activity.execute("COMMIT");
    activity.close();
    admin().TreeView1->clickNode(nodeOf(QStringLiteral("Bob Brown"), QStringLiteral("Memory")));
    EXPECT_EQ(listLines().size(), 3u);
    EXPECT_TRUE(port.modalsShown().empty());
}

// scoreText shows the text when it is non-empty, else the number string as given. Zero is shown,
// and there are no thousands separators. With the number NULL it returns empty, and a non-numeric
// number string passes through.
TEST(ScoreText, TextElseNumberElseNothing) {
    QLocale::setDefault(QLocale::c());
    struct Case {
        QString text;
        QString number;
        bool numberNull;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("Excellent"), QStringLiteral("90"), false, QStringLiteral("Excellent")},
        {QString(), QStringLiteral("80"), false, QStringLiteral("80")},
        {QString(), QStringLiteral("87.5"), false, QStringLiteral("87.5")},
        {QString(), QStringLiteral("1000000"), false, QStringLiteral("1000000")},
        {QString(), QStringLiteral("0"), false, QStringLiteral("0")},
        {QString(), QString(), true, QString()},
        {QString(), QStringLiteral("n/a"), false, QStringLiteral("n/a")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tracking::scoreText(c.text, c.number, c.numberNull), c.shown)
            << c.text.toStdString() << " / " << c.number.toStdString();
    }
}

}  // namespace
}  // namespace lrv::test
