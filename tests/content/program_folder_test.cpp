// The content tool on a small content folder of the test's own: what it makes, where, and
// that a failed build changes nothing in the program folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "content_test_support.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/recordset.h"
#include "lrv-content/content_sources.h"
#include "lrv-content/program_folder.h"

namespace lrv::content {
namespace {

namespace fs = std::filesystem;
using data::Connection;
using data::Recordset;
using testing::TempFolder;

// Creates any missing parent folders first, so a test can write straight into nested paths such as
// phrases/german. Binary mode writes the text byte for byte, so the "\r\n" line ends of the
// captions reach the tool unchanged on every platform.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The phrase tables have six columns: the number, the phrase, then a first and second translation
// for each learner language. The OldSubjectHeader case shows that any other header is refused.
const std::string kPhraseHeader = "No\tPhrase\tEnglish\tEnglish2\tSpanish\tSpanish2\n";

// Shared by messages.tsv and menu.tsv: two texts, a link and five level flags make eight columns.
// MissingColumn expects "expected 8 columns" when a row has seven, and LevelFlag shows that each
// flag must be 1 or 0.
std::string levelsHeader() {
    return "English\tSpanish\tlink\tbL1\tbL2\tbL3\tbL4\tbL5\n";
}

// A minimal but complete content folder: 152 captions, one message, one menu entry, one tip
// per edition, two subjects of German phrases for lrvger and lrvale and one virtual-subjects
// file of lrvger.
class ProgramFolderTest : public ::testing::Test {
protected:
    // Runs before every test into that test's own TempFolder, so each test starts from the same
    // complete content. A test that needs something else overwrites single files after SetUp and
    // before it builds.
    void SetUp() override {
        std::string captions = "# comment\nNo\tEnglish\tSpanish\n";
        // The captions must be numbered 1, 2, 3 without a gap (see CaptionGap). Captions 10 and 11
        // become the folder names "Subjects" and "My Subjects" (in Spanish "Temas" and "Mis
        // temas"), as the expected listings show. Caption 95 holds offline.htm, the page that also
        // lies in the content folder and is found in the program folder.
        for (int n = 1; n <= 152; ++n) {
            std::string english = "Caption " + std::to_string(n);
            std::string spanish = "Texto " + std::to_string(n);
            if (n == 10) {
                english = "Subjects";
                spanish = "Temas";
            } else if (n == 11) {
                english = "My Subjects";
                spanish = "Mis temas";
            } else if (n == 95) {
                english = spanish = "offline.htm";
            }
            // Data rows end in "\r\n" while the header ends in "\n".
            // MakesEveryPartOfTheProgramFolder reads caption 10 back as exactly "Subjects", so the
            // carriage return must be stripped.
            captions += std::to_string(n) + "\t" + english + "\t" + spanish + "\r\n";
        }
        writeFile(content() / "captions.tsv", captions);
        writeFile(content() / "messages.tsv",
                  levelsHeader() + "News\tNoticias\tnews.htm\t1\t1\t1\t1\t1\n");
        writeFile(content() / "menu.tsv",
                  levelsHeader() + "Help\tAyuda\thelp.htm\t1\t1\t1\t1\t1\n");
        // Each edition gets one tip line. TipsOfUnequalLength shows that every edition needs the
        // same number of tips, so a test that edits one tip file alone makes the build fail.
        for (const Edition& edition : editions()) {
            writeFile(content() / "tips" / (edition.programCode + ".txt"),
                      "# tips\nTip of " + edition.programCode + "\n");
        }
        // German phrases for both learner languages; the lrvger course teaches them.
        writeFile(content() / "phrases" / "german" / "subjects.tsv",
                  "# the subjects\nSlug\tEnglish\tSpanish\nnumbers\tNumbers\tN\u00fameros\n"
                  "greetings\tGood day\tLa hora y los d\u00edas\n");
        // Two phrases here and one in greetings.tsv give the phraseCount of 3 expected below. The
        // Spanish2 column is left empty, which SpanishSpeaking… accepts as null or empty text.
        writeFile(content() / "phrases" / "german" / "numbers.tsv",
                  kPhraseHeader + "1\teins\tone\t1\tuno\t\n2\tzwei\ttwo\t2\tdos\t\n");
        // The phrase begins with "-". The test below checks that it is stored as written and still
        // gets a complete wave.
        writeFile(content() / "phrases" / "german" / "greetings.tsv",
                  kPhraseHeader + "1\t-Hallo!\tHello!\tHi!\t\u00a1Hola!\t\n");
        // Both German-teaching editions list the same phrase folder, so they share these phrases
        // and differ only in the learner-language columns they take.
        for (const char* code : {"lrvger", "lrvale"}) {
            writeFile(content() / "subjects" / code / "course.tsv", "# course\nPhrases\ngerman\n");
        }
        // Rows name the built subject file, not the slug. The title "Good day" becomes
        // Good_day.ger. The two "Count" rows make one virtual subject, and the whole file makes
        // the single Pack.vger counted as virtualFileCount 1.
        writeFile(content() / "virtual" / "lrvger" / "Pack.tsv",
                  "Subject\tFile\tNo\nCount\tNumbers.ger\t2\nCount\tNumbers.ger\t1\n"
                  "Hi\tGood_day.ger\t1\n");
        writeFile(content() / "offline.htm", "<p>offline</p>\n");
    }

    // Content and program are siblings under one root. Tests that need a speech program that does
    // not exist point to root/nowhere/espeak-ng, which no test creates.
    fs::path content() const { return m_root.path() / "content"; }
    fs::path program() const { return m_root.path() / "program"; }

    // Leaves speech at its BuildOptions default. MissingSpeechProgramFailsClearlyAndChangesNothing
    // relies on that default running the speech program, and tests that must run without a voice
    // switch it off themselves.
    BuildOptions options(const std::string& code = "lrvger") const {
        BuildOptions result;
        result.programCode = code;
        result.contentDir = content().string();
        result.outputDir = program().string();
        return result;
    }

    // Names in the program folder, to show that a failed build added or left nothing.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        // Before any build the program folder may not exist. An empty listing then stands for
        // "nothing was made", which BrokenSources checks.
        if (fs::exists(program())) {
            for (const auto& entry : fs::recursive_directory_iterator(program())) {
                // Paths are relative to the program folder and sorted, so the comparisons below do
                // not depend on the order in which the file system lists entries.
                names.push_back(fs::relative(entry.path(), program()).string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    TempFolder m_root;
};

TEST_F(ProgramFolderTest, MakesEveryPartOfTheProgramFolder) {
    // 2 subjects (numbers, greetings), 3 phrases (eins, zwei, -Hallo!) and 1 virtual file
    // (Pack.tsv) come from the content written in SetUp.
    const BuildSummary summary = buildProgramFolder(options());
    EXPECT_EQ(summary.subjectCount, 2);
    EXPECT_EQ(summary.phraseCount, 3);
    EXPECT_EQ(summary.virtualFileCount, 1);

    // The expected list is in byte order, which puts capitals first, so "custom.tpl" and
    // "offline.htm" come last. "Activities" is made even though the content has nothing for it.
    EXPECT_EQ(listing(),
              (std::vector<std::string>{
                  "Activities", "Lorvanta.tpl", "My Subjects", "My Subjects/Pack.vger", "Subjects",
                  "Subjects/Good_day.ger", "Subjects/Numbers.ger", "custom.tpl", "offline.htm"}));
    EXPECT_EQ(testing::readText(program() / "offline.htm"), "<p>offline</p>\n");

    // Captions keep their numbers; the Windows line ends of the source are not part of them.
    Connection tpl(
        data::makeConnectionString((program() / "Lorvanta.tpl").string(), data::kTemplatePassword));
    Recordset captions(tpl, "Select English from tblCaptions");
    EXPECT_EQ(captions.recordCount(), 152);
    // Nine moves from the first record reach the tenth row read, caption 10.
    for (int n = 1; n < 10; ++n) {
        captions.moveNext();
    }
    EXPECT_EQ(captions.field(0).text(), "Subjects");
    captions.close();
    tpl.close();

    // A phrase that starts with "-" is spoken, not taken for an option of the speech program.
    Connection greetings(
        data::Subject_Connection_String((program() / "Subjects/Good_day.ger").string()));
    Recordset phrase(greetings, "SELECT * FROM tblPhrases where pkPhraseNo =1");
    EXPECT_EQ(phrase.field("tPhrase").text(), "-Hallo!");
    // A complete wave for "-Hallo!" shows that the speech program spoke the phrase rather than
    // failing on it or returning nothing.
    EXPECT_TRUE(isCompleteWave(phrase.field("bsound").bytes()));
    phrase.close();
    greetings.close();

    // The virtual subject copies the texts of the phrases it refers to.
    Connection pack(
        data::Subject_Connection_String((program() / "My Subjects/Pack.vger").string()));
    Recordset phrases(pack, "SELECT * FROM tblPhrases");
    ASSERT_EQ(phrases.recordCount(), 3);
    // The first row comes from the first row of Pack.tsv: Count, Numbers.ger, 2. nPhraseNo keeps
    // the source number, while tPhrase and tTranslation are copies of phrase 2's texts "zwei" and
    // "two".
    EXPECT_EQ(phrases.field("tfilename").text(), "Numbers.ger");
    EXPECT_EQ(phrases.field("nPhraseNo").number(), 2);
    EXPECT_EQ(phrases.field("tPhrase").text(), "zwei");
    EXPECT_EQ(phrases.field("tTranslation").text(), "two");
}

TEST_F(ProgramFolderTest, SpanishSpeakingEditionTakesTheSpanishColumnsOfTheSamePhrases) {
    // The lrvale pack must name "Números.ale", the file that the Spanish title of the numbers
    // subject gives.
    writeFile(content() / "virtual" / "lrvale" / "Pack.tsv",
              "Subject\tFile\tNo\nContar\tN\u00fameros.ale\t2\n");
    const BuildSummary summary = buildProgramFolder(options("lrvale"));
    EXPECT_EQ(summary.subjectCount, 2);
    // Titles keep their accents; blanks become underscores, as the program shows them again.
    EXPECT_EQ(listing(), (std::vector<std::string>{
                             "Activities", "Lorvanta.tpl", "Mis temas", "Mis temas/Pack.vale",
                             "Temas", "Temas/La_hora_y_los_d\u00edas.ale", "Temas/N\u00fameros.ale",
                             "custom.tpl", "offline.htm"}));
    Connection numbers(
        data::Subject_Connection_String((program() / "Temas/N\u00fameros.ale").string()));
    Recordset properties(numbers, "SELECT * FROM tblProperties");
    EXPECT_EQ(properties.field("tProgramCode").text(), "lrvale");
    Recordset phrase(numbers, "SELECT * FROM tblPhrases where pkPhraseNo =2");
    EXPECT_EQ(phrase.field("tPhrase").text(), "zwei");
    // The same phrase 2 takes the Spanish column: "dos" here where lrvger stores "two".
    EXPECT_EQ(phrase.field("tTranslation").text(), "dos");
    EXPECT_TRUE(phrase.field("tTranslation2").isNull() ||
                phrase.field("tTranslation2").text().empty());
    phrase.close();
    properties.close();
    numbers.close();
    Connection pack(data::Subject_Connection_String((program() / "Mis temas/Pack.vale").string()));
    Recordset packed(pack, "SELECT * FROM tblPhrases");
    EXPECT_EQ(packed.field("tTranslation").text(), "dos");
}

TEST_F(ProgramFolderTest, WordsOfThePronunciationTableAreSpokenWithTheirPhonemes) {
    // "zwei" is given the phonemes of "acht"; "eins" the voice reads by itself.
    writeFile(content() / "phrases" / "german" / "pronunciation.tsv",
              "# how words are spoken\nWord\tPhonemes\tSpoken\nzwei\t_!'axt\tgiven\n"
              "eins\t_!'aIns\tvoice\n");
    buildProgramFolder(options());
    const TempFolder scratch;
    // Reopens the subject on each call and checks that tPhrase still holds the written word, so
    // only the recorded sound differs.
    const auto recorded = [&](int number) {
        Connection numbers(
            data::Subject_Connection_String((program() / "Subjects/Numbers.ger").string()));
        Recordset phrase(numbers,
                         "SELECT * FROM tblPhrases where pkPhraseNo =" + std::to_string(number));
        const Bytes sound = phrase.field("bsound").bytes();
        EXPECT_EQ(phrase.field("tPhrase").text(), number == 1 ? "eins" : "zwei");
        return sound;
    };
    const std::string voice = "de";
    // These comparisons need speak to give the same bytes for the same input. Phrase 2 must match
    // the phonemes wrapped in [[ ]] and differ from plain "zwei", while "eins", marked "voice",
    // must match the word spoken as written.
    EXPECT_EQ(recorded(2), speak("espeak-ng", voice, "[[_!'axt]]", scratch.path().string()));
    EXPECT_NE(recorded(2), speak("espeak-ng", voice, "zwei", scratch.path().string()));
    EXPECT_EQ(recorded(1), speak("espeak-ng", voice, "eins", scratch.path().string()));
}

TEST(FrenchSpacing, NoBreakSpaceBeforeHighPunctuationAndInsideQuotes) {
    const std::string nb = "\u00a0";
    struct Case {
        std::string phrase;
        const char* fault;  // part of the fault; "" for none
    };
    // Each fault case is judged only by a part of the message. Refused are: a plain blank, no
    // space at all, the narrow no-break space U+202F, a blank next to the no-break space, a
    // missing no-break space inside « », and a no-break space between words. "?!" needs only one,
    // before the first mark.
    const Case cases[] = {
        {"Bonjour" + nb + "!", ""},
        {"Comment allez-vous" + nb + "?", ""},
        {"Attention" + nb + ": il pleut" + nb + "; prends un parapluie" + nb + "!", ""},
        {"Quoi" + nb + "?!", ""},
        {"Il a dit \u00ab" + nb + "oui" + nb + "\u00bb.", ""},
        {"C'est tout, merci.", ""},
        {"Bonjour !", "before \"!\""},
        {"Bonjour!", "before \"!\""},
        {"Comment allez-vous ?", "before \"?\""},
        {"Attention : il pleut.", "before \":\""},
        {"Il pleut ; prends un parapluie.", "before \";\""},
        {"Bonjour\u202f!", "not the narrow one"},
        {"Bonjour " + nb + "!", "a blank stands before"},
        {"Il a dit \u00aboui" + nb + "\u00bb.", "after \"\u00ab\""},
        {"Il a dit \u00ab" + nb + "oui\u00bb.", "before \"\u00bb\""},
        {"le" + nb + "jour", "stands only before"},
    };
    for (const Case& c : cases) {
        const std::string fault = frenchSpacingFault(c.phrase);
        // An empty fault text in a case means the phrase must pass. Otherwise the returned message
        // must contain that text.
        if (*c.fault == '\0') {
            EXPECT_EQ(fault, "") << c.phrase;
        } else {
            EXPECT_NE(fault.find(c.fault), std::string::npos) << c.phrase << ": " << fault;
        }
    }
}

// Adds a French course lrvfre with a single subject. Speech is off, so no French voice is needed,
// and one phrase is built.
TEST_F(ProgramFolderTest, FrenchPhrasesNeedTheirNoBreakSpaces) {
    writeFile(content() / "phrases" / "french" / "subjects.tsv",
              "Slug\tEnglish\tSpanish\ngreetings\tGreetings\tSaludos\n");
    writeFile(content() / "subjects" / "lrvfre" / "course.tsv", "Phrases\nfrench\n");
    const fs::path table = content() / "phrases" / "french" / "greetings.tsv";
    writeFile(table, kPhraseHeader + "1\tBonjour\u00a0!\tHello!\t\t\u00a1Hola!\t\n");
    BuildOptions french = options("lrvfre");
    french.speech = false;
    EXPECT_EQ(buildProgramFolder(french).phraseCount, 1);

    // The same table with a plain space, and German with none: only French is held to it.
    writeFile(table, kPhraseHeader + "1\tBonjour !\tHello!\t\t\u00a1Hola!\t\n");
    try {
        buildProgramFolder(french);
        FAIL() << "built a French phrase with a plain space before \"!\"";
    } catch (const ContentError& error) {
        EXPECT_NE(std::string(error.what()).find("greetings.tsv:2: \"Bonjour !\": put a no-break"),
                  std::string::npos)
            << error.what();
    }
    BuildOptions german = options();
    german.speech = false;
    // The German build from the same content still succeeds with all 3 phrases: the spacing rule
    // applies only to the French phrases.
    EXPECT_EQ(buildProgramFolder(german).phraseCount, 3);
}

TEST_F(ProgramFolderTest, WithoutSpeechEveryPhraseHasAShortSilence) {
    BuildOptions quiet = options();
    quiet.speech = false;
    // The path leads nowhere, yet the build succeeds, so with speech off the speech program is not
    // run. Every sound must equal tinyWav().
    quiet.speechProgram = (program().parent_path() / "nowhere" / "espeak-ng").string();
    EXPECT_EQ(buildProgramFolder(quiet).phraseCount, 3);
    Connection numbers(
        data::Subject_Connection_String((program() / "Subjects/Numbers.ger").string()));
    Recordset phrase(numbers, "SELECT * FROM tblPhrases where pkPhraseNo =1");
    EXPECT_EQ(phrase.field("bsound").bytes(), tinyWav());
}

TEST_F(ProgramFolderTest, RebuildReplacesShippedFilesAndKeepsEverythingElse) {
    buildProgramFolder(options());
    // Files the build does not ship, in its own folders and outside them, must survive the rebuild
    // unchanged.
    writeFile(program() / "My Subjects" / "Own folder.vger", "the user's own");
    writeFile(program() / "Users.dat", "profiles");
    writeFile(program() / "Activities" / "game.cfg", "activity");

    // A build that was killed left its staging folder; one of a build still running stays.
    writeFile(program() / ".lrv-content-999999999" / "Lorvanta.tpl", "half built");
    // getppid() names the process that started the test, which runs as long as the test does. Its
    // staging folder must be kept, while the one numbered 999999999 must be removed.
    const std::string running = ".lrv-content-" + std::to_string(getppid());
    fs::create_directories(program() / running);

    // The changed page must replace the shipped copy, so a rebuild does rewrite shipped files.
    writeFile(content() / "offline.htm", "<p>changed</p>\n");
    buildProgramFolder(options());
    EXPECT_EQ(testing::readText(program() / "offline.htm"), "<p>changed</p>\n");
    EXPECT_FALSE(fs::exists(program() / ".lrv-content-999999999"));
    EXPECT_TRUE(fs::exists(program() / running));
    EXPECT_EQ(testing::readText(program() / "My Subjects" / "Own folder.vger"), "the user's own");
    EXPECT_EQ(testing::readText(program() / "Users.dat"), "profiles");
    EXPECT_EQ(testing::readText(program() / "Activities" / "game.cfg"), "activity");
}

TEST_F(ProgramFolderTest, MissingSpeechProgramFailsClearlyAndChangesNothing) {
    buildProgramFolder(options());
    const std::string before = testing::readText(program() / "Lorvanta.tpl");
    const std::vector<std::string> names = listing();
    // The page is changed before the failing build. If the build had swapped in any file before it
    // failed, offline.htm would show the change.
    writeFile(content() / "offline.htm", "<p>changed</p>\n");

    BuildOptions broken = options();
    broken.speechProgram = (program().parent_path() / "nowhere" / "espeak-ng").string();
    try {
        buildProgramFolder(broken);
        FAIL() << "built without a speech program";
    } catch (const SpeechError& error) {
        EXPECT_NE(std::string(error.what()).find("espeak-ng"), std::string::npos) << error.what();
    }
    // The same names as before the failed build mean no staging folder remained and nothing new
    // was added. Lorvanta.tpl is compared byte for byte.
    EXPECT_EQ(listing(), names);  // no staging folder left behind
    EXPECT_EQ(testing::readText(program() / "Lorvanta.tpl"), before);
    EXPECT_EQ(testing::readText(program() / "offline.htm"), "<p>offline</p>\n");
}

// name is used as the test's suffix and in printed output. Every other field is a plain C string,
// so cases can be listed inline.
struct BrokenSource {
    const char* name;
    const char* file;  // relative to the content folder
    const char* text;
    const char* expected;  // part of the error text
};

// Makes gtest print a failing parameter by its name, not by its raw bytes.
void PrintTo(const BrokenSource& source, std::ostream* out) {
    *out << source.name;
}

// Combines the fixture with the parameter, so each case starts from SetUp's full content with one
// file replaced.
class BrokenSources : public ProgramFolderTest,
                      public ::testing::WithParamInterface<BrokenSource> {};

TEST_P(BrokenSources, AreRefusedWithFileAndLineAndNothingIsBuilt) {
    writeFile(content() / GetParam().file, GetParam().text);
    try {
        buildProgramFolder(options());
        FAIL() << "built from a broken source";
    } catch (const ContentError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().expected), std::string::npos)
            << error.what();
    }
    // No build came before this one, so any name in the program folder would be output of a
    // refused build.
    EXPECT_TRUE(listing().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, BrokenSources,
    ::testing::Values(
        BrokenSource{"CaptionGap", "captions.tsv", "No\tEnglish\tSpanish\n1\ta\tb\n3\tc\td\n",
                     "captions.tsv:3: number 3 found where 2 was expected"},
        BrokenSource{
            "MissingColumn", "messages.tsv",
            "English\tSpanish\tlink\tbL1\tbL2\tbL3\tbL4\tbL5\nNews\tnews.htm\t1\t1\t1\t1\t1\n",
            "messages.tsv:2: expected 8 columns"},
        BrokenSource{"WrongHeader", "menu.tsv", "English\tSpanish\tlink\n", "the header must read"},
        BrokenSource{
            "MenuWithoutLink", "menu.tsv",
            "English\tSpanish\tlink\tbL1\tbL2\tbL3\tbL4\tbL5\nHelp\tAyuda\t\t1\t1\t1\t1\t1\n",
            "menu.tsv:2: the link is empty"},
        BrokenSource{"LevelFlag", "messages.tsv",
                     "English\tSpanish\tlink\tbL1\tbL2\tbL3\tbL4\tbL5\nA\tB\t\t1\tyes\t1\t1\t1\n",
                     "bL2 must be 1 or 0"},
        BrokenSource{"TipsOfUnequalLength", "tips/lrvspa.txt", "one\ntwo\n",
                     "every edition needs the same number"},
        BrokenSource{"PhraseGap", "phrases/german/numbers.tsv",
                     "No\tPhrase\tEnglish\tEnglish2\tSpanish\tSpanish2\n1\teins\tone\t\tuno\t\n"
                     "3\tdrei\tthree\t\ttres\t\n",
                     "numbers.tsv:3: number 3 found where 2 was expected"},
        BrokenSource{"OldSubjectHeader", "phrases/german/numbers.tsv",
                     "No\tPhrase\tTranslation\tTranslation2\n1\teins\tone\t1\n",
                     "the header must read: No TAB Phrase TAB English"},
        BrokenSource{"NoTranslationForTheLearner", "phrases/german/numbers.tsv",
                     "No\tPhrase\tEnglish\tEnglish2\tSpanish\tSpanish2\n1\teins\t\t\tuno\t\n",
                     "numbers.tsv:2: the English translation is empty"},
        BrokenSource{"BlankAtTheEnd", "phrases/german/numbers.tsv",
                     "No\tPhrase\tEnglish\tEnglish2\tSpanish\tSpanish2\n1\teins \tone\t\tuno\t\n",
                     "numbers.tsv:2: the text \"eins \" starts or ends with a blank"},
        BrokenSource{"ListedTableMissing", "phrases/german/subjects.tsv",
                     "Slug\tEnglish\tSpanish\nnumbers\tNumbers\tN\nweather\tWeather\tTiempo\n",
                     "weather.tsv is missing"},
        BrokenSource{"TableNotListed", "phrases/german/subjects.tsv",
                     "Slug\tEnglish\tSpanish\nnumbers\tNumbers\tN\n",
                     "greetings.tsv: not listed in"},
        BrokenSource{"TwoTitlesOneFile", "phrases/german/subjects.tsv",
                     "Slug\tEnglish\tSpanish\nnumbers\tNumbers\tN\ngreetings\tnumbers\tG\n",
                     "\"numbers\" makes the same file name as \"Numbers\""},
        BrokenSource{"TitleWithSlash", "phrases/german/subjects.tsv",
                     "Slug\tEnglish\tSpanish\nnumbers\tNumbers/Zahlen\tN\ngreetings\tHi\tG\n",
                     "subjects.tsv:2: the title \"Numbers/Zahlen\" cannot be a file name"},
        BrokenSource{"CourseOfAnotherLanguage", "subjects/lrvger/course.tsv", "Phrases\nfrench\n",
                     "\"french\" is not German"},
        BrokenSource{"UnknownVirtualSource", "virtual/lrvger/Pack.tsv",
                     "Subject\tFile\tNo\nA\tColours.ger\t1\n", "\"Colours.ger\" is not a subject"},
        BrokenSource{"UnknownVirtualPhrase", "virtual/lrvger/Pack.tsv",
                     "Subject\tFile\tNo\nA\tNumbers.ger\t3\n", "Numbers.ger has no phrase 3"},
        BrokenSource{"FolderCaptionWithSlash", "captions.tsv",
                     "No\tEnglish\tSpanish\n1\ta\tb\n2\ta\tb\n3\ta\tb\n4\ta\tb\n5\ta\tb\n6\ta\tb\n"
                     "7\ta\tb\n8\ta\tb\n9\ta\tb\n10\tSub/jects\tTemas\n",
                     "caption 10 names a file or folder"},
        BrokenSource{"UnderscoreInAVirtualFolderName", "virtual/lrvger/Starter_pack.tsv",
                     "Subject\tFile\tNo\nA\tNumbers.ger\t1\n",
                     "Starter_pack.tsv: a virtual folder is shown by its file name"},
        BrokenSource{"PronunciationHeader", "phrases/german/pronunciation.tsv",
                     "Word\tPhonemes\nzwei\ttsv'aI\n",
                     "pronunciation.tsv:1: the header must read: Word TAB Phonemes TAB Spoken"},
        BrokenSource{"PronunciationColumns", "phrases/german/pronunciation.tsv",
                     "Word\tPhonemes\tSpoken\nzwei\ttsv'aI\n",
                     "pronunciation.tsv:2: expected 3 columns"},
        BrokenSource{"PronunciationSpoken", "phrases/german/pronunciation.tsv",
                     "Word\tPhonemes\tSpoken\nzwei\ttsv'aI\tyes\n",
                     "pronunciation.tsv:2: Spoken must be \"given\" or \"voice\", not \"yes\""},
        BrokenSource{"PronunciationTwice", "phrases/german/pronunciation.tsv",
                     "Word\tPhonemes\tSpoken\nzwei\ttsv'aI\tgiven\n# again\n"
                     "zwei\ttsv'aI\tvoice\n",
                     "pronunciation.tsv:4: \"zwei\" is listed twice"},
        BrokenSource{"PronunciationBrackets", "phrases/german/pronunciation.tsv",
                     "Word\tPhonemes\tSpoken\nzwei\t[[tsv'aI]]\tgiven\n",
                     "pronunciation.tsv:2: the phonemes of \"zwei\" must be one word"},
        BrokenSource{"PronunciationTwoWords", "phrases/german/pronunciation.tsv",
                     "Word\tPhonemes\tSpoken\nzwei drei\ttsv'aI\tgiven\n",
                     "pronunciation.tsv:2: the word \"zwei drei\" must be one word"},
        BrokenSource{"ElevenPhrasesInAVirtualSubject", "virtual/lrvger/Pack.tsv",
                     "Subject\tFile\tNo\n"
                     "A\tNumbers.ger\t1\n"
                     "A\tNumbers.ger\t1\n"
                     "A\tNumbers.ger\t1\n"
                     "A\tNumbers.ger\t1\n"
                     "A\tNumbers.ger\t1\n"
                     "A\tNumbers.ger\t1\n"
                     "A\tNumbers.ger\t1\n"
                     "A\tNumbers.ger\t1\n"
                     "A\tNumbers.ger\t1\n"
                     "A\tNumbers.ger\t1\n"
                     "A\tNumbers.ger\t1\n",
                     "\"A\" would hold more than 10 phrases"}),
    [](const ::testing::TestParamInfo<BrokenSource>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace lrv::content
