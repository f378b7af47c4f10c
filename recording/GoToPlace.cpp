/*
 * Decides which recording holds a typed time and words the answer when there is no picture to
 * show. A position, or a time of day without a known clock, is measured against the open
 * recording's length alone; other times become UTC milliseconds and are compared with the
 * recordings' spans. The kind in the result tells which of its other fields count, and the text is
 * built from those. Nothing is kept between calls.
 */
#include "recording/GoToPlace.h"

#include "res/Texts.h"
#include "res/resource.h"

#include <cstdio>

namespace {

// Used both to read typed times and to print them, so that the two agree.
constexpr RecorderZone kMachineZone{};

// Both ends count: a span from 1000 lasting 500 holds 1000 and 1500, not 1501. Two adjoining
// recordings can therefore hold the same time, and AtTime has to choose.
bool Holds(const RecordedSpan& span, int64_t iMs) {
    return span.iStartMs <= iMs && iMs <= span.EndMs();
}

GoToPlace AtPosition(const OpenRecordingSpan& open, int64_t iPositionMs) {
    GoToPlace place;
    place.iPositionMs = iPositionMs;
    place.iEntry = open.span.iEntry;
    place.iLengthMs = open.span.iLengthMs;
    // The length itself still counts as Open: of 5000 ms, 5000 is Open and 5001 is PastEnd.
    place.kind =
        iPositionMs <= open.span.iLengthMs ? GoToPlace::Kind::Open : GoToPlace::Kind::PastEnd;
    return place;
}

GoToPlace AtTime(int64_t iTargetMs, const OpenRecordingSpan& open,
                 const std::vector<RecordedSpan>& spans) {
    GoToPlace place;
    place.iTargetMs = iTargetMs;
    const RecordedSpan* pBest = nullptr;
    bool bBestOpen = false;
    const auto consider = [&](const RecordedSpan& span, bool bOpen) {
        if (Holds(span, iTargetMs)) {
            // With one span from 0 to 1000 and another from 1000 to 2000, the time 1000 goes to
            // the second, at position 0.
            if (pBest == nullptr || span.iStartMs > pBest->iStartMs ||
                (span.iStartMs == pBest->iStartMs && bOpen)) {
                pBest = &span;
                bBestOpen = bOpen;
            }
            return;
        }
        // Only spans that miss the time get here; the latest end before it and the earliest start
        // after it are kept.
        if (span.EndMs() < iTargetMs && (!place.before || span.EndMs() > place.before->EndMs()))
            place.before = span;
        if (span.iStartMs > iTargetMs && (!place.after || span.iStartMs < place.after->iStartMs))
            place.after = span;
    };
    // Without a known clock the span's start means nothing and must not be compared.
    if (open.bOpen && open.bKnown)
        consider(open.span, true);
    for (const RecordedSpan& span : spans)
        consider(span, false);

    if (pBest == nullptr) {
        place.kind = GoToPlace::Kind::Nowhere;
        return place;
    }
    // Neighbours may have been collected on the way to a match; they belong to Nowhere alone.
    place.before.reset();
    place.after.reset();
    place.kind = bBestOpen ? GoToPlace::Kind::Open : GoToPlace::Kind::Entry;
    place.iEntry = pBest->iEntry;
    place.iPositionMs = iTargetMs - pBest->iStartMs;
    return place;
}

} // namespace

// Leaving the switch by break means that a recording has to be open first; the other outcomes
// return from inside it.
GoToPlace FindGoToPlace(const GoToTime& what, const OpenRecordingSpan& open,
                        const std::vector<RecordedSpan>& spans) {
    GoToPlace place;
    switch (what.kind) {
    case GoToTime::Kind::Position:
        if (!open.bOpen)
            break;
        return AtPosition(open, what.nPositionMs);
    case GoToTime::Kind::TimeOfDay: {
        if (!open.bOpen)
            break;
        const CivilTime& t = what.time;
        // 01:02:03.004 becomes position 3723004.
        if (!open.bKnown)
            return AtPosition(open, ((t.nHour * 60LL + t.nMinute) * 60 + t.nSecond) * 1000 +
                                        t.nMillisecond);
        std::optional<int64_t> iFirstDay;
        // The day of the start is tried first, then that of the end. For a recording from 23:50 to
        // 00:20, 00:10 on the first day lies before the start, and the second day holds it.
        for (int64_t iDayOfMs : {open.span.iStartMs, open.span.EndMs()}) {
            const CivilTime day = UtcMsToCivil(iDayOfMs, kMachineZone);
            CivilTime when = t;
            when.nYear = day.nYear;
            when.nMonth = day.nMonth;
            when.nDay = day.nDay;
            const auto iMs = CivilToUtcMs(when, kMachineZone);
            if (!iMs)
                continue;
            if (Holds(open.span, *iMs))
                return AtTime(*iMs, open, spans);
            // When neither day holds the time, the first that converts is used to search the other
            // recordings.
            if (!iFirstDay)
                iFirstDay = *iMs;
        }
        if (iFirstDay)
            return AtTime(*iFirstDay, open, spans);
        place.kind = GoToPlace::Kind::Nowhere;
        return place;
    }
    case GoToTime::Kind::DateTime:
        if (const auto iMs = CivilToUtcMs(what.time, kMachineZone))
            return AtTime(*iMs, open, spans);
        place.kind = GoToPlace::Kind::Nowhere;
        return place;
    }
    place.kind = GoToPlace::Kind::NeedsOpen;
    return place;
}

std::string FormatPositionText(int64_t iMs) {
    if (iMs < 0)
        iMs = 0;
    char text[40];
    // Hours do not wrap at a day: 90000000 gives "25:00:00.000". The largest int64_t needs 13
    // digits of hours, which still fits the buffer.
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld",
                  static_cast<long long>(iMs / 3600000), static_cast<long long>(iMs / 60000 % 60),
                  static_cast<long long>(iMs / 1000 % 60), static_cast<long long>(iMs % 1000));
    return text;
}

std::string GoToPlaceText(const GoToPlace& place) {
    const auto local = [](int64_t iMs) { return FormatClockText(UtcMsToCivil(iMs, kMachineZone)); };
    switch (place.kind) {
    case GoToPlace::Kind::Nowhere: {
        std::string text = ResText(IDS_GOTO_NOWHERE) + local(place.iTargetMs) +
                           ResText(IDS_GOTO_NOWHERE_END) + "\n";
        if (place.before)
            text += ResText(IDS_GOTO_BEFORE) + local(place.before->EndMs()) +
                    ResText(IDS_GOTO_RECORDING_END) + place.before->stName;
        else
            text += ResText(IDS_GOTO_NONE_BEFORE);
        text += "\n";
        if (place.after)
            text += ResText(IDS_GOTO_AFTER) + local(place.after->iStartMs) +
                    ResText(IDS_GOTO_RECORDING_START) + place.after->stName;
        else
            text += ResText(IDS_GOTO_NONE_AFTER);
        return text;
    }
    case GoToPlace::Kind::PastEnd:
        return ResText(IDS_GOTO_PAST_END) + FormatPositionText(place.iPositionMs) +
               ResText(IDS_GOTO_LENGTH) + FormatPositionText(place.iLengthMs) + ".";
    case GoToPlace::Kind::NeedsOpen:
        return ResText(IDS_GOTO_NEEDS_OPEN);
    case GoToPlace::Kind::Open:
    case GoToPlace::Kind::Entry:
        break;
    }
    return {};
}
