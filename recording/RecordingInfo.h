// What a recording holds, as the information dialog shows it and "Копировать" copies it: the
// library's report, the clock's start and end with their source, the folder's correction and
// zone, and what the background work found (the file's SHA-256, the timing check). A pure
// text built from plain facts; the dialog (recording/InfoDlg.cpp) gathers them.
#pragma once

#include "DecoderOptional.h"
#include "options/Options.h"
#include "recording/RecordingClock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How far a piece of background work has come.
enum class WorkState { Waiting, Running, Done, Failed, Cancelled };

struct TimingReport {
    WorkState state = WorkState::Waiting;
    int nPermille = 0;
    int32_t nResult = 0; // the library's result when Failed
    int64_t nPictures = 0;
    int64_t iFramePeriodUs = 0;
    int32_t nEvents = 0; // all found; events holds the first of them
    std::vector<TimingEvent> events;
    int64_t iLongestGapMs = 0;
    int64_t iLongestGapAtMs = 0;
};

struct HashReport {
    WorkState state = WorkState::Waiting;
    int nPermille = 0;
    std::string stHex; // lower-case hex when Done
};

struct RecordingFacts {
    std::string stPath;
    int64_t nFileSize = -1;        // bytes, -1 unknown
    std::optional<MediaInfo> info; // the library's report, where it gave one
    int64_t iLengthMs = 0;         // as played (the library's, else the file length's)
    CRecordingClock clock;         // the open recording's clock
    FolderClock folder;            // its folder's settings
    HashReport hash;
    TimingReport timing;
};

// The whole text, one fact a line ("Размер: 1 048 576 байт"), the timing check's events
// one a line after it.
std::string RecordingInfoText(const RecordingFacts& facts);

// "1 048 576": a count with its thousands apart.
std::string GroupedNumber(int64_t n);
