#include "Presentation.h"

#include <algorithm>

namespace vimbra::engine {

bool Seek::run() {
    Phase phase = Phase::FromCache;
    while (phase != Phase::Done) {
        switch (phase) {
        case Phase::FromCache:
            phase = fromCache();
            break;
        case Phase::Start:
            start();
            phase = Phase::Collect;
            break;
        case Phase::Collect:
            phase = collect();
            break;
        case Phase::Finish:
            phase = finish();
            break;
        case Phase::Place:
            m_ok = place();
            phase = Phase::Done;
            break;
        case Phase::Done:
            break;
        }
    }
    return m_ok;
}

Seek::Phase Seek::fromCache() {
    // After x16 skipped B pictures, the stretch held has holes: decode afresh.
    if (p.gapped) {
        p.cancelPrepare();
        p.gapped = false;
        p.cache.dropAllButCurrent();
        m_kind = Kind::Afresh;
    }
    if (m_kind != Kind::Behind && p.cache.containsTime(m_target)) {
        p.cancelPrepare();
        p.cache.seekWithin(m_target);
        p.shownChanged();
        p.drawCurrent();
        m_ok = true;
        return Phase::Done;
    }
    return Phase::Start;
}

bool Seek::takeOverPreparation() {
    // The background preparation reads towards the history's front from a key frame before
    // it: a target on its way that it has not passed yet, in the GOP it decodes (no key
    // frame of its own between), is reached by decoding on, without starting again from
    // that key frame. A target a GOP or more ahead of it starts afresh from its own.
    Presentation::Preparation& prep = p.prep;
    const int64_t spacing = p.shared.keySpacing;
    if (!prep.active || m_kind == Kind::Afresh || m_target >= prep.endUs || spacing <= 0)
        return false;
    const bool reaches =
        prep.got.hasCurrent()
            ? prep.got.firstPts() <= m_target && prep.got.current().ptsUs < m_target &&
                  prep.lastKeyUs <= m_target && m_target < addTime(prep.lastKeyUs, spacing)
            : !p.container.inexactSeeks && prep.fromUs <= m_target &&
                  m_target < addTime(prep.fromUs, spacing);
    if (!reaches)
        return false;
    Shared& s = p.shared;
    prep.active = false;
    s.held.clear(); // the pictures after the target come from the decoder again
    m_got = std::move(prep.got);
    prep.got = Cache(0, 0);
    m_pos = prep.fromUs;
    m_fromTop = false;
    m_attempts = 0;
    m_skipping = false; // it decodes every picture
    s.seekGoal = m_target;
    p.eofReached = false;
    m_after = DecodedFrame{};
    m_haveAfter = false;
    m_lastKey = INT64_MIN;
    return true; // the decoder stays threaded (seeking) and on the preparation's serial
}

void Seek::start() {
    Shared& s = p.shared;
    if (takeOverPreparation())
        return;
    p.cancelPrepare();
    // A recording of one long GOP: up to where reading from the top found no other key
    // frame, the top is where any seek there must start.
    // Before the first picture, the source reads from the top.
    m_fromTop = m_target <= p.container.keyFreeUntil;
    m_pos = m_fromTop                  ? subTime(s.originUs, kJumpUs)
            : p.container.inexactSeeks ? subTime(subTime(m_target, s.keySpacing), s.framePeriod)
                                       : m_target;
    m_attempts = 0;
    p.seeking = true;
    p.updateDecoder();
    const int64_t spacing = s.keySpacing;
    m_skipping = m_kind == Kind::ToTarget && spacing > 0 && spacing <= kShortGopUs;
    s.skipBefore = m_skipping ? subTime(m_target, consecutiveUs(s.framePeriod)) : INT64_MIN;
    s.seekGoal = m_target;
    p.newSerial(m_pos);
    p.eofReached = false;
    m_got = Cache(s.opt.cacheBytes, p.historyLimitUs());
    m_after = DecodedFrame{};
    m_haveAfter = false;
    m_lastKey = INT64_MIN;
}

Seek::Phase Seek::collect() {
    // No bound on the pictures decoded or the time it takes: from the top of a recording
    // of one GOP the target may be an hour of pictures away. Only a decoder that gives no
    // picture for the whole bound (a stalled or damaged stream) ends the seek.
    Shared& s = p.shared;
    while (!s.halted()) {
        // A newer seek is waiting (a slider dragged on): this target is no longer wanted.
        if (m_kind != Kind::Behind && s.mail.seekQueued()) {
            m_superseded = true;
            return Phase::Finish;
        }
        DecodedFrame f;
        if (!s.mail.waitFrame(f, s.opt.commandTimeoutMs))
            break;
        switch (take(f)) {
        case Took::Next:
            continue;
        case Took::LandedAfter:
            startEarlier();
            continue;
        case Took::Found:
        case Took::End:
            return Phase::Finish;
        }
    }
    return Phase::Finish;
}

Seek::Took Seek::take(DecodedFrame& f) {
    Shared& s = p.shared;
    if (f.serial != s.serial.load())
        return Took::Next;
    if (f.passed && (m_fromTop || m_got.hasCurrent()))
        return Took::Next;
    // The container put us after the target (an inexact seek, a long GOP, or past the
    // last key frame to the end): start earlier, in the end from the top.
    const bool earlierExists = m_pos > s.originUs || (f.frame && f.ptsUs > s.originUs);
    if (!m_got.hasCurrent() && (!f.frame || f.ptsUs > m_target) && !m_fromTop && earlierExists)
        return Took::LandedAfter;
    if (f.passed)
        return Took::Next;
    if (!f.frame) {
        p.eofReached = true;
        return Took::End;
    }
    if (f.ptsUs > m_target) {
        m_after = std::move(f);
        m_haveAfter = true;
        return Took::Found;
    }
    if (m_got.hasCurrent() && f.ptsUs <= m_got.current().ptsUs)
        return Took::Next;
    // The history must be consecutive pictures: after skipped ones, restart it.
    if (m_got.hasCurrent() &&
        subTime(f.ptsUs, m_got.current().ptsUs) > consecutiveUs(s.framePeriod))
        m_got.clear();
    if (f.frame->key_frame)
        m_lastKey = f.ptsUs;
    m_got.setHistoryUs(p.historyLimitUs());
    m_got.advance(Presentation::toCached(std::move(f)));
    return Took::Next;
}

void Seek::startEarlier() {
    Shared& s = p.shared;
    ++m_attempts;
    p.container.inexactSeeks = true;
    m_pos = subTime(std::min(m_pos, m_target),
                    std::max(s.keySpacing.load() + s.framePeriod, kSeekBackUs << m_attempts));
    if (m_attempts > kSeekRetries ||
        m_pos <= std::max<int64_t>(s.originUs, p.container.keyFreeUntil)) {
        m_pos = subTime(s.originUs, kJumpUs);
        m_fromTop = true;
    }
    p.newSerial(m_pos);
}

Seek::Phase Seek::finish() {
    Shared& s = p.shared;
    s.skipBefore = INT64_MIN;
    s.seekGoal = INT64_MAX;
    p.seeking = false;
    p.updateDecoder();
    if (m_fromTop && m_got.hasCurrent() && m_lastKey <= s.originUs)
        p.container.keyFreeUntil = std::max(p.container.keyFreeUntil, m_got.current().ptsUs);
    // A skipped picture may have been the one wanted (irregular timestamps, or the end
    // of the recording): unless the pictures found leave no room for one, decode all.
    if (m_skipping && !s.halted() && !m_superseded) {
        const int64_t room = consecutiveUs(s.framePeriod);
        const bool sure = m_got.hasCurrent() &&
                          (m_got.current().ptsUs >= subTime(m_target, room) ||
                           (m_haveAfter && subTime(m_after.ptsUs, m_got.current().ptsUs) <= room));
        if (!sure) {
            m_kind = Kind::Afresh;
            return Phase::FromCache;
        }
    }
    return Phase::Place;
}

bool Seek::place() {
    Cache& cache = p.cache;
    if (m_superseded) {
        // The picture shown stays until the newer seek's. The decoder is no longer behind
        // the pictures held: none of it is taken, and no seek is served from them.
        p.setQueueFloor(INT64_MAX);
        p.gapped = true;
        return true;
    }
    if (m_kind == Kind::Behind) {
        if (!m_got.hasCurrent() || !cache.hasCurrent()) {
            p.setQueueFloor(cache.lastPts());
            return false;
        }
        cache.prependHistory(std::move(m_got));
        p.shownChanged();
        if (m_haveAfter && m_after.ptsUs > cache.lastPts())
            cache.pushAhead(Presentation::toCached(std::move(m_after)));
        p.setQueueFloor(cache.lastPts());
        p.drawCurrent();
        return true;
    }

    bool ok = true;
    if (m_got.hasCurrent()) {
        cache = std::move(m_got);
        if (m_haveAfter)
            cache.pushAhead(Presentation::toCached(std::move(m_after)));
        p.shownChanged();
    } else if (m_haveAfter) {
        // The target lies before the first picture.
        cache.clear();
        cache.advance(Presentation::toCached(std::move(m_after)));
        p.shownChanged();
    } else {
        cache.dropAllButCurrent(); // nothing decodable there; the old picture stays
        ok = false;
    }
    p.setQueueFloor(cache.hasCurrent() ? cache.lastPts() : INT64_MIN);
    p.drawCurrent();
    return ok;
}

} // namespace vimbra::engine
