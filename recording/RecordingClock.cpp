/*
 * Works out when a recording began and turns played milliseconds into clock times and texts.
 * FindRecordingStart picks the start, Open stores it beside the folder's clock error, and the
 * later calls derive from those two values: start plus played time is the recorder's time, and
 * that less the error is the shown time. Sums stay in UTC milliseconds and become local time only
 * as text is made.
 */
#include "recording/RecordingClock.h"

#include "recording/NameTime.h"
#include "res/Texts.h"
#include "res/resource.h"

#include <limits>

namespace {

constexpr RecorderZone kMachineZone{};

// Saturating: a crafted header's start near the ends of int64 must not wrap into a date.
int64_t AddMs(int64_t a, int64_t b) {
    int64_t sum = 0;
    // A sum overflows only when both terms have the same sign, so b's sign alone tells which end
    // was passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return sum;
}

int64_t SubMs(int64_t a, int64_t b) {
    int64_t diff = 0;
    // The signs are the other way round here: taking away a positive b can only run past the
    // minimum.
    if (__builtin_sub_overflow(a, b, &diff))
        return b > 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return diff;
}

std::string LocalText(int64_t iUtcMs) {
    return FormatClockText(UtcMsToCivil(iUtcMs, kMachineZone));
}

int MachineOffsetAt(int64_t iUtcMs) {
    int nOffset = 0;
    UtcMsToCivil(iUtcMs, kMachineZone, &nOffset);
    return nOffset;
}

} // namespace

const char* ClockSourceText(ClockSource source) {
    switch (source) {
    case ClockSource::Header:
        return ResText(IDS_CLOCK_FROM_HEADER);
    case ClockSource::FileName:
        return ResText(IDS_CLOCK_FROM_NAME);
    case ClockSource::Manual:
        return ResText(IDS_CLOCK_MANUAL);
    case ClockSource::None:
        break;
    }
    return "";
}

RecordingStart FindRecordingStart(const MediaInfo* pInfo, std::string_view fileName,
                                  const RecorderZone& zone) {
    RecordingStart start;
    // The header wins without the name being looked at; its start is already UTC, so zone stays at
    // its default.
    if (pInfo != nullptr && (pInfo->fFlags & MEDIA_INFO_START) != 0) {
        start.source = ClockSource::Header;
        start.iStartUtcMs = pInfo->iStartUtcMs;
        return start;
    }
    // A name whose time cannot be converted in zone leaves the source None, the same as a name
    // without one.
    if (const auto match = FindNameTime(fileName))
        if (const auto iUtcMs = CivilToUtcMs(match->time, zone)) {
            start.source = ClockSource::FileName;
            start.iStartUtcMs = *iUtcMs;
            start.zone = zone;
        }
    return start;
}

void CRecordingClock::Open(const RecordingStart& start, const FolderClock& folder) {
    m_start = start;
    m_iErrorMs = start.source == ClockSource::None ? 0 : folder.iErrorMs;
}

std::optional<int64_t> CRecordingClock::RecorderTimeMs(int64_t iPlayedMs) const {
    if (!IsKnown())
        return std::nullopt;
    return AddMs(m_start.iStartUtcMs, iPlayedMs);
}

std::optional<int64_t> CRecordingClock::ShownTimeMs(int64_t iPlayedMs) const {
    const auto iRecorder = RecorderTimeMs(iPlayedMs);
    if (!iRecorder)
        return std::nullopt;
    // A fast recorder has a positive error: at 90000 ms, a recorder time of 14:32:05 is shown as
    // 14:30:35.
    return SubMs(*iRecorder, m_iErrorMs);
}

std::string CRecordingClock::LabelText(int64_t iPlayedMs) const {
    const auto iShown = ShownTimeMs(iPlayedMs);
    if (!iShown)
        return {};
    std::string text = LocalText(*iShown);
    if (IsCorrected())
        text += ResText(IDS_CLOCK_CORRECTED);
    return text;
}

std::string CRecordingClock::TooltipText() const {
    if (!IsKnown())
        return {};
    std::string text = std::string(ResText(IDS_CLOCK_TIP_SOURCE)) + ClockSourceText(m_start.source);
    if (m_start.source == ClockSource::FileName)
        text += std::string("\n") + ResText(IDS_CLOCK_TIP_RECORDER_ZONE) +
                (m_start.zone.bMachine ? std::string(ResText(IDS_CLOCK_TIP_MACHINE_ZONE))
                                       : FormatUtcOffset(m_start.zone.nOffsetMinutes));
    // Has a value, as IsKnown held above.
    const int64_t iShownStart = *ShownTimeMs(0);
    // The offset is asked for at this start, since a zone with summer time has more than one.
    text += std::string("\n") + ResText(IDS_CLOCK_TIP_SHOWN_ZONE) +
            FormatUtcOffset(MachineOffsetAt(iShownStart));
    if (!IsCorrected())
        return text + "\n" + ResText(IDS_CLOCK_TIP_START) + LocalText(iShownStart);
    text += std::string("\n") + ResText(IDS_CLOCK_TIP_ERROR) + FormatClockError(m_iErrorMs) +
            ResText(m_iErrorMs > 0 ? IDS_CLOCK_TIP_FAST : IDS_CLOCK_TIP_SLOW);
    text +=
        std::string("\n") + ResText(IDS_CLOCK_TIP_RECORDER_START) + LocalText(m_start.iStartUtcMs);
    text += std::string("\n") + ResText(IDS_CLOCK_TIP_CORRECTED_START) + LocalText(iShownStart);
    return text;
}
