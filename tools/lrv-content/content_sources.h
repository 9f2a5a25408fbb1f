#pragma once

// The text sources of the course content (see docs/content.md) and their checks.

#include <stdexcept>
#include <string>
#include <vector>

#include "lrv-content/content_builder.h"
#include "lrv-content/pronunciation.h"

namespace lrv::content {

// What the content tool needs to know of an edition.
struct Edition {
    std::string programCode;
    std::string learnerLanguage;  // "English" or "Spanish": the caption column
    std::string targetLanguage;
    std::string languageCode;  // extension of subject files
    std::string voice;         // speech voice of the taught language
    std::string phraseFolder;  // folder of content/phrases/ with the taught language's tables
};

const std::vector<Edition>& editions();  // the eight editions, in their fixed order
// The edition of a program code (exact match), or nullptr.
const Edition* findEdition(const std::string& programCode);

// A mistake in the content sources; the text names the file and line.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SubjectSource {
    std::string fileName;  // as shipped: the title in the learner's language, "Food_and_drink.ger"
    std::string sourcePath;
    std::vector<PhraseRow> phrases;  // without sounds
};

struct VirtualFileSource {
    std::string fileName;                     // as shipped: "Starter pack.vger"
    std::vector<VirtualSubjectRow> subjects;  // texts copied from the subjects
};

struct ContentSources {
    std::vector<CaptionRow> captions;
    std::vector<LinkRow> messages;
    std::vector<LinkRow> menu;
    TipColumns tips;
    std::vector<SubjectSource> subjects;
    PronunciationTable pronunciations;  // of the taught language; used when speaking
    std::vector<VirtualFileSource> virtualFiles;
    std::string offlinePage;  // the page's bytes
};

// The file name of a subject titled `title` in an edition: blanks become underscores (the
// program shows underscores as blanks), letters and accents stay: "La hora y los días" ->
// "La_hora_y_los_días.ale". Throws ContentError for a title that cannot be a file name.
std::string subjectFileName(const std::string& title, const Edition& edition);

// French puts a no-break space (U+00A0, the one kind used throughout) before "!", "?", ";" and
// ":", and after "«" and before "»". Returns what is wrong with a French phrase in that
// respect, or an empty text when nothing is.
std::string frenchSpacingFault(const std::string& phrase);

// Reads and checks every source of the content folder for an edition. The template parts
// (captions, messages, tips of all eight editions, menu) are shared by all editions; the
// subjects come from the shared phrase tables that the edition's course file
// (subjects/<program code>/course.tsv) names, with titles and translations in the learner's
// language, and the pronunciation table beside them; the virtual subjects are those of the
// edition's program code. Throws ContentError naming the file and line of the first mistake.
ContentSources loadContent(const std::string& contentDir, const Edition& edition);

// A caption in the learner language of the edition; throws ContentError when the table
// does not reach the number or the text is empty.
std::string captionFor(const ContentSources& content, const Edition& edition, int number);

}  // namespace lrv::content
