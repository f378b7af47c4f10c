#include "EngineImpl.h"

#include "DecoderBlocks.h"

#include <algorithm>

namespace vimbra::engine {

void Engine::Impl::setCur(DecodedFrame f) {
    cur = std::move(f);
    haveCur = true;
    positionUs = cur.ptsUs;
    // Held, the clock stays on the picture, so silent sound behind it is dropped.
    if (!playing)
        clock.set(cur.ptsUs);
    std::lock_guard lock(viewMutex);
    shown = cloneFrame(cur.frame.get());
}

int64_t Engine::Impl::historyLimitUs() const {
    return std::max(opt.historyUs, 2 * keySpacing.load());
}

void Engine::Impl::trimBack() {
    int64_t limit = historyLimitUs();
    while (back.size() > 1 &&
           (backBytes > opt.cacheBytes || cur.ptsUs - back.front().ptsUs > limit)) {
        backBytes -= back.front().bytes();
        back.pop_front();
    }
}

void Engine::Impl::advance(DecodedFrame f, bool draw) {
    if (haveCur) {
        backBytes += cur.bytes();
        back.push_back(std::move(cur));
        trimBack();
    }
    setCur(std::move(f));
    if (draw)
        drawCurrent();
}

void Engine::Impl::drawCurrent() {
    if (!haveCur || !drawing || !cur.frame)
        return;
    int w = 0, h = 0;
    if (!sink->targetSize(w, h) || w <= 0 || h <= 0)
        return;
    VideoAdjust a;
    Crop c;
    {
        std::lock_guard lock(viewMutex);
        a = adjust;
        c = crop;
    }
    if (scaler.scale(cur.frame.get(), c, a, w, h, pixels))
        sink->draw(pixels.data(), w, h);
}

bool Engine::Impl::accept(DecodedFrame& f) {
    if (f.serial != serial.load())
        return false;
    if (!f.frame) {
        eofReached = true;
        return false;
    }
    if (f.ptsUs <= queueFloor)
        return false;
    queueFloor = f.ptsUs;
    ahead.push_back(std::move(f));
    return true;
}

DecodedFrame* Engine::Impl::peek() {
    if (!ahead.empty())
        return &ahead.front();
    DecodedFrame f;
    while (mail.takeFrame(f))
        if (accept(f))
            return &ahead.front();
    return nullptr;
}

DecodedFrame* Engine::Impl::peekWait(int timeoutMs) {
    int64_t deadline = Clock::wallUs() + int64_t(timeoutMs) * 1000;
    while (!aborting) {
        if (DecodedFrame* f = peek())
            return f;
        if (eofReached)
            return nullptr;
        int64_t left = deadline - Clock::wallUs();
        if (left <= 0)
            return nullptr;
        DecodedFrame f;
        if (mail.waitFrame(f, int(left / 1000) + 1) && accept(f))
            return &ahead.front();
    }
    return nullptr;
}

DecodedFrame Engine::Impl::takeNext() {
    DecodedFrame f = std::move(ahead.front());
    ahead.pop_front();
    return f;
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
    if (!keepAhead && haveCur && servedFromCache(targetUs))
        return true;
    int64_t pos = inexactSeeks ? targetUs - keySpacing - framePeriod : targetUs;
    int attempts = 0;
    int64_t spacing = keySpacing;
    bool skipping = allowSkip && !keepAhead && spacing > 0 && spacing <= kShortGopUs;
    skipBefore = skipping ? targetUs - framePeriod * 3 / 2 : INT64_MIN;
    newSerial(pos);
    eofReached = false;
    std::deque<DecodedFrame> got;
    size_t gotBytes = 0;
    DecodedFrame after;
    bool haveAfter = false;
    int64_t deadline = Clock::wallUs() + int64_t(opt.commandTimeoutMs) * 1000;
    while (!aborting) {
        int64_t left = deadline - Clock::wallUs();
        if (left <= 0)
            break;
        DecodedFrame f;
        if (!mail.waitFrame(f, int(left / 1000) + 1))
            break;
        if (f.serial != serial.load())
            continue;
        // The container put us after the target (an inexact seek, or past the last
        // key frame to the end): start earlier.
        bool earlierExists = pos > originUs || (f.frame && f.ptsUs > originUs);
        if (got.empty() && (!f.frame || f.ptsUs > targetUs) && attempts < 6 && earlierExists) {
            ++attempts;
            inexactSeeks = true;
            pos = std::min(pos, targetUs) -
                  std::max(keySpacing.load() + framePeriod, int64_t(500'000) << attempts);
            newSerial(pos);
            continue;
        }
        if (!f.frame) {
            eofReached = true;
            break;
        }
        if (f.ptsUs <= targetUs) {
            if (!got.empty() && f.ptsUs <= got.back().ptsUs)
                continue;
            // The history must be consecutive pictures: after skipped ones, restart it.
            if (!got.empty() && f.ptsUs - got.back().ptsUs > framePeriod * 3 / 2) {
                got.clear();
                gotBytes = 0;
            }
            gotBytes += f.bytes();
            got.push_back(std::move(f));
            while (got.size() > 1 && (gotBytes > opt.cacheBytes ||
                                      got.back().ptsUs - got.front().ptsUs > historyLimitUs())) {
                gotBytes -= got.front().bytes();
                got.pop_front();
            }
            continue;
        }
        after = std::move(f);
        haveAfter = true;
        break;
    }

    skipBefore = INT64_MIN;
    // A skipped picture may have been the one wanted (irregular timestamps, or the end
    // of the recording): unless the pictures found leave no room for one, decode all.
    if (skipping && !aborting) {
        int64_t room = framePeriod * 3 / 2;
        bool sure = !got.empty() && (got.back().ptsUs >= targetUs - room ||
                                     (haveAfter && after.ptsUs - got.back().ptsUs <= room));
        if (!sure)
            return seekCollect(targetUs, keepAhead, false);
    }
    if (keepAhead) {
        if (got.empty() || !haveCur) {
            queueFloor = ahead.empty() ? cur.ptsUs : ahead.back().ptsUs;
            return false;
        }
        ahead.push_front(std::move(cur));
        setCur(std::move(got.back()));
        got.pop_back();
        back = std::move(got);
        backBytes = 0;
        for (auto& b : back)
            backBytes += b.bytes();
        queueFloor = ahead.back().ptsUs;
        if (haveAfter && after.ptsUs > queueFloor) {
            queueFloor = after.ptsUs;
            ahead.push_back(std::move(after));
        }
        drawCurrent();
        return true;
    }

    back.clear();
    backBytes = 0;
    ahead.clear();
    bool ok = true;
    if (!got.empty()) {
        setCur(std::move(got.back()));
        got.pop_back();
        back = std::move(got);
        for (auto& b : back)
            backBytes += b.bytes();
        if (haveAfter)
            ahead.push_back(std::move(after));
    } else if (haveAfter) {
        setCur(std::move(after)); // the target lies before the first picture
    } else {
        ok = false; // nothing decodable there; the old picture stays
    }
    queueFloor = ahead.empty() ? (haveCur ? cur.ptsUs : INT64_MIN) : ahead.back().ptsUs;
    drawCurrent();
    return ok;
}

bool Engine::Impl::servedFromCache(int64_t targetUs) {
    if (!back.empty() && back.front().ptsUs <= targetUs && targetUs < cur.ptsUs) {
        while (cur.ptsUs > targetUs && !back.empty()) {
            ahead.push_front(std::move(cur));
            backBytes -= back.back().bytes();
            setCur(std::move(back.back()));
            back.pop_back();
        }
        drawCurrent();
        return true;
    }
    if (targetUs >= cur.ptsUs && !ahead.empty() && targetUs < ahead.back().ptsUs) {
        while (ahead.front().ptsUs <= targetUs)
            advance(takeNext(), false);
        drawCurrent();
        return true;
    }
    return false;
}

void Engine::Impl::updateAudio() {
    bool active = playing && speed == 0 && audioOn && audioOut;
    if (active == audioActive)
        return;
    audioActive = active;
    audioOut->setActive(active, haveCur ? cur.ptsUs : 0);
}

void Engine::Impl::setPlaying(bool on) {
    playing = on;
    if (on)
        clock.set(haveCur ? cur.ptsUs : 0);
    clock.setRunning(on);
    state = int(on ? PlayState::Playing : PlayState::Paused);
    updateAudio();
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
        clock.set(haveCur ? cur.ptsUs : 0);
    updateAudio();
    return ok;
}

void Engine::Impl::execute(const Command& c) {
    switch (c.kind) {
    case CommandKind::Play:
        speed = 0;
        clock.setSpeedStep(0);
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
        DecodedFrame* f = peekWait(opt.commandTimeoutMs);
        lastOk = f != nullptr;
        if (f)
            advance(takeNext(), true);
        break;
    }
    case CommandKind::StepBack:
        if (playing)
            setPlaying(false);
        state = int(PlayState::Paused);
        endPosted = false;
        if (!back.empty()) {
            ahead.push_front(std::move(cur));
            backBytes -= back.back().bytes();
            setCur(std::move(back.back()));
            back.pop_back();
            drawCurrent();
            lastOk = true;
        } else if (haveCur && cur.ptsUs > originUs) {
            lastOk = seekCollect(cur.ptsUs - 1, true);
        } else {
            lastOk = false;
        }
        break;
    case CommandKind::SpeedUp:
    case CommandKind::SpeedDown: {
        int s = std::clamp(speed + (c.kind == CommandKind::SpeedUp ? 1 : -1), -kMaxSpeedStep,
                           kMaxSpeedStep);
        speed = s;
        clock.setSpeedStep(s);
        updateAudio();
        break;
    }
    case CommandKind::Seek:
        lastOk = reposition([&] { return seekCollect(c.value, false); });
        break;
    case CommandKind::Redraw:
        drawCurrent();
        break;
    case CommandKind::Audio:
        audioOn = c.value != 0;
        updateAudio();
        break;
    }
}

void Engine::Impl::playStep() {
    DecodedFrame* next = peek();
    if (!next) {
        if (eofReached) {
            // Let the last picture stand its time before reporting the end.
            int64_t wait = clock.wallUntil(cur.ptsUs + framePeriod);
            if (wait > 0) {
                mail.wait(false, Clock::wallUs() + wait);
                return;
            }
            setPlaying(false);
            if (!endPosted) {
                endPosted = true;
                sink->playEnded();
            }
            return;
        }
        mail.wait(true, 0);
        return;
    }
    int64_t due = next->ptsUs;
    int64_t now = clock.now();
    if (due - now > kJumpUs) {
        clock.set(due);
    } else if (due > now) {
        int64_t wait = clock.wallUntil(due);
        // The audio clock moves under us; look again soon.
        if (audioActive)
            wait = std::min<int64_t>(wait, 20'000);
        mail.wait(false, Clock::wallUs() + wait);
        return;
    } else if (now - due > kBehindUs && !audioActive) {
        clock.set(due);
    }
    DecodedFrame f = takeNext();
    DecodedFrame* after = peek();
    bool late = after && after->ptsUs <= clock.now();
    advance(std::move(f), !late);
}

bool Engine::Impl::takeFirst() {
    DecodedFrame* f = peekWait(opt.commandTimeoutMs);
    if (!f)
        return false;
    setCur(takeNext());
    originUs = cur.ptsUs;
    return true;
}

void Engine::Impl::presentLoop() {
    bool ok = false;
    guarded([&] { ok = takeFirst(); });
    if (!ok) {
        opened.set_value(DECODER_ERR_FORMAT);
        return;
    }
    guarded([&] { drawCurrent(); });
    opened.set_value(DECODER_OK);
    guarded([&] {
        while (!aborting) {
            Command c;
            if (mail.takeCommand(c)) {
                execute(c);
                mail.done(c.id);
                continue;
            }
            if (!playing) {
                mail.wait(false, 0);
                continue;
            }
            playStep();
        }
    });
}

} // namespace vimbra::engine
