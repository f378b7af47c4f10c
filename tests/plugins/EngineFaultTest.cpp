// What the engine does when things go wrong: damaged timestamps, failures inside its
// threads, drawing switched off mid-draw, the picture size read while decoding.
#include "DecoderBlocks.h"
#include "PluginHost.h"
#include "PluginTestSupport.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/avutil.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace plugintest;
using vimbra::engine::Engine;
using vimbra::engine::EngineOptions;
using vimbra::engine::PlayState;
using vimbra::engine::PluginHost;
using vimbra::engine::Source;
using vimbra::engine::StreamKind;

namespace {

// The n-th video packet header with a timestamp in an MPEG program stream: the offset of
// its PTS's five bytes, or 0 when there is none.
size_t videoPtsOffset(const std::vector<uint8_t>& bytes, int n) {
    for (size_t i = 0; i + 14 < bytes.size(); ++i) {
        if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1 || bytes[i + 3] != 0xE0)
            continue;
        if ((bytes[i + 6] & 0xC0) == 0x80 && (bytes[i + 7] & 0x80) && n-- == 0)
            return i + 9;
    }
    return 0;
}

class DamagedTimesTest : public ::testing::TestWithParam<Sample> {
protected:
    DamagedTimesTest()
        : host([this](const std::string& path,
                      int& error) { return openSource(GetParam(), path, error); },
               [this](HWND, HWND, const RECT&) { return std::make_unique<CaptureSink>(screen); },
               testOptions()) {}

    DecoderTag tag{0, 1};
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    PluginHost host;
};

// A timestamp with one high bit flipped: that picture claims to lie an hour and a half
// after (or before) its neighbours.
TEST_P(DamagedTimesTest, APictureWithATimeFarOutsideTheRecording) {
    const std::vector<uint8_t> whole = readFile(GetParam().path);
    TempDir dir;
    for (int packet : {30, 31, 60}) {
        for (int bit : {7, 6, 5}) {
            SCOPED_TRACE(testing::Message() << "packet " << packet << " bit " << bit);
            std::vector<uint8_t> bytes = whole;
            size_t at = videoPtsOffset(bytes, packet);
            ASSERT_NE(at, 0u);
            bytes[at + 1] ^= uint8_t(1u << bit);
            std::string path = dir.file("leap.mpg");
            writeFile(path, bytes);
            FileOpenBlock b{};
            b.pszPath = path.c_str();
            b.rcVideo = RECT{0, 0, 360, 288};
            b.tag = tag;
            ASSERT_EQ(host.FileOpen(&b), DECODER_OK);
            // The length is whole seconds, truncated.
            const int64_t lengthMs = int64_t(host.DLL_GetFileLengthSec(&tag) + 1) * 1000;
            int64_t most = 0;
            float mostPosition = 0;
            for (int i = 0; i < 100; ++i) {
                host.StepForward(&tag);
                most = std::max<int64_t>(most, host.DLL_GetPlayedFileTime(&tag));
                FilePositionBlock p{tag, -1.0f};
                host.DLL_GetFilePosition(&p);
                mostPosition = std::max(mostPosition, p.fPosition);
            }
            EXPECT_LE(most, lengthMs);
            EXPECT_LT(mostPosition, 0.5f);
            // The damaged picture does not stop the ones after it.
            EXPECT_EQ(screen->frame(), 100);
            EXPECT_NEAR(host.DLL_GetPlayedFileTime(&tag), 4000, 40);
            host.FileClose(&tag);
        }
    }
}

// zlk records carry checksums: there a flipped time is a skipped record.
INSTANTIATE_TEST_SUITE_P(Formats, DamagedTimesTest, ::testing::Values(mpgSample()),
                         [](const auto& info) { return std::string(info.param.name); });

// Failures inside the engine: a draw that throws, a container read that throws (Faults,
// FailingSource in PluginTestSupport.h). Each call is answered, with a code when it failed.
// The capturing sink, but a draw throws while drawsToFail is above 0.
class FailingSink final : public vimbra::engine::FrameSink {
public:
    FailingSink(std::shared_ptr<Screen> screen, std::shared_ptr<Faults> faults)
        : m_sink(screen), m_faults(std::move(faults)) {}
    bool targetSize(int& w, int& h) override { return m_sink.targetSize(w, h); }
    void draw(const uint8_t* pixels, int w, int h) override {
        if (m_faults->drawsToFail.fetch_sub(1) > 0)
            throw std::runtime_error("the window cannot be drawn");
        m_sink.draw(pixels, w, h);
    }
    void playEnded() override { m_sink.playEnded(); }
    void playFailed() override { m_sink.playFailed(); }

private:
    CaptureSink m_sink;
    std::shared_ptr<Faults> m_faults;
};

class EngineFailureTest : public ::testing::TestWithParam<Sample> {
protected:
    // A bound far above what any answer here needs, so that a call that is not answered
    // shows as its whole bound.
    static constexpr int kTimeoutMs = 2000;

    void SetUp() override {
        int error = -1;
        auto source = openSource(GetParam(), GetParam().path, error);
        ASSERT_TRUE(source);
        EngineOptions options = testOptions();
        options.commandTimeoutMs = kTimeoutMs;
        engine = Engine::open(std::make_unique<FailingSource>(std::move(source), faults),
                              std::make_unique<FailingSink>(screen, faults), options, error);
        ASSERT_TRUE(engine) << error;
    }
    template <typename F> int64_t elapsedMs(F&& call) {
        auto start = std::chrono::steady_clock::now();
        call();
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    }

    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    std::shared_ptr<Faults> faults = std::make_shared<Faults>();
    std::unique_ptr<Engine> engine;
};

TEST_P(EngineFailureTest, AFailedCommandFailsItsCallAndTheNextOnesWork) {
    // The step's draw throws: that call fails with a code, answered at once...
    faults->drawsToFail = 1;
    int result = -1;
    EXPECT_LT(elapsedMs([&] { engine->stepForward(&result); }), kTimeoutMs);
    EXPECT_EQ(result, DECODER_ERR_RESOURCE);
    // ... and the engine goes on: the next step shows the picture after it.
    EXPECT_LT(elapsedMs([&] { EXPECT_TRUE(engine->stepForward(&result)); }), kTimeoutMs);
    EXPECT_EQ(result, DECODER_OK);
    EXPECT_EQ(screen->frame(), 2);
    EXPECT_EQ(engine->seek(4000), DECODER_OK);
    EXPECT_EQ(screen->frame(), 100);

    // A draw failing while playing holds the picture; the calls still work.
    faults->drawsToFail = 1;
    EXPECT_EQ(engine->play(), DECODER_OK);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (engine->state() == PlayState::Playing && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(engine->state(), PlayState::Paused);
    EXPECT_TRUE(engine->stepBack(&result));
    EXPECT_EQ(result, DECODER_OK);
    // A command that failed is no failure of the engine: the window is not told.
    EXPECT_EQ(screen->failureCount(), 0);
}

TEST_P(EngineFailureTest, AnEngineThatCannotGoOnAnswersEveryCallAtOnce) {
    // The container fails under the demux thread: nothing more can be read.
    faults->readsFail = true;
    EXPECT_LT(elapsedMs([&] { EXPECT_EQ(engine->seek(8000), DECODER_ERR_RESOURCE); }), kTimeoutMs);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        int result = -1;
        EXPECT_LT(elapsedMs([&] {
                      EXPECT_EQ(engine->play(), DECODER_ERR_RESOURCE);
                      EXPECT_FALSE(engine->stepForward(&result));
                      EXPECT_EQ(result, DECODER_ERR_RESOURCE);
                      EXPECT_EQ(engine->seek(1000), DECODER_ERR_RESOURCE);
                      EXPECT_EQ(engine->stop(), DECODER_ERR_RESOURCE);
                  }),
                  kTimeoutMs);
    }
    // The window is told, once however many calls follow.
    EXPECT_TRUE(screen->waitFor([](Screen& s) { return s.failures > 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(screen->failureCount(), 1);
    // Closing still joins everything, and tells nothing more.
    engine.reset();
    EXPECT_EQ(screen->failureCount(), 1);
    EXPECT_EQ(screen.use_count(), 1);
}

// Closing an engine is not its failure, whatever it was doing.
TEST_P(EngineFailureTest, ClosingTellsTheWindowNothing) {
    EXPECT_EQ(engine->play(), DECODER_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    engine.reset();
    EXPECT_EQ(screen->failureCount(), 0);
}

// A sink whose draws wait at a gate, so that a test can hold one under way.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = true;
    bool entered = false;   // a draw is waiting at the gate
    bool stopped = false;   // drawing has been switched off (setDrawing returned)
    int drawsAfterStop = 0; // draws completed after that
};

class GatedSink final : public vimbra::engine::FrameSink {
public:
    GatedSink(std::shared_ptr<Screen> screen, std::shared_ptr<Gate> gate)
        : m_sink(screen), m_gate(std::move(gate)) {}
    bool targetSize(int& w, int& h) override { return m_sink.targetSize(w, h); }
    void draw(const uint8_t* pixels, int w, int h) override {
        std::unique_lock lock(m_gate->mutex);
        m_gate->entered = true;
        m_gate->cv.notify_all();
        m_gate->cv.wait(lock, [&] { return m_gate->open; });
        m_sink.draw(pixels, w, h);
        if (m_gate->stopped)
            ++m_gate->drawsAfterStop;
    }
    void playEnded() override { m_sink.playEnded(); }
    void playFailed() override { m_sink.playFailed(); }

private:
    CaptureSink m_sink;
    std::shared_ptr<Gate> m_gate;
};

// A video window of any size: one far beyond any screen (a damaged stored size) gets no
// picture, while the file opens, every call is answered and a window of a sane size again
// is drawn at its size.
TEST(HugeWindowTest, OpensAndAnswersAndDrawsNothingTooLarge) {
    const struct {
        int w, h;
    } sizes[] = {{16384, 16384}, {100000, 100000}, {INT_MAX, INT_MAX}, {INT_MAX, 1}, {1, INT_MAX}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
        auto screen = std::make_shared<Screen>();
        screen->targetWidth = size.w;
        screen->targetHeight = size.h;
        EngineOptions options = testOptions();
        options.commandTimeoutMs = 2000;
        int error = -1;
        auto engine = Engine::open(openSource(mpgSample(), mpgSample().path, error),
                                   std::make_unique<CaptureSink>(screen), options, error);
        ASSERT_TRUE(engine) << error;
        int result = -1;
        EXPECT_TRUE(engine->stepForward(&result));
        EXPECT_EQ(result, DECODER_OK);
        EXPECT_EQ(engine->seek(2000), DECODER_OK);
        EXPECT_EQ(screen->drawCount(), 0);
        {
            std::lock_guard lock(screen->mutex);
            screen->targetWidth = 360;
            screen->targetHeight = 288;
        }
        EXPECT_TRUE(engine->stepForward(&result));
        ASSERT_EQ(screen->drawCount(), 1);
        EXPECT_EQ(screen->width, 360);
        EXPECT_EQ(screen->frame(), 51);
    }
}

class DrawingOffTest : public ::testing::TestWithParam<Sample> {};

TEST_P(DrawingOffTest, AfterDrawingIsSwitchedOffNothingMoreIsDrawn) {
    auto screen = std::make_shared<Screen>();
    auto gate = std::make_shared<Gate>();
    int error = -1;
    auto engine = Engine::open(openSource(GetParam(), GetParam().path, error),
                               std::make_unique<GatedSink>(screen, gate), testOptions(), error);
    ASSERT_TRUE(engine);
    {
        std::lock_guard lock(gate->mutex);
        gate->open = false;
        gate->entered = false;
    }
    // A draw under way, held at the gate, while drawing is switched off on another thread.
    engine->redraw();
    {
        std::unique_lock lock(gate->mutex);
        ASSERT_TRUE(
            gate->cv.wait_for(lock, std::chrono::seconds(20), [&] { return gate->entered; }));
    }
    std::thread off([&] {
        engine->setDrawing(false);
        std::lock_guard lock(gate->mutex);
        gate->stopped = true;
        gate->cv.notify_all();
    });
    {
        // Long enough for a setDrawing that does not wait to have returned.
        std::unique_lock lock(gate->mutex);
        gate->cv.wait_for(lock, std::chrono::milliseconds(300), [&] { return gate->stopped; });
        gate->open = true;
        gate->cv.notify_all();
    }
    off.join();
    // Playing, stepping and redrawing draw nothing now.
    engine->stepForward();
    engine->redraw();
    engine->play();
    engine->seek(3000);
    engine->pause();
    std::lock_guard lock(gate->mutex);
    EXPECT_EQ(gate->drawsAfterStop, 0);
}

class HeldDrawTest : public ::testing::TestWithParam<Sample> {};

// A command that outlives its call's bound (a draw held up in the window) fails that call,
// and only that call: the engine goes on and does not say it cannot.
TEST_P(HeldDrawTest, ACommandThatTimesOutIsNoFailureOfTheEngine) {
    auto screen = std::make_shared<Screen>();
    auto gate = std::make_shared<Gate>();
    EngineOptions options = testOptions();
    options.commandTimeoutMs = 200;
    int error = -1;
    auto engine = Engine::open(openSource(GetParam(), GetParam().path, error),
                               std::make_unique<GatedSink>(screen, gate), options, error);
    ASSERT_TRUE(engine) << error;
    {
        std::lock_guard lock(gate->mutex);
        gate->open = false;
    }
    int result = -1;
    EXPECT_FALSE(engine->stepForward(&result));
    EXPECT_EQ(result, DECODER_ERR_RESOURCE);
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
        gate->cv.notify_all();
    }
    EXPECT_TRUE(engine->stepForward(&result));
    EXPECT_EQ(result, DECODER_OK);
    EXPECT_EQ(screen->frame(), 2);
    EXPECT_EQ(engine->seek(4000), DECODER_OK);
    EXPECT_EQ(screen->frame(), 100);
    EXPECT_EQ(screen->failureCount(), 0);
}

// The picture size asked for from another thread while the decoder runs FFmpeg's frame
// threads (which rewrite the codec context's fields as they go): always the recording's.
// scripts/test runs this one under ThreadSanitizer with FFmpeg's threads on.
TEST(PictureSizeTest, ReadWhileAnH264RecordingPlaysOnFrameThreads) {
    const Sample s = zlkSample(); // H.264
    auto screen = std::make_shared<Screen>();
    int error = -1;
    EngineOptions options;
    options.videoThreads = 4; // frame and slice threads for H.264, also under TSan
    auto engine = Engine::open(openSource(s, s.path, error), std::make_unique<CaptureSink>(screen),
                               options, error);
    ASSERT_TRUE(engine);
    ASSERT_EQ(engine->play(), DECODER_OK);
    for (int i = 0; i < 4; ++i)
        engine->speedUp();
    int reads = 0, wrong = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (screen->endCount() == 0 && std::chrono::steady_clock::now() < until) {
        ++reads;
        if (engine->width() != s.width || engine->height() != s.height)
            ++wrong;
        // Seeks flush the decoder's threads; then it plays on to the end.
        if (reads % 1000 == 0 && reads <= 20'000)
            engine->seek((reads / 1000 % 9) * 1000);
    }
    EXPECT_EQ(screen->endCount(), 1);
    EXPECT_EQ(wrong, 0);
}

// Two real recordings played as one: the second's times follow the first's length, the
// way a camera that changed its resolution continues a recording. Video only.
class SplicedSource final : public Source {
public:
    SplicedSource(std::unique_ptr<Source> first, std::unique_ptr<Source> second)
        : m_first(std::move(first)), m_second(std::move(second)),
          m_offsetUs(m_first->durationUs()) {}
    const AVCodecParameters* videoParameters() const override { return m_first->videoParameters(); }
    const AVCodecParameters* audioParameters() const override { return nullptr; }
    int64_t durationUs() const override { return m_offsetUs + m_second->durationUs(); }
    int64_t framePeriodUs() const override { return m_first->framePeriodUs(); }
    bool read(AVPacket& pkt, StreamKind& kind) override {
        for (;;) {
            if (!(m_inSecond ? m_second : m_first)->read(pkt, kind)) {
                if (m_inSecond)
                    return false;
                m_inSecond = true;
                m_second->seek(0);
                continue;
            }
            if (kind == StreamKind::Audio) {
                av_packet_unref(&pkt);
                continue;
            }
            if (m_inSecond) {
                if (pkt.pts != AV_NOPTS_VALUE)
                    pkt.pts += m_offsetUs;
                if (pkt.dts != AV_NOPTS_VALUE)
                    pkt.dts += m_offsetUs;
            }
            return true;
        }
    }
    bool seek(int64_t tUs) override {
        m_inSecond = tUs >= m_offsetUs;
        return m_inSecond ? m_second->seek(tUs - m_offsetUs) : m_first->seek(tUs);
    }
    void interrupt() override {
        m_first->interrupt();
        m_second->interrupt();
    }

private:
    std::unique_ptr<Source> m_first, m_second;
    int64_t m_offsetUs;
    bool m_inSecond = false;
};

// The size reported is that of the picture shown, also while the decoder, ahead of it,
// has already moved on to pictures of another size (DLL_Zoom checks its rectangle
// against it).
TEST(PictureSizeTest, IsThatOfThePictureShownWhenTheRecordingChangesSize) {
    const Sample big = zlkSample();
    Sample small = big;
    small.path = VIMBRA_SMALL_ZLK;
    int error = -1;
    auto first = openSource(big, big.path, error);
    auto second = openSource(small, small.path, error);
    ASSERT_TRUE(first && second);
    auto screen = std::make_shared<Screen>();
    EngineOptions options;
    options.videoThreads = 4;
    auto engine = Engine::open(std::make_unique<SplicedSource>(std::move(first), std::move(second)),
                               std::make_unique<CaptureSink>(screen), options, error);
    ASSERT_TRUE(engine) << error;
    TempDir dir;
    ASSERT_EQ(engine->seek(9600), DECODER_OK);
    int sizesSeen = 0, lastWidth = 0;
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(engine->stepForward());
        ASSERT_TRUE(engine->capture(dir.file("shown.bmp")));
        framecode::Bitmap bmp;
        ASSERT_TRUE(framecode::loadBmp(dir.file("shown.bmp"), bmp));
        EXPECT_EQ(engine->width(), bmp.width);
        EXPECT_EQ(engine->height(), bmp.height);
        if (bmp.width != lastWidth)
            ++sizesSeen, lastWidth = bmp.width;
    }
    EXPECT_EQ(sizesSeen, 2) << "the steps did not cross into the smaller pictures";
}

// The lines the engine traces, from whichever of its threads.
struct Traced {
    static inline std::mutex mutex;
    static inline std::vector<std::string> lines;
    static void hook(const char* line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    }
    static bool has(const std::string& text) {
        std::lock_guard lock(mutex);
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    static bool wellFormed() {
        std::lock_guard lock(mutex);
        return std::all_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("vimbra engine: ", 0) == 0 && l.back() == '\n' &&
                   l.find('\n') == l.size() - 1;
        });
    }
};

// Connects the hook for one test, and no longer.
struct TraceScope {
    TraceScope() {
        std::lock_guard lock(Traced::mutex);
        Traced::lines.clear();
        vimbra::engine::setTraceHook(&Traced::hook);
    }
    ~TraceScope() { vimbra::engine::setTraceHook(nullptr); }
};

TEST_P(EngineFailureTest, FailuresAreTracedWithWhereTheyHappened) {
    TraceScope traced;
    faults->drawsToFail = 1;
    engine->stepForward();
    EXPECT_TRUE(Traced::has("vimbra engine: command step forward: the window cannot be drawn\n"));
    faults->readsFail = true;
    engine->seek(8000);
    EXPECT_TRUE(Traced::has("demux thread: the disk has gone"));
    EXPECT_TRUE(Traced::has("demux thread ended on that error: the engine cannot go on"));
    EXPECT_TRUE(Traced::wellFormed());
}

TEST(EngineTraceTest, FfmpegWarningsOnADamagedRecordingReachTheHook) {
    const Sample s = mpgSample();
    TempDir dir;
    std::vector<uint8_t> bytes = readFile(s.path);
    uint32_t seed = 7;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[100000 + seed % (bytes.size() - 100000)] ^= uint8_t(1u << (seed >> 29));
    }
    writeFile(dir.file("damaged.mpg"), bytes);
    TraceScope traced;
    auto screen = std::make_shared<Screen>();
    int error = -1;
    auto engine = Engine::open(openSource(s, dir.file("damaged.mpg"), error),
                               std::make_unique<CaptureSink>(screen), testOptions(), error);
    ASSERT_TRUE(engine) << error;
    for (int64_t ms : {2000, 5000, 8000})
        engine->seek(ms);
    EXPECT_TRUE(Traced::has("vimbra engine: ffmpeg: ["));
    EXPECT_TRUE(Traced::wellFormed());
}

// A real recording with its times moved: all of them by an offset, or one video packet's
// set to a crafted value.
class ShiftedSource final : public Source {
public:
    ShiftedSource(std::unique_ptr<Source> inner, int64_t offsetUs, int craftedPacket,
                  int64_t craftedUs)
        : m_inner(std::move(inner)), m_offsetUs(offsetUs), m_craftedPacket(craftedPacket),
          m_craftedUs(craftedUs) {}
    const AVCodecParameters* videoParameters() const override { return m_inner->videoParameters(); }
    const AVCodecParameters* audioParameters() const override { return m_inner->audioParameters(); }
    int64_t durationUs() const override { return m_inner->durationUs(); }
    int64_t framePeriodUs() const override { return m_inner->framePeriodUs(); }
    bool read(AVPacket& pkt, StreamKind& kind) override {
        if (!m_inner->read(pkt, kind))
            return false;
        for (int64_t* t : {&pkt.pts, &pkt.dts})
            if (*t != AV_NOPTS_VALUE)
                *t += m_offsetUs;
        if (kind == StreamKind::Video && m_videoPackets++ == m_craftedPacket)
            pkt.pts = pkt.dts = m_craftedUs;
        return true;
    }
    bool seek(int64_t tUs) override {
        // The inner source's own times: clamp what would not fit after taking the offset.
        int64_t t = 0;
        if (__builtin_sub_overflow(tUs, m_offsetUs, &t))
            t = tUs < 0 ? INT64_MIN + 1 : INT64_MAX;
        m_videoPackets = 0;
        return m_inner->seek(t);
    }
    void interrupt() override { m_inner->interrupt(); }

private:
    std::unique_ptr<Source> m_inner;
    int64_t m_offsetUs;
    int m_craftedPacket;
    int64_t m_craftedUs;
    int m_videoPackets = 0;
};

struct CraftedTimes {
    const char* name;
    int64_t offsetUs;  // added to every time
    int craftedPacket; // this video packet (counted from each seek) gets craftedUs, -1 none
    int64_t craftedUs;
    bool exact; // the recording plays as it would unshifted
};

void PrintTo(const CraftedTimes& k, std::ostream* os) {
    *os << k.name;
}

class CraftedTimesTest : public ::testing::TestWithParam<CraftedTimes> {};

// Times near the ends of the int64 range, or negative: no overflow anywhere (the sanitizer
// build halts on one), and the recording plays as it would with ordinary times.
TEST_P(CraftedTimesTest, PlaysAndReportsWithinTheRecording) {
    const CraftedTimes& k = GetParam();
    for (const Sample& s : {mpgSample(), zlkSample()}) {
        SCOPED_TRACE(s.name);
        auto screen = std::make_shared<Screen>();
        int error = -1;
        auto engine =
            Engine::open(std::make_unique<ShiftedSource>(openSource(s, s.path, error), k.offsetUs,
                                                         k.craftedPacket, k.craftedUs),
                         std::make_unique<CaptureSink>(screen), testOptions(), error);
        ASSERT_TRUE(engine) << error;
        const int64_t length = engine->durationMs();
        EXPECT_EQ(length / 1000, 10);
        auto within = [&] {
            EXPECT_GE(engine->positionMs(), 0);
            EXPECT_LE(engine->positionMs(), length);
        };
        for (int64_t ms : {int64_t(4000), int64_t(0), int64_t(INT32_MAX), int64_t(9000)}) {
            EXPECT_EQ(engine->seek(ms), DECODER_OK);
            within();
            if (k.exact) {
                EXPECT_EQ(screen->frame(), std::min<int64_t>(ms / 40, s.frames - 1)) << ms;
            }
        }
        engine->stepForward();
        within();
        engine->stepBack();
        engine->stepBack();
        within();
        if (k.exact) {
            EXPECT_EQ(screen->frame(), 224);
        }
        engine->enableAudio(true);
        engine->play();
        for (int i = 0; i < 4; ++i)
            engine->speedUp();
        EXPECT_TRUE(screen->waitFor([](Screen& sc) { return sc.ends > 0; }));
        within();
        engine->speedDown();
        engine->seek(8000);
        engine->play(); // normal speed, with sound
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        within();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CraftedTimesTest,
    ::testing::Values(CraftedTimes{"nearTheTop", INT64_MAX - 20'000'000, -1, 0, true},
                      CraftedTimes{"nearTheBottom", INT64_MIN + 60'000'000, -1, 0, true},
                      CraftedTimes{"negative", -5'000'000, -1, 0, true},
                      CraftedTimes{"onePacketAtTheTop", 0, 40, INT64_MAX, false},
                      CraftedTimes{"onePacketAtTheBottom", 0, 40, INT64_MIN + 1, false},
                      CraftedTimes{"onePacketAtTheTopOfShifted", INT64_MAX - 20'000'000, 40,
                                   INT64_MAX, false},
                      CraftedTimes{"onePacketNegative", 0, 40, -3'000'000'000'000, false}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Formats, EngineFailureTest, ::testing::Values(mpgSample(), zlkSample()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Formats, DrawingOffTest, ::testing::Values(mpgSample(), zlkSample()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Formats, HeldDrawTest, ::testing::Values(mpgSample(), zlkSample()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
