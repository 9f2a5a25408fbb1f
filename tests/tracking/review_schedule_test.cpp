// The review schedule: six boxes, the wait of each, histories of answers, and the stored date
// and time it reads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tracking/review_schedule.h"

namespace lrv::review {
namespace {

constexpr LocalSeconds kT = 1'000'000'000;  // any moment

// A right answer moves the phrase up one box and a wrong one sends it back to box 1, due at once.
// The wait doubles from one day in box 2 to 16 days in box 6, and box 6 is the top box. A
// never-answered phrase starts below box 1, so a right first answer lands straight in box 2.
TEST(ReviewSchedule, EachAnswerMovesThePhraseAsTheBoxesSay) {
    struct Case {
        const char* what;
        PhraseState before;
        bool right;
        int box;
        LocalSeconds wait;  // from the answer to the moment it is due
    };
    const Case cases[] = {
        {"never answered, wrong", {}, false, 1, 0},
        {"never answered, right", {}, true, 2, kDay},
        {"box 1, right", {1, kT}, true, 2, kDay},
        {"box 2, right", {2, kT}, true, 3, 2 * kDay},
        {"box 3, right", {3, kT}, true, 4, 4 * kDay},
        {"box 4, right", {4, kT}, true, 5, 8 * kDay},
        {"box 5, right", {5, kT}, true, 6, 16 * kDay},
        {"box 6 stays box 6", {6, kT}, true, 6, 16 * kDay},
        {"box 6, wrong", {6, kT}, false, 1, 0},
        {"box 3, wrong", {3, kT}, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer comes five days and 77 seconds after the old due moment, so the expected due
        // shows that the wait is counted from the answer and not from the old due. For example,
        // box 3 right gives kT + 5 days + 77 s + 4 days.
        const LocalSeconds when = kT + 5 * kDay + 77;
        const PhraseState after = afterAnswer(c.before, {c.right, when});
        EXPECT_EQ(after.box, c.box);
        EXPECT_EQ(after.due, when + c.wait);
    }
}

// stateAfter applies each answer in vector order. Two right answers give box 2, due kT + 1 day,
// then box 3, due kT + 1 day + 2 days = kT + 3 days.
TEST(ReviewSchedule, AHistoryIsReadInTheOrderItWasRecorded) {
    struct Case {
        const char* what;
        std::vector<Answer> history;
        int box;
        LocalSeconds due;
        bool dueAtLastAnswer;
    };
    const Case cases[] = {
        {"no answers: in no box, never due", {}, 0, 0, false},
        {"wrong: due at once", {{false, kT}}, 1, kT, true},
        {"right twice", {{true, kT}, {true, kT + kDay}}, 3, kT + 3 * kDay, false},
        {"right, right, wrong: back to box 1",
         {{true, kT}, {true, kT + kDay}, {false, kT + 3 * kDay}},
         1,
         kT + 3 * kDay,
         true},
        {"wrong, then right", {{false, kT}, {true, kT + 60}}, 2, kT + 60 + kDay, false},
        {"seven right answers end in box 6",
         {{true, kT}, {true, kT}, {true, kT}, {true, kT}, {true, kT}, {true, kT}, {true, kT}},
         6,
         kT + 16 * kDay,
         false},
        // The order recorded counts, not the dates (a clock set back must not reorder them).
        {"a later record with an earlier date",
         {{true, kT}, {false, kT - kDay}},
         1,
         kT - kDay,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PhraseState state = stateAfter(c.history);
        EXPECT_EQ(state.box, c.box);
        EXPECT_EQ(state.due, c.due);
        // An empty history has no last answer, so kT serves as the moment to test.
        const LocalSeconds last = c.history.empty() ? kT : c.history.back().when;
        EXPECT_EQ(isDue(state, last), c.dueAtLastAnswer);
    }
}

// The due moment itself counts: one second before it the phrase is not due, and at it the phrase
// is.
TEST(ReviewSchedule, DueFromTheMomentItsWaitEnds) {
    const PhraseState state = afterAnswer({}, {true, kT});
    EXPECT_FALSE(isDue(state, kT + kDay - 1));
    EXPECT_TRUE(isDue(state, kT + kDay));
    // The default state has due 0 and is still not due a thousand days on, so isDue depends on
    // more than comparing due with now.
    EXPECT_FALSE(isDue(PhraseState{}, kT + 1000 * kDay)) << "never answered, never due";
}

// Only YYYY-MM-DD and HH:MM:SS with zero-padded fields are read. The date must exist, so February
// 29 passes only in leap years, and the hour must be below 24. The result counts seconds from
// 1970-01-01 00:00:00.
TEST(ReviewSchedule, StoredDatesAndTimesAreReadOrRefused) {
    struct Case {
        const char* date;
        const char* time;
        bool ok;
        LocalSeconds expected;
    };
    const Case cases[] = {
        {"1970-01-01", "00:00:00", true, 0},
        {"1970-01-02", "00:00:01", true, kDay + 1},
        {"2026-03-02", "09:30:00", true, localSeconds(2026, 3, 2, 9 * 3600 + 30 * 60)},
        {"2024-02-29", "23:59:59", true, localSeconds(2024, 3, 1, 0) - 1},
        {"2025-02-29", "10:00:00", false, 0},
        {"2026-13-01", "10:00:00", false, 0},
        {"2026-03-02", "24:00:00", false, 0},
        {"2026-03-02", "9:30:00", false, 0},
        {"02/03/2026", "09:30:00", false, 0},
        {"2026-03-02", "", false, 0},
        {"", "09:30:00", false, 0},
        {"2026-0a-02", "09:30:00", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.time);
        const auto parsed = parseLocal(c.date, c.time);
        ASSERT_EQ(parsed.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*parsed, c.expected);
            // civilTime must turn the seconds back into the same calendar day, so printing year,
            // month and day reproduces the stored date text.
            const CivilTime back = civilTime(*parsed);
            char text[32];
            std::snprintf(text, sizeof text, "%04d-%02u-%02u", back.year, back.month, back.day);
            EXPECT_EQ(std::string(text), c.date);
        }
    }
    // The day after the last of February is the first of March in a leap year too.
    EXPECT_EQ(localSeconds(2024, 2, 29, 0) + kDay, localSeconds(2024, 3, 1, 0));
}

}  // namespace
}  // namespace lrv::review
