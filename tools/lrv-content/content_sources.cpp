/*
 * Reads the hand-edited content folder into the builder's row types for one edition: captions,
 * messages, menu, tips, the offline page, the edition's subjects with their phrases,
 * pronunciations and virtual folders. Every text file goes through readFile and dataLines, and
 * every table also goes through tableRows, which pins the exact header and the column count of
 * each row. Each fault is thrown as ContentError, prefixed with "path:line: " where a line is
 * known. loadContent is the entry point: it loads the shared tables first, then resolves the
 * phrase folder through course.tsv and loads the subjects, which the virtual files then look up by
 * file name.
 */
#include "lrv-content/content_sources.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace lrv::content {

namespace fs = std::filesystem;

namespace {

// loadVirtualFile allows this many rows per virtual subject and throws on the next one; its error
// text spells out 10, so change both together.
constexpr std::size_t kMostPhrasesPerVirtualSubject = 10;
// Lives in the phrase folder beside the subject tables; loadSubjects exempts it from the
// unlisted-table check and loadContent hands it to loadPronunciations.
constexpr const char* kPronunciationFile = "pronunciation.tsv";

// Captions that name a folder or a file of the program folder.
constexpr int kFolderCaptions[] = {10, 11, 95};

// number keeps the position in the file, counting skipped lines too, so messages point at the
// right line.
struct Line {
    int number = 0;  // 1-based line number in the file
    std::vector<std::string> fields;
};

// Reads the whole file in binary, so a CR before each line end survives for dataLines to drop.
// offline.htm is read through here as well, so it also loses a leading byte order mark.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ContentError(path.string() + ": cannot be read");
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string bytes = text.str();
    // rfind at position 0 is a starts-with test, so only a mark at the very start is removed.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
        bytes.erase(0, 3);  // editors may add a byte order mark
    }
    return bytes;
}

// Always returns at least one part: "" gives {""}, and "a\tb\t" gives {"a", "b", ""}. A stray
// trailing TAB therefore becomes an extra empty column, and tableRows rejects it as a column count
// mismatch.
std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(separator, start);
        parts.push_back(line.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// The lines that carry data: comments ("#" first) and blank lines are skipped; a CR before
// the line end is dropped, so files saved with Windows line ends read the same.
std::vector<Line> dataLines(const fs::path& path, char separator) {
    const std::string text = readFile(path);
    std::vector<Line> lines;
    int number = 0;
    for (std::string raw : split(text, '\n')) {
        // Counted before the skip test, so comment and blank lines still advance the line number.
        ++number;
        if (!raw.empty() && raw.back() == '\r') {
            raw.pop_back();
        }
        // A line holding only "\r" is empty by now and is skipped; a line with blanks before "#"
        // is data, not a comment.
        if (raw.empty() || raw.front() == '#') {
            continue;
        }
        lines.push_back({number, split(raw, separator)});
    }
    return lines;
}

// Builds the "path:line: " prefix that starts most error messages.
std::string where(const fs::path& path, int line) {
    return path.string() + ":" + std::to_string(line) + ": ";
}

// A TSV table: the first data line is the header and must read exactly as expected
// (a misplaced column is the commonest slip when editing by hand).
std::vector<Line> tableRows(const fs::path& path, const std::vector<std::string>& header) {
    std::vector<Line> lines = dataLines(path, '\t');
    if (lines.empty()) {
        throw ContentError(path.string() + ": the file has no header line");
    }
    // Compared name by name, case included: "english" for "English" fails.
    if (lines.front().fields != header) {
        std::string expected;
        for (const std::string& name : header) {
            expected += (expected.empty() ? "" : " TAB ") + name;
        }
        throw ContentError(where(path, lines.front().number) + "the header must read: " + expected);
    }
    lines.erase(lines.begin());
    for (const Line& line : lines) {
        // Example: with a three-name header, the row "1\tHello" splits into 2 fields and throws
        // "expected 3 columns separated by TABs, found 2".
        if (line.fields.size() != header.size()) {
            throw ContentError(
                where(path, line.number) + "expected " + std::to_string(header.size()) +
                " columns separated by TABs, found " + std::to_string(line.fields.size()));
        }
    }
    return lines;
}

long long wholeNumber(const fs::path& path, const Line& line, const std::string& text) {
    long long value = 0;
    // from_chars takes an optional leading '-' but no '+' or blanks. The end check rejects
    // trailing text, so "12a" fails. A value beyond long long gives result_out_of_range and fails
    // as well.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        throw ContentError(where(path, line.number) + "\"" + text + "\" is not a whole number");
    }
    return value;
}

// Numbers in the first column must count 1, 2, 3 ... : the readers count on it.
void checkCounting(const fs::path& path, const std::vector<Line>& rows) {
    // Example: first-column values 1, 2, 4 throw at the third row with "number 4 found where 3 was
    // expected". A table with no rows passes.
    long long expected = 1;
    for (const Line& row : rows) {
        const long long number = wholeNumber(path, row, row.fields.front());
        if (number != expected) {
            throw ContentError(where(path, row.number) + "number " + std::to_string(number) +
                               " found where " + std::to_string(expected) +
                               " was expected (numbers count 1, 2, 3 ... without gaps)");
        }
        ++expected;
    }
}

void requireText(const fs::path& path, const Line& line, const std::string& text,
                 const std::string& what) {
    if (text.empty()) {
        throw ContentError(where(path, line.number) + what + " is empty");
    }
}

// The No column is only checked, not stored: the caption number is the position in the vector.
// Empty cells are kept as empty, non-null texts; captionFor rejects them only when that caption is
// asked for.
std::vector<CaptionRow> loadCaptions(const fs::path& path) {
    const std::vector<Line> rows = tableRows(path, {"No", "English", "Spanish"});
    checkCounting(path, rows);
    std::vector<CaptionRow> captions;
    for (const Line& row : rows) {
        captions.push_back({row.fields[1], row.fields[2]});
    }
    return captions;
}

// Reads messages.tsv or menu.tsv: English, Spanish, link, then bL1 ... bL5 as 1 or 0. Only
// menu.tsv demands a link; an empty link is stored as an empty text, not null.
std::vector<LinkRow> loadLinkRows(const fs::path& path, bool linkRequired) {
    std::vector<std::string> header = {"English", "Spanish", "link"};
    for (int level = 1; level <= kLevelCount; ++level) {
        header.push_back("bL" + std::to_string(level));
    }
    std::vector<LinkRow> result;
    for (const Line& row : tableRows(path, header)) {
        requireText(path, row, row.fields[0], "the English text");
        requireText(path, row, row.fields[1], "the Spanish text");
        if (linkRequired) {
            requireText(path, row, row.fields[2], "the link");
        }
        // The explicit {} replaces the allLevels() default, so only columns holding "1" add a
        // level.
        LinkRow link{row.fields[0], row.fields[1], row.fields[2], {}};
        for (int level = 1; level <= kLevelCount; ++level) {
            // bL1 ... bL5 sit in fields 3 ... 7. Example: flags 1 0 1 0 0 give levels {1, 3}.
            const std::string& flag = row.fields[2 + level];
            if (flag != "0" && flag != "1") {
                throw ContentError(where(path, row.number) + "bL" + std::to_string(level) +
                                   " must be 1 or 0, not \"" + flag + "\"");
            }
            if (flag == "1") {
                link.levels.push_back(level);
            }
        }
        result.push_back(std::move(link));
    }
    return result;
}

// tips/<program code>.txt, one tip a line. Every edition needs the same number: the tips
// table has one column per edition, and none of its cells may be null.
TipColumns loadTips(const fs::path& folder) {
    // Walks editions() in table order; the first file sets the count every later file must match.
    // Example: 12 tips in the first file and 11 in the next throws, naming both files and counts.
    TipColumns tips;
    std::size_t expected = 0;
    std::string firstFile;
    for (const Edition& edition : editions()) {
        const fs::path path = folder / (edition.programCode + ".txt");
        if (!fs::exists(path)) {
            throw ContentError(path.string() + ": missing (every edition needs its tips)");
        }
        std::vector<OptText>& column = tips[edition.programCode];
        // The NUL separator never occurs in a line, so each line stays one whole tip, TABs
        // included. Lines starting with "#" are skipped, so a tip cannot begin with "#".
        for (const Line& line : dataLines(path, '\0')) {
            column.emplace_back(line.fields.front());
        }
        if (column.empty()) {
            throw ContentError(path.string() + ": has no tips");
        }
        // firstFile doubles as a "first file seen" flag, which works because a file name is never
        // empty.
        if (firstFile.empty()) {
            expected = column.size();
            firstFile = path.filename().string();
        } else if (column.size() != expected) {
            throw ContentError(path.string() + ": has " + std::to_string(column.size()) +
                               " tips, " + firstFile + " has " + std::to_string(expected) +
                               " (every edition needs the same number)");
        }
    }
    return tips;
}

// A missing folder yields an empty list rather than an error, so an edition may have no virtual
// folder. Sorting the full paths fixes the order. The ".tsv" match is case-sensitive.
std::vector<fs::path> tsvFilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    if (!fs::is_directory(folder)) {
        return files;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".tsv") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Texts are taken as written: a blank at either end is a slip that would show in the windows
// and make an answer look wrong in the activities.
void requireTrimmed(const fs::path& path, const Line& line, const std::string& text,
                    const std::string& what) {
    // Only the plain blank 0x20 is tested; a no-break space at either end passes here.
    if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) {
        throw ContentError(where(path, line.number) + what + " \"" + text +
                           "\" starts or ends with a blank");
    }
}

// subjects/<program code>/course.tsv names the folder of content/phrases/ the edition teaches.
fs::path phraseFolderOf(const fs::path& root, const Edition& edition) {
    const fs::path course = root / "subjects" / edition.programCode / "course.tsv";
    if (!fs::exists(course)) {
        throw ContentError(course.string() +
                           ": missing (every edition names the phrases it teaches)");
    }
    // The file must hold a "Phrases" header and exactly one row whose value equals
    // edition.phraseFolder. It confirms the folder the editions table already fixes rather than
    // choosing it.
    const std::vector<Line> rows = tableRows(course, {"Phrases"});
    if (rows.size() != 1) {
        throw ContentError(course.string() + ": must name exactly one folder of phrases");
    }
    const std::string& folder = rows.front().fields.front();
    if (folder != edition.phraseFolder) {
        throw ContentError(where(course, rows.front().number) + "\"" + folder + "\" is not " +
                           edition.targetLanguage + ", the language " + edition.programCode +
                           " teaches (\"" + edition.phraseFolder + "\")");
    }
    return root / "phrases" / folder;
}

// One phrase table of the shared folder, with the translations of the learner's language.
// French phrases must keep their no-break spaces: a plain one lets a line break leave "?"
// alone at the start of a line.
std::vector<PhraseRow> loadPhraseTable(const fs::path& path, const Edition& edition) {
    // Every phrase table carries both learner languages. Only the phrase and the learner's
    // translation must be non-empty, but every text column after No is checked for end blanks,
    // including the other language's.
    const std::vector<Line> rows =
        tableRows(path, {"No", "Phrase", "English", "English2", "Spanish", "Spanish2"});
    if (rows.empty()) {
        throw ContentError(path.string() + ": the subject has no phrases");
    }
    checkCounting(path, rows);
    // Field 2 holds English and 3 English2, field 4 Spanish and 5 Spanish2. For example, a
    // Spanish-speaking edition such as lrveng reads fields 4 and 5.
    const std::size_t column = edition.learnerLanguage == "Spanish" ? 4 : 2;
    std::vector<PhraseRow> phrases;
    for (const Line& row : rows) {
        requireText(path, row, row.fields[1], "the phrase");
        requireText(path, row, row.fields[column],
                    "the " + edition.learnerLanguage + " translation");
        for (std::size_t field = 1; field < row.fields.size(); ++field) {
            requireTrimmed(path, row, row.fields[field], "the text");
        }
        // Only the phrase column is checked, and only for editions whose phrase folder is
        // "french".
        if (edition.phraseFolder == "french") {
            const std::string fault = frenchSpacingFault(row.fields[1]);
            if (!fault.empty()) {
                throw ContentError(where(path, row.number) + "\"" + row.fields[1] + "\": " + fault);
            }
        }
        // number 0 lets the builder number phrases by position, matching checkCounting; the empty
        // sound stores null.
        phrases.push_back({row.fields[1], row.fields[column], row.fields[column + 1], {}, 0});
    }
    return phrases;
}

std::string lowerAscii(std::string text) {
    // Casting to unsigned char keeps bytes above 0x7F valid arguments to tolower.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The subjects of the edition: subjects.tsv of its phrase folder lists them in course order
// with their titles; each has a phrase table <slug>.tsv beside it.
std::vector<SubjectSource> loadSubjects(const fs::path& root, const Edition& edition) {
    const fs::path folder = phraseFolderOf(root, edition);
    const fs::path list = folder / "subjects.tsv";
    const std::vector<Line> rows = tableRows(list, {"Slug", "English", "Spanish"});
    // Title column 1 is English and 2 Spanish, in the order of the "Slug", "English", "Spanish"
    // header.
    const std::size_t titleColumn = edition.learnerLanguage == "Spanish" ? 2 : 1;
    std::vector<SubjectSource> subjects;
    std::set<std::string> slugs;
    std::map<std::string, std::string> titles;  // file name in lower case -> title
    for (const Line& row : rows) {
        const std::string& slug = row.fields[0];
        const std::string& title = row.fields[titleColumn];
        requireText(list, row, slug, "the slug");
        requireText(list, row, title, "the " + edition.learnerLanguage + " title");
        requireTrimmed(list, row, title, "the title");
        // Slugs are compared exactly, so "Food" and "food" are two slugs here. The lower-cased
        // file-name check below still catches titles that differ only in case.
        if (!slugs.insert(slug).second) {
            throw ContentError(where(list, row.number) + "\"" + slug + "\" is listed twice");
        }
        SubjectSource subject;
        try {
            subject.fileName = subjectFileName(title, edition);
        } catch (const ContentError& error) {
            // Re-thrown with the list's path and line, because subjectFileName knows only the
            // title.
            throw ContentError(where(list, row.number) + error.what());
        }
        // Subject files are listed without regard to letter case.
        const auto [other, added] = titles.emplace(lowerAscii(subject.fileName), title);
        if (!added) {
            throw ContentError(where(list, row.number) + "\"" + title +
                               "\" makes the same file name as \"" + other->second + "\"");
        }
        const fs::path table = folder / (slug + ".tsv");
        if (!fs::exists(table)) {
            throw ContentError(where(list, row.number) + table.string() + " is missing");
        }
        subject.sourcePath = table.string();
        subject.phrases = loadPhraseTable(table, edition);
        subjects.push_back(std::move(subject));
    }
    // A table that the list forgets would silently not be shipped.
    for (const fs::path& table : tsvFilesIn(folder)) {
        if (table.filename() != "subjects.tsv" && table.filename() != kPronunciationFile &&
            !slugs.count(table.stem().string())) {
            throw ContentError(table.string() + ": not listed in " + list.string());
        }
    }
    // Checked last, so a list with no rows but leftover tables reports the unlisted table instead.
    if (subjects.empty()) {
        throw ContentError(list.string() + ": lists no subject");
    }
    return subjects;
}

// byFile keys are full subject file names with their language suffix, matched exactly and
// case-sensitively. The pointers point into `subjects`, which must not change while this runs.
VirtualFileSource loadVirtualFile(const fs::path& path, const Edition& edition,
                                  const std::vector<SubjectSource>& subjects) {
    std::map<std::string, const SubjectSource*> byFile;
    for (const SubjectSource& subject : subjects) {
        byFile[subject.fileName] = &subject;
    }
    // The main window shows a virtual folder by its file name as it stands, unlike a subject,
    // whose underscores it shows as blanks.
    if (path.stem().string().find('_') != std::string::npos) {
        throw ContentError(path.string() + ": a virtual folder is shown by its file name as it " +
                           "stands: write blanks in it, not \"_\"");
    }
    VirtualFileSource file;
    // Example: "Favourites.tsv" becomes "Favourites.v" followed by the edition's languageCode.
    file.fileName = path.stem().string() + ".v" + edition.languageCode;
    for (const Line& row : tableRows(path, {"Subject", "File", "No"})) {
        requireText(path, row, row.fields[0], "the virtual subject's name");
        const auto found = byFile.find(row.fields[1]);
        if (found == byFile.end()) {
            throw ContentError(where(path, row.number) + "\"" + row.fields[1] +
                               "\" is not a subject of this edition");
        }
        const long long number = wholeNumber(path, row, row.fields[2]);
        const std::vector<PhraseRow>& phrases = found->second->phrases;
        // Valid numbers run from 1 to the table's size; checkCounting made phrase n sit at index n
        // - 1.
        if (number < 1 || number > static_cast<long long>(phrases.size())) {
            throw ContentError(where(path, row.number) + row.fields[1] + " has no phrase " +
                               row.fields[2]);
        }
        // Rows naming the same virtual subject are gathered into one entry even when they are not
        // adjacent. Subjects keep the order of their first row, and phrases the order of their
        // rows.
        auto subject =
            std::find_if(file.subjects.begin(), file.subjects.end(),
                         [&](const VirtualSubjectRow& s) { return s.name == row.fields[0]; });
        if (subject == file.subjects.end()) {
            file.subjects.push_back({row.fields[0], {}});
            subject = std::prev(file.subjects.end());
        }
        // Tested before the push, so 10 rows pass and the 11th throws.
        if (subject->phrases.size() >= kMostPhrasesPerVirtualSubject) {
            throw ContentError(where(path, row.number) + "\"" + row.fields[0] +
                               "\" would hold more than 10 phrases");
        }
        // Texts are copied from the source phrase; a VirtualPhraseRow has no sound field.
        const PhraseRow& source = phrases[static_cast<std::size_t>(number - 1)];
        subject->phrases.push_back(
            {row.fields[1], number, source.phrase, source.translation, source.translation2});
    }
    // A file holding only its header is rejected.
    if (file.subjects.empty()) {
        throw ContentError(path.string() + ": holds no virtual subject");
    }
    return file;
}

}  // namespace

// Built once, on first use, and kept for the rest of the run, so findEdition's pointers stay
// valid. Its order matters: loadTips measures the other tip files against the first edition's.
const std::vector<Edition>& editions() {
    static const std::vector<Edition> table = {
        {"lrvspa", "English", "Spanish", "spa", "es", "spanish"},
        {"lrvfre", "English", "French", "fre", "fr", "french"},
        {"lrvger", "English", "German", "ger", "de", "german"},
        {"lrvita", "English", "Italian", "ita", "it", "italian"},
        {"lrveng", "Spanish", "English", "eng", "en", "english"},
        {"lrvfra", "Spanish", "French", "fra", "fr", "french"},
        {"lrvale", "Spanish", "German", "ale", "de", "german"},
        {"lrvito", "Spanish", "Italian", "ito", "it", "italian"},
    };
    return table;
}

// Exact, case-sensitive match; an unknown code gives nullptr.
const Edition* findEdition(const std::string& programCode) {
    for (const Edition& edition : editions()) {
        if (edition.programCode == programCode) {
            return &edition;
        }
    }
    return nullptr;
}

// Returns an empty string when the spacing is right, otherwise the message for the first fault. It
// scans UTF-8 bytes: the ASCII marks never occur inside a multi-byte sequence, and endsWith(at,
// kNoBreak) tests the two bytes just before position at. The narrow space is looked for in the
// whole phrase first.
std::string frenchSpacingFault(const std::string& phrase) {
    static const std::string kNoBreak = "\u00a0";
    static const std::string kNarrowNoBreak = "\u202f";
    static const std::string kOpenQuote = "\u00ab";
    static const std::string kCloseQuote = "\u00bb";
    if (phrase.find(kNarrowNoBreak) != std::string::npos) {
        return "use the no-break space U+00A0, not the narrow one U+202F";
    }
    // The '\0' guard matters because strchr also finds the terminating NUL of marks.
    const auto oneOf = [](const char* marks, char c) {
        return c != '\0' && std::strchr(marks, c) != nullptr;
    };
    const auto endsWith = [&](std::size_t end, const std::string& part) {
        return end >= part.size() && phrase.compare(end - part.size(), part.size(), part) == 0;
    };
    for (std::size_t at = 0; at < phrase.size(); ++at) {
        const char c = phrase[at];
        const bool high = c == '!' || c == '?' || c == ';' || c == ':';
        // Example: "Ça va ?" with a plain blank fails at "?". In "Quoi ?!", with a no-break space
        // before "?", the "!" passes because a "!" or "?" stands right before it.
        if (high && !endsWith(at, kNoBreak) && !(at > 0 && oneOf("!?", phrase[at - 1]))) {
            return std::string("put a no-break space (U+00A0) before \"") + c + "\"";
        }
        if (phrase.compare(at, kCloseQuote.size(), kCloseQuote) == 0 && !endsWith(at, kNoBreak)) {
            return "put a no-break space (U+00A0) before \"\u00bb\"";
        }
        if (phrase.compare(at, kOpenQuote.size(), kOpenQuote) == 0 &&
            phrase.compare(at + kOpenQuote.size(), kNoBreak.size(), kNoBreak) != 0) {
            return "put a no-break space (U+00A0) after \"\u00ab\"";
        }
        // Each no-break space must stand before a mark or "»", or after "«", and no plain blank
        // may precede it.
        if (phrase.compare(at, kNoBreak.size(), kNoBreak) == 0) {
            const std::size_t next = at + kNoBreak.size();
            const bool beforeMark = next < phrase.size() && oneOf("!?;:", phrase[next]);
            const bool beforeQuote = phrase.compare(next, kCloseQuote.size(), kCloseQuote) == 0;
            if (!beforeMark && !beforeQuote && !endsWith(at, kOpenQuote)) {
                return "a no-break space (U+00A0) stands only before \"!\", \"?\", \";\", "
                       "\":\" and \"\u00bb\" and after \"\u00ab\"";
            }
            if (endsWith(at, " ")) {
                return "a blank stands before the no-break space";
            }
        }
    }
    return {};
}

std::string subjectFileName(const std::string& title, const Edition& edition) {
    // Rejects titles that cannot become one file name. '_' is refused because blanks turn into
    // underscores that the main window shows as blanks again, so a written underscore would not
    // come back. Bytes above 0x7F pass, so UTF-8 titles work.
    if (title.empty() || title.front() == '.' || title.find('/') != std::string::npos ||
        std::any_of(title.begin(), title.end(),
                    [](unsigned char c) { return c < 0x20 || c == 0x7f || c == '_'; })) {
        throw ContentError("the title \"" + title +
                           "\" cannot be a file name (no \"/\", \"_\", control characters or "
                           "leading \".\")");
    }
    // Example: "At the Bank" becomes "At_the_Bank." followed by edition.languageCode.
    std::string name = title;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name + "." + edition.languageCode;
}

std::string captionFor(const ContentSources& content, const Edition& edition, int number) {
    // Caption numbers are 1-based positions in captions.tsv.
    if (number < 1 || number > static_cast<int>(content.captions.size())) {
        throw ContentError("captions.tsv has no caption " + std::to_string(number));
    }
    const CaptionRow& row = content.captions[static_cast<std::size_t>(number - 1)];
    // The Spanish text serves Spanish-speaking learners; every other edition uses the English
    // text.
    const OptText& text = edition.learnerLanguage == "Spanish" ? row.spanish : row.english;
    // Null and empty are rejected alike, so callers always get usable text.
    if (!text || text->empty()) {
        throw ContentError("captions.tsv: caption " + std::to_string(number) + " in " +
                           edition.learnerLanguage + " is empty");
    }
    return *text;
}

ContentSources loadContent(const std::string& contentDir, const Edition& edition) {
    const fs::path root(contentDir);
    // Each missing table file fails inside readFile with "cannot be read"; a missing tips file
    // gets its own message in loadTips.
    if (!fs::is_directory(root)) {
        throw ContentError(contentDir + ": no such content folder");
    }
    ContentSources content;
    content.captions = loadCaptions(root / "captions.tsv");
    content.messages = loadLinkRows(root / "messages.tsv", false);
    content.menu = loadLinkRows(root / "menu.tsv", true);
    content.tips = loadTips(root / "tips");
    content.offlinePage = readFile(root / "offline.htm");

    // Checked for every edition, not only the one being loaded, so one bad caption in the shared
    // captions.tsv stops every edition.
    for (const int number : kFolderCaptions) {
        for (const Edition& any : editions()) {
            const std::string name = captionFor(content, any, number);
            if (name == "." || name == ".." || name.find('/') != std::string::npos) {
                throw ContentError("captions.tsv: caption " + std::to_string(number) +
                                   " names a file or folder and cannot be \"" + name + "\"");
            }
        }
    }

    // Must come before the virtual files: loadVirtualFile resolves its rows against these
    // subjects. phraseFolderOf reads course.tsv again for the pronunciation path.
    content.subjects = loadSubjects(root, edition);
    content.pronunciations =
        loadPronunciations((phraseFolderOf(root, edition) / kPronunciationFile).string());
    // Each .tsv in virtual/<program code>, in sorted order, becomes one virtual folder; a missing
    // folder adds none.
    for (const fs::path& path : tsvFilesIn(root / "virtual" / edition.programCode)) {
        content.virtualFiles.push_back(loadVirtualFile(path, edition, content.subjects));
    }
    return content;
}

}  // namespace lrv::content
