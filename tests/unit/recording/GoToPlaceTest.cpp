#include "recording/GoToPlace.h"

#include "MachineZone.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// The machine keeps UTC+3 all year, so that civil times read back plainly.
class GoToPlaces : public ::testing::Test {
    vimbra::test::MachineZone m_zone{vimbra::test::kMoscow};
};

// 20.12.2026 on the machine, hh:mm:ss.mmm, as ms since 1970 UTC.
int64_t At(int h, int m, int s, int ms = 0, int day = 20) {
    return *CivilToUtcMs({2026, 12, day, h, m, s, ms}, RecorderZone{});
}

constexpr int64_t kHour = 3600000;

RecordedSpan Span(int iEntry, const char* pszName, int64_t iStart, int64_t iLength) {
    return RecordedSpan{iEntry, pszName, iStart, iLength};
}

// A day's playlist: 13:00-14:00 (entry 0), 14:00-15:00 (entry 1, open), a hole, 16:00-16:30
// (entry 2), and one from 23:30 running past midnight (entry 3).
// Made in the fixture's zone, not at static initialisation.
std::vector<RecordedSpan> Others() {
    return {
        Span(0, "13.zlk", At(13, 0, 0), kHour),
        Span(2, "16.zlk", At(16, 0, 0), kHour / 2),
        Span(3, "2330.zlk", At(23, 30, 0), kHour),
    };
}
OpenRecordingSpan Open() {
    return {true, true, Span(1, "14.zlk", At(14, 0, 0), kHour)};
}

using K = GoToPlace::Kind;

GoToTime Parsed(const char* psz) {
    const auto g = ParseGoToTime(psz);
    EXPECT_TRUE(g.has_value()) << psz;
    return g.value_or(GoToTime{});
}

TEST_F(GoToPlaces, TypedTimesFindTheirRecording) {
    struct {
        const char* pszTyped;
        K kind;
        int iEntry;
        int64_t iPositionMs;
    } cases[] = {
        {"20.12.2026 14:32:05.120", K::Open, 1, 32 * 60000 + 5120},
        {"14:32:05.120", K::Open, 1, 32 * 60000 + 5120},
        {"+00:12:31.400", K::Open, 1, 12 * 60000 + 31400},
        {"+01:00:00", K::Open, 1, kHour},
        {"+01:00:00.001", K::PastEnd, 1, kHour + 1},
        {"13:10:00", K::Entry, 0, 10 * 60000},
        {"20.12.2026 16:29:59.999", K::Entry, 2, kHour / 2 - 1},
        // A boundary is the next recording's first picture, the open one's start its own.
        {"15:00:00", K::Entry, -1, 0},
        {"14:00:00", K::Open, 1, 0},
        // Past midnight: the date given, or the time of day in the next recording's own day.
        {"21.12.2026 00:15:00", K::Entry, 3, 45 * 60000},
        {"15:30:00", K::Nowhere, -1, 0},
        {"20.12.2026 12:59:59.999", K::Nowhere, -1, 0},
        {"19.12.2026 14:30:00", K::Nowhere, -1, 0},
    };
    std::vector<RecordedSpan> others = Others();
    // The 15:00 one, listed behind the open one.
    others.push_back(Span(4, "15.zlk", At(15, 0, 0), kHour / 4));
    cases[7].iEntry = 4;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszTyped);
        const GoToPlace place = FindGoToPlace(Parsed(c.pszTyped), Open(), others);
        EXPECT_EQ(place.kind, c.kind);
        if (c.kind == K::Open || c.kind == K::Entry || c.kind == K::PastEnd) {
            EXPECT_EQ(place.iEntry, c.iEntry);
            EXPECT_EQ(place.iPositionMs, c.iPositionMs);
        }
    }
}

// Between and outside the recordings: the nearest ends before and starts after, with the
// recordings that hold them.
TEST_F(GoToPlaces, NowhereNamesTheNearestRecordedTimes) {
    struct {
        const char* pszTyped;
        const char* pszBefore; // nullptr: none
        const char* pszAfter;
    } cases[] = {
        {"15:30:00", "14.zlk", "16.zlk"},
        {"12:00:00", nullptr, "13.zlk"},
        {"22.12.2026 10:00:00", "2330.zlk", nullptr},
        {"20.12.2026 16:30:00.001", "16.zlk", "2330.zlk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszTyped);
        const GoToPlace place = FindGoToPlace(Parsed(c.pszTyped), Open(), Others());
        ASSERT_EQ(place.kind, K::Nowhere);
        EXPECT_EQ(place.before.has_value(), c.pszBefore != nullptr);
        EXPECT_EQ(place.after.has_value(), c.pszAfter != nullptr);
        if (place.before && c.pszBefore) {
            EXPECT_EQ(place.before->stName, c.pszBefore);
        }
        if (place.after && c.pszAfter) {
            EXPECT_EQ(place.after->stName, c.pszAfter);
        }
        EXPECT_EQ(place.iTargetMs, FindGoToPlace(Parsed(c.pszTyped), Open(), {}).iTargetMs);
    }
    const GoToPlace between = FindGoToPlace(Parsed("15:30:00"), Open(), Others());
    EXPECT_EQ(between.iTargetMs, At(15, 30, 0));
    EXPECT_EQ(between.before->EndMs(), At(15, 0, 0));
    EXPECT_EQ(between.after->iStartMs, At(16, 0, 0));
}

// A time of day in a recording that runs past midnight is taken on whichever of its days
// holds it; one it does not hold is read on its first day.
TEST_F(GoToPlaces, ATimeOfDayTakesTheOpenRecordingsDays) {
    const OpenRecordingSpan night{true, true, Span(3, "2330.zlk", At(23, 30, 0), kHour)};
    GoToPlace place = FindGoToPlace(Parsed("00:10:00"), night, {});
    EXPECT_EQ(place.kind, K::Open);
    EXPECT_EQ(place.iPositionMs, 40 * 60000);
    place = FindGoToPlace(Parsed("23:45:00"), night, {});
    EXPECT_EQ(place.kind, K::Open);
    EXPECT_EQ(place.iPositionMs, 15 * 60000);
    place = FindGoToPlace(Parsed("15:30:00"), night, Others());
    EXPECT_EQ(place.kind, K::Nowhere);
    EXPECT_EQ(place.iTargetMs, At(15, 30, 0));
}

// Without the open recording's clock a time of day is a position; with nothing open only a
// date and time can be looked for.
TEST_F(GoToPlaces, WithoutAClockOrAFile) {
    const OpenRecordingSpan unknown{true, false, Span(1, "x.mpg", 0, kHour)};
    GoToPlace place = FindGoToPlace(Parsed("00:12:31.400"), unknown, Others());
    EXPECT_EQ(place.kind, K::Open);
    EXPECT_EQ(place.iPositionMs, 12 * 60000 + 31400);
    EXPECT_EQ(FindGoToPlace(Parsed("02:00:00"), unknown, Others()).kind, K::PastEnd);
    place = FindGoToPlace(Parsed("20.12.2026 13:30:00"), unknown, Others());
    EXPECT_EQ(place.kind, K::Entry);
    EXPECT_EQ(place.iEntry, 0);

    const OpenRecordingSpan closed{};
    EXPECT_EQ(FindGoToPlace(Parsed("13:30:00"), closed, Others()).kind, K::NeedsOpen);
    EXPECT_EQ(FindGoToPlace(Parsed("+00:00:01"), closed, Others()).kind, K::NeedsOpen);
    place = FindGoToPlace(Parsed("20.12.2026 16:10:00"), closed, Others());
    EXPECT_EQ(place.kind, K::Entry);
    EXPECT_EQ(place.iEntry, 2);
    EXPECT_EQ(place.iPositionMs, 10 * 60000);
}

} // namespace
