/*
 * Handles the pronunciation table of a taught language: loadPronunciations reads and checks its
 * Word, Phonemes and Spoken columns, spokenText puts each "given" word's phoneme code in "[[...]]"
 * into a phrase before the voice speaks it, and checkPronunciation has the speech program
 * transcribe all phrases in one run to see that every listed word comes out as its phonemes. Words
 * are found in UTF-8 text and count only where the code points beside them cannot belong to the
 * same word. transcribe joins the texts with a separator pause and splits the program's output
 * back on it, so the count of transcriptions must match the count of texts.
 */
#include "lrv-content/pronunciation.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "lrv-content/content_sources.h"
#include "lrv-content/process.h"

namespace lrv::content {

namespace fs = std::filesystem;

namespace {

// Read from its standard input, the speech program speaks each line by itself and writes each
// clause's transcription on a line. This line goes between the texts of one run: a pause in
// the phoneme input, which every voice writes back as it stands.
constexpr const char* kSeparator = "_:_:_:";

// A file that cannot be opened reads as empty text; loadPronunciations checks readability before
// calling it.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Always gives one part more than there are separators: "" gives {""}, and "a\tb\t" gives {"a",
// "b", ""}.
std::vector<std::string> splitOn(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// Strips blanks, tabs and carriage returns from both ends; a text of nothing else gives empty.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The code point that starts at `at` (0 for bytes that do not start one).
char32_t codePointAt(const std::string& text, std::size_t at) {
    // Bytes past the end read as 0, so a cut-off sequence gives a wrong code point instead of
    // reading out of range.
    const auto byte = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    const unsigned lead = byte(at);
    if (lead < 0x80) {
        return lead;
    }
    // Two-byte example: "é" is C3 A9, so (0x03 << 6) | 0x29 = 0xE9.
    if ((lead & 0xE0) == 0xC0) {
        return ((lead & 0x1F) << 6) | (byte(at + 1) & 0x3F);
    }
    if ((lead & 0xF0) == 0xE0) {
        return ((lead & 0x0F) << 12) | ((byte(at + 1) & 0x3F) << 6) | (byte(at + 2) & 0x3F);
    }
    // Continuation bytes and four-byte leads give 0, which joinsWord treats as no letter.
    return 0;
}

// The code point that ends just before `end`.
char32_t codePointBefore(const std::string& text, std::size_t end) {
    // Steps back over continuation bytes (10xxxxxx) to the lead byte; at the very start of the
    // text it gives 0, which counts as no letter.
    std::size_t start = end;
    while (start > 0) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) {
            break;
        }
    }
    return start < end ? codePointAt(text, start) : 0;
}

// Letters of the five languages (Latin with its accents), digits and the joiners of a word.
// An apostrophe joins too, as the voice speaks "l'examen" and "geht's" as one word.
bool joinsWord(char32_t c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '\'';
    }
    // U+00C0 to U+024F are the accented Latin letters, less × and ÷; U+2019 is the typographic
    // apostrophe.
    return (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || c == 0x2019;
}

std::vector<std::size_t> exactPositions(const std::string& text, const std::string& word) {
    std::vector<std::size_t> found;
    // Searching again from at + 1 finds overlapping occurrences too; each counts only with no word
    // character just before and after it, so "in" in "tin in" is found once, at the second word.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if (!joinsWord(codePointBefore(text, at)) &&
            (end == text.size() || !joinsWord(codePointAt(text, end)))) {
            found.push_back(at);
        }
    }
    return found;
}

// A transcription without its pauses and glottal stops ("_", "_:", "_!", "_|"): the voice puts
// them by the neighbouring words, so they say nothing of how a word itself is spoken.
std::string withoutPauses(const std::string& transcription) {
    std::string result;
    for (std::size_t i = 0; i < transcription.size(); ++i) {
        // Example: "a_b_:c_!_|d" gives "abcd"; a lone "_" goes as well.
        if (transcription[i] == '_') {
            while (i + 1 < transcription.size() &&
                   (transcription[i + 1] == ':' || transcription[i + 1] == '!' ||
                    transcription[i + 1] == '|')) {
                ++i;
            }
            continue;
        }
        result += transcription[i];
    }
    return result;
}

// Splits on white space, as transcribe joins clauses with blanks.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;) {
        result.push_back(word);
    }
    return result;
}

}  // namespace

PronunciationTable loadPronunciations(const std::string& path) {
    PronunciationTable table;
    // A missing table is an empty table, so a language without pronunciations needs no file.
    if (!fs::exists(path)) {
        return table;
    }
    if (!std::ifstream(path, std::ios::binary)) {
        throw ContentError(path + ": cannot be read");
    }
    const std::string text = readAll(path);
    bool header = true;
    std::set<std::string> seen;
    int number = 0;
    for (std::string line : splitOn(text, '\n')) {
        ++number;
        // A UTF-8 byte-order mark at the start of the first line is dropped.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) {
            line.erase(0, 3);
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Blank and "#" lines are skipped before the header too, and still count for the line
        // numbers in messages.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::string where = path + ":" + std::to_string(number) + ": ";
        const std::vector<std::string> fields = splitOn(line, '\t');
        // The first other line must be exactly these three column names, in this order.
        if (header) {
            if (fields != std::vector<std::string>{"Word", "Phonemes", "Spoken"}) {
                throw ContentError(where + "the header must read: Word TAB Phonemes TAB Spoken");
            }
            header = false;
            continue;
        }
        if (fields.size() != 3) {
            throw ContentError(where + "expected 3 columns separated by TABs, found " +
                               std::to_string(fields.size()));
        }
        const std::string& word = fields[0];
        const std::string& phonemes = fields[1];
        if (word.empty() || word.find_first_of(" \t") != std::string::npos) {
            throw ContentError(where + "the word \"" + word + "\" must be one word");
        }
        if (phonemes.empty() || phonemes.find_first_of(" \t") != std::string::npos ||
            phonemes.find("[[") != std::string::npos || phonemes.find("]]") != std::string::npos) {
            throw ContentError(where + "the phonemes of \"" + word + "\" must be one word of " +
                               "the voice's phoneme code, without \"[[\" or \"]]\"");
        }
        if (fields[2] != "given" && fields[2] != "voice") {
            throw ContentError(where + "Spoken must be \"given\" or \"voice\", not \"" + fields[2] +
                               "\"");
        }
        // Words are compared byte for byte, so two spellings that differ only in case are two
        // entries.
        if (!seen.insert(word).second) {
            throw ContentError(where + "\"" + word + "\" is listed twice");
        }
        // "given" makes spokenText write the phonemes into the spoken text; a "voice" entry is
        // only checked against what the voice says by itself.
        table.push_back({word, phonemes, fields[2] == "given"});
    }
    return table;
}

std::vector<std::size_t> wordPositions(const std::string& text, const std::string& word) {
    std::vector<std::size_t> found = exactPositions(text, word);
    // Only an ASCII lowercase first letter also gets a capitalised search, for a word that starts
    // a sentence; a word starting with an accented letter is found only as written.
    if (!word.empty() && word.front() >= 'a' && word.front() <= 'z') {
        std::string capitalised = word;
        capitalised.front() = static_cast<char>(word.front() - 'a' + 'A');
        const std::vector<std::size_t> more = exactPositions(text, capitalised);
        found.insert(found.end(), more.begin(), more.end());
        // Sorted so that the positions of both searches come in text order.
        std::sort(found.begin(), found.end());
    }
    return found;
}

std::string spokenText(const std::string& phrase, const PronunciationTable& table) {
    // Replaced from the end of the phrase, so that the earlier positions stay valid.
    std::vector<std::pair<std::size_t, const Pronunciation*>> replacements;
    for (const Pronunciation& entry : table) {
        if (entry.given) {
            for (const std::size_t at : wordPositions(phrase, entry.word)) {
                replacements.emplace_back(at, &entry);
            }
        }
    }
    // Sorted by falling position. Example: with a given "Haus" of phonemes P, "Das Haus" becomes
    // "Das [[P]]".
    std::sort(replacements.begin(), replacements.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string text = phrase;
    for (const auto& [at, entry] : replacements) {
        text.replace(at, entry->word.size(), "[[" + entry->phonemes + "]]");
    }
    return text;
}

std::vector<std::string> transcribe(const std::string& speechProgram, const std::string& voice,
                                    const std::vector<std::string>& texts,
                                    const std::string& scratchDir) {
    // With no texts the program is not run.
    if (texts.empty()) {
        return {};
    }
    const fs::path input = fs::path(scratchDir) / "transcribe-in.txt";
    const fs::path output = fs::path(scratchDir) / "transcribe-out.txt";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            std::string line = texts[i];  // one line each: a line break would split it
            std::replace(line.begin(), line.end(), '\n', ' ');
            // Every text after the first is preceded by a line holding the separator in phoneme
            // brackets, so three texts give t1, separator, t2, separator, t3.
            out << (i == 0 ? "" : std::string("\n[[") + kSeparator + "]]\n") << line;
        }
        out << "\n";
        if (!out) {
            throw std::runtime_error(input.string() + ": cannot be written");
        }
    }
    // espeak-ng's -q speaks nothing aloud and -x writes the phoneme transcription to standard
    // output, which runProgram sends to the output file.
    const int status =
        runProgram({speechProgram, "-q", "-x", "-v", voice}, output.string(), input.string());
    if (status != 0) {
        throw std::runtime_error(speechProgram + " failed (status " + std::to_string(status) +
                                 ") transcribing with voice " + voice);
    }
    // Starts with one empty transcription for the first text; each separator line opens the next,
    // and the clause lines in between are joined with blanks.
    std::vector<std::string> result(1);
    for (const std::string& line : splitOn(readAll(output), '\n')) {
        const std::string clause = trimmed(line);
        if (clause == kSeparator) {
            result.emplace_back();
        } else if (!clause.empty()) {
            result.back() += (result.back().empty() ? "" : " ") + clause;
        }
    }
    // A different count means the separators did not come back one for one, so transcriptions
    // cannot be matched to their texts.
    if (result.size() != texts.size()) {
        throw std::runtime_error(speechProgram + " gave " + std::to_string(result.size()) +
                                 " transcriptions for " + std::to_string(texts.size()) +
                                 " texts with voice " + voice);
    }
    return result;
}

std::vector<std::string> checkPronunciation(const std::string& speechProgram,
                                            const std::string& voice,
                                            const std::vector<PhraseToCheck>& phrases,
                                            const PronunciationTable& table,
                                            const std::string& scratchDir) {
    // Phrases are transcribed as they will be spoken, with the given words already replaced.
    std::vector<std::string> spoken;
    spoken.reserve(phrases.size());
    for (const PhraseToCheck& phrase : phrases) {
        spoken.push_back(spokenText(phrase.phrase, table));
    }
    const std::vector<std::string> heard = transcribe(speechProgram, voice, spoken, scratchDir);

    std::vector<std::string> faults;
    // Entries of both kinds are checked, and an entry that no phrase contains is reported as well.
    for (const Pronunciation& entry : table) {
        const std::string expected = withoutPauses(entry.phonemes);
        bool used = false;
        for (std::size_t i = 0; i < phrases.size(); ++i) {
            // Occurrences in the written phrase, capitalised ones included, tell how often the
            // phonemes must appear among the transcription's words.
            const std::size_t wanted = wordPositions(phrases[i].phrase, entry.word).size();
            if (wanted == 0) {
                continue;
            }
            used = true;
            std::size_t found = 0;
            // Pauses are dropped from both the heard text and the expected phonemes, so a pause
            // the voice puts beside the word does not count as a difference.
            for (const std::string& word : words(withoutPauses(heard[i]))) {
                found += word == expected ? 1 : 0;
            }
            // The count only has to reach the wanted one; extra matches, such as the same phonemes
            // from another word, make no fault.
            if (found < wanted) {
                faults.push_back(phrases[i].where + ": \"" + entry.word + "\" is not spoken as " +
                                 entry.phonemes + " in \"" + phrases[i].phrase + "\": " + heard[i]);
            }
        }
        if (!used) {
            faults.push_back("\"" + entry.word + "\" (" + voice + ") is in no phrase");
        }
    }
    return faults;
}

}  // namespace lrv::content
