/*
 * Pins down how civil times, UTC offsets, typed go-to times and clock errors are converted,
 * written and parsed. Tables of literal inputs and results drive the tests; times and clock errors
 * go both ways, so that a writer and its reader cannot drift apart. The conversion test depends on
 * the process's time zone and therefore runs in a fixture that sets one; the text tests need no
 * zone. Input that cannot be read must give an empty optional rather than a guess.
 */
#include "recording/ClockText.h"

#include "MachineZone.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// The machine's zone for these tests: central Europe with its summer time, as a POSIX rule
// so that no time zone database is needed.
class MachineZone : public ::testing::Test {
    // A member, so the zone is in force before the test body runs. POSIX counts offsets westward,
    // so CET-1 is one hour east of UTC; summer time runs from the last Sunday of March to the last
    // Sunday of October.
    vimbra::test::MachineZone m_zone{"CET-1CEST,M3.5.0,M10.5.0/3"};
};

TEST_F(MachineZone, CivilTimesGoToUtcAndBackInEitherZone) {
    struct {
        CivilTime civil;
        // Empty braces take the machine's zone; {false, n} is a fixed offset of n minutes,
        // positive to the east.
        RecorderZone zone;
        int64_t utcMs;
        int offset;
    } cases[] = {
        // Winter and summer in the machine's zone.
        {{2026, 12, 20, 14, 32, 5, 120}, {}, 1797773525120, 60},
        {{2026, 7, 1, 12, 0, 0, 0}, {}, 1782900000000, 120},
        // Fixed offsets, east and west, across a day and a leap day.
        {{2026, 12, 20, 14, 32, 5, 120}, {false, 180}, 1797766325120, 180},
        {{2024, 2, 29, 1, 0, 0, 999}, {false, -330}, 1709188200999, -330},
        {{1970, 1, 1, 0, 0, 0, 0}, {false, 0}, 0, 0},
    };
    // UTC is the civil time less the offset: 01:00:00.999 at -330 minutes is 06:30:00.999 UTC on
    // the same leap day.
    for (const auto& c : cases) {
        auto ms = CivilToUtcMs(c.civil, c.zone);
        ASSERT_TRUE(ms.has_value()) << FormatClockText(c.civil);
        EXPECT_EQ(*ms, c.utcMs) << FormatClockText(c.civil);
        // A value no row expects, so an offset left unwritten fails the comparison.
        int offset = 9999;
        EXPECT_EQ(UtcMsToCivil(c.utcMs, c.zone, &offset), c.civil) << c.utcMs;
        EXPECT_EQ(offset, c.offset) << c.utcMs;
    }
    // 30 February is refused, not carried over into March as mktime would do.
    EXPECT_FALSE(CivilToUtcMs({2026, 2, 30, 0, 0, 0, 0}, {false, 0}).has_value());
}

// Hours and minutes of an offset come from its magnitude, with the sign put in front: -330 is 5 *
// 60 + 30, hence -05:30. Reading is looser than writing: blanks, the UTC prefix, a one-digit hour
// and missing minutes are accepted, but 75 minutes, +15 hours or a trailing character are not.
TEST(ClockText, LabelAndOffsetTexts) {
    EXPECT_EQ(FormatClockText({2026, 12, 20, 14, 32, 5, 120}), "20.12.2026 14:32:05.120");
    EXPECT_EQ(FormatClockText({2027, 1, 2, 3, 4, 5, 6}), "02.01.2027 03:04:05.006");
    EXPECT_EQ(FormatUtcOffset(0), "UTC");
    EXPECT_EQ(FormatUtcOffset(180), "UTC+03:00");
    EXPECT_EQ(FormatUtcOffset(-330), "UTC-05:30");
    struct {
        const char* text;
        std::optional<int> minutes;
    } offsets[] = {{"+03:00", 180},
                   {"-5:30", -330},
                   {"UTC+3", 180},
                   {" UTC ", 0},
                   {"0", 0},
                   {"+14:00", 840},
                   {"+15", std::nullopt},
                   {"3:75", std::nullopt},
                   {"abc", std::nullopt},
                   {"+3:00x", std::nullopt}};
    for (const auto& o : offsets)
        EXPECT_EQ(ParseUtcOffset(o.text), o.minutes) << o.text;
}

// A leading plus makes the text a position, whose hours may pass 24: +125:00:00 is 125 * 3600000
// ms. Without it, 24:00:00 is refused. A fraction is filled up on the right, so .5 is 500 ms and
// .12 is 120 ms; a fourth digit is refused.
TEST(GoToTimeText, DatesTimesOfDayAndPositions) {
    using K = GoToTime::Kind;
    struct {
        const char* text;
        bool ok;
        K kind;
        CivilTime time;
        int64_t positionMs;
    } cases[] = {
        {"20.12.2026 14:32:05", true, K::DateTime, {2026, 12, 20, 14, 32, 5, 0}, 0},
        {" 1.2.2026  7:08:09.5 ", true, K::DateTime, {2026, 2, 1, 7, 8, 9, 500}, 0},
        {"20.12.2026 14:32:05.120", true, K::DateTime, {2026, 12, 20, 14, 32, 5, 120}, 0},
        {"14:32:05", true, K::TimeOfDay, {0, 0, 0, 14, 32, 5, 0}, 0},
        {"14:32:05.12", true, K::TimeOfDay, {0, 0, 0, 14, 32, 5, 120}, 0},
        {"+00:12:31.400", true, K::Position, {}, 751400},
        {"+125:00:00", true, K::Position, {}, 450000000},
        {"30.02.2026 10:00:00", false, K::DateTime, {}, 0},
        {"20.12.2026", false, K::DateTime, {}, 0},
        {"20.12.202614:32:05", false, K::DateTime, {}, 0},
        {"24:00:00", false, K::DateTime, {}, 0},
        {"14:60:00", false, K::DateTime, {}, 0},
        {"14:32", false, K::DateTime, {}, 0},
        {"14:32:05.1234", false, K::DateTime, {}, 0},
        {"+12:31", false, K::DateTime, {}, 0},
        {"", false, K::DateTime, {}, 0},
        {"завтра", false, K::DateTime, {}, 0},
    };
    for (const auto& c : cases) {
        auto g = ParseGoToTime(c.text);
        ASSERT_EQ(g.has_value(), c.ok) << '"' << c.text << '"';
        // Refused rows stop here, so their kind, time and position are only placeholders.
        if (!c.ok)
            continue;
        EXPECT_EQ(g->kind, c.kind) << c.text;
        EXPECT_EQ(g->time, c.time) << c.text;
        EXPECT_EQ(g->nPositionMs, c.positionMs) << c.text;
    }
}

} // namespace

namespace {

// Zero is written as a bare "0". Hours are not folded into days: 26 * 365 * 24 gives 227760. The
// LL factors matter, since these products do not fit in 32 bits.
TEST(ClockError, WrittenAndReadBack) {
    struct {
        int64_t iMs;
        const char* pszText;
    } cases[] = {
        {0, "0"},
        {192000, "+00:03:12.000"},
        {-5500, "-00:00:05.500"},
        {1, "+00:00:00.001"},
        // A recorder reset to its factory date is decades behind.
        {-26LL * 365 * 24 * 3600000, "-227760:00:00.000"},
        {1000000LL * 3600000, "+1000000:00:00.000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatClockError(c.iMs), c.pszText);
        EXPECT_EQ(ParseClockError(c.pszText), c.iMs) << c.pszText;
    }
}

// A missing sign means plus, and all three fields are required. A million hours, accepted above,
// is the largest whole hour count: one more is refused.
TEST(ClockError, TypedForms) {
    struct {
        const char* pszText;
        std::optional<int64_t> expected;
    } cases[] = {
        {" +0:03:12 ", 192000},
        {"0:03:12", 192000},
        {"-00:00:05.5", -5500},
        {"00", std::nullopt},
        {"", std::nullopt},
        {"fast", std::nullopt},
        {"+00:60:00", std::nullopt},
        {"+00:00:00.1234", std::nullopt},
        {"+1000001:00:00", std::nullopt},
        {"--00:00:01", std::nullopt},
        {"+00:03", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseClockError(c.pszText), c.expected) << c.pszText;
}

} // namespace
