// Building the subject tree: tags, texts, pictures, bold, indexes; rebuilds; bad files.

#include <QFile>
#include <QTest>

#include "app/frm_splash.h"
#include "app/shared_state.h"
#include "catalogue/catalogue_fixture.h"
#include "catalogue/node_tag.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "platform/frm_msgbox.h"

namespace lrv::test {
namespace {

// Tests how the subject tree is built from the installed and virtual folders, and how it is
// rebuilt and read back. Nodes are indexed from 1 in the order they were added, and top-level
// nodes have parent 0. Three fixed folders come first. Installed subjects follow under folder 1,
// titled by Proper_Title and in name order. Each .vger file becomes a further top-level folder
// holding its subjects. An empty folder gets an "IGNORE" placeholder child. Each node's tag is a
// star-separated list: element 0 is the kind, and the later elements are encoded so that stars
// inside names cannot split them. Tag_Item reads one element by position. Problems go to the
// fixture's message port and the build carries on. Expected describes one node as the first test
// checks it.
struct Expected {
    int parent;
    QString text;
    QString tag;
    int image;
    int selectedImage;
    bool bold;
};

class SubjectTreeTest : public CatalogueFixture {};

TEST_F(SubjectTreeTest, BuildsFoldersSubjectsAndVirtualFilesWithTheirTags) {
    addSubject(QStringLiteral("Greetings_at_home.ger"), 2);
    addSubject(QStringLiteral("GOOD_NIGHT.ger"), 1);
    addSubject(QStringLiteral("other.spa"), 1);  // another edition's extension: not listed
    const auto ids =
        addVirtualFile(QStringLiteral("Travel.vger"), {{"Airport", {}}, {"Hotel", {}}});
    addVirtualFile(QStringLiteral("Zempty.vger"), {});
    build();

    // Rows are in index order. Travel is node 6, so its subjects have parent 6. The placeholder's
    // parent 9 is Zempty, which has no subjects. Images 5/6 mark installed subjects and 7/8
    // virtual ones.
    const std::vector<Expected> expected = {
        {0, "C2", "FOLDER*INSTALLED_SUBJECTS", 1, 0, true},
        {0, "C117", "FOLDER*RANDOM_SUBJECT", 1, 0, true},
        {0, "C119", "FOLDER*RANDOM_PHRASES", 1, 0, true},
        {1, "Good Night", "SUBJECT*GOOD_NIGHT.ger", 5, 6, false},
        {1, "Greetings At Home", "SUBJECT*Greetings_at_home.ger", 5, 6, false},
        {0, "Travel", "FOLDER*Travel.vger", 3, 0, true},
        {6, "Airport", "SUBJECT*VIRTUALSUBJECT*" + QString::number(ids[0]), 7, 8, false},
        {6, "Hotel", "SUBJECT*VIRTUALSUBJECT*" + QString::number(ids[1]), 7, 8, false},
        {0, "Zempty", "FOLDER*Zempty.vger", 3, 0, true},
        {9, "C130", "IGNORE", 0, 0, false},
    };
    // Ten nodes rather than eleven, so other.spa was skipped.
    ASSERT_EQ(tree().count(), int(expected.size()));
    for (int i = 1; i <= tree().count(); ++i) {
        const Expected& e = expected[size_t(i - 1)];
        SCOPED_TRACE(i);
        EXPECT_EQ(tree().parentOf(i), e.parent);
        EXPECT_EQ(tree().text(i), e.text);
        EXPECT_EQ(tree().tag(i), e.tag);
        EXPECT_EQ(tree().image(i), e.image);
        EXPECT_EQ(tree().selectedImage(i), e.selectedImage);
        EXPECT_EQ(tree().bold(i), e.bold);
    }
    // After a build the installed-subjects folder, node 1, is selected.
    EXPECT_EQ(tree().selectedIndex(), 1);
    // Element 1 of an installed subject's tag is its file name.
    EXPECT_EQ(subjects().Tag_Item(1, 4), "GOOD_NIGHT.ger");
    // Element 2 of a virtual subject's tag is the parent key that addVirtualFile returned.
    EXPECT_EQ(subjects().Tag_Item(2, 7), QString::number(ids[0]));
    EXPECT_TRUE(port.messages().empty());
}

// With no subject files at all, the placeholder is node 4, the first child of folder 1.
TEST_F(SubjectTreeTest, EmptyInstalledFolderGetsAPlaceholderAndStaysSelected) {
    build();
    ASSERT_EQ(tree().count(), 4);
    EXPECT_EQ(tree().parentOf(4), 1);
    EXPECT_EQ(tree().text(4), "C130");
    EXPECT_EQ(tree().tag(4), "IGNORE");
    EXPECT_EQ(tree().image(4), 0);
    EXPECT_EQ(tree().selectedIndex(), 1);
}

// "a*b_100%.ger" becomes the title "A*b 100%": underscores turn into spaces, a star does not start
// a new word, and the four-character suffix is dropped.
TEST_F(SubjectTreeTest, StarsInNamesAndTextsDoNotShiftTagElements) {
    addSubject(QStringLiteral("a*b_100%.ger"), 0);
    addVirtualFile(QStringLiteral("my*file.vger"), {{"x*y", {}}});
    build();
    EXPECT_EQ(subjects().Tag_Item(1, 4), "a*b_100%.ger");
    EXPECT_EQ(tree().text(4), "A*b 100%");
    EXPECT_EQ(subjects().Tag_Item(0, 5), "FOLDER");
    EXPECT_EQ(subjects().Tag_Item(1, 5), "my*file.vger");
    // Only the star after FOLDER remains, so the star in "my*file.vger" was encoded inside its
    // element.
    EXPECT_EQ(tree().tag(5).count(QLatin1Char('*')), 1);
    EXPECT_EQ(tree().text(6), "x*y");

    // The cases include the escape character itself and text that already looks escaped. Decoding
    // must still give back exactly the original, and the encoded form never contains a star.
    for (const QString& s : {QStringLiteral("plain"), QStringLiteral("*"), QStringLiteral("%2A"),
                             QStringLiteral("%"), QStringLiteral("a%25*b%"), QString()}) {
        EXPECT_EQ(decodeTagElement(encodeTagElement(s)), s) << s.toStdString();
        EXPECT_FALSE(encodeTagElement(s).contains(QLatin1Char('*')));
    }
    // Tags written from UTF-8 in one buffer are the same tags, and the buffer starts afresh.
    const QStringList elements = {QStringLiteral("Käse*2.ger"), QStringLiteral("12"),
                                  QStringLiteral("a%25*b%"), QString(), QStringLiteral("Öl")};
    // TagWriter takes each element as UTF-8 bytes. take() returns the finished tag and empties the
    // writer, so the second round must match the first.
    TagWriter writer;
    for (int round = 0; round < 2; ++round) {
        for (const QString& e : elements) {
            writer.add(e.toStdString());
        }
        EXPECT_EQ(writer.take(), makeTag(elements)) << "round " << round;
    }
}

// The placeholder's tag "IGNORE" has only element 0. Asking for element 1 shows an ERROR message
// and returns an empty string.
TEST_F(SubjectTreeTest, TagItemBeyondTheLastElementReportsAndReturnsEmpty) {
    build();
    port.answerNext(MsgAnswer::OK);
    EXPECT_EQ(subjects().Tag_Item(1, 4), QString());  // the placeholder's tag has one element
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_EQ(port.messages()[0].request.title, "ERROR");
    EXPECT_TRUE(port.messages()[0].request.text.startsWith("C149\r\n\r\nTag_Item: "));
}

// One file is not a database, one lacks tblParents and one uses the other password. Each gets its
// own Critical message from Get_vSubjects, and d_good is still listed after them.
TEST_F(SubjectTreeTest, UnreadableVirtualFilesAreReportedAndTheOthersStillListed) {
    addJunk(m_virtual + "a_junk.vger");
    addBareSubjectDb(m_virtual + "b_noparents.vger",
                     "CREATE TABLE tblPhrases(pkPhraseNo INTEGER PRIMARY KEY AUTOINCREMENT)");
    addVirtualFile(QStringLiteral("d_good.vger"), {{"Kept", {}}});
    // The other password.
    data::createDatabase((m_virtual + "c_otherpw.vger").toStdString(), data::kTemplatePassword);
    // One queued OK for each of the three expected messages.
    for (int i = 0; i < 3; ++i) {
        port.answerNext(MsgAnswer::OK);
    }
    build();
    ASSERT_EQ(port.messages().size(), 3u);
    for (const ShownMessage& m : port.messages()) {
        EXPECT_TRUE(m.request.text.startsWith("C149\r\n\r\nGet_vSubjects: "));
        EXPECT_EQ(m.request.icon, MsgIcon::Critical);
    }
    ASSERT_EQ(tree().count(), 6);  // three folders, placeholder, d_good and its subject
    EXPECT_EQ(tree().text(5), "d_good");
    EXPECT_EQ(tree().text(6), "Kept");
}

TEST_F(SubjectTreeTest, ACaptionTableTooShortIsReportedOnceForEachListing) {
    // 117, 119 and 130 lie beyond a table of 100 rows.
    Captions.redim(101);
    for (int n = 1; n <= 100; ++n) {
        Captions.set(n, QStringLiteral("C%1").arg(n));
    }
    addVirtualFile(QStringLiteral("Travel.vger"), {{"Airport", {}}});
    // Empty files need the placeholder text of 130.
    addVirtualFile(QStringLiteral("X.vger"), {});
    addVirtualFile(QStringLiteral("Y.vger"), {});
    for (int i = 0; i < 3; ++i) {
        port.answerNext(MsgAnswer::OK);
    }
    // Create_Folders stops at 117, leaving only C2. Get_Subjects stops at the placeholder text
    // 130, so folder 1 has no child. Get_vSubjects adds Travel, Airport and X, then fails on X's
    // placeholder and stops, so Y is never listed. That gives 4 nodes and 3 messages.
    build();
    ASSERT_EQ(port.messages().size(), 3u);
    EXPECT_TRUE(port.messages()[0].request.text.contains("Create_Folders: "));
    EXPECT_TRUE(port.messages()[1].request.text.contains("Get_Subjects: "));
    EXPECT_TRUE(port.messages()[2].request.text.contains("Get_vSubjects: "));
    // What was added before each failure stays.
    EXPECT_EQ(tree().text(1), "C2");
    EXPECT_EQ(tree().childCount(1), 0);
    ASSERT_EQ(tree().count(), 4);
    EXPECT_EQ(tree().text(2), "Travel");
    EXPECT_EQ(tree().text(3), "Airport");
    EXPECT_EQ(tree().text(4), "X");
}

TEST_F(SubjectTreeTest, RefreshWithoutChangeKeepsListedPhrasesAndRebuildsAfterAChange) {
    addSubject(QStringLiteral("one.ger"), 3);
    build();
    // Clicking a subject loads its phrases as children: three here. Clicking the random-subject
    // folder, node 2, adds one child.
    tree().clickNode(4);
    ASSERT_EQ(tree().childCount(4), 3);
    tree().clickNode(2);  // a random subject
    ASSERT_EQ(tree().childCount(2), 1);
    const int before = tree().count();

    VirtualSubjectsChanged = false;
    // With the flag clear, Refresh_Subjects leaves the tree as it is, including the loaded
    // phrases.
    subjects().Refresh_Subjects();
    EXPECT_EQ(tree().count(), before);
    EXPECT_EQ(tree().childCount(4), 3);

    addVirtualFile(QStringLiteral("New.vger"), {{"S", {}}});
    VirtualSubjectsChanged = true;
    // With the flag set, the tree is rebuilt from scratch and the flag is cleared. The count is 6:
    // three folders, one.ger, New and S. All loaded children are gone, and node 1 is selected
    // again.
    subjects().Refresh_Subjects();
    EXPECT_FALSE(VirtualSubjectsChanged);
    ASSERT_EQ(tree().count(), 6);
    EXPECT_EQ(tree().childCount(4), 0);
    EXPECT_EQ(tree().childCount(2), 0);
    EXPECT_EQ(tree().childCount(3), 0);
    EXPECT_EQ(tree().text(5), "New");
    EXPECT_EQ(tree().selectedIndex(), 1);
}

TEST_F(SubjectTreeTest, SplashShowsEachSubjectNewestOnTopAndTheProgressBoxFollows) {
    addSubject(QStringLiteral("alpha.ger"), 0);
    addSubject(QStringLiteral("beta.ger"), 0);
    addVirtualFile(QStringLiteral("V.vger"), {{"gamma", {}}});
    FrmSplash& splash = FrmSplash::get();
    splash.Show();
    FrmSplash::setStatus(QStringLiteral("start"));
    FrmMsgBox& box = FrmMsgBox::get();
    box.Show(false);
    // The splash shows each listed name above the earlier lines. Installed names come from
    // Proper_Title, which adds a leading space, hence the two spaces before "Beta"; the virtual
    // subject "gamma" has one. The wait's result is ignored because the checks below decide the
    // test.
    build();
    (void)QTest::qWaitFor([&] { return splash.txtStatus->toPlainText().startsWith("C23 gamma"); },
                          1000);
    EXPECT_EQ(splash.txtStatus->toPlainText(), "C23 gamma\nC23  Beta\nC23  Alpha\nstart");
    EXPECT_EQ(box.lblMsg->text(), "gamma");
}

// Files are listed by name alone: the padded empty files below are not databases but still count.
// Names sort as "2nd", "A B", "X", then the z files, with "Über" last.
TEST_F(SubjectTreeTest, ManySubjectsAndOddNamesAreListedInNameOrder) {
    const QStringList names = {QStringLiteral("über_straße.ger"), QStringLiteral("a b_c.ger"),
                               QStringLiteral("x___y.ger"), QStringLiteral("2nd_TRY.ger")};
    for (const QString& n : names) {
        addSubject(n, 0);
    }
    for (int i = 0; i < 2000 - int(names.size()); ++i) {
        // Four-digit, zero-padded numbers make the z files sort in numeric order.
        QFile f(m_installed + QStringLiteral("z%1.ger").arg(i, 4, 10, QLatin1Char('0')));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));  // not even a database: listed all the same
    }
    build();
    EXPECT_EQ(tree().childCount(1), 2000);
    EXPECT_EQ(tree().text(4), "2nd Try");
    EXPECT_EQ(tree().text(5), "A B C");
    EXPECT_EQ(tree().text(6), "X   Y");
    EXPECT_EQ(tree().text(tree().count()), "Über Straße");
    // Children added by one call have consecutive indexes.
    const std::vector<int> children = tree().children(1);
    for (size_t i = 0; i < children.size(); ++i) {
        ASSERT_EQ(children[i], int(i) + 4);
    }
}

struct TitleCase {
    const char* name;
    const char* title;
};

class ProperTitleTest : public CatalogueFixture, public ::testing::WithParamInterface<TitleCase> {};

// Proper_Title prefixes a space, turns underscores into spaces, capitalises the first letter of
// each word and lowercases the rest. It drops the last four characters whatever they are, so
// "Travel.vger" keeps its dot.
TEST_P(ProperTitleTest, MakesTheDisplayTitle) {
    EXPECT_EQ(subjects().Proper_Title(QString::fromUtf8(GetParam().name)),
              QString::fromUtf8(GetParam().title));
}

INSTANTIATE_TEST_SUITE_P(Names, ProperTitleTest,
                         ::testing::Values(TitleCase{"Greetings_at_home.ger", " Greetings At Home"},
                                           TitleCase{"GOOD_NIGHT.ger", " Good Night"},
                                           TitleCase{"my_first__words.ger", " My First  Words"},
                                           TitleCase{"animals.ger", " Animals"},
                                           TitleCase{"_lead.ger", "  Lead"},
                                           TitleCase{"trail_.ger", " Trail "},
                                           TitleCase{"two words.ger", " Two Words"},
                                           TitleCase{"ÄRGER_über_öl.ger", " Ärger Über Öl"},
                                           TitleCase{"a*b.ger", " A*b"}, TitleCase{"x.ger", " X"},
                                           TitleCase{"o'NEIL_mcKAY.ger", " O'neil Mckay"},
                                           TitleCase{"Travel.vger", " Travel."}),
                         [](const ::testing::TestParamInfo<TitleCase>& param) {
                             // Names are built from the index because the file names contain
                             // characters gtest does not allow in test names.
                             return "case" + std::to_string(param.index);
                         });

// A name shorter than the four characters Proper_Title drops is reported and yields an empty
// title.
TEST_F(SubjectTreeTest, ProperTitleOfATooShortNameReportsAndReturnsEmpty) {
    port.answerNext(MsgAnswer::OK);
    EXPECT_EQ(subjects().Proper_Title(QStringLiteral("ab")), QString());
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_TRUE(port.messages()[0].request.text.contains("Proper_Title: "));
}

}  // namespace
}  // namespace lrv::test
