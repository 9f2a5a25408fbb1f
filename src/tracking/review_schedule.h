#pragma once
// When a phrase comes back for review. Each phrase of each student sits in one of six boxes:
// a wrong answer puts it in box 1, due at once; a right answer moves it up one box (box 6 stays
// box 6) and makes it due again 1, 2, 4, 8 or 16 days later (boxes 2 to 6). A phrase never
// answered is in no box and never due. Pure functions, no clock and no database.

#include <optional>
#include <string_view>
#include <vector>

namespace lrv::review {

// A moment of the local wall clock as the answers record it (nDate, nTime), counted in seconds
// from 1970-01-01 00:00:00 of that same clock: no time zone, so a day is always 86,400 seconds.
using LocalSeconds = long long;

inline constexpr int kBoxes = 6;
inline constexpr LocalSeconds kDay = 86400;

struct Answer {
    bool right = false;
    LocalSeconds when = 0;
};

struct PhraseState {
    int box = 0;  // 0: never answered
    LocalSeconds due = 0;
    bool answered() const { return box > 0; }
};

// Days a phrase waits in `box` (1..6) after the answer that put it there: 0, 1, 2, 4, 8, 16.
int daysInBox(int box);

// The state after one more answer.
PhraseState afterAnswer(PhraseState before, Answer answer);

// The state after a phrase's answers, oldest first (the order they were recorded in).
PhraseState stateAfter(const std::vector<Answer>& history);

// Whether the phrase is due at `now`: answered, and its due moment reached.
bool isDue(const PhraseState& state, LocalSeconds now);

// "YYYY-MM-DD" and "HH:MM:SS" as stored; nullopt when either is not such a valid date or time.
std::optional<LocalSeconds> parseLocal(std::string_view date, std::string_view time);

// The moment of a calendar date and a time of day (seconds since midnight).
LocalSeconds localSeconds(int year, unsigned month, unsigned day, int secondsOfDay);

struct CivilTime {
    int year = 1970;
    unsigned month = 1;
    unsigned day = 1;
    int secondsOfDay = 0;
};
CivilTime civilTime(LocalSeconds moment);

}  // namespace lrv::review
