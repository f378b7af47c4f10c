#include "Presentation.h"

#include <algorithm>

namespace vimbra::engine {

void Presentation::cancelPrepare() {
    if (!prep.active)
        return;
    // The decoder goes on from the key frame before the history: what it gives again of
    // the stretch held is dropped (queueFloor), as after a step back past the history.
    prep.active = false;
    prep.got.clear();
    seeking = false;
    updateDecoder();
}

bool Presentation::prepareStep() {
    if (!prep.active) {
        if (playing || !cache.hasCurrent())
            return false;
        const int64_t front = cache.firstPts();
        // Nothing before it, tried already, or a GOP known to be so long (a recording of one) that
        // the decoder, cancelled half-way, would have far to go to come back.
        const int64_t spacing = shared.keySpacing;
        if (front <= shared.originUs || front == prep.doneFrontUs ||
            front <= container.keyFreeUntil || spacing > kPrepareGopUs)
            return false;
        // Room: the history reaches at most historyLimitUs behind the shown picture, and
        // everything held fits the budget.
        const int64_t reach = subTime(cache.current().ptsUs, front);
        if (reach >= historyLimitUs())
            return false;
        // What the decoder has queued ahead is kept (stepping on after a cancelled
        // preparation takes those first, while the decoder comes back); the pictures ahead
        // beyond a quarter of the budget go, so that it holds while preparing too.
        DecodedFrame queued;
        while (shared.mail.takeFrame(queued))
            accept(queued);
        const size_t held = cache.historyBytes() + cache.current().bytes +
                            std::min(cache.aheadBytes(), shared.opt.cacheBytes / 4);
        if (held + 2 * cache.current().bytes >= shared.opt.cacheBytes)
            return false;
        cache.trimAhead(held);
        prep.got = Cache(shared.opt.cacheBytes - held, subTime(historyLimitUs(), reach));
        prep.doneFrontUs = front;
        prep.endUs = front;
        prep.tries = 0;
        prep.lastKeyUs = INT64_MIN;
        prep.active = true;
        seeking = true;
        updateDecoder();
        // From where the history may reach back to (the key frame before it, in fact).
        const int64_t from = subTime(front, subTime(historyLimitUs(), reach));
        prep.fromUs =
            container.inexactSeeks ? subTime(subTime(from, spacing), shared.framePeriod) : from;
        newSerial(prep.fromUs, true);
        // The preparation takes only pictures before the stretch held.
        setQueueFloor(cache.lastPts());
        eofReached = false;
        return true;
    }
    DecodedFrame f;
    if (!shared.mail.takeFrame(f))
        return false;
    if (f.serial != shared.serial.load() || f.passed)
        return true;
    if (f.frame && f.ptsUs < prep.endUs) {
        if (prep.got.hasCurrent() && f.ptsUs <= prep.got.current().ptsUs)
            return true;
        // Consecutive pictures only.
        if (prep.got.hasCurrent() &&
            subTime(f.ptsUs, prep.got.current().ptsUs) > consecutiveUs(shared.framePeriod))
            prep.got.clear();
        prep.got.setHistoryUs(
            subTime(historyLimitUs(), subTime(cache.current().ptsUs, prep.endUs)));
        if (f.frame->key_frame)
            prep.lastKeyUs = f.ptsUs;
        prep.got.advance(toCached(std::move(f)));
        return true;
    }
    // The container put us after the history (an inexact seek): start earlier.
    if (!prep.got.hasCurrent() && f.frame && prep.tries < kPrepareRetries) {
        ++prep.tries;
        container.inexactSeeks = true;
        const int64_t back =
            std::max(shared.keySpacing.load() + shared.framePeriod, kSeekBackUs << prep.tries);
        if (prep.fromUs > subTime(shared.originUs, kJumpUs)) {
            prep.fromUs = subTime(prep.fromUs, back);
            newSerial(prep.fromUs, true);
            return true;
        }
    }
    // Reached the history (or the end).
    prep.active = false;
    seeking = false;
    updateDecoder();
    if (prep.got.hasCurrent() &&
        subTime(prep.endUs, prep.got.current().ptsUs) <= consecutiveUs(shared.framePeriod)) {
        cache.prependOlder(std::move(prep.got));
        cache.trimAhead(shared.opt.cacheBytes);
        if (shared.opt.onHistoryPrepared)
            shared.opt.onHistoryPrepared(cache.firstPts());
    }
    prep.got.clear();
    setQueueFloor(cache.lastPts());
    accept(f);
    return true;
}

} // namespace vimbra::engine
