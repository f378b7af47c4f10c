// What the engine does when things go wrong: damaged timestamps, failures inside its
// threads, drawing switched off mid-draw, the picture size read while decoding.
#include "DecoderBlocks.h"
#include "PluginHost.h"
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace plugintest;
using vimbra::engine::PluginHost;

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

} // namespace
