#include "EngineImpl.h"

#include "DecoderBlocks.h"

#include <algorithm>
#include <iterator>

namespace vimbra::engine {

CachedPicture Engine::Impl::toCached(DecodedFrame&& f) {
    size_t bytes = f.bytes();
    return CachedPicture{std::move(f.frame), f.ptsUs, bytes};
}

void Engine::Impl::shownChanged() {
    const CachedPicture& c = cache.current();
    positionUs = c.ptsUs;
    if (c.picture) {
        shownWidth = c.picture->width;
        shownHeight = c.picture->height;
    }
    // Held, the clock stays on the picture, so silent sound behind it is dropped.
    if (!playing)
        clock.set(c.ptsUs);
    std::lock_guard lock(viewMutex);
    shown = cloneFrame(c.picture.get());
}

int64_t Engine::Impl::historyLimitUs() const {
    return std::max(opt.historyUs, 2 * keySpacing.load());
}

void Engine::Impl::advance(CachedPicture f, bool draw) {
    cache.setHistoryUs(historyLimitUs());
    cache.advance(std::move(f));
    shownChanged();
    if (draw)
        drawCurrent();
    else
        drawPending = true;
}

void Engine::Impl::waitUntil(bool wantFrame, int64_t deadlineWallUs) {
    if (drawPending) {
        int64_t due = lastDrawWallUs + kDisplayIntervalUs;
        deadlineWallUs = deadlineWallUs == 0 ? due : std::min(deadlineWallUs, due);
    }
    mail.wait(wantFrame, deadlineWallUs);
}

void Engine::Impl::drawCurrent() {
    drawPending = false;
    if (!cache.hasCurrent() || !drawing || !cache.current().picture)
        return;
    lastDrawWallUs = Clock::wallUs();
    int w = 0, h = 0;
    if (!sink->targetSize(w, h) || w <= 0 || h <= 0)
        return;
    // A window far beyond any screen (a damaged stored size) is not drawn at all: its picture
    // would take gigabytes and seconds each time, holding every command and the closing up.
    if (int64_t(w) * h > kMaxDrawPixels)
        return;
    VideoAdjust a;
    Crop c;
    {
        std::lock_guard lock(viewMutex);
        a = adjust;
        c = crop;
    }
    if (!scaler.scale(cache.current().picture.get(), c, a, w, h, pixels))
        return;
    std::lock_guard lock(drawMutex);
    if (drawing)
        sink->draw(pixels.data(), w, h);
}

bool Engine::Impl::accept(DecodedFrame& f) {
    if (f.serial != serial.load() || f.passed)
        return false;
    if (!f.frame) {
        eofReached = true;
        return false;
    }
    if (f.ptsUs <= queueFloor)
        return false;
    queueFloor = f.ptsUs;
    cache.pushAhead(toCached(std::move(f)));
    return true;
}

const CachedPicture* Engine::Impl::peek() {
    if (const CachedPicture* next = cache.nextAhead())
        return next;
    DecodedFrame f;
    while (mail.takeFrame(f))
        if (accept(f))
            return cache.nextAhead();
    return nullptr;
}

const CachedPicture* Engine::Impl::peekWait(int timeoutMs) {
    int64_t deadline = Clock::wallUs() + int64_t(timeoutMs) * 1000;
    while (!halted()) {
        if (const CachedPicture* f = peek())
            return f;
        if (eofReached)
            return nullptr;
        int64_t left = deadline - Clock::wallUs();
        if (left <= 0)
            return nullptr;
        DecodedFrame f;
        if (mail.waitFrame(f, int(left / 1000) + 1) && accept(f))
            return cache.nextAhead();
    }
    return nullptr;
}

int Engine::Impl::newSerial(int64_t seekUs) {
    int s = serial.load() + 1;
    serial = s;
    mail.dropStale(s);
    if (audioOut)
        audioOut->setSerial(s);
    requestSeek(seekUs, s);
    return s;
}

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

void Engine::Impl::cancelPrepare() {
    if (!preparing)
        return;
    // The decoder goes on from the key frame before the history: what it gives again of
    // the stretch held is dropped (queueFloor), as after a step back past the history.
    preparing = false;
    prepared.clear();
    seeking = false;
    updateDecoder();
}

bool Engine::Impl::prepareStep() {
    if (!preparing) {
        if (playing || !cache.hasCurrent())
            return false;
        const int64_t front = cache.firstPts();
        // Nothing before it, tried already, or a GOP known to be so long (a recording of one) that
        // the decoder, cancelled half-way, would have far to go to come back.
        const int64_t spacing = keySpacing;
        if (front <= originUs || front == preparedFrontUs || front <= keyFreeUntil ||
            spacing > kPrepareGopUs)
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
        while (mail.takeFrame(queued))
            accept(queued);
        const size_t held = cache.historyBytes() + cache.current().bytes +
                            std::min(cache.aheadBytes(), opt.cacheBytes / 4);
        if (held + 2 * cache.current().bytes >= opt.cacheBytes)
            return false;
        cache.trimAhead(held);
        queueFloor = cache.lastPts();
        prepared = Cache(opt.cacheBytes - held, subTime(historyLimitUs(), reach));
        preparedFrontUs = front;
        prepareEndUs = front;
        prepareTries = 0;
        preparing = true;
        seeking = true;
        updateDecoder();
        // From where the history may reach back to (the key frame before it, in fact).
        const int64_t from = subTime(front, subTime(historyLimitUs(), reach));
        prepareFromUs = inexactSeeks ? subTime(subTime(from, spacing), framePeriod) : from;
        newSerial(prepareFromUs);
        eofReached = false;
        return true;
    }
    DecodedFrame f;
    if (!mail.takeFrame(f))
        return false;
    if (f.serial != serial.load() || f.passed)
        return true;
    if (f.frame && f.ptsUs < prepareEndUs) {
        if (prepared.hasCurrent() && f.ptsUs <= prepared.current().ptsUs)
            return true;
        // Consecutive pictures only.
        if (prepared.hasCurrent() &&
            subTime(f.ptsUs, prepared.current().ptsUs) > framePeriod * 3 / 2)
            prepared.clear();
        prepared.setHistoryUs(
            subTime(historyLimitUs(), subTime(cache.current().ptsUs, prepareEndUs)));
        prepared.advance(toCached(std::move(f)));
        return true;
    }
    // The container put us after the history (an inexact seek): start earlier.
    if (!prepared.hasCurrent() && f.frame && prepareTries < 3) {
        ++prepareTries;
        inexactSeeks = true;
        const int64_t back =
            std::max(keySpacing.load() + framePeriod, int64_t(500'000) << prepareTries);
        if (prepareFromUs > subTime(originUs, kJumpUs)) {
            prepareFromUs = subTime(prepareFromUs, back);
            newSerial(prepareFromUs);
            return true;
        }
    }
    // Reached the history (or the end).
    preparing = false;
    seeking = false;
    updateDecoder();
    if (prepared.hasCurrent() &&
        subTime(prepareEndUs, prepared.current().ptsUs) <= framePeriod * 3 / 2) {
        cache.prependOlder(std::move(prepared));
        cache.trimAhead(opt.cacheBytes);
        if (opt.onHistoryPrepared)
            opt.onHistoryPrepared(cache.firstPts());
    }
    prepared.clear();
    queueFloor = cache.lastPts();
    accept(f);
    return true;
}

void Engine::Impl::updateAudio() {
    bool active = playing && speed == 0 && audioOn && audioOut;
    if (active == audioActive)
        return;
    audioActive = active;
    audioOut->setActive(active, cache.hasCurrent() ? cache.current().ptsUs : 0);
}

void Engine::Impl::updateDecoder() {
    // One thread keeps up with normal and double speed at the sizes it is chosen for.
    wantFast = threads.fastCount > 0 && (seeking || (playing && speed >= 2));
    // At x16 the screen shows one picture in six or more: B pictures (nothing refers to
    // them) are not decoded. The clock and the position go by the pictures decoded.
    // Only on GOPs up to a second: held again, the pictures around the shown one are
    // decoded afresh from the key frame before it.
    const int64_t spacing = keySpacing;
    bool skip = bPictures && playing && speed >= kMaxSpeedStep && !seeking && spacing > 0 &&
                spacing <= kShortGopUs;
    if (skip) {
        skipBefore = INT64_MAX;
        gapped = true;
    } else if (skippingB) {
        skipBefore = INT64_MIN;
    }
    skippingB = skip;
}

void Engine::Impl::setPlaying(bool on) {
    playing = on;
    // The sound stops first: the decoding below starts a new serial, whose sound must not
    // reach the device meanwhile.
    if (!on)
        updateAudio();
    // Held after x16, the pictures around the shown one are decoded again without holes,
    // so that steps go picture by picture (the seek draws the shown picture).
    if (!on && gapped && cache.hasCurrent()) {
        updateDecoder();
        seekCollect(cache.current().ptsUs, false, false);
    }
    // Held, the screen shows the picture the position names.
    if (!on && drawPending)
        drawCurrent();
    if (on)
        clock.set(cache.hasCurrent() ? cache.current().ptsUs : 0);
    clock.setRunning(on);
    state = int(on ? PlayState::Playing : PlayState::Paused);
    updateAudio();
    updateDecoder();
}

template <typename F> bool Engine::Impl::reposition(F&& move) {
    bool wasPlaying = playing;
    if (audioActive) {
        audioActive = false;
        audioOut->setActive(false, 0);
    }
    bool ok = move();
    endPosted = false;
    if (wasPlaying)
        clock.set(cache.hasCurrent() ? cache.current().ptsUs : 0);
    updateAudio();
    return ok;
}

bool Engine::Impl::execute(const Command& c) {
    bool ok = true;
    switch (c.kind) {
    case CommandKind::Play:
        speed = 0;
        clock.setSpeedStep(0);
        updateDecoder();
        endPosted = false;
        setPlaying(true);
        break;
    case CommandKind::Pause:
        if (playing)
            setPlaying(false);
        break;
    case CommandKind::Stop:
        playing = false;
        clock.setRunning(false);
        reposition([&] { return seekCollect(originUs, false); });
        state = int(PlayState::Stopped);
        break;
    case CommandKind::StepForward: {
        if (playing)
            setPlaying(false);
        state = int(PlayState::Paused);
        const CachedPicture* f = peekWait(opt.commandTimeoutMs);
        ok = f != nullptr;
        if (f)
            advance(cache.takeAhead(), true);
        break;
    }
    case CommandKind::StepBack:
        if (playing)
            setPlaying(false);
        state = int(PlayState::Paused);
        endPosted = false;
        if (cache.stepBack()) {
            shownChanged();
            drawCurrent();
        } else if (cache.hasCurrent() && cache.current().ptsUs > originUs) {
            ok = seekCollect(cache.current().ptsUs - 1, true);
        } else {
            ok = false;
        }
        break;
    case CommandKind::SpeedUp:
    case CommandKind::SpeedDown: {
        int s = std::clamp(speed + (c.kind == CommandKind::SpeedUp ? 1 : -1), -kMaxSpeedStep,
                           kMaxSpeedStep);
        speed = s;
        clock.setSpeedStep(s);
        updateAudio();
        updateDecoder();
        // Slower than x16 again, the pictures ahead (queued as x16 decoded them) have holes:
        // playback goes on from the shown picture decoded afresh, every picture shown.
        if (playing && gapped && !skippingB && cache.hasCurrent()) {
            const int64_t at = cache.current().ptsUs;
            ok = reposition([&] { return seekCollect(at, false, false); });
        }
        break;
    }
    case CommandKind::Seek:
        ok = reposition([&] { return seekCollect(c.value, false); });
        break;
    case CommandKind::Redraw:
        drawCurrent();
        break;
    case CommandKind::Audio:
        audioOn = c.value != 0;
        updateAudio();
        break;
    }
    return ok;
}

void Engine::Impl::playStep() {
    // The GOP length becomes known while playing (two key frames seen).
    if (bPictures && speed >= kMaxSpeedStep && !skippingB)
        updateDecoder();
    if (drawPending && Clock::wallUs() >= lastDrawWallUs + kDisplayIntervalUs)
        drawCurrent();
    const CachedPicture* next = peek();
    if (!next) {
        if (eofReached) {
            // Let the last picture stand its time before reporting the end.
            int64_t wait = clock.wallUntil(addTime(cache.current().ptsUs, framePeriod));
            if (wait > 0) {
                waitUntil(false, Clock::wallUs() + std::min(wait, kMaxSleepUs));
                return;
            }
            setPlaying(false);
            if (!endPosted) {
                endPosted = true;
                sink->playEnded();
            }
            return;
        }
        waitUntil(true, 0);
        return;
    }
    int64_t due = next->ptsUs;
    int64_t now = clock.now();
    if (subTime(due, now) > kJumpUs) {
        clock.set(due);
    } else if (due > now) {
        int64_t wait = clock.wallUntil(due);
        // The audio clock moves under us; look again soon.
        if (audioActive)
            wait = std::min<int64_t>(wait, 20'000);
        waitUntil(false, Clock::wallUs() + std::min(wait, kMaxSleepUs));
        return;
    } else if (subTime(now, due) > kBehindUs && !audioActive) {
        clock.set(due);
    }
    CachedPicture f = cache.takeAhead();
    const CachedPicture* after = peek();
    bool late = after && after->ptsUs <= clock.now();
    bool tooSoon = speed > 0 && Clock::wallUs() < lastDrawWallUs + kDisplayIntervalUs;
    advance(std::move(f), !late && !tooSoon);
}

bool Engine::Impl::takeFirst() {
    if (!peekWait(opt.commandTimeoutMs))
        return false;
    advance(cache.takeAhead(), false);
    originUs = cache.current().ptsUs;
    return true;
}

Answer Engine::Impl::carryOut(const Command& c) {
    static const char* const names[] = {
        "command play",      "command pause",    "command stop",       "command step forward",
        "command step back", "command speed up", "command speed down", "command seek",
        "command redraw",    "command sound"};
    static_assert(std::size(names) == size_t(CommandKind::Audio) + 1);
    Answer a;
    if (guarded(names[size_t(c.kind)], [&] { a.ok = execute(c); }))
        a.code = DECODER_OK;
    else {
        // A seek cut short must not leave the decoder skipping or looking for its target.
        skipBefore = INT64_MIN;
        seekGoal = INT64_MAX;
        seeking = false;
        updateDecoder();
    }
    return a;
}

void Engine::Impl::presentLoop() {
    bool ok = false;
    guarded("opening", [&] { ok = takeFirst(); });
    if (!ok) {
        opened.set_value(DECODER_ERR_FORMAT);
        return;
    }
    guarded("drawing the first picture", [&] { drawCurrent(); });
    opened.set_value(DECODER_OK);
    runThread("presentation thread", [&] {
        while (!halted()) {
            Command c;
            if (mail.takeCommand(c)) {
                // Redraws (paint) and sound on or off leave the cache as it is.
                if (c.kind != CommandKind::Redraw && c.kind != CommandKind::Audio)
                    cancelPrepare();
                mail.done(c.id, carryOut(c));
                continue;
            }
            if (!playing) {
                bool busy = false;
                if (!guarded("preparing the history", [&] { busy = prepareStep(); }))
                    cancelPrepare();
                if (!busy)
                    mail.wait(preparing, 0);
                continue;
            }
            // A failure while playing (drawing, say) holds the picture; the commands
            // still work.
            if (!guarded("playing", [&] { playStep(); }))
                setPlaying(false);
        }
    });
}

} // namespace vimbra::engine
