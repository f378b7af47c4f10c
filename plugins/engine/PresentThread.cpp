#include "Presentation.h"

#include "DecoderBlocks.h"

#include <algorithm>
#include <iterator>

namespace vimbra::engine {

Presentation::Presentation(Shared& shared, std::unique_ptr<FrameSink> sink)
    : shared(shared), sink(std::move(sink)), cache(shared.opt.cacheBytes, shared.opt.historyUs) {}

CachedPicture Presentation::toCached(DecodedFrame&& f) {
    size_t bytes = f.bytes();
    return CachedPicture{std::move(f.frame), f.ptsUs, bytes};
}

void Presentation::shownChanged() {
    const CachedPicture& c = cache.current();
    shared.positionUs = c.ptsUs;
    if (c.picture) {
        shared.shownWidth = c.picture->width;
        shared.shownHeight = c.picture->height;
    }
    // Held, the clock stays on the picture, so silent sound behind it is dropped.
    if (!playing)
        shared.clock.set(c.ptsUs);
    std::lock_guard lock(shared.view.mutex);
    shared.view.shown = cloneFrame(c.picture.get());
    ++shared.view.shownId;
    shared.view.readout.reset();
    shared.view.shownPtsUs = c.ptsUs;
}

int64_t Presentation::historyLimitUs() const {
    return std::max(shared.opt.historyUs, 2 * shared.keySpacing.load());
}

void Presentation::advance(CachedPicture f, bool draw) {
    cache.setHistoryUs(historyLimitUs());
    cache.advance(std::move(f));
    shownChanged();
    if (draw)
        drawCurrent();
    else
        screen.pending = true;
}

void Presentation::waitUntil(bool wantFrame, int64_t deadlineWallUs) {
    if (screen.pending) {
        int64_t due = screen.lastWallUs + kDisplayIntervalUs;
        deadlineWallUs = deadlineWallUs == 0 ? due : std::min(deadlineWallUs, due);
    }
    shared.mail.wait(wantFrame, deadlineWallUs);
}

void Presentation::drawCurrent() {
    screen.pending = false;
    if (!cache.hasCurrent() || !shared.drawing || !cache.current().picture)
        return;
    screen.lastWallUs = Clock::wallUs();
    int w = 0, h = 0;
    if (!renderView(screen.pixels, w, h))
        return;
    std::lock_guard lock(shared.drawMutex);
    if (shared.drawing)
        sink->draw(screen.pixels.data(), w, h);
}

bool Presentation::renderView(std::vector<uint8_t>& out, int& w, int& h) {
    if (!cache.hasCurrent() || !cache.current().picture)
        return false;
    if (!sink->targetSize(w, h) || w <= 0 || h <= 0)
        return false;
    // A window far beyond any screen (a damaged stored size) is not drawn at all: its picture
    // would take gigabytes and seconds each time, holding every command and the closing up.
    if (int64_t(w) * h > kMaxDrawPixels)
        return false;
    const int ratio = std::max(1, sink->pixelRatio());
    VideoAdjust a;
    Crop c;
    ZoomView z;
    bool deinterlace = false;
    {
        std::lock_guard lock(shared.view.mutex);
        a = shared.view.adjust;
        c = shared.view.crop;
        z = shared.view.zoom;
        deinterlace = shared.view.deinterlace;
        shared.view.drawnWidth = w;
        shared.view.drawnHeight = h;
        shared.view.drawnRatio = ratio;
    }
    const AVFrame* picture = cache.current().picture.get();
    if (deinterlace && Deinterlacer::interlaced(picture)) {
        // From the neighbours the cache holds; where it holds no next picture yet (the
        // decoder's queue is not waited for) the picture stands in for it.
        const CachedPicture* prev = cache.previous();
        const CachedPicture* next = cache.nextAhead();
        if (const AVFrame* d =
                screen.deinterlacer.filter(prev ? prev->picture.get() : nullptr, picture,
                                           next ? next->picture.get() : nullptr))
            picture = d;
    } else {
        screen.deinterlacer.release();
    }
    if (!z.active())
        screen.zoom.release();
    if (z.active()) {
        // The crop from the scale and centre at the window's size now: resizes need no call.
        ViewGeometry g = viewGeometry(z, c, picture->width, picture->height, w, h, ratio);
        return screen.zoom.draw(picture, g, a, screen.scaler, w, h, out);
    }
    return screen.scaler.scale(picture, c, a, w, h, out);
}

bool Presentation::accept(DecodedFrame& f) {
    if (f.serial != shared.serial.load() || f.passed)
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

const CachedPicture* Presentation::peek() {
    if (const CachedPicture* next = cache.nextAhead())
        return next;
    DecodedFrame f;
    while (shared.mail.takeFrame(f))
        if (accept(f))
            return cache.nextAhead();
    return nullptr;
}

const CachedPicture* Presentation::peekWait(int timeoutMs) {
    int64_t deadline = Clock::wallUs() + int64_t(timeoutMs) * 1000;
    while (!shared.halted()) {
        if (const CachedPicture* f = peek())
            return f;
        if (eofReached)
            return nullptr;
        int64_t left = deadline - Clock::wallUs();
        if (left <= 0)
            return nullptr;
        DecodedFrame f;
        if (shared.mail.waitFrame(f, int(left / 1000) + 1) && accept(f))
            return cache.nextAhead();
    }
    return nullptr;
}

void Presentation::setQueueFloor(int64_t floorUs) {
    queueFloor = floorUs;
    if (cache.hasCurrent() && floorUs != INT64_MAX)
        shared.held.set(shared.serial.load(), cache.firstPts(), floorUs);
    else
        shared.held.clear();
}

int Presentation::newSerial(int64_t seekUs, bool keepSound) {
    int s = shared.serial.load() + 1;
    shared.serial = s;
    shared.mail.dropStale(s);
    if (shared.audioOut)
        shared.audioOut->setSerial(s, keepSound);
    shared.seeks.post(seekUs, s);
    shared.packets->wake();
    return s;
}

void Presentation::updateAudio() {
    bool active = playing && shared.speed == 0 && shared.audioOn && shared.audioOut;
    if (active == audioActive)
        return;
    audioActive = active;
    shared.audioOut->setActive(active, cache.hasCurrent() ? cache.current().ptsUs : 0);
}

void Presentation::updateDecoder() {
    // One thread keeps up with normal and double speed at the sizes it is chosen for.
    shared.wantFast = shared.threads.fastCount > 0 && (seeking || (playing && shared.speed >= 2));
    // At x16 the screen shows one picture in six or more: B pictures (nothing refers to
    // them) are not decoded. The clock and the position go by the pictures decoded.
    // Only on GOPs up to a second: held again, the pictures around the shown one are
    // decoded afresh from the key frame before it.
    const int64_t spacing = shared.keySpacing;
    bool skip = shared.bPictures && playing && shared.speed >= kMaxSpeedStep && !seeking &&
                spacing > 0 && spacing <= kShortGopUs;
    if (skip) {
        shared.skipBefore = INT64_MAX;
        gapped = true;
    } else if (skippingB) {
        shared.skipBefore = INT64_MIN;
    }
    skippingB = skip;
}

void Presentation::setPlaying(bool on) {
    playing = on;
    // The sound stops first: the decoding below starts a new serial, whose sound must not
    // reach the device meanwhile.
    if (!on)
        updateAudio();
    // Held after x16, the pictures around the shown one are decoded again without holes,
    // so that steps go picture by picture (the seek draws the shown picture).
    if (!on && gapped && cache.hasCurrent()) {
        updateDecoder();
        Seek(*this, cache.current().ptsUs, Seek::Kind::Afresh).run();
    }
    // Held, the screen shows the picture the position names.
    if (!on && screen.pending)
        drawCurrent();
    if (on)
        shared.clock.set(cache.hasCurrent() ? cache.current().ptsUs : 0);
    shared.clock.setRunning(on);
    shared.state = int(on ? PlayState::Playing : PlayState::Paused);
    updateAudio();
    updateDecoder();
}

template <typename F> bool Presentation::reposition(F&& move) {
    bool wasPlaying = playing;
    if (audioActive) {
        audioActive = false;
        shared.audioOut->setActive(false, 0);
    }
    bool ok = move();
    endPosted = false;
    if (wasPlaying)
        shared.clock.set(cache.hasCurrent() ? cache.current().ptsUs : 0);
    updateAudio();
    return ok;
}

bool Presentation::execute(const Command& c) {
    bool ok = true;
    switch (c.kind) {
    case CommandKind::Play:
        shared.speed = 0;
        shared.clock.setSpeedStep(0);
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
        shared.clock.setRunning(false);
        reposition([&] { return Seek(*this, shared.originUs, Seek::Kind::ToTarget).run(); });
        shared.state = int(PlayState::Stopped);
        break;
    case CommandKind::StepForward: {
        if (playing)
            setPlaying(false);
        shared.state = int(PlayState::Paused);
        const CachedPicture* f = peekWait(shared.opt.commandTimeoutMs);
        ok = f != nullptr;
        if (f)
            advance(cache.takeAhead(), true);
        break;
    }
    case CommandKind::StepBack:
        if (playing)
            setPlaying(false);
        shared.state = int(PlayState::Paused);
        endPosted = false;
        if (cache.canStepBack()) {
            cancelPrepare();
            cache.stepBack();
            shownChanged();
            drawCurrent();
        } else if (cache.hasCurrent() && cache.current().ptsUs > shared.originUs) {
            ok = Seek(*this, cache.current().ptsUs - 1, Seek::Kind::Behind).run();
        } else {
            ok = false;
        }
        break;
    case CommandKind::SpeedUp:
    case CommandKind::SpeedDown: {
        int s = std::clamp(shared.speed + (c.kind == CommandKind::SpeedUp ? 1 : -1), -kMaxSpeedStep,
                           kMaxSpeedStep);
        shared.speed = s;
        shared.clock.setSpeedStep(s);
        updateAudio();
        updateDecoder();
        // Slower than x16 again, the pictures ahead (queued as x16 decoded them) have holes:
        // playback goes on from the shown picture decoded afresh, every picture shown.
        if (playing && gapped && !skippingB && cache.hasCurrent()) {
            const int64_t at = cache.current().ptsUs;
            ok = reposition([&] { return Seek(*this, at, Seek::Kind::Afresh).run(); });
        }
        break;
    }
    case CommandKind::Seek:
        ok = reposition([&] { return Seek(*this, c.value, Seek::Kind::ToTarget).run(); });
        break;
    case CommandKind::Redraw:
        drawCurrent();
        break;
    case CommandKind::Snapshot: {
        // What the window shows, rendered afresh as a draw would, whether drawing is on.
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        ok = renderView(pixels, w, h);
        std::lock_guard lock(shared.view.mutex);
        shared.view.snapshot = ok ? std::move(pixels) : std::vector<uint8_t>();
        shared.view.snapshotWidth = ok ? w : 0;
        shared.view.snapshotHeight = ok ? h : 0;
        break;
    }
    case CommandKind::Audio:
        shared.audioOn = c.value != 0;
        updateAudio();
        break;
    }
    return ok;
}

void Presentation::playStep() {
    // The GOP length becomes known while playing (two key frames seen).
    if (shared.bPictures && shared.speed >= kMaxSpeedStep && !skippingB)
        updateDecoder();
    if (screen.pending && Clock::wallUs() >= screen.lastWallUs + kDisplayIntervalUs)
        drawCurrent();
    const CachedPicture* next = peek();
    if (!next) {
        if (eofReached) {
            // Let the last picture stand its time before reporting the end.
            int64_t wait =
                shared.clock.wallUntil(addTime(cache.current().ptsUs, shared.framePeriod));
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
    int64_t now = shared.clock.now();
    if (subTime(due, now) > kJumpUs) {
        shared.clock.set(due);
    } else if (due > now) {
        int64_t wait = shared.clock.wallUntil(due);
        // The audio clock moves under us; look again soon.
        if (audioActive)
            wait = std::min(wait, kSoundLookAgainUs);
        waitUntil(false, Clock::wallUs() + std::min(wait, kMaxSleepUs));
        return;
    } else if (subTime(now, due) > kBehindUs && !audioActive) {
        shared.clock.set(due);
    }
    CachedPicture f = cache.takeAhead();
    const CachedPicture* after = peek();
    bool late = after && after->ptsUs <= shared.clock.now();
    bool tooSoon = shared.speed > 0 && Clock::wallUs() < screen.lastWallUs + kDisplayIntervalUs;
    advance(std::move(f), !late && !tooSoon);
}

bool Presentation::takeFirst() {
    if (!peekWait(shared.opt.commandTimeoutMs))
        return false;
    advance(cache.takeAhead(), false);
    shared.originUs = cache.current().ptsUs;
    return true;
}

Answer Presentation::carryOut(const Command& c) {
    static const char* const names[] = {
        "command play",      "command pause",    "command stop",       "command step forward",
        "command step back", "command speed up", "command speed down", "command seek",
        "command redraw",    "command sound",    "command snapshot"};
    static_assert(std::size(names) == size_t(CommandKind::Snapshot) + 1);
    Answer a;
    if (guarded(names[size_t(c.kind)], [&] { a.ok = execute(c); }))
        a.code = DECODER_OK;
    else {
        // A seek cut short must not leave the decoder skipping or looking for its target.
        shared.skipBefore = INT64_MIN;
        shared.seekGoal = INT64_MAX;
        seeking = false;
        updateDecoder();
    }
    return a;
}

void Presentation::loop() {
    bool ok = false;
    const int64_t startedAt = Clock::wallUs();
    guarded("opening", [&] { ok = takeFirst(); });
    if (!ok) {
        openAnswer.set_value(DECODER_ERR_FORMAT);
        return;
    }
    const int64_t decodedAt = Clock::wallUs();
    guarded("drawing the first picture", [&] { drawCurrent(); });
    trace("first picture: read and decoded in %.1f ms, drawn in %.1f ms",
          (decodedAt - startedAt) / 1e3, (Clock::wallUs() - decodedAt) / 1e3);
    openAnswer.set_value(DECODER_OK);
    runThread(shared, "presentation thread", [&] {
        while (!shared.halted()) {
            Command c;
            if (shared.mail.takeCommand(c)) {
                // Redraws (paint), snapshots and sound on or off leave the cache as it is; a seek
                // or a step back may take the preparation over (Seek::start) and cancels it
                // otherwise.
                if (c.kind != CommandKind::Redraw && c.kind != CommandKind::Audio &&
                    c.kind != CommandKind::Snapshot && c.kind != CommandKind::Seek &&
                    c.kind != CommandKind::StepBack)
                    cancelPrepare();
                shared.mail.done(c.id, carryOut(c));
                continue;
            }
            if (!playing) {
                bool busy = false;
                if (!guarded("preparing the history", [&] { busy = prepareStep(); }))
                    cancelPrepare();
                if (!busy)
                    shared.mail.wait(prep.active, 0);
                continue;
            }
            // A failure while playing (drawing, say) holds the picture; the commands
            // still work.
            if (!guarded("playing", [&] { playStep(); }))
                setPlaying(false);
        }
    });
    // The engine cannot go on (a thread of it failed, this one or another): the window is
    // told once, unless the file is being closed anyway.
    if (shared.mail.failed() && !shared.aborting)
        guarded("reporting the failure", [&] { sink->playFailed(); });
}

} // namespace vimbra::engine
