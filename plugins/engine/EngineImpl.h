// The engine's insides, shared by the files of its threads: Engine.cpp (open, close and
// the callers' side), DemuxThread.cpp, VideoThread.cpp, AudioThread.cpp and
// PresentThread.cpp. The members are grouped by the thread that owns them.
#pragma once

#include "Audio.h"
#include "Av.h"
#include "BoundedQueues.h"
#include "Clock.h"
#include "DecoderThreads.h"
#include "Engine.h"
#include "Picture.h"
#include "PictureCache.h"
#include "TimeMath.h"
#include "Trace.h"

#include <atomic>
#include <future>
#include <thread>

namespace vimbra::engine {

inline constexpr int64_t kNoPts = AV_NOPTS_VALUE;
// Timestamps that leap ahead by more than this are a discontinuity, not a wait.
inline constexpr int64_t kJumpUs = 2'000'000;
// Pictures this far behind the clock cannot be caught up with: the clock waits instead.
inline constexpr int64_t kBehindUs = 1'000'000;
// Frames decoded after a seek before a key frame is taken on trust.
inline constexpr int kKeyPatience = 300;
// A seek that lands after its target starts again this many times from further back
// (1, 2, 4 ... 32 s), and then from the top of the recording.
inline constexpr int kSeekRetries = 6;
inline constexpr int kMaxSpeedStep = 4;
inline constexpr size_t kFrameQueue = 8;
// GOPs up to this long are decoded again quickly enough to skip pictures on a seek.
inline constexpr int64_t kShortGopUs = 1'000'000;
// The longest the presentation thread sleeps at once: it looks again after that, so no
// time however far off (a crafted one) turns into a wait that does not end.
inline constexpr int64_t kMaxSleepUs = 1'000'000;
// Faster than normal speed the screen gets at most one picture per display interval (a
// 60 Hz screen shows no more): the others are timed and kept, but neither scaled nor drawn.
inline constexpr int64_t kDisplayIntervalUs = 16'667;
// The largest picture drawn, in device pixels (8192 x 8192, 256 MiB as BGRA): twice an 8K
// screen. A larger window gets no picture.
inline constexpr int64_t kMaxDrawPixels = int64_t(8192) * 8192;
// The history is prepared in the background only on GOPs up to this long.
inline constexpr int64_t kPrepareGopUs = 12'000'000;
// A frame period given by a container beyond this is taken as damaged.
inline constexpr int64_t kMaxFramePeriodUs = 10'000'000;

// Nothing may escape a thread. False when body ended on an exception, which is traced
// with where it happened.
template <typename F> bool guarded(const char* where, F&& body) {
    try {
        body();
        return true;
    } catch (...) {
        traceException(where);
        return false;
    }
}

// The step-back and nearby-seek cache holds decoded frames.
using Cache = PictureCache<FramePtr>;
using CachedPicture = Cache::Entry;

struct Engine::Impl {
    explicit Impl(const EngineOptions& options)
        : opt(options), cache(options.cacheBytes, options.historyUs) {}

    EngineOptions opt;
    std::unique_ptr<Source> source;
    std::unique_ptr<FrameSink> sink;
    CodecPtr video, audio;
    // The decoders' threads (DecoderThreads.h). With threads.fastCount the video thread
    // changes to a threaded decoder while wantFast is set (seeks, fast playback) and back,
    // at a new serial or at a key frame; video is the one-threaded decoder, null meanwhile.
    DecoderThreads threads;
    std::atomic<bool> wantFast{false};
    // The recording has B pictures (reordered): at x16 those are not decoded.
    bool bPictures = false;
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
    // The seek's target while one is under way: packets past it before any key frame tell
    // the seek to start earlier at once (DecodedFrame::passed) rather than decode on.
    std::atomic<int64_t> seekGoal{INT64_MAX};
    bool inexactSeeks = false;
    // Read from the top, the pictures up to here showed no key frame but the first (a
    // recording of one GOP): a seek up to here reads from the top straight away.
    int64_t keyFreeUntil = INT64_MIN;

    std::atomic<bool> aborting{false};
    std::thread demuxThread, videoThread, audioThread, presentThread;
    std::promise<int> opened;

    // Presentation thread only.
    Cache cache; // the shown picture with consecutive ones before and after it
    bool eofReached = false;
    int64_t queueFloor = INT64_MIN; // queued frames at or before this are duplicates
    bool playing = false;
    bool endPosted = false;
    bool audioActive = false;
    bool seeking = false;
    // x16 skips B pictures: the pictures held are not consecutive until a seek rebuilds
    // them (on pause, or at any seek).
    bool skippingB = false;
    bool gapped = false;
    // The shown picture has not been drawn yet (passed over or held back by the display
    // interval): it is drawn when the interval since the last draw is over, or on pause.
    bool drawPending = false;
    int64_t lastDrawWallUs = INT64_MIN / 2;
    // The background preparation of the history (prepareStep): the pictures collected so
    // far, up to (not including) prepareEndUs, the history's first picture when it began.
    bool preparing = false;
    int64_t prepareEndUs = 0, prepareFromUs = 0;
    int prepareTries = 0;
    int64_t preparedFrontUs = INT64_MIN; // a history starting here needs no preparation
    Cache prepared{0, 0};
    Scaler scaler;
    std::vector<uint8_t> pixels;

    // Shared with the callers.
    std::atomic<int> speed{0};
    std::atomic<bool> audioOn{false};
    std::atomic<bool> drawing{true};
    // Held by the presentation thread while it draws into the sink, so that switching
    // drawing off can wait for a draw under way (one copy; the sink never waits on the
    // UI thread).
    std::mutex drawMutex;
    std::atomic<int> state{int(PlayState::Stopped)};
    std::atomic<int64_t> originUs{0};
    std::atomic<int64_t> positionUs{0};
    // The shown picture's size: the codec context's own fields are the video thread's
    // (with frame threads libavcodec rewrites them as it decodes, ahead of the picture).
    std::atomic<int> shownWidth{0}, shownHeight{0};
    mutable std::mutex viewMutex;
    FramePtr shown;
    VideoAdjust adjust;
    Crop crop;

    ~Impl();
    void shutdown();
    // Closing, or a thread has ended on an error: every loop and wait gives up.
    bool halted() const { return aborting || mail.failed(); }
    // Runs a thread's loop; when it ends on an error the engine cannot go on, and every
    // call from then on is answered at once.
    template <typename F> void runThread(const char* name, F&& loop) {
        if (!guarded(name, loop)) {
            trace("%s ended on that error: the engine cannot go on", name);
            mail.fail();
        }
    }

    // ---- demux thread (DemuxThread.cpp) ---------------------------------------------
    void requestSeek(int64_t targetUs, int s);
    void demuxLoop();

    // ---- video decode thread (VideoThread.cpp) --------------------------------------
    void videoLoop();

    // ---- audio decode thread (AudioThread.cpp) --------------------------------------
    void audioLoop();

    // ---- presentation thread (PresentThread.cpp) ------------------------------------
    static CachedPicture toCached(DecodedFrame&& f);
    // The cache's shown picture has changed: the position and the capture follow it.
    void shownChanged();
    int64_t historyLimitUs() const;
    // Makes f the shown picture, the previous one joining the history behind it.
    void advance(CachedPicture f, bool draw);
    void drawCurrent();
    // Waits for a command (or a frame, with wantFrame) until deadline (wall us, 0 for
    // none), and no later than a pending draw is due.
    void waitUntil(bool wantFrame, int64_t deadlineWallUs);
    // Accepts a frame from the queue into ahead, dropping stale and duplicate ones.
    bool accept(DecodedFrame& f);
    // The next picture ahead, taken from the decoder's queue when none is held.
    const CachedPicture* peek();
    const CachedPicture* peekWait(int timeoutMs);
    int newSerial(int64_t seekUs);
    // Shows the picture at or just before targetUs. With keepAhead (stepping back past
    // the history) the shown picture and those after it stay, and the history before it
    // is decoded again.
    bool seekCollect(int64_t targetUs, bool keepAhead, bool allowSkip = true);
    // While paused, the pictures before the history are decoded in the background and put
    // in front of it (within the cache's budget), one frame per call between commands;
    // false when there is nothing to do. Any command cancels it first.
    bool prepareStep();
    void cancelPrepare();
    void updateAudio();
    // Asks for the threaded decoder where one thread would not keep up.
    void updateDecoder();
    void setPlaying(bool on);
    // Seeks keep playing when playing; sound restarts at the new picture.
    template <typename F> bool reposition(F&& move);
    // Carries out one command; false when a step or seek got nowhere.
    bool execute(const Command& c);
    // execute, answered whatever happens: an exception fails the command, not the engine.
    Answer carryOut(const Command& c);
    // One round of playback: wait for the next picture's time, then show it.
    void playStep();
    bool takeFirst();
    void presentLoop();

    // ---- callers (Engine.cpp) -------------------------------------------------------
    // Posts a command and waits for its answer (redraws are not waited for).
    Answer run(CommandKind kind, int64_t value = 0);
};

} // namespace vimbra::engine
