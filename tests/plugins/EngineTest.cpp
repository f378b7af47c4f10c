// The playback engine on both containers, judged by the frame number in the pixels drawn.
#include "DecoderBlocks.h"
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace plugintest;
using vimbra::engine::Engine;
using vimbra::engine::EngineOptions;
using vimbra::engine::PlayState;

namespace {

// Times the sound heard has set the clock, counted from the sound device's thread.
struct SoundClock {
    std::atomic<int> syncs{0};
};

class EngineTest : public ::testing::TestWithParam<Sample> {
protected:
    void SetUp() override {
        int error = -1;
        auto source = openSource(GetParam(), GetParam().path, error);
        ASSERT_TRUE(source) << "error " << error;
        EngineOptions options = testOptions();
        options.onSoundClock = [sound = sound](int64_t) { ++sound->syncs; };
        engine =
            Engine::open(std::move(source), std::make_unique<CaptureSink>(screen), options, error);
        ASSERT_TRUE(engine) << "error " << error;
    }

    // The picture drawn and the position reported must name the same frame.
    void expectShown(int64_t frame) {
        EXPECT_EQ(screen->frame(), frame);
        EXPECT_EQ(engine->positionMs(), frame * 40);
    }

    // Waits (bounded) until the position reaches ms; the wall milliseconds it took.
    int64_t waitPosition(int64_t ms, int timeoutMs = 20000) {
        auto start = std::chrono::steady_clock::now();
        auto end = start + std::chrono::milliseconds(timeoutMs);
        while (engine->positionMs() < ms && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GE(engine->positionMs(), ms) << "playback did not get there";
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    }

    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    std::shared_ptr<SoundClock> sound = std::make_shared<SoundClock>();
    std::unique_ptr<Engine> engine;
};

TEST_P(EngineTest, OpensOnTheFirstPictureAtTheWindowSize) {
    expectShown(0);
    EXPECT_EQ(engine->durationMs() / 1000, 10);
    EXPECT_EQ(engine->width(), GetParam().width);
    EXPECT_EQ(engine->state(), PlayState::Stopped);
    std::lock_guard lock(screen->mutex);
    EXPECT_EQ(screen->width, 360);
    EXPECT_EQ(screen->height, 288);
}

TEST_P(EngineTest, SeeksExactlyToThePictureAtOrBeforeTheTime) {
    const int last = GetParam().frames - 1;
    // Key frames, the pictures just before and after them, mid-GOP, near and past the end.
    const int64_t targets[] = {1999, 40,   39,   0,    4020,  7777, 1000, 9960,
                               1920, 2000, 4799, 9999, 20000, 120,  5000, 480};
    for (int64_t t : targets) {
        SCOPED_TRACE(t);
        engine->seek(t);
        expectShown(std::min<int64_t>(t / 40, last));
    }
}

TEST_P(EngineTest, StepsForwardAndBackOnePictureAtATime) {
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(engine->stepForward());
        expectShown(i);
    }
    for (int i = 4; i >= 0; --i) {
        EXPECT_TRUE(engine->stepBack());
        expectShown(i);
    }
    EXPECT_FALSE(engine->stepBack());
    expectShown(0);
}

TEST_P(EngineTest, StepsBackAcrossKeyFramesAfterASeek) {
    // Right after a seek onto a key frame nothing before it is cached: the engine has to
    // decode the previous GOP again, and keep stepping back exactly through it.
    const int key = GetParam().gop * 3;
    engine->seek(key * 40);
    expectShown(key);
    for (int i = key - 1; i >= key - GetParam().gop - 3; --i) {
        ASSERT_TRUE(engine->stepBack());
        expectShown(i);
    }
    // Forward again through what was stepped over, then on into undecoded pictures.
    for (int i = key - GetParam().gop - 2; i <= key + 3; ++i) {
        ASSERT_TRUE(engine->stepForward());
        expectShown(i);
    }
}

// Seeks and fast playback may hand decoding to another decoder (threaded) and back at a
// key frame: the pictures go on one by one across it, whatever decoded them.
TEST_P(EngineTest, StepsPictureByPictureAcrossKeyFramesAfterSeeksAndSpeed) {
    const int gop = GetParam().gop;
    auto stepsOn = [&](int from, int count) {
        for (int i = from + 1; i <= from + count; ++i) {
            ASSERT_TRUE(engine->stepForward());
            expectShown(i);
        }
    };
    engine->seek((2 * gop - 3) * 40);
    expectShown(2 * gop - 3);
    stepsOn(2 * gop - 3, 6);

    // Four times faster over a key frame, then held at normal speed.
    engine->play();
    engine->speedUp();
    engine->speedUp();
    waitPosition((3 * gop + 4) * 40);
    engine->speedDown();
    engine->speedDown();
    engine->pause();
    const int64_t held = engine->positionMs() / 40;
    expectShown(held);
    stepsOn(held, std::min<int>(gop + 6, GetParam().frames - 1 - int(held)));
}

TEST_P(EngineTest, PlaysThenStopReturnsToTheFirstPicture) {
    engine->play();
    EXPECT_EQ(engine->state(), PlayState::Playing);
    waitPosition(600);
    engine->pause();
    EXPECT_EQ(engine->state(), PlayState::Paused);
    int64_t held = engine->positionMs();
    EXPECT_GE(held, 600);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    expectShown(held / 40);

    engine->stop();
    EXPECT_EQ(engine->state(), PlayState::Stopped);
    expectShown(0);
    engine->play();
    waitPosition(200);
    engine->pause();
    EXPECT_EQ(screen->frame(), engine->positionMs() / 40);
}

TEST_P(EngineTest, ReportsTheEndOnceAfterTheLastPicture) {
    const int last = GetParam().frames - 1;
    engine->seek(9400);
    engine->play();
    ASSERT_TRUE(screen->waitFor([](Screen& s) { return s.ends > 0; }));
    expectShown(last);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(screen->endCount(), 1);
    EXPECT_EQ(engine->state(), PlayState::Paused);

    // Every time playback reaches the end again it is reported again.
    engine->seek(9800);
    engine->play();
    ASSERT_TRUE(screen->waitFor([](Screen& s) { return s.ends > 1; }));
    EXPECT_EQ(screen->endCount(), 2);
}

TEST_P(EngineTest, SpeedStepsArePowersOfTwoClampedAtSixteen) {
    for (int i = 0; i < 6; ++i)
        engine->speedUp();
    EXPECT_EQ(engine->speedStep(), 4);
    for (int i = 0; i < 10; ++i)
        engine->speedDown();
    EXPECT_EQ(engine->speedStep(), -4);

    // At a sixteenth of the speed two pictures (80 ms) take 1.28 s: at least half that.
    // A loaded machine can only make it slower.
    engine->play();
    EXPECT_EQ(engine->speedStep(), 0) << "play starts at normal speed";
    for (int i = 0; i < 4; ++i)
        engine->speedDown();
    EXPECT_GE(waitPosition(80), 640);
    engine->pause();
    EXPECT_EQ(screen->frame(), engine->positionMs() / 40);

    // Four times faster covers 1.6 s of the recording in 0.4 s: in less than real time.
    engine->seek(2000);
    engine->play();
    engine->speedUp();
    engine->speedUp();
    EXPECT_LT(waitPosition(2000 + 1600), 1600);
    engine->pause();
    EXPECT_EQ(screen->frame(), engine->positionMs() / 40);
}

// Sixteen times faster is 400 pictures a second: the screen gets at most one per display
// interval (60 a second), and what it shows when held is the picture the position names,
// with the pictures around it there to step through.
TEST_P(EngineTest, SixteenTimesFasterDrawsNoMoreThanTheScreenShowsAndPlaysToTheEnd) {
    using namespace std::chrono;
    constexpr int64_t kDisplayIntervalUs = 16'667;
    engine->play();
    for (int i = 0; i < 4; ++i)
        engine->speedUp();
    waitPosition(3000);
    engine->pause();
    const int64_t held = engine->positionMs() / 40;
    expectShown(held);
    // Held, the steps go picture by picture (x16 skips B pictures: not what is held now).
    for (int64_t i = held - 1; i >= held - 3; --i) {
        ASSERT_TRUE(engine->stepBack());
        expectShown(i);
    }
    for (int64_t i = held - 2; i <= held + 3; ++i) {
        ASSERT_TRUE(engine->stepForward());
        expectShown(i);
    }

    const int before = screen->drawCount();
    const auto start = steady_clock::now();
    engine->play();
    for (int i = 0; i < 4; ++i)
        engine->speedUp();
    ASSERT_TRUE(screen->waitFor([](Screen& s) { return s.ends > 0; }));
    const int64_t us = duration_cast<microseconds>(steady_clock::now() - start).count();
    expectShown(GetParam().frames - 1);
    EXPECT_LE(screen->drawCount() - before, us / kDisplayIntervalUs + 2);
}

TEST_P(EngineTest, CapturesTheShownPictureAtItsOwnSize) {
    TempDir dir;
    engine->seek(3000);
    ASSERT_TRUE(engine->capture(dir.file("shot.bmp")));
    framecode::Bitmap bmp;
    ASSERT_TRUE(framecode::loadBmp(dir.file("shot.bmp"), bmp));
    EXPECT_EQ(bmp.width, GetParam().width);
    EXPECT_EQ(bmp.height, GetParam().height);
    EXPECT_EQ(framecode::read(bmp.image()), 75);
    EXPECT_FALSE(engine->capture(dir.file("no/such/folder/shot.bmp")));
}

TEST_P(EngineTest, RedrawsAtTheNewWindowSize) {
    {
        std::lock_guard lock(screen->mutex);
        screen->targetWidth = 200;
        screen->targetHeight = 150;
    }
    int before = screen->drawCount();
    engine->redraw();
    ASSERT_TRUE(screen->waitFor([&](Screen& s) { return s.draws > before; }));
    EXPECT_EQ(screen->width, 200);
    EXPECT_EQ(screen->frame(), 0);
}

// Waited for by counts and by the calls' own completion, never by a stretch of playback: on
// a loaded machine the sound device's thread can sleep through any given stretch, and a
// position can be passed before the test thread looks.
TEST_P(EngineTest, WithSoundOnTheSoundHeardDrivesTheClock) {
    auto syncsReach = [&](int n) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (sound->syncs < n && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return sound->syncs >= n;
    };
    engine->enableAudio(true);
    ASSERT_TRUE(engine->hasAudio());
    engine->play();
    // SDL's dummy device asks for sound every few tens of milliseconds.
    EXPECT_TRUE(syncsReach(5)) << "the clock did not follow the sound";

    // Sound off, or at another speed: the system clock runs alone. Each switch has paused
    // the device when its call returns, so no sound sets the clock over the playback after.
    engine->enableAudio(false);
    int off = sound->syncs;
    waitPosition(engine->positionMs() + 600);
    EXPECT_EQ(sound->syncs.load(), off);
    engine->enableAudio(true);
    engine->speedUp();
    int fast = sound->syncs;
    waitPosition(engine->positionMs() + 1000);
    EXPECT_EQ(sound->syncs.load(), fast);

    // Back at normal speed the sound takes over again.
    engine->speedDown();
    int normal = sound->syncs;
    EXPECT_TRUE(syncsReach(normal + 5)) << "the sound did not take the clock back";
    engine->pause();
    EXPECT_EQ(screen->frame(), engine->positionMs() / 40);
}

INSTANTIATE_TEST_SUITE_P(Formats, EngineTest,
                         ::testing::Values(mpgSample(), zlkSample(), hdSample()),
                         [](const auto& info) { return std::string(info.param.name); });

// A frame-threaded decoder gives its first picture only once all its threads have one under
// way; the first one comes from a decoder of its own, and the threaded decoder's copy of it
// must not be shown a second time.
TEST(EngineFirstPictureTest, FrameThreadedOpensOnTheFirstPictureAndShowsEachOnce) {
    int error = -1;
    auto source = openSource(hdSample(), hdSample().path, error);
    ASSERT_TRUE(source) << "error " << error;
    auto screen = std::make_shared<Screen>();
    screen->keepDrawn = true;
    EngineOptions options = testOptions();
#if !defined(__SANITIZE_THREAD__)
    options.videoThreads = 4;
#endif
    auto engine =
        Engine::open(std::move(source), std::make_unique<CaptureSink>(screen), options, error);
    ASSERT_TRUE(engine) << "error " << error;
    EXPECT_EQ(screen->frame(), 0);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(engine->stepForward());
        EXPECT_EQ(screen->frame(), i);
    }
    engine->play();
    ASSERT_TRUE(screen->waitFor([](Screen& s) { return s.drawn.size() >= 20; }));
    engine->pause();
    std::lock_guard lock(screen->mutex);
    EXPECT_EQ(screen->drawn.front(), 0);
    EXPECT_TRUE(std::is_sorted(screen->drawn.begin(), screen->drawn.end()) &&
                std::adjacent_find(screen->drawn.begin(), screen->drawn.end()) ==
                    screen->drawn.end())
        << "a picture drawn twice or out of order";
}

// A container that can be cut off: then it has nothing more to read, so only what the
// engine has cached can be shown.
class CutSource final : public vimbra::engine::Source {
public:
    CutSource(std::unique_ptr<Source> inner, std::shared_ptr<std::atomic<bool>> cut)
        : m_inner(std::move(inner)), m_cut(std::move(cut)) {}
    const AVCodecParameters* videoParameters() const override { return m_inner->videoParameters(); }
    const AVCodecParameters* audioParameters() const override { return m_inner->audioParameters(); }
    int64_t durationUs() const override { return m_inner->durationUs(); }
    int64_t framePeriodUs() const override { return m_inner->framePeriodUs(); }
    bool read(AVPacket& pkt, vimbra::engine::StreamKind& kind) override {
        return !*m_cut && m_inner->read(pkt, kind);
    }
    bool seek(int64_t tUs) override { return m_inner->seek(tUs); }
    void interrupt() override { m_inner->interrupt(); }

private:
    std::unique_ptr<Source> m_inner;
    std::shared_ptr<std::atomic<bool>> m_cut;
};

class HistoryPreparedTest : public ::testing::TestWithParam<Sample> {};

// Held on a key frame, nothing before it is cached; the engine decodes the pictures before
// it in the background, so the one-second step back (a seek to the second before) and the
// steps back from there are answered from the cache, exactly, with the container cut off.
TEST_P(HistoryPreparedTest, WhileHeldThePicturesBeforeAreDecodedForTheStepsBack) {
    auto screen = std::make_shared<Screen>();
    auto cut = std::make_shared<std::atomic<bool>>(false);
    auto prepared = std::make_shared<std::atomic<int>>(0);
    EngineOptions options = testOptions();
    options.onHistoryPrepared = [prepared](int64_t) { ++*prepared; };
    int error = -1;
    auto engine = Engine::open(
        std::make_unique<CutSource>(openSource(GetParam(), GetParam().path, error), cut),
        std::make_unique<CaptureSink>(screen), options, error);
    ASSERT_TRUE(engine) << error;
    const int key = GetParam().gop * 3 + 25;
    const int keyFrame = key - key % GetParam().gop;
    ASSERT_EQ(engine->seek(keyFrame * 40), DECODER_OK);
    EXPECT_EQ(screen->frame(), keyFrame);
    // Painting (a redraw) and switching the sound leave it working.
    engine->redraw();
    engine->enableAudio(false);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (*prepared == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(prepared->load(), 0) << "nothing was prepared";

    *cut = true;
    ASSERT_EQ(engine->seek(keyFrame * 40 - 1000), DECODER_OK);
    EXPECT_EQ(screen->frame(), keyFrame - 25);
    EXPECT_EQ(engine->positionMs(), (keyFrame - 25) * 40);
    for (int i = keyFrame - 26; i >= keyFrame - 30; --i) {
        ASSERT_TRUE(engine->stepBack());
        EXPECT_EQ(screen->frame(), i);
    }
    // Forward again through what is cached.
    for (int i = keyFrame - 29; i < keyFrame; ++i) {
        ASSERT_TRUE(engine->stepForward());
        EXPECT_EQ(screen->frame(), i);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, HistoryPreparedTest,
                         ::testing::Values(mpgSample(), zlkSample(), hdSample()),
                         [](const auto& info) { return std::string(info.param.name); });

class EngineLifetimeTest : public ::testing::TestWithParam<Sample> {};

TEST_P(EngineLifetimeTest, ClosingDuringPlaybackJoinsEverythingAndDrawsNothingAfter) {
    for (int round = 0; round < 12; ++round) {
        auto screen = std::make_shared<Screen>();
        int error = -1;
        auto engine = Engine::open(openSource(GetParam(), GetParam().path, error),
                                   std::make_unique<CaptureSink>(screen), testOptions(), error);
        ASSERT_TRUE(engine);
        engine->enableAudio(true);
        engine->play();
        if (round % 3 == 1)
            engine->speedUp();
        if (round % 3 == 2)
            engine->seek(5000);
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 7));
        engine.reset();
        int draws = screen->drawCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(screen->drawCount(), draws);
        EXPECT_EQ(screen.use_count(), 1) << "the sink outlived the engine";
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, EngineLifetimeTest, ::testing::Values(mpgSample(), zlkSample()),
                         [](const auto& info) { return std::string(info.param.name); });

// A container whose positioning to one time can be held up, as a slow disk would.
class HeldSeekSource final : public vimbra::engine::Source {
public:
    struct Gate {
        std::mutex mutex;
        std::condition_variable cv;
        int64_t heldFromUs = 0, heldToUs = -1; // a seek into this span waits until open
        bool reached = false, open = false;
        std::vector<int64_t> seeks; // the times positioned to
    };
    HeldSeekSource(std::unique_ptr<Source> inner, std::shared_ptr<Gate> gate)
        : m_inner(std::move(inner)), m_gate(std::move(gate)) {}
    const AVCodecParameters* videoParameters() const override { return m_inner->videoParameters(); }
    const AVCodecParameters* audioParameters() const override { return m_inner->audioParameters(); }
    int64_t durationUs() const override { return m_inner->durationUs(); }
    int64_t framePeriodUs() const override { return m_inner->framePeriodUs(); }
    bool read(AVPacket& pkt, vimbra::engine::StreamKind& kind) override {
        return m_inner->read(pkt, kind);
    }
    bool seek(int64_t tUs) override {
        std::unique_lock lock(m_gate->mutex);
        m_gate->seeks.push_back(tUs);
        if (tUs >= m_gate->heldFromUs && tUs <= m_gate->heldToUs && !m_gate->open) {
            m_gate->reached = true;
            m_gate->cv.notify_all();
            m_gate->cv.wait(lock, [&] { return m_gate->open; });
        }
        lock.unlock();
        return m_inner->seek(tUs);
    }
    void interrupt() override {
        {
            std::lock_guard lock(m_gate->mutex);
            m_gate->open = true;
        }
        m_gate->cv.notify_all();
        m_inner->interrupt();
    }

private:
    std::unique_ptr<Source> m_inner;
    std::shared_ptr<Gate> m_gate;
};

// A slider dragged asks for seek after seek while one is under way: the one waiting is
// replaced by the newest (its caller answered at once), the one under way gives up, and the
// first picture drawn after is the newest target's, exactly.
TEST(EngineSeekTest, SeeksAskedMeanwhileLeaveOnlyTheLatestToBeShown) {
    const Sample sample = hdSample();
    auto screen = std::make_shared<Screen>();
    auto gate = std::make_shared<HeldSeekSource::Gate>();
    int error = -1;
    auto engine =
        Engine::open(std::make_unique<HeldSeekSource>(openSource(sample, sample.path, error), gate),
                     std::make_unique<CaptureSink>(screen), testOptions(), error);
    ASSERT_TRUE(engine) << "error " << error;
    // Mid-GOP targets, so that each seek decodes pictures before its own.
    constexpr int64_t kFirstMs = 7960, kOthersMs[] = {3960, 5960};
    {
        std::lock_guard lock(gate->mutex);
        gate->heldFromUs = gate->heldToUs = kFirstMs * 1000;
    }
    std::thread first([&] { EXPECT_EQ(engine->seek(kFirstMs), DECODER_OK); });
    {
        std::unique_lock lock(gate->mutex);
        ASSERT_TRUE(
            gate->cv.wait_for(lock, std::chrono::seconds(20), [&] { return gate->reached; }));
    }
    {
        std::lock_guard lock(screen->mutex);
        screen->keepDrawn = true;
    }
    // Whichever of the two is queued second replaces the other, whose call returns first.
    std::atomic<int> returned{-1};
    std::thread others[2];
    for (int i = 0; i < 2; ++i)
        others[i] = std::thread([&, i] {
            EXPECT_EQ(engine->seek(kOthersMs[i]), DECODER_OK);
            int none = -1;
            returned.compare_exchange_strong(none, i);
        });
    for (int i = 0; i < 2000 && returned < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(returned.load(), 0) << "neither waiting seek gave way to the other";
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->cv.notify_all();
    first.join();
    for (auto& t : others)
        t.join();
    const int64_t latest = kOthersMs[1 - returned] / 40;
    EXPECT_EQ(screen->frame(), latest);
    EXPECT_EQ(engine->positionMs(), latest * 40);
    std::lock_guard lock(screen->mutex);
    ASSERT_FALSE(screen->drawn.empty());
    EXPECT_EQ(screen->drawn.front(), latest) << "a stale target was drawn first";
    EXPECT_EQ(std::count(screen->drawn.begin(), screen->drawn.end(), kFirstMs / 40), 0);
}

// Held on a key frame, the engine prepares the history before it in the background; a seek
// into the GOP it decodes, asked before it gets there, goes on with its decoding rather than
// positioning the container again, and the pictures it collected become the history.
TEST(EngineSeekTest, ASeekThatOutrunsThePreparationTakesItOver) {
#if defined(__SANITIZE_THREAD__)
    // Slowed as much as it is there, the first seek lands after its target and the engine
    // takes the container as seeking inexactly: then no seek takes over a preparation that
    // has no picture yet (where its decoding starts is not known), which this case needs.
    GTEST_SKIP() << "needs the container taken as seeking exactly";
#endif
    const Sample sample = hdSample();
    auto screen = std::make_shared<Screen>();
    auto gate = std::make_shared<HeldSeekSource::Gate>();
    auto prepared = std::make_shared<std::atomic<int>>(0);
    EngineOptions options = testOptions();
    options.onHistoryPrepared = [prepared](int64_t) { ++*prepared; };
    int error = -1;
    auto engine =
        Engine::open(std::make_unique<HeldSeekSource>(openSource(sample, sample.path, error), gate),
                     std::make_unique<CaptureSink>(screen), options, error);
    ASSERT_TRUE(engine) << "error " << error;
    const int keyFrame = sample.gop * 5;
    // Decoding across a key frame (here the history prepared behind a seek), the engine
    // learns the GOP's length.
    ASSERT_EQ(engine->seek((sample.gop * 3 + sample.gop * 4 / 5) * 40), DECODER_OK);
    for (int i = 0; i < 4000 && *prepared == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(prepared->load(), 0);
    {
        // The preparation positions before the key frame: held there.
        std::lock_guard lock(gate->mutex);
        gate->heldToUs = keyFrame * 40'000 - 1;
    }
    ASSERT_EQ(engine->seek(keyFrame * 40), DECODER_OK);
    ASSERT_EQ(screen->frame(), keyFrame);
    {
        std::unique_lock lock(gate->mutex);
        ASSERT_TRUE(gate->cv.wait_for(lock, std::chrono::seconds(20), [&] {
            return gate->reached;
        })) << "no preparation started";
    }
    // The preparation reads from two seconds before (the history's bound): frame 75, a key.
    const int target = keyFrame - 2 * sample.gop + sample.gop / 2;
    std::thread press([&] { EXPECT_EQ(engine->seek(target * 40), DECODER_OK); });
    // Time for the seek to reach the engine while the preparation is held (were it later,
    // it would be served from the history prepared, and the figures below would hold too).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->cv.notify_all();
    press.join();
    EXPECT_EQ(screen->frame(), target);
    EXPECT_EQ(engine->positionMs(), target * 40);
    for (int i = target - 1; i >= keyFrame - 2 * sample.gop; --i) {
        ASSERT_TRUE(engine->stepBack());
        EXPECT_EQ(screen->frame(), i);
    }
    std::lock_guard lock(gate->mutex);
    EXPECT_EQ(std::count(gate->seeks.begin(), gate->seeks.end(), int64_t(target) * 40'000), 0)
        << "the seek started the decoding again";
}

} // namespace
