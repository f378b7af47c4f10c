// The open recording's own clock: when its first picture was taken, where that came from, and
// the recorder clock's correction, turned into the texts of the clock label and its tooltip
// for a played time. The main window learns the start when a file opens and shows the clock
// as the picture moves (recording/ClockWindow.cpp); the go-to-time and information dialogs
// will read and set it.
#pragma once

#include "DecoderOptional.h"
#include "options/Options.h"
#include "recording/ClockText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class ClockSource {
    None,     // the start is unknown: no clock
    Header,   // the library read it from the recording (MEDIA_INFO_START)
    FileName, // a date and time in the file's name, in the recorder's zone
    Manual,   // set by hand for the open recording
};

// "из заголовка записи", ...: as the tooltip names the source; "" for None.
const char* ClockSourceText(ClockSource source);

struct RecordingStart {
    ClockSource source = ClockSource::None;
    int64_t iStartUtcMs = 0; // the first picture's time by the recorder's clock
    RecorderZone zone;       // FileName: the zone the name was read in
};

// The start of a recording: the library's report where it knows it (pInfo may be null: the
// library has no such entry point or did not answer), else the one date and time in
// fileName (a name, not a path) read in zone; unknown otherwise.
RecordingStart FindRecordingStart(const MediaInfo* pInfo, std::string_view fileName,
                                  const RecorderZone& zone);

class CRecordingClock {
public:
    // From now on the clock is that of a recording with this start and the correction of
    // folder (its zone was already used to read the start).
    void Open(const RecordingStart& start, const FolderClock& folder);
    void Close() { *this = CRecordingClock{}; }

    bool IsKnown() const { return m_start.source != ClockSource::None; }
    ClockSource GetSource() const { return m_start.source; }
    const RecordingStart& GetStart() const { return m_start; }
    bool IsCorrected() const { return IsKnown() && m_iErrorMs != 0; }

    // The shown picture's time, iPlayedMs after the first picture, by the recorder's clock
    // and corrected (recorder's time - error), ms since 1970 UTC; nothing when unknown.
    std::optional<int64_t> RecorderTimeMs(int64_t iPlayedMs) const;
    std::optional<int64_t> ShownTimeMs(int64_t iPlayedMs) const;

    // "20.12.2026 14:32:05.120" in the machine's zone, with " (испр.)" when corrected;
    // "" when unknown.
    std::string LabelText(int64_t iPlayedMs) const;
    // Lines saying where the start came from, the zones and the correction with the start
    // by both clocks; "" when unknown.
    std::string TooltipText() const;

private:
    RecordingStart m_start;
    int64_t m_iErrorMs = 0;
};
