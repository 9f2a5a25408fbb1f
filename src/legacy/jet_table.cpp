/*
 * Puts the rows of a table read from the earlier format into a fixed order, and turns its date
 * values into text. sortRows orders rows by the primary-key columns in key position, comparing
 * each by its column's kind. It breaks ties by the page and slot where the earlier engine's scan
 * meets the row, so the same file always gives the same order. The date functions split a day
 * count into whole days from 1899-12-30 and seconds of the day. They then go through days since
 * 1970 to a calendar date.
 */
#include "legacy/jet_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lrv::legacy {
namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Counting the year from March puts the leap day at its end, so the day of the year follows
    // from one formula. For example, 1899-12-30 gives -25569.
    y -= m <= 2 ? 1 : 0;
    // 400 years repeat exactly (146097 days). Rounding the era down also for negative years keeps
    // yoe within 0..399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
    // This is the inverse. It shifts to a count from the March that begins year 0, finds the era,
    // the year within it and the day within that year, and turns the March-based month back into a
    // civil month and year.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2 ? 1 : 0;
}

struct Split {
    long long day = 0;  // days since 1899-12-30
    long long seconds = 0;
};

// The earlier format counts whole days from 1899-12-30 and keeps the time of day as the
// fraction's absolute value, also before that day (-1.25 is 1899-12-29 06:00).
Split split(double days) {
    // NaN and infinities read as day zero at midnight, that is 1899-12-30.
    if (!std::isfinite(days)) {
        return {};
    }
    days = std::clamp(days, -657434.0, 2958465.99999);  // years 100 to 9999, as it allowed
    Split s;
    // trunc goes toward zero. So -1.25 gives day -1 and a fraction of 0.25, which is 21600
    // seconds: 1899-12-29 06:00.
    const double whole = std::trunc(days);
    s.day = static_cast<long long>(whole);
    s.seconds = std::llround(std::fabs(days - whole) * 86400.0);
    // Rounding can reach a whole day. For example, 0.999999 days is 86399.9 seconds and rounds to
    // 86400, which becomes day 1 at 00:00:00.
    if (s.seconds >= 86400) {
        s.seconds -= 86400;
        s.day += 1;
    }
    return s;
}

std::string dateText(long long day) {
    long long y = 0;
    unsigned m = 0;
    unsigned d = 0;
    civilFromDays(day + daysFromCivil(1899, 12, 30), y, m, d);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", y, m, d);
    return buffer;
}

std::string timeText(long long seconds) {
    char buffer[64];
    // split keeps seconds within 0..86399, so the hours never pass 23.
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return buffer;
}

int compareValues(const JetValue& a, const JetValue& b, ValueKind kind) {
    if (a.isNull || b.isNull) {
        // b.isNull - a.isNull is 1 when only b is non-null and -1 when only a is, and two nulls
        // compare equal.
        return static_cast<int>(b.isNull) - static_cast<int>(a.isNull);  // nulls first
    }
    switch (kind) {
        case ValueKind::Integer:
            return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
        case ValueKind::Real:
        case ValueKind::DateTime:
            return a.real < b.real ? -1 : (a.real > b.real ? 1 : 0);
        case ValueKind::Text:
        case ValueKind::Bytes:
            // Texts and binaries compare byte by byte, with no collation.
            return a.bytes.compare(b.bytes);
    }
    return 0;
}

}  // namespace

void sortRows(JetTable& table) {
    std::vector<std::pair<int, size_t>> key;  // (position in the key, column)
    for (size_t c = 0; c < table.columns.size(); ++c) {
        if (table.columns[c].keyPosition > 0) {
            key.emplace_back(table.columns[c].keyPosition, c);
        }
    }
    // The pairs sort by key position first, so the key's columns are compared in the key's order
    // rather than the table's.
    std::sort(key.begin(), key.end());
    // A table with no key has an empty list, and its rows fall through to page and slot alone.
    std::stable_sort(table.rows.begin(), table.rows.end(), [&](const JetRow& a, const JetRow& b) {
        for (const auto& [position, c] : key) {
            const int order = compareValues(a.values[c], b.values[c], table.columns[c].kind);
            if (order != 0) {
                return order < 0;
            }
        }
        if (a.homePage != b.homePage) {
            return a.homePage < b.homePage;
        }
        return a.homeSlot < b.homeSlot;
    });
}

std::string formatJetDate(double days) {
    const Split s = split(days);
    // For example, 2.5 gives "1900-01-01 12:00:00", 0.5 gives "12:00:00" and 2.0 gives
    // "1900-01-01".
    if (s.seconds == 0) {
        return dateText(s.day);
    }
    if (s.day == 0) {
        return timeText(s.seconds);
    }
    return dateText(s.day) + " " + timeText(s.seconds);
}

std::string formatJetDateOnly(double days) {
    return dateText(split(days).day);
}

std::string formatJetTimeOnly(double days) {
    return timeText(split(days).seconds);
}

}  // namespace lrv::legacy
