#include "Engine.h"

#include "Audio.h"
#include "Av.h"
#include "Clock.h"
#include "DecoderBlocks.h"
#include "Picture.h"
#include "BoundedQueues.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace vimbra::engine {

namespace {

constexpr int64_t kNoPts = AV_NOPTS_VALUE;
// Timestamps that leap ahead by more than this are a discontinuity, not a wait.
constexpr int64_t kJumpUs = 2'000'000;
// Pictures this far behind the clock cannot be caught up with: the clock waits instead.
constexpr int64_t kBehindUs = 1'000'000;
// Frames decoded after a seek before a key frame is taken on trust.
constexpr int kKeyPatience = 300;
constexpr int kMaxSpeedStep = 4;
constexpr size_t kFrameQueue = 8;
// GOPs up to this long are decoded again quickly enough to skip pictures on a seek.
constexpr int64_t kShortGopUs = 1'000'000;

int chooseThreads(const AVCodecParameters* p, int requested) {
    if (requested > 0)
        return requested;
    int64_t pixels = int64_t(p->width) * p->height;
    // SD pictures are small enough that more threads cost more in hand-over than they give.
    if (pixels <= 720 * 576)
        return 2;
    int hw = int(std::thread::hardware_concurrency());
    return std::clamp(hw, 2, 8);
}

template <typename F> void guarded(F&& body) {
    // Nothing may escape a thread: a failure ends that thread's work, and the callers'
    // waits are bounded.
    try {
        body();
    } catch (...) {
    }
}

} // namespace

struct Engine::Impl {
    EngineOptions opt;
    std::unique_ptr<Source> source;
    std::unique_ptr<FrameSink> sink;
    CodecPtr video, audio;
    SwrPtr swr;
    Clock clock;
    std::unique_ptr<AudioOutput> audioOut;
    std::unique_ptr<PacketQueues> packets;
    Mailbox mail{kFrameQueue};
    std::atomic<int> serial{0};
    int64_t framePeriod = 40'000;

    // Seek requests for the demux thread.
    std::mutex seekMutex;
    std::condition_variable seekCv;
    std::atomic<bool> seekPending{false};
    int64_t seekTarget = 0;
    int seekSerial = 0;

    // Containers that position by timestamp search (MPEG program streams) land after the
    // key frame the target needs; once seen, seeks start one GOP earlier.
    std::atomic<int64_t> keySpacing{0};
    std::atomic<int64_t> skipBefore{INT64_MIN};
    bool inexactSeeks = false;

    std::atomic<bool> aborting{false};
    std::thread demuxThread, videoThread, audioThread, presentThread;
    std::promise<int> opened;

    // Presentation thread only.
    std::deque<DecodedFrame> back, ahead; // consecutive pictures before and after cur
    size_t backBytes = 0;
    DecodedFrame cur;
    bool haveCur = false;
    bool eofReached = false;
    int64_t queueFloor = INT64_MIN; // queued frames at or before this are duplicates
    bool playing = false;
    bool endPosted = false;
    bool audioActive = false;
    Scaler scaler;
    std::vector<uint8_t> pixels;

    // Shared with the callers.
    std::atomic<int> speed{0};
    std::atomic<bool> audioOn{false};
    std::atomic<bool> drawing{true};
    std::atomic<int> state{int(PlayState::Stopped)};
    std::atomic<int64_t> originUs{0};
    std::atomic<int64_t> positionUs{0};
    std::atomic<bool> lastOk{false};
    mutable std::mutex viewMutex;
    FramePtr shown;
    VideoAdjust adjust;
    Crop crop;

    ~Impl() { shutdown(); }

    void shutdown() {
        aborting = true;
        mail.abort();
        if (packets)
            packets->abort();
        if (audioOut)
            audioOut->abort();
        if (source)
            source->interrupt();
        {
            std::lock_guard lock(seekMutex);
            seekCv.notify_all();
        }
        for (auto* t : {&presentThread, &demuxThread, &videoThread, &audioThread})
            if (t->joinable())
                t->join();
        audioOut.reset();
    }

    // ---- demux thread -------------------------------------------------------------

    void requestSeek(int64_t targetUs, int s) {
        {
            std::lock_guard lock(seekMutex);
            seekTarget = targetUs;
            seekSerial = s;
            seekPending = true;
            seekCv.notify_all();
        }
        packets->wake();
    }

    void demuxLoop() {
        PacketPtr pkt(av_packet_alloc());
        int mySerial = 0;
        bool eof = false;
        while (!aborting) {
            if (seekPending) {
                int64_t t;
                {
                    std::lock_guard lock(seekMutex);
                    t = seekTarget;
                    mySerial = seekSerial;
                    seekPending = false;
                }
                packets->clear();
                source->seek(t);
                eof = false;
            }
            if (eof) {
                std::unique_lock lock(seekMutex);
                seekCv.wait(lock, [&] { return aborting || seekPending; });
                continue;
            }
            packets->waitForRoom(seekPending);
            if (aborting || seekPending)
                continue;
            StreamKind kind = StreamKind::Video;
            if (!source->read(*pkt, kind)) {
                packets->push(StreamKind::Video, PacketItem{nullptr, mySerial});
                if (audio)
                    packets->push(StreamKind::Audio, PacketItem{nullptr, mySerial});
                eof = true;
                continue;
            }
            if (kind == StreamKind::Audio && !audio) {
                av_packet_unref(pkt.get());
                continue;
            }
            PacketPtr item(av_packet_alloc());
            av_packet_move_ref(item.get(), pkt.get());
            packets->push(kind, PacketItem{std::move(item), mySerial});
        }
    }

    // ---- video decode thread ------------------------------------------------------

    void videoLoop() {
        FramePtr frame(av_frame_alloc());
        int cur = -1;
        bool needKey = true;
        bool keyPacketsSeen = false, needKeyPacket = false;
        int sinceFlush = 0, sinceKey = 0;
        int64_t keyPts = kNoPts, lastPts = kNoPts, lastKeyPts = kNoPts;

        auto receive = [&]() -> bool {
            while (avcodec_receive_frame(video.get(), frame.get()) == 0) {
                int64_t pts = frame->best_effort_timestamp;
                if (pts == kNoPts && lastPts != kNoPts)
                    pts = lastPts + framePeriod;
                if (pts == kNoPts) {
                    av_frame_unref(frame.get());
                    continue;
                }
                if (needKey) {
                    bool key = frame->key_frame || frame->pict_type == AV_PICTURE_TYPE_I;
                    if (!key && ++sinceFlush < kKeyPatience) {
                        av_frame_unref(frame.get());
                        continue;
                    }
                    needKey = false;
                    keyPts = pts;
                    sinceKey = 0;
                    lastKeyPts = pts;
                } else if (frame->key_frame && pts > lastKeyPts) {
                    keySpacing = std::min<int64_t>(pts - lastKeyPts, 20'000'000);
                    lastKeyPts = pts;
                }
                // Leading pictures of an open GOP refer to the GOP before the seek.
                if (sinceKey++ < 16 && pts < keyPts) {
                    av_frame_unref(frame.get());
                    continue;
                }
                lastPts = pts;
                DecodedFrame df{FramePtr(av_frame_alloc()), pts, cur};
                av_frame_move_ref(df.frame.get(), frame.get());
                if (!mail.pushFrame(std::move(df), serial))
                    return false;
            }
            return true;
        };

        PacketItem item;
        while (packets->pop(StreamKind::Video, item)) {
            if (item.serial != serial.load())
                continue;
            if (item.serial != cur) {
                avcodec_flush_buffers(video.get());
                cur = item.serial;
                needKey = true;
                needKeyPacket = keyPacketsSeen;
                sinceFlush = 0;
                keyPts = lastPts = kNoPts;
            }
            if (!item.packet) {
                avcodec_send_packet(video.get(), nullptr);
                if (!receive())
                    return;
                if (!mail.pushFrame(DecodedFrame{nullptr, 0, cur}, serial))
                    return;
                avcodec_flush_buffers(video.get());
                continue;
            }
            // After a seek, pictures before the first key frame are thrown away anyway;
            // when the container marks key frames, they are not even decoded.
            if (item.packet->flags & AV_PKT_FLAG_KEY) {
                keyPacketsSeen = true;
                needKeyPacket = false;
            } else if (needKeyPacket && ++sinceFlush < kKeyPatience) {
                continue;
            }
            // Pictures nothing refers to and that lie before a seek's target are not
            // decoded (short GOPs only: there a step back decodes its GOP again quickly).
            int64_t skipTo = skipBefore.load();
            video->skip_frame = item.packet->pts != kNoPts && item.packet->pts < skipTo
                                    ? AVDISCARD_NONREF
                                    : AVDISCARD_DEFAULT;
            // Damaged packets are refused or decode with errors; either way go on.
            if (avcodec_send_packet(video.get(), item.packet.get()) == AVERROR(EAGAIN)) {
                if (!receive())
                    return;
                avcodec_send_packet(video.get(), item.packet.get());
            }
            if (!receive())
                return;
        }
    }

    // ---- audio decode thread ------------------------------------------------------

    void audioLoop() {
        FramePtr frame(av_frame_alloc());
        int cur = -1;
        int64_t nextPts = kNoPts;
        const int outCh = audioOut->channels();
        const int outRate = audioOut->sampleRate();

        auto receive = [&]() -> bool {
            while (avcodec_receive_frame(audio.get(), frame.get()) == 0) {
                int64_t pts = frame->best_effort_timestamp;
                if (pts == kNoPts)
                    pts = nextPts;
                if (pts == kNoPts || frame->nb_samples <= 0) {
                    av_frame_unref(frame.get());
                    continue;
                }
                int outSamples = swr_get_out_samples(swr.get(), frame->nb_samples);
                if (outSamples <= 0) {
                    av_frame_unref(frame.get());
                    continue;
                }
                AudioChunk chunk{cur, pts, {}};
                chunk.data.resize(size_t(outSamples) * outCh * 2);
                uint8_t* out[1] = {chunk.data.data()};
                int n = swr_convert(swr.get(), out, outSamples,
                                    const_cast<const uint8_t**>(frame->extended_data),
                                    frame->nb_samples);
                nextPts = pts + int64_t(frame->nb_samples) * 1'000'000 / frame->sample_rate;
                av_frame_unref(frame.get());
                if (n <= 0)
                    continue;
                chunk.data.resize(size_t(n) * outCh * 2);
                (void)outRate;
                if (!audioOut->push(std::move(chunk)))
                    return false;
            }
            return true;
        };

        PacketItem item;
        while (packets->pop(StreamKind::Audio, item)) {
            if (item.serial != serial.load())
                continue;
            if (item.serial != cur) {
                avcodec_flush_buffers(audio.get());
                cur = item.serial;
                nextPts = kNoPts;
            }
            if (!item.packet)
                continue;
            if (avcodec_send_packet(audio.get(), item.packet.get()) == AVERROR(EAGAIN)) {
                if (!receive())
                    return;
                avcodec_send_packet(audio.get(), item.packet.get());
            }
            if (!receive())
                return;
        }
    }

    // ---- presentation thread ------------------------------------------------------

    void setCur(DecodedFrame f) {
        cur = std::move(f);
        haveCur = true;
        positionUs = cur.ptsUs;
        // Held, the clock stays on the picture, so silent sound behind it is dropped.
        if (!playing)
            clock.set(cur.ptsUs);
        std::lock_guard lock(viewMutex);
        shown = cloneFrame(cur.frame.get());
    }

    int64_t historyLimitUs() const { return std::max(opt.historyUs, 2 * keySpacing.load()); }

    void trimBack() {
        int64_t limit = historyLimitUs();
        while (back.size() > 1 &&
               (backBytes > opt.cacheBytes || cur.ptsUs - back.front().ptsUs > limit)) {
            backBytes -= back.front().bytes();
            back.pop_front();
        }
    }

    // Makes f the shown picture, the previous one joining the history behind it.
    void advance(DecodedFrame f, bool draw) {
        if (haveCur) {
            backBytes += cur.bytes();
            back.push_back(std::move(cur));
            trimBack();
        }
        setCur(std::move(f));
        if (draw)
            drawCurrent();
    }

    void drawCurrent() {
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

    // Accepts a frame from the queue into ahead, dropping stale and duplicate ones.
    bool accept(DecodedFrame& f) {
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

    DecodedFrame* peek() {
        if (!ahead.empty())
            return &ahead.front();
        DecodedFrame f;
        while (mail.takeFrame(f))
            if (accept(f))
                return &ahead.front();
        return nullptr;
    }

    DecodedFrame* peekWait(int timeoutMs) {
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

    DecodedFrame takeNext() {
        DecodedFrame f = std::move(ahead.front());
        ahead.pop_front();
        return f;
    }

    int newSerial(int64_t seekUs) {
        int s = serial.load() + 1;
        serial = s;
        mail.dropStale(s);
        if (audioOut)
            audioOut->setSerial(s);
        requestSeek(seekUs, s);
        return s;
    }

    // Shows the picture at or just before targetUs. With keepAhead (stepping back past
    // the history) the shown picture and those after it stay, and the history before it
    // is decoded again.
    bool seekCollect(int64_t targetUs, bool keepAhead, bool allowSkip = true) {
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
                while (got.size() > 1 &&
                       (gotBytes > opt.cacheBytes ||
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

    bool servedFromCache(int64_t targetUs) {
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

    void updateAudio() {
        bool active = playing && speed == 0 && audioOn && audioOut;
        if (active == audioActive)
            return;
        audioActive = active;
        audioOut->setActive(active, haveCur ? cur.ptsUs : 0);
    }

    void setPlaying(bool on) {
        playing = on;
        if (on)
            clock.set(haveCur ? cur.ptsUs : 0);
        clock.setRunning(on);
        state = int(on ? PlayState::Playing : PlayState::Paused);
        updateAudio();
    }

    // Seeks keep playing when playing; sound restarts at the new picture.
    template <typename F> bool reposition(F&& move) {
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

    void execute(const Command& c) {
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

    // One round of playback: wait for the next picture's time, then show it.
    void playStep() {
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

    bool takeFirst() {
        DecodedFrame* f = peekWait(opt.commandTimeoutMs);
        if (!f)
            return false;
        setCur(takeNext());
        originUs = cur.ptsUs;
        return true;
    }

    void presentLoop() {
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

    // ---- callers ------------------------------------------------------------------

    bool run(CommandKind kind, int64_t value = 0) {
        lastOk = false;
        uint64_t id = mail.post(kind, value);
        if (kind == CommandKind::Redraw)
            return true;
        return mail.waitDone(id, opt.commandTimeoutMs * 3) && lastOk;
    }
};

std::unique_ptr<Engine> Engine::open(std::unique_ptr<Source> source,
                                     std::unique_ptr<FrameSink> sink, const EngineOptions& options,
                                     int& error) {
    error = DECODER_OK;
    // A plug-in has no console: damaged input is handled, not reported on stderr.
    av_log_set_level(AV_LOG_QUIET);
    if (!source || !sink || !source->videoParameters()) {
        error = DECODER_ERR_PARAM;
        return nullptr;
    }
    try {
        auto impl = std::make_unique<Impl>();
        impl->opt = options;
        impl->source = std::move(source);
        impl->sink = std::move(sink);
        if (int64_t p = impl->source->framePeriodUs(); p > 0)
            impl->framePeriod = p;

        const AVCodecParameters* vp = impl->source->videoParameters();
        const AVCodec* vc = avcodec_find_decoder(vp->codec_id);
        if (!vc) {
            error = DECODER_ERR_NO_DECODER;
            return nullptr;
        }
        impl->video.reset(avcodec_alloc_context3(vc));
        if (!impl->video || avcodec_parameters_to_context(impl->video.get(), vp) < 0) {
            error = DECODER_ERR_RESOURCE;
            return nullptr;
        }
        impl->video->pkt_timebase = AVRational{1, 1'000'000};
        impl->video->thread_count = chooseThreads(vp, options.videoThreads);
        // SD MPEG video: slice threads, which add no picture of delay to a seek or a step.
        // Other codecs (H.264 from cameras is one slice a picture) need frame threads.
        bool mpegVideo =
            vp->codec_id == AV_CODEC_ID_MPEG2VIDEO || vp->codec_id == AV_CODEC_ID_MPEG1VIDEO;
        impl->video->thread_type = mpegVideo && int64_t(vp->width) * vp->height <= 720 * 576
                                       ? FF_THREAD_SLICE
                                       : FF_THREAD_FRAME | FF_THREAD_SLICE;
        if (avcodec_open2(impl->video.get(), vc, nullptr) < 0) {
            error = DECODER_ERR_NO_DECODER;
            return nullptr;
        }

        // Sound is optional: a recording whose sound cannot be decoded plays silent.
        if (const AVCodecParameters* ap = impl->source->audioParameters(); ap && options.audio) {
            const AVCodec* ac = avcodec_find_decoder(ap->codec_id);
            CodecPtr ctx(ac ? avcodec_alloc_context3(ac) : nullptr);
            if (ctx && avcodec_parameters_to_context(ctx.get(), ap) >= 0) {
                ctx->pkt_timebase = AVRational{1, 1'000'000};
                if (ctx->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC &&
                    ctx->ch_layout.nb_channels > 0)
                    av_channel_layout_default(&ctx->ch_layout, ctx->ch_layout.nb_channels);
                if (avcodec_open2(ctx.get(), ac, nullptr) >= 0 && ctx->sample_rate > 0 &&
                    ctx->ch_layout.nb_channels > 0) {
                    impl->audioOut = AudioOutput::open(ctx->sample_rate, ctx->ch_layout.nb_channels,
                                                       impl->clock);
                    if (impl->audioOut) {
                        AVChannelLayout outLayout;
                        av_channel_layout_default(&outLayout, impl->audioOut->channels());
                        SwrContext* swr = nullptr;
                        if (swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16,
                                                impl->audioOut->sampleRate(), &ctx->ch_layout,
                                                ctx->sample_fmt, ctx->sample_rate, 0,
                                                nullptr) == 0 &&
                            swr_init(swr) >= 0) {
                            impl->swr.reset(swr);
                            impl->audio = std::move(ctx);
                        } else {
                            swr_free(&swr);
                            impl->audioOut.reset();
                        }
                    }
                }
            }
        }

        impl->packets = std::make_unique<PacketQueues>(impl->audio != nullptr);
        std::future<int> opened = impl->opened.get_future();
        Impl* p = impl.get();
        impl->demuxThread = std::thread([p] { guarded([p] { p->demuxLoop(); }); });
        impl->videoThread = std::thread([p] { guarded([p] { p->videoLoop(); }); });
        if (impl->audio)
            impl->audioThread = std::thread([p] { guarded([p] { p->audioLoop(); }); });
        impl->presentThread = std::thread([p] { p->presentLoop(); });

        if (opened.wait_for(std::chrono::milliseconds(options.commandTimeoutMs * 2)) !=
            std::future_status::ready) {
            error = DECODER_ERR_FORMAT;
            return nullptr;
        }
        error = opened.get();
        if (error != DECODER_OK)
            return nullptr;
        return std::unique_ptr<Engine>(new Engine(std::move(impl)));
    } catch (const std::bad_alloc&) {
        error = DECODER_ERR_RESOURCE;
    } catch (...) {
        error = DECODER_ERR_RESOURCE;
    }
    return nullptr;
}

Engine::Engine(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Engine::~Engine() = default;

void Engine::play() {
    m_impl->run(CommandKind::Play);
}
void Engine::pause() {
    m_impl->run(CommandKind::Pause);
}
void Engine::stop() {
    m_impl->run(CommandKind::Stop);
}
bool Engine::stepForward() {
    return m_impl->run(CommandKind::StepForward);
}
bool Engine::stepBack() {
    return m_impl->run(CommandKind::StepBack);
}
void Engine::speedUp() {
    m_impl->run(CommandKind::SpeedUp);
}
void Engine::speedDown() {
    m_impl->run(CommandKind::SpeedDown);
}
int Engine::speedStep() const {
    return m_impl->speed;
}
void Engine::seek(int64_t ms) {
    ms = std::max<int64_t>(ms, 0);
    m_impl->run(CommandKind::Seek, m_impl->originUs + ms * 1000);
}
int64_t Engine::positionMs() const {
    return std::max<int64_t>(0, (m_impl->positionUs - m_impl->originUs) / 1000);
}
int64_t Engine::durationMs() const {
    return std::max<int64_t>(0, m_impl->source->durationUs() / 1000);
}
void Engine::enableAudio(bool on) {
    m_impl->run(CommandKind::Audio, on ? 1 : 0);
}
bool Engine::audioEnabled() const {
    return m_impl->audioOn;
}
bool Engine::hasAudio() const {
    return m_impl->audio != nullptr;
}
void Engine::redraw() {
    m_impl->run(CommandKind::Redraw);
}
void Engine::setDrawing(bool on) {
    if (m_impl->drawing.exchange(on) != on && on)
        redraw();
}
void Engine::setAdjust(const VideoAdjust& adjust) {
    {
        std::lock_guard lock(m_impl->viewMutex);
        VideoAdjust& a = m_impl->adjust;
        if (a.brightness == adjust.brightness && a.contrast == adjust.contrast &&
            a.saturation == adjust.saturation)
            return;
        a = adjust;
    }
    redraw();
}
VideoAdjust Engine::adjust() const {
    std::lock_guard lock(m_impl->viewMutex);
    return m_impl->adjust;
}
void Engine::setCrop(const Crop& crop) {
    {
        std::lock_guard lock(m_impl->viewMutex);
        m_impl->crop = crop;
    }
    redraw();
}
bool Engine::capture(const std::string& path) const {
    FramePtr f;
    {
        std::lock_guard lock(m_impl->viewMutex);
        f = cloneFrame(m_impl->shown.get());
    }
    return writeBmp(f.get(), path);
}
PlayState Engine::state() const {
    return PlayState(m_impl->state.load());
}
int Engine::width() const {
    return m_impl->video->width;
}
int Engine::height() const {
    return m_impl->video->height;
}

} // namespace vimbra::engine
