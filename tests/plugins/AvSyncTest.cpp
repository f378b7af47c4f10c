// Sound and picture in step, judged by timestamps: the sound the engine hands to the device
// (EngineOptions::onSound) around each picture it draws must be the sound of that
// picture's time, and after every seek, resume and return to normal speed the sound must
// start again at the picture shown. Wall-clock offsets belong to bench/avsync.
#include "Av.h"
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

using namespace plugintest;
using vimbra::engine::Engine;
using vimbra::engine::EngineOptions;
using vimbra::engine::SoundBuffer;

namespace {

constexpr int64_t kFrameUs = 40'000;

// One thing the engine handed over, in the order it happened: a picture drawn (its frame
// number, read from the pixels), a sound buffer taken by the device, or a mark the test
// sets where it acts.
struct Event {
    enum Kind { Picture, Sound, Mark } kind;
    int64_t frame = -1;
    int64_t firstPtsUs = 0; // media time of the buffer's first sample (sound with runs)
    bool hasSound = false;
    int64_t latencyUs = 0, lengthUs = 0;
    int64_t loggedUs = 0; // steady clock when it was logged
};

struct Log {
    std::mutex mutex;
    std::vector<Event> events;
    void add(Event e) {
        e.loggedUs = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
        std::lock_guard lock(mutex);
        events.push_back(e);
    }
    std::vector<Event> since(size_t from) {
        std::lock_guard lock(mutex);
        return {events.begin() + std::ptrdiff_t(std::min(from, events.size())), events.end()};
    }
    size_t mark() {
        std::lock_guard lock(mutex);
        events.push_back({Event::Mark});
        return events.size() - 1;
    }
};

// The capturing sink that also logs each picture's frame number in order with the sound.
class LoggingSink final : public vimbra::engine::FrameSink {
public:
    LoggingSink(std::shared_ptr<Screen> screen, std::shared_ptr<Log> log)
        : m_capture(std::move(screen)), m_log(std::move(log)) {}
    bool targetSize(int& w, int& h) override { return m_capture.targetSize(w, h); }
    void draw(const uint8_t* pixels, int w, int h) override {
        m_capture.draw(pixels, w, h);
        Event e{Event::Picture};
        e.frame = framecode::read({pixels, w, h, w * 4, framecode::PixelFormat::Bgra32});
        m_log->add(e);
    }
    void playEnded() override { m_capture.playEnded(); }
    void playFailed() override { m_capture.playFailed(); }

private:
    CaptureSink m_capture;
    std::shared_ptr<Log> m_log;
};

// The recording's first picture time, on the timestamps the sound carries too: the
// earliest of the first packets' times (B pictures come after the key frame they follow).
int64_t firstPictureUs(const Sample& s) {
    int error = 0;
    auto source = openSource(s, s.path, error);
    EXPECT_TRUE(source);
    if (!source)
        return 0;
    int64_t first = INT64_MAX;
    vimbra::engine::PacketPtr pkt(av_packet_alloc());
    vimbra::engine::StreamKind kind;
    for (int videoPackets = 0; videoPackets < 30 && source->read(*pkt, kind);) {
        if (kind == vimbra::engine::StreamKind::Video && pkt->pts != AV_NOPTS_VALUE) {
            first = std::min(first, pkt->pts);
            ++videoPackets;
        }
        av_packet_unref(pkt.get());
    }
    return first;
}

struct Case {
    const char* name;
    // Brings playback to where the case starts (sound on, playing at normal speed).
    std::function<void(Engine&)> before;
    // What the user does; the pairing is checked on the playback after it.
    std::function<void(Engine&)> act;
    // The act ends by playing on from a held picture: the sound comes with the first
    // pictures drawn after it, not after them.
    bool resumes = false;
};

void waitPosition(Engine& e, int64_t ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (e.positionMs() < ms && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(e.positionMs(), ms) << "playback did not get there";
}

void playFrom(Engine& e, int64_t ms) {
    e.enableAudio(true);
    e.play();
    waitPosition(e, ms);
}

void pauseFor(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

const Case kCases[] = {
    {"OpenThenPlay", [](Engine&) {},
     [](Engine& e) {
         e.enableAudio(true);
         e.play();
     }},
    {"SeekBackWhilePlaying", [](Engine& e) { playFrom(e, 6000); }, [](Engine& e) { e.seek(1000); }},
    {"SeekForwardWhilePlaying", [](Engine& e) { playFrom(e, 1000); },
     [](Engine& e) { e.seek(6000); }},
    // Held, the sound decoder has time to run on; playing again must start at the picture.
    {"SeekBackPausedThenPlay", [](Engine& e) { playFrom(e, 6000); },
     [](Engine& e) {
         e.pause();
         e.seek(2000);
         pauseFor(400);
         e.play();
     },
     true},
    {"PauseThenResume", [](Engine& e) { playFrom(e, 2000); },
     [](Engine& e) {
         e.pause();
         pauseFor(400);
         e.play();
     },
     true},
    // Held within reach of a seek's key frame, the pictures before are prepared in the
    // background (the decoder sent back): the sound held for the resume must stay.
    {"PauseAfterASeekThenResume",
     [](Engine& e) {
         playFrom(e, 500);
         e.seek(5500);
         waitPosition(e, 7000);
     },
     [](Engine& e) {
         e.pause();
         pauseFor(400);
         e.play();
     },
     true},
    {"SixteenTimesThenNormal", [](Engine& e) { playFrom(e, 500); },
     [](Engine& e) {
         for (int i = 0; i < 4; ++i)
             e.speedUp();
         pauseFor(200);
         for (int i = 0; i < 4; ++i)
             e.speedDown();
     }},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

using Param = std::tuple<Sample, Case>;

class AvSyncTest : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        const Sample& s = std::get<0>(GetParam());
        originUs = firstPictureUs(s);
        int error = -1;
        auto source = openSource(s, s.path, error);
        ASSERT_TRUE(source) << "error " << error;
        EngineOptions options = testOptions();
        options.onSound = [log = log](const SoundBuffer& b) {
            Event e{Event::Sound};
            e.latencyUs = b.latencyUs;
            e.lengthUs = int64_t(b.frames) * 1'000'000 / b.rate;
            if (b.ptsUs != INT64_MIN) {
                e.hasSound = true;
                e.firstPtsUs = b.ptsUs;
            }
            log->add(e);
        };
        engine = Engine::open(std::move(source), std::make_unique<LoggingSink>(screen, log),
                              options, error);
        ASSERT_TRUE(engine) << "error " << error;
        ASSERT_TRUE(engine->hasAudio());
    }

    int64_t pictureUs(int64_t frame) const { return originUs + frame * kFrameUs; }

    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::unique_ptr<Engine> engine;
    int64_t originUs = 0;
};

TEST_P(AvSyncTest, SoundHandedAroundEachPictureIsOfItsTime) {
    const Case& c = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(c.before(*engine));
    size_t mark = log->mark();
    c.act(*engine);
    const int64_t from = engine->positionMs();
    ASSERT_NO_FATAL_FAILURE(waitPosition(*engine, from + 1500));
    engine->pause();
    // The picture shown when the act was done: the one the sound must start with.
    const int64_t shownAtAct = from / 40;
    std::vector<Event> ev = log->since(mark);

    // The sound starts again at the picture shown, not at what was decoded before.
    auto firstSound = std::find_if(
        ev.begin(), ev.end(), [](const Event& e) { return e.kind == Event::Sound && e.hasSound; });
    ASSERT_NE(firstSound, ev.end()) << "no sound after the act";
    const int64_t startFrame = shownAtAct;
    EXPECT_NEAR(double(firstSound->firstPtsUs), double(pictureUs(startFrame)),
                double(kFrameUs + firstSound->lengthUs))
        << "sound restarted " << (firstSound->firstPtsUs - pictureUs(startFrame)) / 1000
        << " ms from the picture " << startFrame;

    if (c.resumes) {
        const auto moved = std::count_if(ev.begin(), firstSound, [&](const Event& e) {
            return e.kind == Event::Picture && e.frame > shownAtAct;
        });
        EXPECT_LE(moved, 3) << moved << " pictures drawn after the resume before any sound";
    }

    // Every picture drawn from then on has the sound of its own time at the device: the
    // sound heard when the buffer was taken (its first sample less the device's buffer).
    int checked = 0, off = 0, drawn = 0;
    int64_t worstUs = 0;
    const Event* lastSound = nullptr;
    for (auto it = firstSound; it != ev.end(); ++it) {
        if (it->kind == Event::Sound && it->hasSound)
            lastSound = &*it;
        if (it->kind != Event::Picture || it->frame < 0 || !lastSound)
            continue;
        ++drawn;
        // A device that has not taken its next buffer in time (its thread starved on a
        // loaded machine) says nothing of the pairing: the picture is not judged by it.
        if (it->loggedUs - lastSound->loggedUs > lastSound->lengthUs + kFrameUs)
            continue;
        int64_t heardUs = lastSound->firstPtsUs - lastSound->latencyUs;
        int64_t d = heardUs - pictureUs(it->frame);
        // The picture falls due within the buffer after the sound heard: one buffer of
        // sound, one picture period of waiting either side.
        if (d > kFrameUs || d < -(lastSound->lengthUs + kFrameUs)) {
            ++off;
            if (std::abs(d) > std::abs(worstUs))
                worstUs = d;
        }
        ++checked;
    }
    EXPECT_GE(checked, 20) << "too few pictures drawn with sound";
    // At normal speed again the pictures go one by one: none left out as x16 leaves them.
    int64_t firstFrame = -1, lastFrame = -1;
    for (auto it = firstSound; it != ev.end(); ++it)
        if (it->kind == Event::Picture && it->frame >= 0) {
            firstFrame = firstFrame < 0 ? it->frame : firstFrame;
            lastFrame = it->frame;
        }
    EXPECT_GE(drawn, (lastFrame - firstFrame) * 4 / 5)
        << "pictures " << firstFrame << " to " << lastFrame << " shown by only " << drawn;
    EXPECT_EQ(off, 0) << off << " of " << checked
                      << " pictures drawn away from their sound, the worst by " << worstUs / 1000
                      << " ms (sound ahead when positive)";
}

INSTANTIATE_TEST_SUITE_P(Cases, AvSyncTest,
                         ::testing::Combine(::testing::Values(mpgSample(), zlkSample()),
                                            ::testing::ValuesIn(kCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace
