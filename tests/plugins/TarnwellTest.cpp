// Tarnwell's container as recorders leave it: recordings of one key frame. Through the entry
// points, judged by the frame number in the pixels drawn.
#include "AvSource.h"
#include "DecoderBlocks.h"
#include "PluginHost.h"
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace plugintest;
using vimbra::engine::PluginHost;

namespace {

class TarnwellHost {
public:
    int32_t open(const std::string& path) {
        FileOpenBlock b{};
        b.pszPath = path.c_str();
        b.rcVideo = RECT{0, 0, 360, 288};
        b.nOne = 1;
        b.tag = tag;
        return host.FileOpen(&b);
    }
    int32_t seekMs(int32_t ms) {
        SetPlayedTimeBlock b{tag, ms};
        return host.DLL_SetPlayedFileTime(&b);
    }
    int32_t stop() { return host.Stop(&tag); }
    int32_t timeMs() { return host.DLL_GetPlayedFileTime(&tag); }

    DecoderTag tag{0, 1};
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    PluginHost host{
        &vimbra::tarnwell::openAvSource,
        [this](HWND, HWND, const RECT&) { return std::make_unique<CaptureSink>(screen); },
        testOptions()};
};

// ---- recordings of one key frame ---------------------------------------------------------

struct OneGop {
    const char* name;
    std::string path;
    int frames;
};

void PrintTo(const OneGop& c, std::ostream* os) {
    *os << c.name;
}

class OneKeyFrameTest : public ::testing::TestWithParam<OneGop> {};

// A program stream is positioned by decoding times, and a key frame followed by B pictures
// is decoded before its own time: a search for a time between the two landed just after
// the only key frame and nothing was shown. Stop did on H.264 with B pictures every time,
// other targets when a retry from earlier came to lie there.
TEST_P(OneKeyFrameTest, EverySeekAndStopShowsItsPicture) {
    TarnwellHost t;
    ASSERT_EQ(t.open(GetParam().path), DECODER_OK);
    const int64_t last = GetParam().frames - 1;
    const int64_t lengthMs = GetParam().frames * 40;
    constexpr int64_t kStop = -1;
    // Far in first (after that, seeks start a picture early); the first pictures; targets
    // that a retry from 1, 2, 4 s earlier puts at the start; the end; then anywhere.
    std::vector<int64_t> targets = {
        lengthMs * 2 / 3, kStop, 0, 20, 39, 40, 80, 1000, 1040, 3040, 7040, lengthMs - 1, kStop};
    uint32_t seed = 2024;
    for (int i = 0; i < 40; ++i) {
        seed = seed * 1664525u + 1013904223u;
        targets.push_back(i % 5 == 4 ? kStop : int64_t(seed >> 8) % lengthMs);
    }
    for (int64_t target : targets) {
        SCOPED_TRACE(target == kStop ? std::string("stop") : "seek " + std::to_string(target));
        if (target == kStop) {
            ASSERT_EQ(t.stop(), DECODER_OK);
        } else {
            ASSERT_EQ(t.seekMs(int32_t(target)), DECODER_OK);
        }
        const int64_t want = target == kStop ? 0 : std::min(target / 40, last);
        EXPECT_EQ(t.screen->frame(), want);
        EXPECT_EQ(t.timeMs(), want * 40);
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, OneKeyFrameTest,
                         ::testing::Values(OneGop{"mpeg2", VIMBRA_TEST_ONE_GOP_MPEG2, 300},
                                           OneGop{"h264", VIMBRA_TEST_ONE_GOP_H264, 300},
                                           OneGop{"h264_short", VIMBRA_TEST_ONE_GOP_H264_SHORT,
                                                  24}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
