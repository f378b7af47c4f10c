#include "recording/RecordingClock.h"

#include "recording/NameTime.h"

#include <limits>

namespace {

constexpr RecorderZone kMachineZone{};

// Saturating: a crafted header's start near the ends of int64 must not wrap into a date.
int64_t AddMs(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return sum;
}

int64_t SubMs(int64_t a, int64_t b) {
    int64_t diff = 0;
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
        return "из заголовка записи";
    case ClockSource::FileName:
        return "из имени файла";
    case ClockSource::Manual:
        return "задано вручную";
    case ClockSource::None:
        break;
    }
    return "";
}

RecordingStart FindRecordingStart(const MediaInfo* pInfo, std::string_view fileName,
                                  const RecorderZone& zone) {
    RecordingStart start;
    if (pInfo != nullptr && (pInfo->fFlags & MEDIA_INFO_START) != 0) {
        start.source = ClockSource::Header;
        start.iStartUtcMs = pInfo->iStartUtcMs;
        return start;
    }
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
    return SubMs(*iRecorder, m_iErrorMs);
}

std::string CRecordingClock::LabelText(int64_t iPlayedMs) const {
    const auto iShown = ShownTimeMs(iPlayedMs);
    if (!iShown)
        return {};
    std::string text = LocalText(*iShown);
    if (IsCorrected())
        text += " (испр.)";
    return text;
}

std::string CRecordingClock::TooltipText() const {
    if (!IsKnown())
        return {};
    std::string text = std::string("Время записи: ") + ClockSourceText(m_start.source);
    if (m_start.source == ClockSource::FileName)
        text += std::string("\nПояс регистратора: ") +
                (m_start.zone.bMachine ? "как у компьютера"
                                       : FormatUtcOffset(m_start.zone.nOffsetMinutes));
    const int64_t iShownStart = *ShownTimeMs(0);
    text += "\nПоказано в поясе компьютера: " + FormatUtcOffset(MachineOffsetAt(iShownStart));
    if (!IsCorrected()) {
        text += "\nНачало: " + LocalText(iShownStart);
        return text;
    }
    text += "\nПоправка: " + FormatClockError(m_iErrorMs) +
            (m_iErrorMs > 0 ? " (часы регистратора спешат)" : " (часы регистратора отстают)");
    text += "\nНачало по часам регистратора: " + LocalText(m_start.iStartUtcMs);
    text += "\nНачало с поправкой: " + LocalText(iShownStart);
    return text;
}
