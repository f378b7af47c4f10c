/*
 * Converts civil times to and from milliseconds since 1970 UTC, and writes and parses the clock's
 * texts. With a fixed offset both directions are plain arithmetic on a day count; in the machine's
 * zone mktime gives the UTC seconds, and localtime_r gives only the offset for the way back. The
 * parsers move a Reader over the text from left to right and accept it only when AtEnd finds
 * nothing left over. Nothing is kept between calls apart from the system's own zone data.
 */
#include "ClockText.h"

#include <cstdio>
#include <ctime>

namespace {

// Rounds down where plain division rounds towards zero, so times before 1970 keep a remainder of 0
// or more: FloorDiv(-1, 1000) is -1, leaving 999. The callers pass a positive b.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // The year is counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    int64_t era = FloorDiv(y, 400);
    int64_t yoe = y - era * 400;
    // Day of the March-based year. 1 January is month 10 there: (153 * 10 + 2) / 5 = 306 days
    // after 1 March.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years, or 146097 days. 719468 makes 1970-01-01 day 0: 4 * 146097 + 135080 -
    // 719468.
    return era * 146097 + doe - 719468;
}

// Sets only the date; the time of day in t is left alone.
void CivilFromDays(int64_t z, CivilTime& t) {
    z += 719468;
    int64_t era = FloorDiv(z, 146097);
    int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters on the era's final
    // day, 146096, which would otherwise come out as year 400 instead of 399.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    t.nDay = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.nMonth = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.nYear = static_cast<int>(yoe + era * 400 + (t.nMonth <= 2));
}

// A small reader over the typed text.
struct Reader {
    // A view and an index, so copying a Reader is a cheap way to try one reading and go back to
    // another.
    std::string_view s;
    size_t i = 0;

    void SkipBlanks() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
    }
    bool Eat(char c) {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    // minDigits..maxDigits decimal digits.
    std::optional<int64_t> Number(size_t minDigits, size_t maxDigits) {
        // Stops after maxDigits and leaves further digits unread, for the caller's next Eat or
        // AtEnd to refuse. The digits read stay consumed on failure too.
        size_t start = i;
        int64_t v = 0;
        while (i < s.size() && i - start < maxDigits && s[i] >= '0' && s[i] <= '9')
            v = v * 10 + (s[i++] - '0');
        if (i - start < minDigits)
            return std::nullopt;
        return v;
    }
    bool AtEnd() {
        SkipBlanks();
        return i == s.size();
    }
};

// "hh:mm:ss[.m[m[m]]]" with maxHourDigits for the hours; fills the time of day of t.
bool ReadClock(Reader& r, size_t maxHourDigits, CivilTime& t, int64_t* pHours = nullptr) {
    // With pHours the hours are a count of any size the digits allow, returned there while t.nHour
    // becomes 0; without it they are an hour of the day, at most 23.
    auto h = r.Number(1, maxHourDigits);
    if (!h || !r.Eat(':'))
        return false;
    auto m = r.Number(2, 2);
    if (!m || !r.Eat(':'))
        return false;
    auto s = r.Number(2, 2);
    if (!s || *m > 59 || *s > 59)
        return false;
    int ms = 0;
    if (r.Eat('.')) {
        size_t start = r.i;
        auto f = r.Number(1, 3);
        if (!f)
            return false;
        ms = static_cast<int>(*f);
        // Scales by the digits typed, not by the value: ".5" is 500 ms, ".05" is 50 ms.
        for (size_t n = r.i - start; n < 3; ++n)
            ms *= 10;
    }
    if (pHours)
        *pHours = *h;
    else if (*h > 23)
        return false;
    t.nHour = static_cast<int>(pHours ? 0 : *h);
    t.nMinute = static_cast<int>(*m);
    t.nSecond = static_cast<int>(*s);
    t.nMillisecond = ms;
    return true;
}

} // namespace

std::optional<int64_t> CivilToUtcMs(const CivilTime& t, const RecorderZone& zone) {
    if (!IsValidCivilTime(t))
        return std::nullopt;
    int64_t seconds;
    if (zone.bMachine) {
        std::tm tm{};
        tm.tm_year = t.nYear - 1900;
        tm.tm_mon = t.nMonth - 1;
        tm.tm_mday = t.nDay;
        tm.tm_hour = t.nHour;
        tm.tm_min = t.nMinute;
        tm.tm_sec = t.nSecond;
        // Leaves it to mktime to decide whether summer time applies.
        tm.tm_isdst = -1;
        std::time_t when = std::mktime(&tm);
        if (when == static_cast<std::time_t>(-1) && tm.tm_year != 69)
            return std::nullopt;
        seconds = when;
    } else {
        // Local time is ahead of UTC by the offset, so it is subtracted: 03:00 at +180 minutes is
        // 00:00 UTC.
        seconds = DaysFromCivil(t.nYear, t.nMonth, t.nDay) * 86400 + t.nHour * 3600 +
                  t.nMinute * 60 + t.nSecond - int64_t{zone.nOffsetMinutes} * 60;
    }
    return seconds * 1000 + t.nMillisecond;
}

CivilTime UtcMsToCivil(int64_t utcMs, const RecorderZone& zone, int* pOffsetMinutes) {
    CivilTime t;
    int64_t seconds = FloorDiv(utcMs, 1000);
    t.nMillisecond = static_cast<int>(utcMs - seconds * 1000);
    int offset = zone.nOffsetMinutes;
    if (zone.bMachine) {
        std::time_t when = static_cast<std::time_t>(seconds);
        std::tm tm{};
        localtime_r(&when, &tm);
        // Only the offset is taken from the system; the fields are computed below for both kinds
        // of zone, so the time returned agrees with the offset reported.
        offset = static_cast<int>(tm.tm_gmtoff / 60);
    }
    int64_t local = seconds + int64_t{offset} * 60;
    int64_t days = FloorDiv(local, 86400);
    int64_t rest = local - days * 86400;
    CivilFromDays(days, t);
    t.nHour = static_cast<int>(rest / 3600);
    t.nMinute = static_cast<int>(rest / 60 % 60);
    t.nSecond = static_cast<int>(rest % 60);
    if (pOffsetMinutes)
        *pOffsetMinutes = offset;
    return t;
}

std::string FormatClockText(const CivilTime& t) {
    char text[40];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d.%03d", t.nDay, t.nMonth,
                  t.nYear, t.nHour, t.nMinute, t.nSecond, t.nMillisecond);
    return text;
}

std::string FormatUtcOffset(int nOffsetMinutes) {
    if (nOffsetMinutes == 0)
        return "UTC";
    // The sign is written separately, as -30 / 60 is 0 and would lose it.
    int a = nOffsetMinutes < 0 ? -nOffsetMinutes : nOffsetMinutes;
    char text[16];
    std::snprintf(text, sizeof text, "UTC%c%02d:%02d", nOffsetMinutes < 0 ? '-' : '+', a / 60,
                  a % 60);
    return text;
}

std::optional<int> ParseUtcOffset(std::string_view text) {
    Reader r{text};
    r.SkipBlanks();
    if (r.s.substr(r.i, 3) == "UTC" || r.s.substr(r.i, 3) == "GMT")
        r.i += 3;
    // AtEnd also skips blanks, so "UTC +3" goes on to its sign. Blank text counts as UTC.
    if (r.AtEnd())
        return 0;
    int sign = 1;
    if (r.Eat('-'))
        sign = -1;
    else
        r.Eat('+');
    auto h = r.Number(1, 2);
    if (!h)
        return std::nullopt;
    int64_t m = 0;
    if (r.Eat(':')) {
        auto mm = r.Number(2, 2);
        if (!mm || *mm > 59)
            return std::nullopt;
        m = *mm;
    }
    int minutes = static_cast<int>(*h * 60 + m);
    // The limit is tested before the sign is applied, so it holds both ways.
    if (!r.AtEnd() || minutes > 14 * 60)
        return std::nullopt;
    return sign * minutes;
}

std::string FormatClockError(int64_t iErrorMs) {
    if (iErrorMs == 0)
        return "0";
    // Unsigned, so that the most negative value has a magnitude too.
    const uint64_t a =
        iErrorMs < 0 ? 0 - static_cast<uint64_t>(iErrorMs) : static_cast<uint64_t>(iErrorMs);
    // Has room for the largest magnitude, whose hours take 13 digits.
    char text[48];
    std::snprintf(text, sizeof text, "%c%02llu:%02llu:%02llu.%03llu", iErrorMs < 0 ? '-' : '+',
                  static_cast<unsigned long long>(a / 3600000),
                  static_cast<unsigned long long>(a / 60000 % 60),
                  static_cast<unsigned long long>(a / 1000 % 60),
                  static_cast<unsigned long long>(a % 1000));
    return text;
}

std::optional<int64_t> ParseClockError(std::string_view text) {
    Reader r{text};
    r.SkipBlanks();
    if (r.Eat('0') && r.AtEnd())
        return 0;
    // "0:03:12" has lost its first digit to the test above, so reading starts afresh.
    r = Reader{text};
    r.SkipBlanks();
    int64_t sign = 1;
    if (r.Eat('-'))
        sign = -1;
    else
        r.Eat('+');
    CivilTime t;
    int64_t hours = 0;
    if (!ReadClock(r, 7, t, &hours) || !r.AtEnd() || hours > 1000000)
        return std::nullopt;
    // The sign covers the whole sum: "-01:00:00.250" is -3600250.
    return sign * (((hours * 60 + t.nMinute) * 60 + t.nSecond) * 1000 + t.nMillisecond);
}

std::optional<GoToTime> ParseGoToTime(std::string_view text) {
    Reader r{text};
    r.SkipBlanks();
    GoToTime g;
    if (r.Eat('+')) {
        int64_t hours = 0;
        if (!ReadClock(r, 6, g.time, &hours) || !r.AtEnd())
            return std::nullopt;
        g.kind = GoToTime::Kind::Position;
        g.nPositionMs =
            ((hours * 60 + g.time.nMinute) * 60 + g.time.nSecond) * 1000 + g.time.nMillisecond;
        // ReadClock left minutes and seconds here that mean nothing for a position.
        g.time = {};
        return g;
    }
    // A date first, or a time of day alone.
    Reader dated = r;
    // Tried on the copy: in "14:32:05" no dot follows the 14, and r still stands at the start for
    // the time of day. After a first dot there is no way back.
    auto d = dated.Number(1, 2);
    if (d && dated.Eat('.')) {
        auto mo = dated.Number(1, 2);
        if (!mo || !dated.Eat('.'))
            return std::nullopt;
        auto y = dated.Number(4, 4);
        if (!y)
            return std::nullopt;
        size_t beforeBlank = dated.i;
        dated.SkipBlanks();
        // At least one blank must part date and time; otherwise "20.12.202614:32:05" would pass,
        // as the year stops after four digits.
        if (dated.i == beforeBlank || !ReadClock(dated, 2, g.time) || !dated.AtEnd())
            return std::nullopt;
        g.time.nYear = static_cast<int>(*y);
        g.time.nMonth = static_cast<int>(*mo);
        g.time.nDay = static_cast<int>(*d);
        if (!IsValidCivilTime(g.time))
            return std::nullopt;
        g.kind = GoToTime::Kind::DateTime;
        return g;
    }
    if (!ReadClock(r, 2, g.time) || !r.AtEnd())
        return std::nullopt;
    g.kind = GoToTime::Kind::TimeOfDay;
    return g;
}
