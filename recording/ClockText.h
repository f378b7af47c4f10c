// The recording clock's arithmetic and texts: civil times to and from milliseconds since
// 1970 UTC in the machine's time zone or a fixed offset, the clock label's text, and what the
// user may type to go to a time. Used by the recording clock, the go-to-time dialog and the
// recording's information dialog.
#pragma once

#include "NameTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A recorder's time zone: the machine's own, or a fixed offset east of UTC.
struct RecorderZone {
    bool bMachine = true;
    int nOffsetMinutes = 0; // when not bMachine

    bool operator==(const RecorderZone&) const = default;
};

// Milliseconds since 1970 UTC of a civil time read in zone. In the machine's zone a time
// that a clock change skips or repeats is taken as the system's mktime takes it. Nothing
// for an impossible civil time.
std::optional<int64_t> CivilToUtcMs(const CivilTime& t, const RecorderZone& zone);

// The civil time of utcMs in zone, and the zone's offset from UTC then (minutes, east positive).
CivilTime UtcMsToCivil(int64_t utcMs, const RecorderZone& zone, int* pOffsetMinutes = nullptr);

// "20.12.2026 14:32:05.120": the clock label's text.
std::string FormatClockText(const CivilTime& t);

// "UTC+03:00", "UTC-05:30", "UTC": an offset as the clock's tooltip names it.
std::string FormatUtcOffset(int nOffsetMinutes);

// "+03:00", "-5:30", "UTC+3", "UTC", "0": a fixed offset typed by the user, in minutes east of
// UTC (at most 14 hours either way). Nothing for anything else.
std::optional<int> ParseUtcOffset(std::string_view text);

// "+00:03:12.000", "-01:00:00.250": a recorder clock's error (+ fast, - slow) in ms, the
// hours as many digits as needed; "0" for none. As the settings file stores it and the
// clock's tooltip shows it.
std::string FormatClockError(int64_t iErrorMs);

// FormatClockError's form back, the sign optional for a fast clock and the milliseconds
// optional ("+0:03:12", "-00:00:05.5", "0"); blanks around allowed. At most 1,000,000 hours
// either way (a recorder whose clock was reset to its factory date is decades off). Nothing
// for anything else.
std::optional<int64_t> ParseClockError(std::string_view text);

// What the user typed to go to a time.
struct GoToTime {
    enum class Kind { DateTime, TimeOfDay, Position };
    Kind kind = Kind::DateTime;
    CivilTime time;          // DateTime: all of it; TimeOfDay: the hours to milliseconds
    int64_t nPositionMs = 0; // Position: from the recording's first picture
};

// "dd.mm.yyyy hh:mm:ss[.mmm]", "hh:mm:ss[.mmm]" or "+hh:mm:ss[.mmm]", blanks around allowed.
// Nothing for anything else or an impossible date or time.
std::optional<GoToTime> ParseGoToTime(std::string_view text);
