/*
 * Works out a phrase's review box and due moment by passing its answers, in order, through
 * afterAnswer. It also converts between the stored date and time text, calendar dates and
 * LocalSeconds using the std::chrono civil calendar. parseLocal checks shape, digits and ranges
 * before it converts. civilTime is the inverse of localSeconds for any moment, including moments
 * before 1970.
 */
#include "tracking/review_schedule.h"

#include <algorithm>
#include <charconv>
#include <chrono>

namespace lrv::review {

namespace {

// True only when the `length` characters from `at` are all decimal digits and parse as an int. The
// bound check comes first so no read runs past the view. The digit check also rejects a leading
// minus, which from_chars would accept.
bool readNumber(std::string_view text, size_t at, size_t length, int& out) {
    if (at + length > text.size()) {
        return false;
    }
    const char* first = text.data() + at;
    const char* last = first + length;
    if (!std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    return std::from_chars(first, last, out).ptr == last;
}

}  // namespace

int daysInBox(int box) {
    // For b of 2 or more, box b waits 2^(b-2) days; box 1 waits none. Boxes outside 1..6 are
    // clamped, so box 0 reads as box 1 and box 9 as box 6.
    static constexpr int kDays[kBoxes] = {0, 1, 2, 4, 8, 16};
    return kDays[std::clamp(box, 1, kBoxes) - 1];
}

PhraseState afterAnswer(PhraseState before, Answer answer) {
    PhraseState after;
    // A never-answered phrase (box 0) counts as box 1 here. So a right answer at moment t gives
    // box 2, due at t + 86400, and a wrong answer gives box 1, due at t.
    after.box = answer.right ? std::min(std::max(before.box, 1) + 1, kBoxes) : 1;
    after.due = answer.when + LocalSeconds(daysInBox(after.box)) * kDay;
    return after;
}

PhraseState stateAfter(const std::vector<Answer>& history) {
    PhraseState state;
    for (const Answer& answer : history) {
        state = afterAnswer(state, answer);
    }
    return state;
}

bool isDue(const PhraseState& state, LocalSeconds now) {
    return state.answered() && state.due <= now;
}

LocalSeconds localSeconds(int year, unsigned month, unsigned day, int secondsOfDay) {
    using namespace std::chrono;
    const sys_days days{std::chrono::year(year) / std::chrono::month(month) /
                        std::chrono::day(day)};
    // For example, 2024-01-02 with secondsOfDay 10 is day 19724, so the result is 19724 * 86400 +
    // 10 = 1704153610.
    return LocalSeconds(days.time_since_epoch().count()) * kDay + secondsOfDay;
}

std::optional<LocalSeconds> parseLocal(std::string_view date, std::string_view time) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (date.size() != 10 || date[4] != '-' || date[7] != '-' || time.size() != 8 ||
        time[2] != ':' || time[5] != ':' || !readNumber(date, 0, 4, y) ||
        !readNumber(date, 5, 2, mo) || !readNumber(date, 8, 2, d) || !readNumber(time, 0, 2, h) ||
        !readNumber(time, 3, 2, mi) || !readNumber(time, 6, 2, s)) {
        return std::nullopt;
    }
    const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(unsigned(mo)),
                                          std::chrono::day(unsigned(d))};
    // ok() rejects impossible dates such as 2023-02-29. The time fields are checked by hand, so a
    // second of 60 is refused.
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59) {
        return std::nullopt;
    }
    return localSeconds(y, unsigned(mo), unsigned(d), h * 3600 + mi * 60 + s);
}

CivilTime civilTime(LocalSeconds moment) {
    using namespace std::chrono;
    // Division truncates toward zero, so a negative remainder is moved up by one day. For example,
    // -1 gives days -1 and rest 86399, which is 1969-12-31 at 23:59:59.
    LocalSeconds days = moment / kDay;
    LocalSeconds rest = moment % kDay;
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    return {int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()), int(rest)};
}

}  // namespace lrv::review
