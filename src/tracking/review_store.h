#pragma once
// The phrases a student should review now, read from the answers of the user database. Every
// reading of the review set goes through duePhrases(), so that another store of the answers (a
// server) needs only another version of this one function.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tracking/review_schedule.h"

namespace lrv::review {

// One student's answers phrase by phrase, each phrase's in the order they were recorded; the
// index idxAnswersDue serves it whole (data/answers.h).
inline constexpr const char* kStudentAnswersSql =
    "SELECT tSubjectFile, nPhrase, bRight, nDate, nTime FROM tblAnswers WHERE tName = ? "
    "ORDER BY tSubjectFile, nPhrase, pkAnswerID";

struct DuePhrase {
    std::string subjectFile;  // the installed subject's file name
    long long phrase = 0;     // pkPhraseNo in it
    int box = 0;
    LocalSeconds due = 0;
};

struct ReviewList {
    std::vector<DuePhrase> due;           // the most overdue first, at most `limit`
    int dueCount = 0;                     // every phrase due, also those past `limit`
    std::optional<LocalSeconds> nextDue;  // the earliest due moment of the phrases not due yet
    bool answered = false;                // whether the student answered any phrase at all
};

// One recorded answer as another store of the answers gives it.
struct StoredAnswer {
    std::string subjectFile;
    long long phrase = 0;
    bool right = false;
    std::string date;  // "YYYY-MM-DD"
    std::string time;  // "HH:MM:SS"
};

// Another store of the answers (the classroom server): the answers of student `name`, phrase by
// phrase, each phrase's in the order they were recorded; nullopt when they cannot be read now,
// and the user database's own rows are used instead.
using AnswerSource =
    std::function<std::optional<std::vector<StoredAnswer>>(const std::string& name)>;
// Chooses the store duePhrases() reads first; an empty source reads the user database only.
void setAnswerSource(AnswerSource source);

// Whether a phrase can still be studied (its subject and the phrase are still there); phrases it
// refuses are left out as if never answered.
using PhraseCheck = std::function<bool(const DuePhrase&)>;

// The phrases of student `name` (tName) that are due at `now`, the most overdue first (then by
// subject file and phrase number), at most `limit`, each accepted by `usable` (empty: all).
// Answers whose date or time, or whether they were right, cannot be read are left out, and so are
// rows whose phrase number is no whole number. `usable` is asked once about every phrase due,
// so that dueCount counts only those that can be studied. The answers come from the source set
// by setAnswerSource() when it gives them, else from the user database at `userDbPath` (creating
// tblAnswers when it is missing). Throws data::DbError.
ReviewList duePhrases(const std::string& userDbPath, const std::string& name, LocalSeconds now,
                      int limit, const PhraseCheck& usable = {});

}  // namespace lrv::review
