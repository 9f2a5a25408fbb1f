#pragma once
// The writing activity's judgement of a typed phrase, and what it shows of the difference. Pure:
// no window, no files.

#include <QString>
#include <QStringList>
#include <vector>

namespace lrv::activity {

struct SpellingCheck {
    bool right = false;
    // Right only through the substitutes of a keyboard without the taught language's letters
    // (German "ae", "oe", "ue", "ss" for "ä", "ö", "ü", "ß"): the right spelling is worth showing.
    bool substituted = false;
};

// Whether `typed` is `phrase` in the taught language `language` (the study set's line 5).
// Forgiven: capitals, spaces at the ends, several spaces for one, a space before punctuation, and
// the end punctuation (". ! ? …" at the end, "¿ ¡" at the start). In German a typed "ae", "oe",
// "ue" or "ss" stands for a phrase's "ä", "ö", "ü" or "ß" (not the other way round: "Maße" is no
// spelling of "Masse"). Anything else is wrong.
SpellingCheck checkSpelling(const QString& typed, const QString& phrase, const QString& language);

// One letter where the typed text and the right one part. Positions count characters from 0;
// -1 where the text has no letter there.
struct LetterDifference {
    enum class Kind { Wrong, Missing, Extra };
    Kind kind = Kind::Wrong;
    int typedAt = -1;
    int rightAt = -1;
};

// The letters (and digits) that differ between `typed` and `right`, in order, by the shortest
// alignment of the two; differences in capitals, spaces and punctuation are not counted, nor (in
// German) the substitutes above.
std::vector<LetterDifference> letterDifferences(const QString& typed, const QString& right,
                                                const QString& language);

// The letters of the taught language that an English or Spanish keyboard lacks, in the order of
// their buttons; none for English.
QStringList extraLetters(const QString& language);

}  // namespace lrv::activity
