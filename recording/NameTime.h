// The date and time a recorder writes into a recording's file name, read back so that a
// recording without a start in its header still has a clock, and written into the names of
// exports so that they read back the same way. Used by the recording clock, the go-to-time
// search across the playlist and the exports' default names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A calendar date and time of day as written, in no particular time zone.
struct CivilTime {
    int nYear = 0;
    int nMonth = 0; // 1..12
    int nDay = 0;   // 1..31
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;
    int nMillisecond = 0;

    bool operator==(const CivilTime&) const = default;
};

// Where in a name the date and time stand.
struct NameTimeMatch {
    CivilTime time;
    size_t nPos = 0; // offset of the first digit in the name
    size_t nLen = 0; // up to and including the milliseconds where there are any
    bool bMilliseconds = false;
};

// The one date and time in fileName (a name, not a path), in any of the patterns recorders
// use, with or without ".mmm" milliseconds and with anything around it that is not a digit
// (a camera prefix such as "ch03_", the extension). Nothing when there is none, when there
// are two or more (ambiguous), or when the one found is no real date and time.
std::optional<NameTimeMatch> FindNameTime(std::string_view fileName);

// True for a date and time that exists on the calendar (years 1970 to 2199; no leap second).
bool IsValidCivilTime(const CivilTime& t);

// "2026-12-20_14-32-05.120": the form exports are named with, one of those FindNameTime reads.
std::string FormatNameTime(const CivilTime& t);

// fileName with its date and time replaced by t in FormatNameTime's form; where it has none,
// "_" and that form before the extension ("ch03.zlk" -> "ch03_2026-12-20_14-32-05.120.zlk").
// Either way the result holds exactly one date and time.
std::string NameWithTime(std::string_view fileName, const CivilTime& t);
