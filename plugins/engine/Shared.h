// The part of the engine's state that more than one of its threads touches: what is fixed
// at open, the hand-overs between the threads, and the few values one thread writes for the
// others (atomics, or behind a lock of their own). Each thread's own state lives in its own
// type (EngineImpl.h, Presentation.h) and holds only this besides.
#pragma once

#include "Audio.h"
#include "Av.h"
#include "BoundedQueues.h"
#include "Clock.h"
#include "DecoderThreads.h"
#include "Engine.h"
#include "Trace.h"
#include "Tuning.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace vimbra::engine {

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

// The presentation thread's seek requests for the demux thread: the latest one wins.
class SeekRequests {
public:
    void post(int64_t targetUs, int serial) {
        std::lock_guard lock(m_mutex);
        m_targetUs = targetUs;
        m_serial = serial;
        m_pending = true;
        m_cv.notify_all();
    }
    // Set while a request waits: the demux thread's waits for room end on it.
    const std::atomic<bool>& pending() const { return m_pending; }
    // Takes the request waiting, if there is one.
    bool take(int64_t& targetUs, int& serial) {
        if (!m_pending)
            return false;
        std::lock_guard lock(m_mutex);
        targetUs = m_targetUs;
        serial = m_serial;
        m_pending = false;
        return true;
    }
    // Waits for a request (at the end of the recording), or until stop is set and wake()
    // called.
    void wait(const std::atomic<bool>& stop) {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [&] { return stop || m_pending; });
    }
    void wake() {
        std::lock_guard lock(m_mutex);
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::atomic<bool> m_pending{false};
    int64_t m_targetUs = 0;
    int m_serial = 0;
};

// The stretch of pictures the presentation thread holds, of one serial: the video thread
// does not hand them over again (after the history's preparation, or a step back past the
// history, the decoder comes back through them), so that it runs on to new pictures even
// while nothing is taken from its queue.
class HeldStretch {
public:
    void set(int serial, int64_t fromUs, int64_t untilUs) {
        std::lock_guard lock(m_mutex);
        m_serial = serial;
        m_fromUs = fromUs;
        m_untilUs = untilUs;
    }
    void clear() { set(-1, 0, INT64_MIN); }
    bool holds(int serial, int64_t ptsUs) const {
        std::lock_guard lock(m_mutex);
        return serial == m_serial && ptsUs >= m_fromUs && ptsUs <= m_untilUs;
    }

private:
    mutable std::mutex m_mutex;
    int m_serial = -1;
    int64_t m_fromUs = 0, m_untilUs = INT64_MIN;
};

// The picture's look, which the callers set, and the picture shown, which they capture,
// behind one lock: the presentation thread holds it only to copy one of them in or out.
struct View {
    mutable std::mutex mutex;
    FramePtr shown;
    uint64_t shownId = 0; // counts the pictures made the shown one
    int64_t shownPtsUs = 0;
    // The view as the last snapshot command rendered it (CommandKind::Snapshot).
    std::vector<uint8_t> snapshot;
    int snapshotWidth = 0, snapshotHeight = 0;
    VideoAdjust adjust;
    Crop crop;
    ZoomView zoom;
    bool deinterlace = true;
    // The window's size in device pixels and their ratio as the last draw found them: what
    // the readout maps a point through.
    int drawnWidth = 0, drawnHeight = 0, drawnRatio = 1;
    // The shown picture by the capture's conversion, made for the readout (of shownId).
    FramePtr readout;
    uint64_t readoutId = 0;
};

struct Shared {
    explicit Shared(const EngineOptions& options) : opt(options) {}

    // ---- fixed at open, only read afterwards ------------------------------------------
    const EngineOptions opt;
    // The demux thread reads and positions it; its parameters and length are asked from
    // any thread, and closing interrupts a read from another one.
    std::unique_ptr<Source> source;
    int64_t framePeriod = kDefaultFramePeriodUs;
    // The video decoders' threads (DecoderThreads.h).
    DecoderThreads threads;
    // The recording has B pictures (reordered): at x16 those are not decoded.
    bool bPictures = false;
    bool hasAudio = false; // sound is decoded and played

    // ---- the hand-overs ---------------------------------------------------------------
    std::unique_ptr<PacketQueues> packets; // demux -> the decoders
    Mailbox mail{kFrameQueue};             // video decoder and callers -> presentation
    SeekRequests seeks;                    // presentation -> demux
    std::unique_ptr<AudioOutput> audioOut; // audio decoder -> the sound device
    Clock clock;
    // The seek serial: the presentation thread starts a new one at every seek, and work
    // of an older one is dropped wherever it is found.
    std::atomic<int> serial{0};
    std::atomic<bool> aborting{false}; // closing

    // ---- written by the presentation thread for the video decoder ---------------------
    // Asks for the threaded decoder (threads.fastCount) while set: seeks, fast playback.
    // The video thread changes over at a new serial or at a key frame.
    std::atomic<bool> wantFast{false};
    // Pictures nothing refers to before this time are not decoded.
    std::atomic<int64_t> skipBefore{INT64_MIN};
    // The seek's target while one is under way: packets past it before any key frame tell
    // the seek to start earlier at once (DecodedFrame::passed) rather than decode on.
    std::atomic<int64_t> seekGoal{INT64_MAX};

    // What the presentation thread holds already (the pictures the decoder need not give).
    HeldStretch held;

    // ---- written by the video decoder for the presentation thread ---------------------
    // The time between the last two key frames decoded (0 until two are seen).
    std::atomic<int64_t> keySpacing{0};

    // ---- between the presentation thread and the callers ------------------------------
    std::atomic<int> speed{0}; // the speed step, -kMaxSpeedStep..kMaxSpeedStep
    std::atomic<bool> audioOn{false};
    std::atomic<int> state{int(PlayState::Stopped)};
    std::atomic<int64_t> originUs{0}; // the first picture's time
    std::atomic<int64_t> positionUs{0};
    // The shown picture's size: the codec context's own fields are the video thread's
    // (with frame threads libavcodec rewrites them as it decodes, ahead of the picture).
    std::atomic<int> shownWidth{0}, shownHeight{0};
    std::atomic<bool> drawing{true};
    // Held by the presentation thread while it draws into the sink, so that switching
    // drawing off can wait for a draw under way (one copy; the sink never waits on the
    // UI thread).
    std::mutex drawMutex;
    View view;

    // Closing, or a thread has ended on an error: every loop and wait gives up.
    bool halted() const { return aborting || mail.failed(); }
};

// Runs a thread's loop; when it ends on an error the engine cannot go on, and every call
// from then on is answered at once.
template <typename F> void runThread(Shared& shared, const char* name, F&& loop) {
    if (!guarded(name, loop)) {
        trace("%s ended on that error: the engine cannot go on", name);
        shared.mail.fail();
    }
}

} // namespace vimbra::engine
