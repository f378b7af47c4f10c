// Examining the picture through the real engine on both containers, drawing into a capturing
// sink: the pixel readout (DLL_ReadPixel) against the captured BMP through each view, the
// zoomed view's exact blocks and its crop, and the deinterlacing setting.
#include "DecoderOptional.h"
#include "HostDriver.h"
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace plugintest;

namespace {

// A 24-bit BMP as CaptureBitmap writes it, top-down B, G, R.
struct Bitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> bgr;
    const uint8_t* at(int x, int y) const { return &bgr[(size_t(y) * width + x) * 3]; }
};

Bitmap parseBmp(const std::vector<uint8_t>& f) {
    Bitmap b;
    auto u32 = [&](size_t o) {
        return uint32_t(f[o] | f[o + 1] << 8 | f[o + 2] << 16 | f[o + 3] << 24);
    };
    if (f.size() < 54 || f[0] != 'B' || f[1] != 'M' || (f[28] | f[29] << 8) != 24)
        return b;
    uint32_t offset = u32(10);
    int w = int(u32(18)), h = int(int32_t(u32(22)));
    bool bottomUp = h > 0;
    h = std::abs(h);
    size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    if (f.size() < offset + stride * size_t(h))
        return b;
    b.width = w;
    b.height = h;
    b.bgr.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        std::memcpy(&b.bgr[size_t(y) * w * 3],
                    &f[offset + stride * size_t(bottomUp ? h - 1 - y : y)], size_t(w) * 3);
    return b;
}

class ExamineTest : public ::testing::TestWithParam<Sample>, protected HostDriver {
protected:
    ExamineTest()
        : HostDriver([this](const std::string& path, int& error) {
              return openSource(GetParam(), path, error);
          }) {}
    void SetUp() override { ASSERT_EQ(open(GetParam().path), DECODER_OK); }
    // Redraws are asynchronous; a synchronous call behind them waits for them.
    void settle() {
        PauseBlock pause{tag, {1, {}}};
        host.Pause(&pause);
    }
    Bitmap captured() {
        CaptureBitmapBlock cap{};
        std::snprintf(cap.szPath, sizeof cap.szPath, "%s", dir.file("shown.bmp").c_str());
        EXPECT_EQ(host.CaptureBitmap(&cap), DECODER_OK);
        return parseBmp(readFile(dir.file("shown.bmp")));
    }
    PixelReadBlock read(int x, int y) {
        PixelReadBlock b{};
        b.tag = tag;
        b.ptWindow = POINT{x, y};
        b.nX = b.nY = -7;
        EXPECT_EQ(host.DLL_ReadPixel(&b), DECODER_OK);
        return b;
    }
    // Every sampled window point reads the recording pixel expect() names, in the BMP's
    // colour; returns the points that did not.
    template <typename F> int readoutMismatches(const Bitmap& bmp, int w, int h, F expect) {
        int bad = 0;
        for (int y = 0; y < h; y += 5)
            for (int x = 0; x < w; x += 7) {
                PixelReadBlock r = read(x, y);
                auto [ex, ey] = expect(x, y);
                const uint8_t* p =
                    bmp.at(std::clamp(ex, 0, bmp.width - 1), std::clamp(ey, 0, bmp.height - 1));
                bool ok = r.bInside == 1 && r.nX == ex && r.nY == ey && r.bBlue == p[0] &&
                          r.bGreen == p[1] && r.bRed == p[2];
                if (!ok && bad++ < 3)
                    ADD_FAILURE() << "at " << x << "," << y << " read " << r.nX << "," << r.nY
                                  << " inside " << int(r.bInside) << ", expected " << ex << ","
                                  << ey;
            }
        return bad;
    }

    TempDir dir;
};

TEST_P(ExamineTest, TheReadoutNamesThePixelShownInTheCapturesColour) {
    const Sample& s = GetParam();
    Bitmap bmp = captured();
    ASSERT_EQ(bmp.width, s.width);
    // The whole picture stretched to 360 x 288.
    EXPECT_EQ(
        readoutMismatches(
            bmp, 360, 288,
            [&](int x, int y) {
                return std::pair{int((x + 0.5) * s.width / 360), int((y + 0.5) * s.height / 288)};
            }),
        0);
    // Off the window, no picture.
    for (POINT p : {POINT{-1, 10}, POINT{10, -1}, POINT{360, 0}, POINT{0, 288}})
        EXPECT_EQ(read(p.x, p.y).bInside, 0) << p.x << "," << p.y;

    // The specified crop, stretched.
    ZoomBlock zoom{tag, RECT{101, 51, 421, 291}};
    ASSERT_EQ(host.DLL_Zoom(&zoom), DECODER_OK);
    settle();
    EXPECT_EQ(
        readoutMismatches(
            bmp, 360, 288,
            [&](int x, int y) {
                return std::pair{101 + int((x + 0.5) * 320 / 360), 51 + int((y + 0.5) * 240 / 288)};
            }),
        0);

    // The next picture's own colours, not the last one's.
    ASSERT_EQ(host.StepForward(&tag), DECODER_OK);
    Bitmap next = captured();
    ASSERT_NE(next.bgr, bmp.bgr);
    EXPECT_EQ(
        readoutMismatches(
            next, 360, 288,
            [&](int x, int y) {
                return std::pair{101 + int((x + 0.5) * 320 / 360), 51 + int((y + 0.5) * 240 / 288)};
            }),
        0);
}

TEST_P(ExamineTest, TheReadoutAndTheSettingCheckTheirBlocks) {
    EXPECT_EQ(host.DLL_ReadPixel(nullptr), DECODER_ERR_PARAM);
    EXPECT_EQ(host.DLL_SetDeinterlace(nullptr), DECODER_ERR_PARAM);
    DeinterlaceBlock off{tag, {0, {}}};
    EXPECT_EQ(host.DLL_SetDeinterlace(&off), DECODER_OK);
    EXPECT_EQ(host.FileClose(&tag), DECODER_OK);
    PixelReadBlock b{};
    b.tag = tag;
    b.bInside = 1;
    EXPECT_EQ(host.DLL_ReadPixel(&b), DECODER_ERR_NOT_OPEN);
    EXPECT_EQ(b.bInside, 0);
    // A setting: taken with nothing open.
    EXPECT_EQ(host.DLL_SetDeinterlace(&off), DECODER_OK);
}

INSTANTIATE_TEST_SUITE_P(Formats, ExamineTest, ::testing::Values(mpgSample(), zlkSample()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
