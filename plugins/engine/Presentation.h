// The presentation thread (PresentThread.cpp, Seek.cpp, Prepare.cpp): it carries out the
// callers' commands, times the pictures against the clock, scales and draws them, keeps the
// step-back cache and prepares its history while paused. Its state is its own; of the
// rest of the engine it sees only Shared.
#pragma once

#include "Deinterlacer.h"
#include "Picture.h"
#include "PictureCache.h"
#include "Shared.h"
#include "ZoomPainter.h"

#include <future>
#include <memory>
#include <vector>

namespace vimbra::engine {

// The step-back and nearby-seek cache holds decoded frames.
using Cache = PictureCache<FramePtr>;
using CachedPicture = Cache::Entry;

class Presentation {
public:
    Presentation(Shared& shared, std::unique_ptr<FrameSink> sink);
    // Answered once the first picture is shown (DECODER_OK) or cannot be.
    std::future<int> opened() { return openAnswer.get_future(); }
    // The thread's body: the first picture, then commands and playback until closing or a
    // failure of the engine.
    void loop();

private:
    friend class Seek;

    static CachedPicture toCached(DecodedFrame&& f);
    // The cache's shown picture has changed: the position and the capture follow it.
    void shownChanged();
    int64_t historyLimitUs() const;
    // Makes f the shown picture, the previous one joining the history behind it.
    void advance(CachedPicture f, bool draw);
    void drawCurrent();
    // The shown picture as the window shows it (deinterlaced, zoomed, adjusted), at the
    // sink's size, into out; false where nothing can be drawn.
    bool renderView(std::vector<uint8_t>& out, int& w, int& h);
    // Waits for a command (or a frame, with wantFrame) until deadline (wall us, 0 for
    // none), and no later than a pending draw is due.
    void waitUntil(bool wantFrame, int64_t deadlineWallUs);
    // Accepts a frame from the queue into ahead, dropping stale and duplicate ones.
    bool accept(DecodedFrame& f);
    // The next picture ahead, taken from the decoder's queue when none is held.
    const CachedPicture* peek();
    const CachedPicture* peekWait(int timeoutMs);
    // Queued frames at or before floorUs are duplicates of pictures held; the video thread
    // is told the stretch held, of the current serial.
    void setQueueFloor(int64_t floorUs);
    // A new serial, and the demux thread asked to read from seekUs. With keepSound (the
    // history's preparation) the sound held for the shown picture stays for the resume.
    int newSerial(int64_t seekUs, bool keepSound = false);
    // While paused, the pictures before the history are decoded in the background and put
    // in front of it (within the cache's budget), one frame per call between commands;
    // false when there is nothing to do. Any command cancels it first.
    bool prepareStep();
    void cancelPrepare();
    void updateAudio();
    // Asks for the threaded decoder where one thread would not keep up, and for B
    // pictures to be skipped at x16.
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

    Shared& shared;
    std::unique_ptr<FrameSink> sink;
    std::promise<int> openAnswer;

    // The shown picture with consecutive ones before and after it.
    Cache cache;
    // Of the decoder's queue: it has given the end of the recording; queued frames at or
    // before queueFloor are duplicates of pictures held.
    bool eofReached = false;
    int64_t queueFloor = INT64_MIN;

    // Playback.
    bool playing = false;
    bool endPosted = false;   // WM_PLAY_END told for this run into the end
    bool audioActive = false; // the sound device plays (normal speed, sound on)

    // What the decoder is asked for (updateDecoder).
    bool seeking = false; // a seek or the preparation decodes: the threaded decoder
    // x16 skips B pictures: the pictures held are not consecutive (gapped) until a seek
    // rebuilds them (on pause, or at any seek). A seek given up for a newer one leaves
    // them so too: the decoder is elsewhere.
    bool skippingB = false;
    bool gapped = false;

    // What seeks have learnt of the container.
    struct Container {
        // It lands after the key frame the target needs (MPEG program streams, positioned
        // by timestamp search): seeks start one GOP earlier.
        bool inexactSeeks = false;
        // Read from the top, the pictures up to here showed no key frame but the first (a
        // recording of one GOP): a seek up to here reads from the top straight away.
        int64_t keyFreeUntil = INT64_MIN;
    } container;

    struct Drawing {
        // The shown picture has not been drawn yet (passed over or held back by the
        // display interval): it is drawn when the interval since the last draw is over, or
        // on pause.
        bool pending = false;
        int64_t lastWallUs = INT64_MIN / 2;
        Scaler scaler;
        ZoomPainter zoom;
        Deinterlacer deinterlacer;
        std::vector<uint8_t> pixels;
    } screen;

    // The background preparation of the history (prepareStep): the pictures collected so
    // far, up to (not including) endUs, read from fromUs.
    struct Preparation {
        bool active = false;
        int64_t endUs = 0, fromUs = 0;
        int tries = 0;
        int64_t lastKeyUs = INT64_MIN;   // the latest key frame among the pictures collected
        int64_t doneFrontUs = INT64_MIN; // a history starting here needs no preparation
        Cache got{0, 0};
    } prep;
};

// One seek of the presentation thread, in explicit phases: it shows the picture at or just
// before its target, from the cache or decoded, and keeps what it decoded on the way as the
// history behind it.
class Seek {
public:
    enum class Kind {
        // A seek: on short GOPs the pictures nothing refers to before the target are not
        // decoded.
        ToTarget,
        // Every picture decoded (after x16 skipped pictures, or when skipping may have
        // missed the picture wanted).
        Afresh,
        // A step back past the history: the shown picture and those after it stay, and
        // the history before it is decoded again.
        Behind,
    };

    Seek(Presentation& p, int64_t targetUs, Kind kind) : p(p), m_target(targetUs), m_kind(kind) {}
    // False when nothing decodable was found (the picture shown stays).
    bool run();

private:
    enum class Phase {
        FromCache, // the cached stretch may hold the target
        Start,     // positioning the container and the decoder
        Collect,   // taking pictures up to the target (starting earlier when it landed after)
        Finish,    // the decoder back to normal; a skip that may have missed is redone
        Place,     // the pictures found become the cache
        Done,
    };
    // What a picture taken while collecting tells the seek.
    enum class Took { Next, LandedAfter, Found, End };

    Phase fromCache();
    // A preparation of the history under way that reads through the target goes on as this
    // seek; false when there is none (the seek starts afresh, cancelling one).
    bool takeOverPreparation();
    void start();
    Phase collect();
    Took take(DecodedFrame& f);
    void startEarlier();
    Phase finish();
    bool place();

    Presentation& p;
    const int64_t m_target;
    Kind m_kind;
    bool m_ok = false;

    // Where reading starts, and whether that is the top of the recording.
    int64_t m_pos = 0;
    bool m_fromTop = false;
    int m_attempts = 0;
    bool m_skipping = false; // pictures nothing refers to are skipped before the target
    // The pictures up to the target, to become the history behind it, and the first one
    // after it, when one came.
    Cache m_got{0, 0};
    DecodedFrame m_after;
    bool m_haveAfter = false;
    int64_t m_lastKey = INT64_MIN; // the latest key frame among the pictures collected
    bool m_superseded = false;     // given up for a newer seek waiting
};

} // namespace vimbra::engine
