// How the words of a taught language are spoken: the pronunciation table, the text the voice is
// given, and the check that compares the voice's own transcription of every shipped phrase with
// the table (run with the real voice, as the build does).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "content_test_support.h"
#include "lrv-content/content_sources.h"
#include "lrv-content/pronunciation.h"

namespace lrv::content {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

struct WordCase {
    const char* text;
    const char* word;
    std::vector<std::size_t> positions;
};

TEST(Pronunciation, FindsAWordOnlyWhereItStandsAlone) {
    const WordCase cases[] = {
        {"Wo ist das Badezimmer?", "Badezimmer", {11}},
        {"Badezimmer und Badezimmer.", "Badezimmer", {0, 15}},
        {"die Badezimmers", "Badezimmer", {}},
        {"das Kinderbadezimmer", "badezimmer", {}},
        {"Das Zimmer ist dunkel.", "dunkel", {15}},
        {"Dunkel ist es.", "dunkel", {0}},  // at the start of a sentence
        {"Es ist Dunkel.", "Dunkel", {7}},  // a capital stays a capital
        {"Es ist dunkel.", "Dunkel", {}},
        {"dunkelgr\u00fcn", "dunkel", {}},  // part of a longer word
        {"die E-Mail", "Mail", {}},         // joined by a hyphen
        {"die E-Mail", "E-Mail", {4}},
        {"zum H\u00e4ndler", "ndler", {}},   // an accented letter joins the word
        {"l'h\u00f4tel", "h\u00f4tel", {}},  // nor does an apostrophe
        {"\u00e0 l'h\u00f4tel", "l'h\u00f4tel", {3}},
        {"un po' di", "po'", {3}},
        {"la gare\u00a0?", "gare", {3}},  // nor does a no-break space
        {"\u00bfD\u00f3nde est\u00e1 el hotel?", "hotel", {18}},
    };
    for (const WordCase& c : cases) {
        EXPECT_EQ(wordPositions(c.text, c.word), c.positions) << c.text << " / " << c.word;
    }
}

TEST(Pronunciation, TheVoiceIsGivenThePhonemesOfGivenWordsOnly) {
    const PronunciationTable table = {
        {"Onkel", "_!'ONk@l", true},
        {"dunkel", "d'UNk@l", true},
        {"Tante", "t'ant@", false},  // read right by the voice: left as written
    };
    EXPECT_EQ(spokenText("Der Onkel und die Tante!", table), "Der [[_!'ONk@l]] und die Tante!");
    EXPECT_EQ(spokenText("Onkel, Onkel, dunkel?", table),
              "[[_!'ONk@l]], [[_!'ONk@l]], [[d'UNk@l]]?");
    EXPECT_EQ(spokenText("Dunkel ist der Onkelsaal.", table), "[[d'UNk@l]] ist der Onkelsaal.");
    EXPECT_EQ(spokenText("die Tante", {}), "die Tante");
}

TEST(Pronunciation, ReadsTheTableAsWritten) {
    const TempFolder folder;
    const std::string path = folder.file("pronunciation.tsv");
    EXPECT_TRUE(loadPronunciations(path).empty());  // no table: every word as the voice reads it

    std::ofstream(path, std::ios::binary)
        << "\xEF\xBB\xBF# comment\r\nWord\tPhonemes\tSpoken\r\n\r\nOnkel\t_!'ONk@l\tgiven\r\n"
           "# the voice reads this one right\r\nTante\tt'ant@\tvoice\r\n";
    const PronunciationTable table = loadPronunciations(path);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].word, "Onkel");
    EXPECT_EQ(table[0].phonemes, "_!'ONk@l");
    EXPECT_TRUE(table[0].given);
    EXPECT_EQ(table[1].word, "Tante");
    EXPECT_EQ(table[1].phonemes, "t'ant@");
    EXPECT_FALSE(table[1].given);
}

TEST(Pronunciation, TranscribesEachTextApartInOneRun) {
    const TempFolder scratch;
    // A text of two sentences gives two clauses; a phoneme input is written back as it stands.
    const std::vector<std::string> heard =
        transcribe("espeak-ng", "de",
                   {"Darf ich vorstellen? Das ist Maria.", "der Weg", "[[_!'ONk@l]]", "-Hallo!"},
                   scratch.path().string());
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_NE(heard[0].find("maR'i:A:"), std::string::npos) << heard[0];
    EXPECT_NE(heard[0].find("d'arf"), std::string::npos) << heard[0];
    EXPECT_EQ(heard[1], "dEr v'e:k");
    EXPECT_EQ(heard[2], "_!'ONk@l");
    EXPECT_NE(heard[3].find("h'alo:"), std::string::npos) << heard[3];
    EXPECT_TRUE(transcribe("espeak-ng", "de", {}, scratch.path().string()).empty());
}

// Checks phrases of the test's own: each case changes one entry of a sound table.
struct CheckCase {
    const char* name;
    Pronunciation entry;
    std::size_t faults;
    const char* fault;  // part of the first fault
};

TEST(Pronunciation, CheckFailsOnAListedWordSpokenOtherwise) {
    const std::vector<PhraseToCheck> phrases = {
        {"family.tsv:17", "der Onkel"},
        {"family.tsv:21", "Der Enkel und der Onkel."},
        {"at_home.tsv:5", "Wo ist das Badezimmer?"},
        {"colours.tsv:14", "Es ist dunkel."},
        {"pronouns.tsv:1", "Ich und ich."},  // the voice stresses the second "ich" only
    };
    const CheckCase cases[] = {
        // Given phonemes are spoken, wherever the word stands.
        {"GivenOnkel", {"Onkel", "_!'ONk@l", true}, 0, ""},
        {"GivenBadezimmer", {"Badezimmer", "b'A:d@ts,Im3", true}, 0, ""},
        // Pauses and glottal stops do not count.
        {"GivenWithoutGlottalStop", {"Onkel", "'ONk@l", true}, 0, ""},
        // By itself the voice says "Onkel" with [nk] and "Badezimmer" with a short a.
        {"VoiceOnkel", {"Onkel", "'ONk@l", false}, 2, "family.tsv:17: \"Onkel\" is not spoken as"},
        {"VoiceBadezimmer",
         {"Badezimmer", "b'A:d@ts,Im3", false},
         1,
         "at_home.tsv:5: \"Badezimmer\" is not spoken as b'A:d@ts,Im3 in \"Wo ist das "
         "Badezimmer?\": "},
        // The table says what the voice says: nothing to report.
        {"VoiceAsTheVoiceReadsIt", {"Enkel", "_!'Enk@l", false}, 0, ""},
        // Stress counts.
        {"VoiceStressMoved", {"dunkel", "dUnk'@l", false}, 1, "colours.tsv:14: \"dunkel\""},
        // Every place of the word counts, with a capital first letter too.
        {"EveryPlaceCounts", {"ich", "'IC", false}, 1, "pronouns.tsv:1: \"ich\" is not spoken"},
        // A phoneme the voice does not know is not what the table says.
        {"UnknownPhoneme", {"Onkel", "_!'E~Nk@l", true}, 2, "\"Onkel\" is not spoken as"},
        // A listed word that no phrase holds is a stale entry.
        {"Stale", {"Tante", "t'ant@", false}, 1, "\"Tante\" (de) is in no phrase"},
    };
    const TempFolder scratch;
    for (const CheckCase& c : cases) {
        const std::vector<std::string> faults =
            checkPronunciation("espeak-ng", "de", phrases, {c.entry}, scratch.path().string());
        ASSERT_EQ(faults.size(), c.faults) << c.name << (faults.empty() ? "" : faults.front());
        if (!faults.empty()) {
            EXPECT_NE(faults.front().find(c.fault), std::string::npos)
                << c.name << ": " << faults.front();
        }
    }
}

// Every phrase of a taught language, with where it stands.
std::vector<PhraseToCheck> shippedPhrases(const Edition& edition) {
    std::vector<PhraseToCheck> phrases;
    for (const SubjectSource& subject : loadContent(LRV_SOURCE_CONTENT_DIR, edition).subjects) {
        const std::string file = fs::path(subject.sourcePath).filename().string();
        for (std::size_t i = 0; i < subject.phrases.size(); ++i) {
            phrases.push_back(
                {file + " #" + std::to_string(i + 1), subject.phrases[i].phrase.value_or("")});
        }
    }
    return phrases;
}

class ShippedPronunciation : public ::testing::TestWithParam<const char*> {};

// One language a test, as each is one run of the voice over some 550 phrases.
TEST_P(ShippedPronunciation, EveryListedWordIsSpokenAsListed) {
    const std::string folder = GetParam();
    const auto edition = std::find_if(editions().begin(), editions().end(),
                                      [&](const Edition& e) { return e.phraseFolder == folder; });
    ASSERT_NE(edition, editions().end());
    const PronunciationTable table = loadPronunciations(
        (fs::path(LRV_SOURCE_CONTENT_DIR) / "phrases" / folder / "pronunciation.tsv").string());
    EXPECT_FALSE(table.empty()) << folder << " lists no word";
    const TempFolder scratch;
    for (const std::string& fault :
         checkPronunciation("espeak-ng", edition->voice, shippedPhrases(*edition), table,
                            scratch.path().string())) {
        ADD_FAILURE() << folder << "/" << fault;
    }
}

INSTANTIATE_TEST_SUITE_P(FiveLanguages, ShippedPronunciation,
                         ::testing::Values("german", "french", "spanish", "italian", "english"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param);
                         });

// The German words the voice was heard to say wrongly stay given.
TEST(ShippedGermanPronunciation, WordsTheVoiceSaysWronglyAreGiven) {
    const PronunciationTable table = loadPronunciations(
        (fs::path(LRV_SOURCE_CONTENT_DIR) / "phrases" / "german" / "pronunciation.tsv").string());
    std::set<std::string> given;
    for (const Pronunciation& entry : table) {
        if (entry.given) {
            given.insert(entry.word);
        }
    }
    for (const char* word :
         {"Badezimmer", "Schlafzimmer", "Handtuch", "Fu\u00dfball", "Fitnessstudio", "Innenstadt",
          "Altstadt", "Bleistift", "zweihundertvierzehn", "Toilette", "Pullover", "Onkel", "Enkel",
          "dunkel", "Halsschmerzen"}) {
        EXPECT_TRUE(given.count(word)) << word;
    }
}

}  // namespace
}  // namespace lrv::content
