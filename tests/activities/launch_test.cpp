// The launch: the study-set file and sound files, the draw of ten phrases, the command line,
// and what a refused or failed launch leaves behind.

#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <set>

#include "activities/activities_fixture.h"
#include "activities/study_set.h"
#include "activity_programs/quiz_window.h"
#include "app/shared_state.h"
#include "catalogue/subject_browser.h"
#include "catalogue/subject_tree.h"
#include "data/connection.h"
#include "support/small_disk.h"
#include "support/unprivileged.h"

namespace lrv::test {
namespace {

using content::Bytes;
using content::PhraseRow;

// Drives launches through the fixture's subject tree and activity panel, then checks what each
// launch leaves: the study-set file compared byte for byte, the numbered sound files, the choices
// file, the messages shown and the programs the recording port was asked to start. fileBytes reads
// a whole file and gives an empty array when it cannot be opened. quoted and phraseLines rebuild
// the lines a study set is expected to hold. The Launch fixture adds one activity, so button 0
// starts it. Tests queue the answer to the next message with port.answerNext before the press that
// shows it. Failure cases check that nothing stays in the temporary folder and that the main
// window is enabled again.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Wraps the text in double quotes and ends it with CRLF, without doubling inner quotes:
// quoted("ab") is the 6 bytes "ab" plus quotes plus \r\n.
QByteArray quoted(const QString& text) {
    return ("\"" + text + "\"\r\n").toUtf8();
}

// Each phrase takes four lines: phrase, translation, second translation, and the sound file path
// of its slot. A study set of n phrases therefore has 15 header lines plus 4n, so ten phrases give
// 55.
QByteArray phraseLines(const QString& phrase, const QString& translation, const QString& second,
                       int slot) {
    return quoted(phrase) + quoted(translation) + quoted(second) +
           quoted(modMain::studySoundFilePath(slot));
}

// The fixture adds one activity program, so button 0 of the panel always starts that program.
class Launch : public ActivitiesFixture {
protected:
    void SetUp() override {
        ActivitiesFixture::SetUp();
        addActivity(QStringLiteral("Flash cards.v2.exe"));
    }
    // Clicks the subject node as the user would, then the activity button.
    void launchFrom(int node) {
        tree().clickNode(node);
        panel().btnAct_Click(0);
    }
};

TEST_F(Launch, TenPhrasesOfAnInstalledSubjectAreWrittenByteForByte) {
    // Quotes stay single, non-ASCII and right-to-left texts pass unchanged, a null second
    // translation is an empty quoted text and a null sound an empty sound file.
    std::vector<PhraseRow> rows;
    // Each slot gets a sound of a different size (tinyWav(101) to tinyWav(110)), so a sound
    // written to the wrong slot shows up as a mismatch.
    for (int i = 1; i <= 10; ++i) {
        const std::string n = std::to_string(i);
        rows.push_back({"p" + n, "t" + n, "u" + n, content::tinyWav(100 + i), 0});
    }
    // rows[1] is phrase 2 and rows[2] is phrase 3; their sounds are replaced too, so slot 2 holds
    // tinyWav(7) and slot 3 holds an empty file.
    rows[1] = {"Er sagt \"Grüß Gott\"", "He says \"hello\"", std::nullopt, content::tinyWav(7), 0};
    rows[2] = {"Straße", "שלום עולם", "¿Qué?", Bytes{}, 0};
    addSubjectRows(QStringLiteral("ten_phrases.ger"), rows);
    build();

    launchFrom(installedNode(QStringLiteral("Ten Phrases")));

    // The header names the subject as shown in the tree and carries the phrase count 10.
    QByteArray expected = expectedHeader(QStringLiteral("Ten Phrases"), 10);
    for (int i = 1; i <= 10; ++i) {
        if (i == 2) {
            // The null second translation of phrase 2 is expected as an empty quoted line, ""
            // followed by CRLF.
            expected += phraseLines("Er sagt \"Grüß Gott\"", "He says \"hello\"", "", 2);
        } else if (i == 3) {
            expected += phraseLines("Straße", "שלום עולם", "¿Qué?", 3);
        } else {
            expected += phraseLines(QStringLiteral("p%1").arg(i), QStringLiteral("t%1").arg(i),
                                    QStringLiteral("u%1").arg(i), i);
        }
    }
    EXPECT_EQ(studySetBytes(), expected);
    EXPECT_EQ(StudyCount, 10);
    // 15 header lines plus 10 phrases of 4 lines each gives 55.
    EXPECT_EQ(studySetLines().size(), 55);
    for (int i = 1; i <= 10; ++i) {
        const Bytes& sound = rows[static_cast<size_t>(i - 1)].sound;
        // fileBytes also returns an empty array for a file that is missing. Slot 3's empty sound
        // therefore needs the separate existence check below.
        EXPECT_EQ(fileBytes(modMain::studySoundFilePath(i)),
                  QByteArray(reinterpret_cast<const char*>(sound.data()), qsizetype(sound.size())))
            << "slot " << i;
        EXPECT_TRUE(QFileInfo::exists(modMain::studySoundFilePath(i))) << "slot " << i;
    }

    ASSERT_EQ(port.startedPrograms().size(), 1u);
    const StartedProgram& started = port.startedPrograms()[0];
    // The program is given by its full path in the activities folder. Its only argument is the
    // bare study-set file name, not its path, which resolves because the working folder is the
    // activities folder.
    EXPECT_EQ(started.program, m_activities + "Flash cards.v2.exe");
    EXPECT_EQ(started.arguments, QStringList{modMain::studySetFileName()});
    EXPECT_EQ(started.workingFolder, m_activities);
    EXPECT_TRUE(main().isEnabled());
}

TEST_F(Launch, AVirtualSubjectWithAMissingSourceStartsWithTheUsablePhrases) {
    addSubject(QStringLiteral("kept.ger"), 4);
    // The third argument gives this subject another edition. Its phrase does not reach the study
    // set, and it adds no message of its own.
    addSubject(QStringLiteral("other_edition.ger"), 4, std::string("lrvspa"));
    addVirtualFile(QStringLiteral("Mine.vger"), {{"My \"best\" words",
                                                  {{"kept.ger", 3, "x", "t3", "y"},
                                                   {"gone.ger", 1, "x", "lost one", "y"},
                                                   {"other_edition.ger", 2, "x", "t2", "y"},
                                                   {"kept.ger", 1, "x", "t1", "y"}}}});
    build();
    const int subject = virtualNode(QStringLiteral("Mine"), QStringLiteral("My \"best\" words"));
    ASSERT_GT(subject, 0);
    // The launch asks one Yes/No question about the missing source. No declines opening the
    // subjects page, and the launch carries on.
    port.answerNext(MsgAnswer::No);

    launchFrom(subject);

    ASSERT_EQ(port.messages().size(), 1u);
    const MessageRequest& shown = port.messages()[0].request;
    EXPECT_EQ(shown.title, QStringLiteral("C144"));
    // The text joins caption C133, the missing phrase's translation, C134, the missing file name
    // in upper case and C135, separated by blank lines.
    EXPECT_EQ(shown.text, "C133\r\n\r\nlost one\r\n\r\nC134\r\n\r\nGONE.GER\r\n\r\nC135");
    // Texts come from the installed subject, not from the virtual subject's copies.
    EXPECT_EQ(studySetBytes(), expectedHeader(QStringLiteral("My \"best\" words"), 2) +
                                   phraseLines("p3", "t3", "u3", 1) +
                                   phraseLines("p1", "t1", "u1", 2));
    // Only two phrases were usable, so no slot-3 sound is written.
    EXPECT_FALSE(QFileInfo::exists(modMain::studySoundFilePath(3)));
    EXPECT_EQ(port.startedPrograms().size(), 1u);
}

TEST_F(Launch, AYesToTheMissingSourceOpensTheSubjectsPageAndTheActivityStillStarts) {
    addSubject(QStringLiteral("kept.ger"), 2);
    addVirtualFile(
        QStringLiteral("Mine.vger"),
        {{"Words", {{"kept.ger", 1, "x", "t1", "y"}, {"gone.ger", 1, "x", "lost", "y"}}}});
    build();
    const int subject = virtualNode(QStringLiteral("Mine"), QStringLiteral("Words"));
    // The port reports being online, and the Yes answer to the question opens the subjects page.
    port.setOnline(true);
    port.answerNext(MsgAnswer::Yes);
    launchFrom(subject);
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_EQ(port.messages()[0].request.buttons, MsgButtons::YesNo);
    ASSERT_EQ(port.openedUrls().size(), 1u);
    EXPECT_TRUE(port.openedUrls()[0].toString().endsWith(QStringLiteral("subjects.htm")))
        << port.openedUrls()[0].toString().toStdString();
    EXPECT_EQ(port.startedPrograms().size(), 1u);
    // One usable phrase: 15 header lines plus 4.
    EXPECT_EQ(studySetLines().size(), 15 + 4);
}

TEST_F(Launch, FurtherChoicesComeFromTheSetsSubjectThenFromTheOthers) {
    auto row = [](const char* phrase, const char* translation, const char* second = "") {
        return PhraseRow{phrase, translation, second, content::tinyWav(50), 0};
    };
    addSubjectRows(QStringLiteral("alpha.ger"),
                   {row("Eins", "one", "a single one"), row("Zwei", "two")});
    // Never offered: a phrase that reads as the one studied, its translations again (case and
    // blanks aside), and a text already taken.
    addSubjectRows(QStringLiteral("beta.ger"),
                   {row("Eins", "unit"), row("Vier", " ONE"), row("Fünf", "a  single one"),
                    row("Sechs", "six"), row("Sieben", "seven"), row("Acht", "Two")});
    addVirtualFile(QStringLiteral("Mine.vger"),
                   {{"Words", {{"alpha.ger", 1, "Eins", "one", "a single one"}}}});
    build();
    // Every choice line ends with CRLF, so splitting leaves one empty element at the end, which is
    // dropped.
    auto choicesFile = [] {
        QStringList lines = QString::fromUtf8(fileBytes(modMain::studyChoicesFilePath()))
                                .split(QStringLiteral("\r\n"));
        lines.removeLast();
        return lines;
    };
    launchFrom(virtualNode(QStringLiteral("Mine"), QStringLiteral("Words")));
    ASSERT_EQ(port.startedPrograms().size(), 1u);
    QStringList choices = choicesFile();
    // Of beta's six translations, only six and seven pass; alpha adds two. The three choices are
    // joined with '|' in the failure message.
    ASSERT_EQ(choices.size(), 3) << choices.join(QLatin1Char('|')).toStdString();
    // The first choice comes from the studied phrase's own subject. The order of the rest is not
    // fixed, so the list is sorted before comparing.
    EXPECT_EQ(choices[0], QStringLiteral("two"));
    choices.sort();
    EXPECT_EQ(choices, QStringList({"seven", "six", "two"}));

    // The quiz on it offers four.
    {
        // Opens the study set just written as a quiz. Its options are the studied translation plus
        // the three choices.
        auto quiz =
            activity::openActivity(modMain::studySetFileName(), [](activity::StudySetFile s) {
                return std::unique_ptr<activity::ActivityWindow>(
                    std::make_unique<activity::QuizWindow>(std::move(s)));
            });
        ASSERT_TRUE(quiz);
        QStringList options = static_cast<activity::QuizWindow&>(*quiz).options();
        options.sort();
        EXPECT_EQ(options, QStringList({"one", "seven", "six", "two"}));
    }

    // A set with four translations of its own gets none.
    launchFrom(installedNode(QStringLiteral("Beta")));
    // Beta's six phrases supply enough translations among themselves. The choices file is still
    // written, only empty, and no message is shown.
    ASSERT_EQ(port.startedPrograms().size(), 2u);
    EXPECT_TRUE(QFileInfo::exists(modMain::studyChoicesFilePath()));
    EXPECT_TRUE(choicesFile().isEmpty());
    EXPECT_TRUE(port.messages().empty());
}

TEST_F(Launch, AFailureWhileCheckingAVirtualSubjectIsShownAndStartsNothing) {
    addSubject(QStringLiteral("kept.ger"), 2);
    addVirtualFile(QStringLiteral("Mine.vger"), {{"Words", {{"kept.ger", 1, "x", "t1", "y"}}}});
    build();
    const int subject = virtualNode(QStringLiteral("Mine"), QStringLiteral("Words"));
    // The node is clicked while the full caption table is loaded. Only the button press runs with
    // the shortened table.
    tree().clickNode(subject);
    // The check reads caption 127, which a caption table cut short lacks.
    setUpCourse(125);  // bounds up to 126
    port.answerNext(MsgAnswer::OK);
    panel().btnAct_Click(0);
    ASSERT_EQ(port.messages().size(), 1u);
    const MessageRequest& shown = port.messages()[0].request;
    EXPECT_EQ(shown.icon, MsgIcon::Warning);
    // A warning headed VIRTUALSUBJECT C6 and a blank line, followed by some further text, as the
    // next check requires.
    EXPECT_TRUE(shown.text.startsWith(QStringLiteral("VIRTUALSUBJECT C6\r\n\r\n")))
        << shown.text.toStdString();
    EXPECT_GT(shown.text.size(), QStringLiteral("VIRTUALSUBJECT C6\r\n\r\n").size());
    EXPECT_TRUE(port.startedPrograms().empty());
    // The failure comes before any study set is written, and nothing is started.
    EXPECT_FALSE(QFileInfo::exists(modMain::studySetFilePath()));
    EXPECT_TRUE(main().isEnabled());
}

TEST_F(Launch, TheRandomPhrasesSetWritesItsTenPhrasesFromSeveralSubjects) {
    addSubject(QStringLiteral("alpha.ger"), 5);
    addSubject(QStringLiteral("beta.ger"), 5);
    build();
    std::vector<double> values = {0.1, 0.7, 0.3, 0.9, 0.5, 0.2, 0.8, 0.4, 0.6, 0.05};
    // The counter lives in a shared_ptr, so the lambda can advance it while being stored by copy
    // and without being mutable. The modulo repeats the ten values once they run out.
    auto next = std::make_shared<size_t>(0);
    main().browser().setRandomSource([values, next] { return values[(*next)++ % values.size()]; });
    tree().clickNode(TreeNode::RandomPhrases);
    const int set = tree().firstChild(TreeNode::RandomPhrases);
    const std::vector<int> phrases = tree().children(set);
    ASSERT_EQ(phrases.size(), 10u);

    // Selecting one phrase of the random set, here the fifth, still launches all ten.
    tree().select(phrases[4]);
    panel().btnAct_Click(0);

    // The random set's header is named by caption C118, not by a subject.
    QByteArray expected = expectedHeader(QStringLiteral("C118"), 10);
    std::set<QString> files;
    for (size_t i = 0; i < phrases.size(); ++i) {
        // Tag item 1 of a phrase node holds its phrase number and tag item 0 its subject file, so
        // the expected lines follow the tree's order.
        const QString n = main().subjects().tagItem(1, phrases[i]);
        files.insert(main().subjects().tagItem(0, phrases[i]));
        expected += phraseLines("p" + n, "t" + n, "u" + n, int(i) + 1);
        // StudySet is numbered from 1, so tree child i is slot i + 1.
        EXPECT_EQ(StudySet[i + 1].subjectFile, main().subjects().tagItem(0, phrases[i]));
    }
    EXPECT_EQ(studySetBytes(), expected);
    // The ten drawn phrases come from both alpha.ger and beta.ger.
    EXPECT_EQ(files.size(), 2u);
}

TEST_F(Launch, SeventeenPhrasesGiveTenDrawnWithoutRepeatsInStoredOrder) {
    addSubject(QStringLiteral("long_subject.ger"), 17);
    build();
    const int subject = installedNode(QStringLiteral("Long Subject"));
    struct Case {
        double value;
        std::vector<int> expected;  // phrase numbers
    };
    // When every draw returns the same value, the ten come out as a consecutive run. 0.0 gives the
    // first ten phrases, and 0.999 gives the last ten of seventeen, 8 to 17.
    const Case cases[] = {
        {0.0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {0.999, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
    };
    for (const Case& c : cases) {
        // The random source is set again for each case, and each launch replaces the previous
        // study set.
        launcher().setRandomSource([v = c.value] { return v; });
        launchFrom(subject);
        std::vector<int> numbers;
        for (int slot = 1; slot <= StudyCount; ++slot) {
            numbers.push_back(StudySet[size_t(slot)].phraseNo);
        }
        EXPECT_EQ(numbers, c.expected) << "random " << c.value;
        // Every draw writes ten phrases: 15 + 40 lines.
        EXPECT_EQ(studySetLines().size(), 55);
    }

    // The program's own generator: every launch draws ten different phrases in stored order,
    // and launches together reach every phrase of the subject.
    launcher().setRandomSource(nullptr);
    std::set<int> seen;
    for (int launch = 0; launch < 40; ++launch) {
        launchFrom(subject);
        ASSERT_EQ(StudyCount, 10);
        // Strictly rising phrase numbers prove that no phrase repeats within a launch and that
        // stored order is kept.
        for (int slot = 2; slot <= 10; ++slot) {
            ASSERT_LT(StudySet[size_t(slot - 1)].phraseNo, StudySet[size_t(slot)].phraseNo);
        }
        for (int slot = 1; slot <= 10; ++slot) {
            seen.insert(StudySet[size_t(slot)].phraseNo);
            // Each slot's text must belong to its phrase number, as addSubject names phrases p1,
            // p2 and so on.
            EXPECT_EQ(StudySet[size_t(slot)].phrase,
                      QStringLiteral("p%1").arg(StudySet[size_t(slot)].phraseNo));
        }
    }
    // The forty launches together must have reached all seventeen phrases.
    EXPECT_EQ(seen.size(), 17u);
}

// The subject files the process holds open now.
std::set<QString> openSubjectFiles() {
    std::set<QString> open;
    // Each entry in /proc/self/fd is a symbolic link to an open file, so QDir::System is needed to
    // list it. Only targets ending in .ger count, kept by file name.
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System)) {
        const QString target = fd.symLinkTarget();
        if (target.endsWith(QStringLiteral(".ger"))) {
            open.insert(QFileInfo(target).fileName());
        }
    }
    return open;
}

TEST_F(Launch, EachSubjectFileIsOpenedOnceForTheLaunchAndClosedAfterIt) {
    addSubject(QStringLiteral("alpha.ger"), 4);
    addSubject(QStringLiteral("beta.ger"), 4);
    addVirtualFile(QStringLiteral("Mine.vger"), {{"Mixed",
                                                  {{"alpha.ger", 1, "x", "t1", "y"},
                                                   {"beta.ger", 2, "x", "t2", "y"},
                                                   {"alpha.ger", 3, "x", "t3", "y"},
                                                   {"beta.ger", 4, "x", "t4", "y"}}}});
    build();
    const int mixed = virtualNode(QStringLiteral("Mine"), QStringLiteral("Mixed"));
    struct Case {
        int node;
        long long opens;  // checked, then read from the same connection
    };
    // Alpha is an installed subject read through one open. Mixed interleaves alpha and beta rows
    // but still opens each file once, so two opens.
    for (const Case& c : {Case{installedNode(QStringLiteral("Alpha")), 1}, Case{mixed, 2}}) {
        tree().clickNode(c.node);
        const long long before = data::openStatistics().opens;
        panel().btnAct_Click(0);
        EXPECT_EQ(data::openStatistics().opens - before, c.opens) << c.node;
        EXPECT_EQ(StudyCount, 4);
        // No subject file may stay open once the launch is done.
        EXPECT_EQ(openSubjectFiles(), std::set<QString>()) << c.node;
    }
    // The file holds the last launch, Mixed, with its rows in the virtual subject's order.
    EXPECT_EQ(studySetBytes(),
              expectedHeader(QStringLiteral("Mixed"), 4) + phraseLines("p1", "t1", "u1", 1) +
                  phraseLines("p2", "t2", "u2", 2) + phraseLines("p3", "t3", "u3", 3) +
                  phraseLines("p4", "t4", "u4", 4));
    EXPECT_EQ(port.startedPrograms().size(), 2u);
}

TEST_F(Launch, APhraseGoneFromItsSubjectIsReportedAndThePhrasesBeforeItStart) {
    // The virtual subject was made from an older edition of the subject, which had phrase 9.
    std::vector<PhraseRow> rows;
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        // The sounds grow by 20000 per phrase, so slots 1 and 2 have different sizes.
        rows.push_back({"p" + n, "t" + n, "u" + n, content::tinyWav(20000 * i), 0});
    }
    addSubjectRows(QStringLiteral("alpha.ger"), rows);
    addVirtualFile(QStringLiteral("Mine.vger"), {{"Older",
                                                  {{"alpha.ger", 1, "x", "t1", "y"},
                                                   {"alpha.ger", 2, "x", "t2", "y"},
                                                   {"alpha.ger", 9, "x", "t9", "y"},
                                                   {"alpha.ger", 3, "x", "t3", "y"}}}});
    build();
    const int older = virtualNode(QStringLiteral("Mine"), QStringLiteral("Older"));
    port.answerNext(MsgAnswer::OK);

    // Phrase 9 is missing from the current alpha.ger. The launch reports it, keeps phrases 1 and
    // 2, drops phrase 3 after it, and still starts the program.
    launchFrom(older);

    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_EQ(port.messages()[0].request.title, QStringLiteral("ERROR"));
    EXPECT_TRUE(port.messages()[0].request.text.contains("Get_Phraes_to_Study: "));
    EXPECT_EQ(StudyCount, 2);
    EXPECT_EQ(studySetBytes(), expectedHeader(QStringLiteral("Older"), 2) +
                                   phraseLines("p1", "t1", "u1", 1) +
                                   phraseLines("p2", "t2", "u2", 2));
    for (int slot : {1, 2}) {
        const Bytes& sound = rows[static_cast<size_t>(slot - 1)].sound;
        EXPECT_EQ(fileBytes(modMain::studySoundFilePath(slot)),
                  QByteArray(reinterpret_cast<const char*>(sound.data()), qsizetype(sound.size())))
            << slot;
    }
    // Phrase 3 comes after the missing one and is not written.
    EXPECT_FALSE(QFileInfo::exists(modMain::studySoundFilePath(3)));
    EXPECT_EQ(port.startedPrograms().size(), 1u);
}

TEST_F(Launch, AVirtualSubjectCopiedWholeAlsoDrawsTen) {
    addSubject(QStringLiteral("big.ger"), 12);
    std::vector<content::VirtualPhraseRow> copied;
    for (int i = 1; i <= 12; ++i) {
        copied.push_back({"big.ger", i, "x", "t" + std::to_string(i), "y"});
    }
    addVirtualFile(QStringLiteral("Copies.vger"), {{"Whole", copied}});
    build();
    // With 0.999 the last ten of twelve are drawn: phrases 3 to 12, in stored order.
    launcher().setRandomSource([] { return 0.999; });

    launchFrom(virtualNode(QStringLiteral("Copies"), QStringLiteral("Whole")));

    EXPECT_EQ(StudyCount, 10);
    EXPECT_EQ(StudySet[1].phraseNo, 3);
    EXPECT_EQ(StudySet[10].phraseNo, 12);
    // A virtual subject with all its sources present shows no message.
    EXPECT_TRUE(port.messages().empty());
}

TEST_F(Launch, APhraseStandsForItsSubjectAndAFolderForNothing) {
    addSubject(QStringLiteral("words.ger"), 3);
    build();
    const int subject = installedNode(QStringLiteral("Words"));
    tree().clickNode(subject);
    tree().setExpanded(subject, true);
    const int phrase = tree().firstChild(subject);
    ASSERT_GT(phrase, 0);
    // With a phrase node selected, the press launches the whole subject and moves the selection
    // back to the subject node.
    tree().select(phrase);
    panel().btnAct_Click(0);
    EXPECT_EQ(tree().selectedIndex(), subject);
    EXPECT_EQ(StudyCount, 3);
    // Three phrases: 15 + 12 lines.
    EXPECT_EQ(studySetLines().size(), 15 + 12);

    port.answerNext(MsgAnswer::OK);
    tree().select(TreeNode::InstalledSubjects);
    // The earlier study files are deleted first. The absence of a study set below then shows that
    // the press on a folder wrote nothing.
    modMain::Delete_Study_Files();
    panel().btnAct_Click(0);
    ASSERT_EQ(port.messages().size(), 1u);
    // A folder node gives warning C22 titled C103 and starts nothing; the started count stays at
    // the first launch's one.
    EXPECT_EQ(port.messages()[0].request.text, QStringLiteral("C22"));
    EXPECT_EQ(port.messages()[0].request.title, QStringLiteral("C103"));
    EXPECT_EQ(port.messages()[0].request.icon, MsgIcon::Warning);
    EXPECT_FALSE(QFileInfo::exists(modMain::studySetFilePath()));
    EXPECT_EQ(port.startedPrograms().size(), 1u);
}

TEST_F(Launch, RefusedSubjectsStartNothing) {
    addSubject(QStringLiteral("empty.ger"), 0);
    addSubject(QStringLiteral("spanish.ger"), 3, std::string("lrvspa"));
    addVirtualFile(QStringLiteral("Vf.vger"), {{"Nothing yet", {}}});
    build();

    // The message comes from the caption table; a table older than it still says it in English.
    port.answerNext(MsgAnswer::OK);
    // The default caption table lacks the caption for this message, so the English text is shown.
    launchFrom(installedNode(QStringLiteral("Empty")));
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_EQ(port.messages()[0].request.text, QStringLiteral("There are no phrases to study"));
    // A table of 204 captions includes caption 203, which is shown instead of the English text.
    setUpCourse(204);
    port.answerNext(MsgAnswer::OK);
    launchFrom(installedNode(QStringLiteral("Empty")));
    ASSERT_EQ(port.messages().size(), 2u);
    EXPECT_EQ(port.messages()[1].request.text, QStringLiteral("C203"));

    // The messages for the other-edition subject are not checked, only the image it ends up with.
    port.allowUnexpectedMessages();
    const int spanish = installedNode(QStringLiteral("Spanish"));
    tree().select(spanish);
    panel().btnAct_Click(0);
    EXPECT_EQ(tree().image(spanish), TreeImage::Unusable);

    // An empty virtual subject is marked unusable without showing any message.
    const int empty = virtualNode(QStringLiteral("Vf"), QStringLiteral("Nothing yet"));
    const size_t before = port.messages().size();
    launchFrom(empty);
    EXPECT_EQ(port.messages().size(), before);
    EXPECT_EQ(tree().image(empty), TreeImage::Unusable);

    // None of the refused subjects started a program or left a study set.
    EXPECT_TRUE(port.startedPrograms().empty());
    EXPECT_FALSE(QFileInfo::exists(modMain::studySetFilePath()));
    EXPECT_TRUE(main().isEnabled());
}

TEST_F(Launch, ANewStudySetDeletesTheFilesOfTheOldOne) {
    addSubject(QStringLiteral("ten.ger"), 10);
    addSubject(QStringLiteral("three.ger"), 3);
    build();
    launchFrom(installedNode(QStringLiteral("Ten")));
    ASSERT_TRUE(QFileInfo::exists(modMain::studySoundFilePath(10)));
    // The three-phrase set takes over slots 1 to 3, and the launch removes slots 4 to 10 left by
    // the ten-phrase set.
    launchFrom(installedNode(QStringLiteral("Three")));
    EXPECT_TRUE(QFileInfo::exists(modMain::studySoundFilePath(3)));
    for (int slot = 4; slot <= 10; ++slot) {
        EXPECT_FALSE(QFileInfo::exists(modMain::studySoundFilePath(slot))) << slot;
    }
    // Unloading the main window (the end of the program) takes the last study set along.
    main().Unload();
    EXPECT_TRUE(port.ended());
    EXPECT_TRUE(QDir(path("tmp")).entryList(QDir::Files).isEmpty());
}

TEST_F(Launch, AProgramRemovedSinceStartUpIsReportedAndLeavesNoStudySet) {
    addSubject(QStringLiteral("words.ger"), 3);
    build();
    // The port refuses to start the program, as if it had been removed.
    port.setProgramStarts(false);
    port.answerNext(MsgAnswer::OK);

    launchFrom(installedNode(QStringLiteral("Words")));

    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_EQ(port.messages()[0].request.title, QStringLiteral("ERROR"));
    // The message names the button handler, caption C159 and the program's full path.
    EXPECT_TRUE(port.messages()[0].request.text.contains("btnAct_Click: C159\r\n" + m_activities +
                                                         "Flash cards.v2.exe"));
    EXPECT_TRUE(main().isEnabled());
    // The study set and its sound files written before the start attempt are removed again.
    EXPECT_TRUE(QDir(path("tmp")).entryList(QDir::Files).isEmpty());
}

TEST_F(Launch, AReadOnlyTemporaryFolderIsReportedAndLeavesNothing) {
    addSubject(QStringLiteral("words.ger"), 3);
    build();
    const int subject = installedNode(QStringLiteral("Words"));
    tree().clickNode(subject);
    // An ordinary user may read everything here but write nothing in the temporary folder.
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(path("tmp")).constData(), 0555);
    port.answerNext(MsgAnswer::OK);
    {
        // The ordinary user lasts for this scope only. The test is skipped where privileges cannot
        // be dropped.
        Unprivileged user;
        if (!user.ok()) {
            GTEST_SKIP() << "cannot run as an ordinary user";
        }
        panel().btnAct_Click(0);
    }
    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_EQ(port.messages()[0].request.title, QStringLiteral("ERROR"));
    EXPECT_TRUE(port.messages()[0].request.text.contains("Get_Phraes_to_Study: C160"));
    EXPECT_TRUE(port.startedPrograms().empty());
    EXPECT_TRUE(main().isEnabled());
    ::chmod(QFile::encodeName(path("tmp")).constData(), 0755);
    EXPECT_TRUE(QDir(path("tmp")).entryList(QDir::Files).isEmpty());
}

TEST_F(Launch, ASoundFileThatCannotBeWrittenTakesTheOthersAlong) {
    addSubject(QStringLiteral("words.ger"), 5);
    build();
    // Slot 4's name is taken by a folder: slots 1 to 3 are written before the failure.
    ASSERT_TRUE(QDir().mkpath(modMain::studySoundFilePath(4)));
    port.answerNext(MsgAnswer::OK);

    launchFrom(installedNode(QStringLiteral("Words")));

    ASSERT_EQ(port.messages().size(), 1u);
    EXPECT_TRUE(port.messages()[0].request.text.contains("Get_Phraes_to_Study: C160"));
    // Slots 1 to 3 written before the failure are removed, and slot 5 is never written.
    for (int slot : {1, 2, 3, 5}) {
        EXPECT_FALSE(QFileInfo::exists(modMain::studySoundFilePath(slot))) << slot;
    }
    EXPECT_FALSE(QFileInfo::exists(modMain::studySetFilePath()));
    EXPECT_TRUE(port.startedPrograms().empty());
    EXPECT_TRUE(main().isEnabled());
    EXPECT_FALSE(port.messages()[0].request.text.contains("C156"));  // not for want of room
}

TEST_F(Launch, AStudySetThatCannotBeRenamedIntoPlaceIsReportedAndLeavesNothing) {
    addSubject(QStringLiteral("words.ger"), 3);
    build();
    // A folder holds the study set's name: the file is written aside, but cannot take the name.
    ASSERT_TRUE(QDir().mkpath(modMain::studySetFilePath() + QStringLiteral("/inside")));
    port.answerNext(MsgAnswer::OK);

    launchFrom(installedNode(QStringLiteral("Words")));

    ASSERT_EQ(port.messages().size(), 1u);
    const QString text = port.messages()[0].request.text;
    EXPECT_TRUE(text.contains("Write_Study_File: C160\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("renamed")) << text.toStdString();
    EXPECT_TRUE(port.startedPrograms().empty());
    EXPECT_TRUE(main().isEnabled());
    // Neither the file written aside nor the sound files stay.
    EXPECT_EQ(QDir(path("tmp")).entryList(QDir::Files | QDir::Hidden), QStringList());
    // The blocking folder itself is left in place.
    EXPECT_TRUE(QFileInfo(modMain::studySetFilePath()).isDir());
}

TEST_F(Launch, AFullTemporaryFolderSaysTheDiskIsFull) {
    // A file system of 64 << 10 = 65536 bytes; mounting it needs root.
    test::SmallDisk disk(path("small").toStdString(), 64 << 10);
    if (!disk.ok()) {
        GTEST_SKIP() << "no small file system can be mounted here (needs root)";
    }
    addSubject(QStringLiteral("words.ger"), 5);
    build();
    // TMPDIR points the launch's temporary files at the small file system, which is then filled.
    qputenv("TMPDIR", QFile::encodeName(path("small")));
    ASSERT_TRUE(disk.fill());
    port.answerNext(MsgAnswer::OK);

    launchFrom(installedNode(QStringLiteral("Words")));

    ASSERT_EQ(port.messages().size(), 1u);
    // A full disk adds caption C156 after C160, the reason given for running out of room.
    EXPECT_TRUE(port.messages()[0].request.text.contains("Get_Phraes_to_Study: C160\r\nC156\r\n"))
        << port.messages()[0].request.text.toStdString();
    // The partly written files are removed from the full folder as well.
    EXPECT_TRUE(QDir(path("small")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(port.startedPrograms().empty());
    EXPECT_TRUE(main().isEnabled());
}

TEST_F(Launch, TheRealPortStartsTheProgramWithTheStudySetFileName) {
    const QString seen = path("seen.txt");
    // The activity is a shell script that writes $0, its arguments and its working folder to
    // seen.txt. The two spaces in its name check that the path reaches the program as one piece.
    addActivity(QStringLiteral("Echo  game.exe"),
                QStringLiteral("printf '%s|%s|%s' \"$0\" \"$*\" \"$(pwd)/\" > '") + seen + "'\n");
    addSubject(QStringLiteral("words.ger"), 2);
    build();
    const int subject = installedNode(QStringLiteral("Words"));
    tree().clickNode(subject);
    // FileAct is refreshed so the activity added after build() appears as entry 0.
    main().FileAct.Refresh();
    ASSERT_EQ(main().FileAct.List(0), QStringLiteral("Echo  game.exe"));

    // For this one press the real system port starts the program; the recording port is put back
    // right after.
    installSystemPort(nullptr);
    panel().btnAct_Click(0);
    installSystemPort(&port);

    QElapsedTimer waited;
    waited.start();
    // The program runs apart from the test. The loop polls every 20 ms for up to 10000 ms, then
    // waits 50 ms more so the write can finish.
    while (!QFileInfo::exists(seen) && waited.elapsed() < 10000) {
        QThread::msleep(20);
    }
    QThread::msleep(50);
    EXPECT_EQ(QString::fromUtf8(fileBytes(seen)),
              m_activities + "Echo  game.exe|" + modMain::studySetFileName() + "|" + m_activities);
    // The eighth line of the study set, index 7, reads 2 for the subject's two phrases.
    EXPECT_EQ(studySetLines().value(7), QStringLiteral("2"));
}

}  // namespace
}  // namespace lrv::test
