#pragma once

// How words of a taught language are spoken: the pronunciation table beside the phrase tables
// (phrases/<language>/pronunciation.tsv), the text the voice is given, and the check that runs
// the voice's own transcription over the phrases and compares the listed words.

#include <string>
#include <vector>

namespace lrv::content {

struct Pronunciation {
    std::string word;      // as written in the phrases
    std::string phonemes;  // in the voice's phoneme code, as its transcription (-x) writes them
    // true: the voice reads the word wrongly, so it is given these phonemes in its place;
    // false: the voice reads it right by itself, and the check keeps it so.
    bool given = false;
};

using PronunciationTable = std::vector<Pronunciation>;

// Reads a pronunciation table (header "Word  Phonemes  Spoken"; Spoken is "given" or "voice").
// A missing file is an empty table. Throws ContentError naming the file and line of a mistake.
PronunciationTable loadPronunciations(const std::string& path);

// Where `word` stands in `text` as a whole word: not joined to a letter, digit, "-", "_" or an
// apostrophe on either side ("examen" is not in "l'examen"; list "l'examen" itself). A word in
// lower case also matches with its first letter capitalised, as at the start of a sentence
// ("dunkel" matches "Dunkel").
std::vector<std::size_t> wordPositions(const std::string& text, const std::string& word);

// The text the voice is given for a phrase: every word the table gives phonemes for is
// replaced by them in the voice's phoneme input, "[[...]]".
std::string spokenText(const std::string& phrase, const PronunciationTable& table);

// The voice's transcription of each text, in order (its -x output; one run of the speech
// program for all of them). `scratchDir` holds the temporary files. Throws std::runtime_error
// when the program fails or its output cannot be matched to the texts.
std::vector<std::string> transcribe(const std::string& speechProgram, const std::string& voice,
                                    const std::vector<std::string>& texts,
                                    const std::string& scratchDir);

struct PhraseToCheck {
    std::string where;   // "greetings.tsv:5", for the fault's text
    std::string phrase;  // as written
};

// Speaks every phrase as the build does (through spokenText), transcribes it, and returns one
// line per fault: a listed word whose transcription in a phrase is not the listed one, and a
// listed word that no phrase holds (a stale entry). Pauses and glottal stops ("_", "_!", "_|")
// are left out of the comparison; stress marks count.
std::vector<std::string> checkPronunciation(const std::string& speechProgram,
                                            const std::string& voice,
                                            const std::vector<PhraseToCheck>& phrases,
                                            const PronunciationTable& table,
                                            const std::string& scratchDir);

}  // namespace lrv::content
