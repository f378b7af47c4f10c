// Where a typed time is recorded: in the open recording, in another recording of the
// playlist, or in none (with the nearest recorded times before and after it). Pure
// arithmetic over the recordings' shown clocks; the main window gathers the spans
// (recording/GoToWindow.cpp) and lands where this says, the go-to-time dialog reports it.
#pragma once

#include "recording/ClockText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One recording whose shown clock (corrected, ms since 1970 UTC) and length are known.
struct RecordedSpan {
    int iEntry = -1;      // its index in the playlist; -1 for the open one when not listed
    std::string stName;   // its file name, as the box names it
    int64_t iStartMs = 0; // the first picture's shown time
    int64_t iLengthMs = 0;

    int64_t EndMs() const { return iStartMs + iLengthMs; }
};

// The open recording as the go-to needs it: its span's length is known whenever one is
// open, its start only when its clock is.
struct OpenRecordingSpan {
    bool bOpen = false;
    bool bKnown = false;
    RecordedSpan span;
};

struct GoToPlace {
    enum class Kind {
        Open,      // in the open recording, at iPositionMs
        Entry,     // in playlist entry iEntry, at iPositionMs
        Nowhere,   // in no recording: iTargetMs with the nearest spans around it
        PastEnd,   // a position beyond the open recording's end (iPositionMs; its length)
        NeedsOpen, // a time of day or a position, and nothing is open to read it against
    };
    Kind kind = Kind::Nowhere;
    int iEntry = -1;
    int64_t iPositionMs = 0;            // from that recording's first picture
    int64_t iTargetMs = 0;              // the shown time asked for (DateTime and TimeOfDay)
    int64_t iLengthMs = 0;              // PastEnd: the open recording's length
    std::optional<RecordedSpan> before; // Nowhere: the recording that ends last before it
    std::optional<RecordedSpan> after;  // and the one that starts first after it
};

// The place of what the user typed; spans are the other recordings of the playlist. A date and time
// is read in the machine's zone, as the clock label shows it; a time of day takes the open
// recording's day (its last day where the recording runs past midnight and only that day holds it),
// and is a position in it when its clock is unknown; a position counts from the open recording's
// first picture. Among the recordings that hold the time (start <= time <= end) the latest to start
// wins, the open one on a tie, so that the picture at a boundary is the next recording's first.
GoToPlace FindGoToPlace(const GoToTime& what, const OpenRecordingSpan& open,
                        const std::vector<RecordedSpan>& spans);

// "00:12:31.400": a position or length from a recording's first picture.
std::string FormatPositionText(int64_t iMs);

// What the box says of a place that is no picture (Nowhere, PastEnd, NeedsOpen): the time
// asked for and the nearest recorded times before and after it with their files; "" for the
// others.
std::string GoToPlaceText(const GoToPlace& place);
