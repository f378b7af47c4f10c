/*
 * Builds the information text in one pass over RecordingFacts, from the path down to the timing
 * check's events. Times go through the facts' CRecordingClock, so the start, the end, the longest
 * gap and the events carry the same correction, and are then written in the machine's zone. An
 * unknown size or picture count gets a word for that, while the container, video and sound lines
 * are left out when there is no library report. The timing check comes last because an unfinished
 * one ends the text early.
 */
#include "recording/RecordingInfo.h"

#include "recording/GoToPlace.h"
#include "res/Texts.h"
#include "res/resource.h"

#include <cstdio>

namespace {

constexpr RecorderZone kMachineZone{};

std::string T(UINT nID) {
    return ResText(nID);
}

std::string Local(int64_t iUtcMs) {
    return FormatClockText(UtcMsToCivil(iUtcMs, kMachineZone));
}

std::string FrameRate(int32_t nNum, int32_t nDen) {
    // Keeps a zero denominator away from the remainder and the divisions below.
    if (nNum <= 0 || nDen <= 0)
        return T(IDS_INFO_UNKNOWN);
    char text[32];
    // 25/1 gives "25", 30000/1001 gives "29.970".
    if (nNum % nDen == 0)
        std::snprintf(text, sizeof text, "%d", nNum / nDen);
    else
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(nNum) / nDen);
    return text + T(IDS_INFO_FPS);
}

// "вычисляется" and the other states of a piece of work; the share done is the progress
// bar's to show.
std::string StateText(WorkState state) {
    switch (state) {
    case WorkState::Waiting:
        return T(IDS_INFO_WAITING);
    case WorkState::Running:
        return T(IDS_INFO_RUNNING);
    case WorkState::Cancelled:
        return T(IDS_INFO_CANCELLED);
    case WorkState::Failed:
        return T(IDS_INFO_FAILED);
    // Empty: the callers show the result itself once the work is done.
    case WorkState::Done:
        break;
    }
    return {};
}

std::string EventLine(const TimingEvent& e, const RecordingFacts& facts) {
    std::string line = "  ";
    switch (e.nKind) {
    case TIMING_GAP:
        line += T(IDS_INFO_GAP) + FormatPositionText(e.iLengthMs);
        break;
    case TIMING_REPEAT:
        line += T(IDS_INFO_REPEAT);
        break;
    // A kind other than the two above is also worded as a step backward.
    default:
        line += T(IDS_INFO_BACKWARD) + FormatPositionText(e.iLengthMs);
        break;
    }
    line += T(IDS_INFO_AT) + "+" + FormatPositionText(e.iPositionMs);
    // Left out when the recording has no clock; the position from the beginning stands either way.
    if (const auto iShown = facts.clock.ShownTimeMs(e.iPositionMs))
        line += " (" + Local(*iShown) + ")";
    return line + T(IDS_INFO_PICTURE) + std::to_string(e.iPicture);
}

} // namespace

std::string GroupedNumber(int64_t n) {
    // The sign is taken off first so that it is not counted as a digit, and put back at the end.
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A space goes where the digits left are a multiple of three: for 1048576, at i = 1 (six
        // left) and i = 4 (three left), giving "1 048 576".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ' ';
        text += digits[i];
    }
    return n < 0 ? "-" + text : text;
}

std::string RecordingInfoText(const RecordingFacts& facts) {
    const std::string stUnknown = T(IDS_INFO_UNKNOWN);
    std::string text = T(IDS_INFO_PATH) + facts.stPath + "\n";
    text +=
        T(IDS_INFO_SIZE) +
        (facts.nFileSize >= 0 ? GroupedNumber(facts.nFileSize) + T(IDS_INFO_BYTES) : stUnknown) +
        "\n";
    if (facts.info) {
        const MediaInfo& info = *facts.info;
        text += T(IDS_INFO_CONTAINER) + info.szContainer + "\n";
        text += T(IDS_INFO_VIDEO) + info.szVideoCodec + ", " + std::to_string(info.nWidth) + "x" +
                std::to_string(info.nHeight) + ", " +
                FrameRate(info.nFrameRateNum, info.nFrameRateDen) + "\n";
        text += T(IDS_INFO_INTERLACED) +
                T((info.fFlags & MEDIA_INFO_INTERLACED) ? IDS_INFO_YES : IDS_INFO_NO) + "\n";
        text += T(IDS_INFO_SOUND);
        if (info.fFlags & MEDIA_INFO_SOUND)
            text += std::string(info.szAudioCodec) + ", " + std::to_string(info.nSampleRate) +
                    T(IDS_INFO_HZ) + std::to_string(info.nChannels);
        else
            text += T(IDS_INFO_NO);
        text += "\n";
    }
    text += T(IDS_INFO_LENGTH) + FormatPositionText(facts.iLengthMs) + "\n";
    // The library's own count comes first, a negative one meaning it gave none; the timing check's
    // count stands in, but only once that check is done.
    text += T(IDS_INFO_PICTURES) +
            (facts.info && facts.info->nPictures >= 0 ? GroupedNumber(facts.info->nPictures)
             : facts.timing.state == WorkState::Done  ? GroupedNumber(facts.timing.nPictures)
                                                      : stUnknown) +
            "\n";

    if (facts.clock.IsKnown()) {
        // Opens a bracket that is closed only after the recorder's own time, which joins the
        // source inside it when there is a correction.
        const std::string stSource = std::string(" (") + ClockSourceText(facts.clock.GetSource());
        text += T(IDS_INFO_START) + Local(*facts.clock.ShownTimeMs(0)) + stSource;
        if (facts.clock.IsCorrected())
            text += ", " + T(IDS_INFO_BY_RECORDER) + Local(*facts.clock.RecorderTimeMs(0));
        text += ")\n";
        // The end is the start plus the played length: 14:00:00 and 3600000 ms give 15:00:00.
        text += T(IDS_INFO_END) + Local(*facts.clock.ShownTimeMs(facts.iLengthMs)) + "\n";
    } else {
        text += T(IDS_INFO_START) + T(IDS_INFO_NO_CLOCK) + "\n";
    }
    text += T(IDS_INFO_ERROR) + FormatClockError(facts.folder.iErrorMs) + "\n";
    text += T(IDS_INFO_ZONE) +
            (facts.folder.zone.bMachine ? std::string(ResText(IDS_CLOCK_TIP_MACHINE_ZONE))
                                        : FormatUtcOffset(facts.folder.zone.nOffsetMinutes)) +
            "\n";

    text += T(IDS_INFO_HASH) +
            (facts.hash.state == WorkState::Done ? facts.hash.stHex : StateText(facts.hash.state)) +
            "\n";

    const TimingReport& timing = facts.timing;
    text += T(IDS_INFO_TIMING);
    if (timing.state != WorkState::Done) {
        // CRecordingWork reports a library without the check as Failed with this result, which is
        // worded apart from a check that went wrong.
        text += timing.state == WorkState::Failed && timing.nResult == DECODER_ERR_NOT_SUPPORTED
                    ? T(IDS_INFO_NOT_OFFERED)
                    : StateText(timing.state);
        return text + "\n";
    }
    text += (timing.nEvents == 0 ? T(IDS_INFO_CLEAN)
                                 : T(IDS_INFO_EVENTS) + GroupedNumber(timing.nEvents)) +
            T(IDS_INFO_CHECKED) + GroupedNumber(timing.nPictures);
    // Microseconds to milliseconds: 40000 becomes "40.000".
    if (timing.iFramePeriodUs > 0) {
        char period[32];
        std::snprintf(period, sizeof period, "%.3f", timing.iFramePeriodUs / 1000.0);
        text += T(IDS_INFO_PERIOD) + period + T(IDS_INFO_MS);
    }
    text += "\n";
    if (timing.iLongestGapMs > 0) {
        text += T(IDS_INFO_LONGEST) + FormatPositionText(timing.iLongestGapMs) + T(IDS_INFO_AT) +
                "+" + FormatPositionText(timing.iLongestGapAtMs);
        if (const auto iShown = facts.clock.ShownTimeMs(timing.iLongestGapAtMs))
            text += " (" + Local(*iShown) + ")";
        text += "\n";
    }
    for (const TimingEvent& e : timing.events)
        text += EventLine(e, facts) + "\n";
    // nEvents counts all that were found, the vector only those kept: 2500 found with 1000 kept
    // gives "1 500" here.
    if (timing.nEvents > static_cast<int64_t>(timing.events.size()))
        text += "  " + T(IDS_INFO_MORE) +
                GroupedNumber(timing.nEvents - static_cast<int64_t>(timing.events.size())) + "\n";
    return text;
}
