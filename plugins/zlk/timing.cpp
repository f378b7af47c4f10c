#include "timing.h"

#include <algorithm>

namespace zlk {

TimingJudge::TimingJudge(int64_t framePeriodUs, size_t maxKept)
    : m_periodUs(std::max<int64_t>(framePeriodUs, 0)), m_maxKept(maxKept) {}

void TimingJudge::note(TimingFinding::Kind kind, int64_t timeUs, int64_t lengthUs) {
    ++m_found;
    if (m_kept.size() < m_maxKept)
        m_kept.push_back({kind, timeUs - m_firstUs, lengthUs, m_pictures});
}

void TimingJudge::add(int64_t timeUs) {
    if (!m_any) {
        m_any = true;
        m_firstUs = m_lastUs = timeUs;
        ++m_pictures;
        return;
    }
    const int64_t delta = timeUs - m_lastUs;
    // Pictures without a time of their own since the last timed one took their periods.
    const int64_t due = (2 + m_untimed) * m_periodUs - 1;
    m_untimed = 0;
    if (delta == 0) {
        note(TimingFinding::Kind::Repeat, timeUs, 0);
    } else if (delta < 0) {
        note(TimingFinding::Kind::Backward, timeUs, -delta);
    } else if (m_periodUs > 0 && delta >= due) {
        // 1 µs below two periods still counts: the period is rounded, as are the times of
        // containers with a coarser clock than microseconds.
        note(TimingFinding::Kind::Gap, timeUs, delta);
        if (delta > m_longestUs) {
            m_longestUs = delta;
            m_longestAtUs = timeUs - m_firstUs;
        }
    }
    m_lastUs = timeUs;
    ++m_pictures;
}

TimingResult checkZlkTiming(const std::string& path, std::unique_ptr<TimingJudge>& judge,
                            const TimingProgress& progress, OpenError& err) {
    judge.reset();
    std::unique_ptr<Reader> reader = Reader::open(path, err);
    if (!reader)
        return TimingResult::NotOpened;
    judge = std::make_unique<TimingJudge>(framePeriodUs(reader->header()));
    const uint64_t from = reader->dataStart();
    const uint64_t span = std::max<uint64_t>(reader->dataEnd() - from, 1);
    int shown = -1;
    Record rec;
    for (uint64_t n = 0;; ++n) {
        // Every 16 records: often enough to cancel at once, rarely enough to cost nothing.
        if (progress && n % 16 == 0) {
            const int permille = int((reader->position() - from) * 1000 / span);
            if (permille != shown && progress(std::min(permille, 1000)))
                return TimingResult::Cancelled;
            shown = permille;
        }
        if (!reader->nextHeader(rec))
            break;
        if (rec.type != RecordType::Audio)
            judge->add(rec.timestampUs);
    }
    if (progress && progress(1000))
        return TimingResult::Cancelled;
    return TimingResult::Done;
}

} // namespace zlk
