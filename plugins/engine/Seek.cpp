#include "EngineImpl.h"

#include <algorithm>

namespace vimbra::engine {

bool Engine::Impl::seekCollect(int64_t targetUs, bool keepAhead, bool allowSkip) {
    // After x16 skipped B pictures, the stretch held has holes: decode afresh.
    if (gapped) {
        gapped = false;
        cache.dropAllButCurrent();
        keepAhead = false;
        allowSkip = false;
    }
    if (!keepAhead && cache.seekWithin(targetUs)) {
        shownChanged();
        drawCurrent();
        return true;
    }
    // A recording of one long GOP: up to where reading from the top found no other key
    // frame, the top is where any seek there must start.
    // Before the first picture, the source reads from the top.
    const int64_t top = subTime(originUs, kJumpUs);
    bool fromTop = targetUs <= keyFreeUntil;
    int64_t pos = fromTop        ? top
                  : inexactSeeks ? subTime(subTime(targetUs, keySpacing), framePeriod)
                                 : targetUs;
    int attempts = 0;
    seeking = true;
    updateDecoder();
    int64_t spacing = keySpacing;
    bool skipping = allowSkip && !keepAhead && spacing > 0 && spacing <= kShortGopUs;
    skipBefore = skipping ? subTime(targetUs, framePeriod * 3 / 2) : INT64_MIN;
    seekGoal = targetUs;
    newSerial(pos);
    eofReached = false;
    // The pictures up to the target, to become the history behind it.
    Cache got(opt.cacheBytes, historyLimitUs());
    DecodedFrame after;
    bool haveAfter = false;
    int64_t lastKey = INT64_MIN; // the latest key frame among the pictures collected
    // No bound on the pictures decoded or the time it takes: from the top of a recording
    // of one GOP the target may be an hour of pictures away. Only a decoder that gives no
    // picture for the whole bound (a stalled or damaged stream) ends the seek.
    while (!halted()) {
        DecodedFrame f;
        if (!mail.waitFrame(f, opt.commandTimeoutMs))
            break;
        if (f.serial != serial.load())
            continue;
        if (f.passed && (fromTop || got.hasCurrent()))
            continue;
        // The container put us after the target (an inexact seek, a long GOP, or past the
        // last key frame to the end): start earlier, in the end from the top.
        bool earlierExists = pos > originUs || (f.frame && f.ptsUs > originUs);
        if (!got.hasCurrent() && (!f.frame || f.ptsUs > targetUs) && !fromTop && earlierExists) {
            ++attempts;
            inexactSeeks = true;
            pos = subTime(std::min(pos, targetUs),
                          std::max(keySpacing.load() + framePeriod, int64_t(500'000) << attempts));
            if (attempts > kSeekRetries || pos <= std::max<int64_t>(originUs, keyFreeUntil)) {
                pos = top;
                fromTop = true;
            }
            newSerial(pos);
            continue;
        }
        if (f.passed)
            continue;
        if (!f.frame) {
            eofReached = true;
            break;
        }
        if (f.ptsUs <= targetUs) {
            if (got.hasCurrent() && f.ptsUs <= got.current().ptsUs)
                continue;
            // The history must be consecutive pictures: after skipped ones, restart it.
            if (got.hasCurrent() && subTime(f.ptsUs, got.current().ptsUs) > framePeriod * 3 / 2)
                got.clear();
            if (f.frame->key_frame)
                lastKey = f.ptsUs;
            got.setHistoryUs(historyLimitUs());
            got.advance(toCached(std::move(f)));
            continue;
        }
        after = std::move(f);
        haveAfter = true;
        break;
    }

    skipBefore = INT64_MIN;
    seekGoal = INT64_MAX;
    seeking = false;
    updateDecoder();
    if (fromTop && got.hasCurrent() && lastKey <= originUs)
        keyFreeUntil = std::max(keyFreeUntil, got.current().ptsUs);
    // A skipped picture may have been the one wanted (irregular timestamps, or the end
    // of the recording): unless the pictures found leave no room for one, decode all.
    if (skipping && !halted()) {
        int64_t room = framePeriod * 3 / 2;
        bool sure =
            got.hasCurrent() && (got.current().ptsUs >= subTime(targetUs, room) ||
                                 (haveAfter && subTime(after.ptsUs, got.current().ptsUs) <= room));
        if (!sure)
            return seekCollect(targetUs, keepAhead, false);
    }
    if (keepAhead) {
        if (!got.hasCurrent() || !cache.hasCurrent()) {
            queueFloor = cache.lastPts();
            return false;
        }
        cache.prependHistory(std::move(got));
        shownChanged();
        queueFloor = cache.lastPts();
        if (haveAfter && after.ptsUs > queueFloor) {
            queueFloor = after.ptsUs;
            cache.pushAhead(toCached(std::move(after)));
        }
        drawCurrent();
        return true;
    }

    bool ok = true;
    if (got.hasCurrent()) {
        cache = std::move(got);
        if (haveAfter)
            cache.pushAhead(toCached(std::move(after)));
        shownChanged();
    } else if (haveAfter) {
        // The target lies before the first picture.
        cache.clear();
        cache.advance(toCached(std::move(after)));
        shownChanged();
    } else {
        cache.dropAllButCurrent(); // nothing decodable there; the old picture stays
        ok = false;
    }
    queueFloor = cache.hasCurrent() ? cache.lastPts() : INT64_MIN;
    drawCurrent();
    return ok;
}

} // namespace vimbra::engine
