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

    int32_t zoom(int mode, float scale, float cx, float cy) {
        ZoomViewBlock z{{0, DECODER_ZOOM_VIEW}, RECT{}, mode, scale, cx, cy};
        int32_t r = host.DLL_Zoom(&z);
        settle();
        return r;
    }
    void window(int w, int h, int ratio) {
        std::lock_guard lock(screen->mutex);
        screen->targetWidth = w * ratio;
        screen->targetHeight = h * ratio;
        screen->ratio = ratio;
    }
    void redraw() {
        host.Refresh(&tag);
        settle();
    }
    // The device pixel the sink last took, B, G, R.
    const uint8_t* shownAt(int x, int y) {
        return &screen->pixels[(size_t(y) * screen->width + x) * 4];
    }

    // What a user sees of the exact view over a w x h window at ratio device pixels per window
    // pixel, found through the readout: the window pixels reading one recording pixel, and
    // the device pixels showing something other than that pixel's colour in the BMP.
    struct ExactLook {
        int runsOtherThanK = 0; // whole runs of one recording pixel along a row or column
        int runs = 0;           // not k window pixels long
        int differOffGrid = 0;  // device pixels off the grid lines unlike the BMP
        int gridLines = 0;      // device pixels on a block's first column or row (k >= 8)
        int gridUnmarked = 0;   // ... that show the pixel's colour unmarked
    };
    ExactLook lookExact(const Bitmap& bmp, int w, int h, int ratio, int k) {
        std::vector<PixelReadBlock> reads(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                reads[size_t(y) * w + x] = read(x, y);
        auto at = [&](int x, int y) -> const PixelReadBlock& { return reads[size_t(y) * w + x]; };
        ExactLook look;
        // Runs along the middle row and column, the cut ones at the edges left out.
        auto runs = [&](int n, auto value) {
            int start = 0;
            for (int i = 1; i <= n; ++i)
                if (i == n || value(i) != value(i - 1)) {
                    if (start > 0 && i < n) {
                        ++look.runs;
                        look.runsOtherThanK += i - start != k;
                    }
                    start = i;
                }
        };
        runs(w, [&](int x) { return at(x, h / 2).nX; });
        runs(h, [&](int y) { return at(w / 2, y).nY; });
        std::lock_guard lock(screen->mutex);
        EXPECT_EQ(screen->width, w * ratio);
        for (int y = 1; y < h; ++y)
            for (int x = 1; x < w; ++x) {
                const PixelReadBlock& r = at(x, y);
                EXPECT_EQ(r.bInside, 1);
                const uint8_t* want = bmp.at(r.nX, r.nY);
                bool firstColumn = r.nX != at(x - 1, y).nX, firstRow = r.nY != at(x, y - 1).nY;
                for (int j = 0; j < ratio; ++j)
                    for (int i = 0; i < ratio; ++i) {
                        const uint8_t* p = shownAt(x * ratio + i, y * ratio + j);
                        bool same = std::memcmp(p, want, 3) == 0;
                        if (k >= 8 && ((firstColumn && i == 0) || (firstRow && j == 0))) {
                            ++look.gridLines;
                            look.gridUnmarked += same;
                        } else {
                            look.differOffGrid += !same;
                        }
                    }
            }
        return look;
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

TEST_P(ExamineTest, TheExactViewShowsUniformBlocksOfTheCapturesColours) {
    const Sample& s = GetParam();
    const Bitmap bmp = captured();
    ASSERT_EQ(bmp.width, s.width);
    // Off the middle, at a fractional point, so that the crop starts at odd pixels.
    const float cx = 301.4f, cy = 207.7f;
    for (int ratio : {1, 2})
        for (int k : {2, 4, 8, 16}) {
            SCOPED_TRACE(testing::Message() << "k " << k << " ratio " << ratio);
            window(360, 288, ratio);
            ASSERT_EQ(zoom(DECODER_ZOOM_EXACT, float(k), cx, cy), DECODER_OK);
            ExactLook look = lookExact(bmp, 360, 288, ratio, k);
            EXPECT_GT(look.runs, 2);
            EXPECT_EQ(look.runsOtherThanK, 0);
            EXPECT_EQ(look.differOffGrid, 0);
            if (k >= 8) {
                EXPECT_GT(look.gridLines, 0);
                EXPECT_EQ(look.gridUnmarked, 0);
            }
            PixelReadBlock centre = read(180, 144);
            EXPECT_NEAR(centre.nX, cx, 1.0);
            EXPECT_NEAR(centre.nY, cy, 1.0);
        }
}

TEST_P(ExamineTest, TheZoomedCropStaysInsideThePictureAndFollowsTheWindow) {
    const Sample& s = GetParam();
    // A centre beyond a corner shows that corner.
    ASSERT_EQ(zoom(DECODER_ZOOM_EXACT, 4, -50, -50), DECODER_OK);
    PixelReadBlock r = read(0, 0);
    EXPECT_EQ(r.nX, 0);
    EXPECT_EQ(r.nY, 0);
    ASSERT_EQ(zoom(DECODER_ZOOM_EXACT, 4, 1e6f, 1e6f), DECODER_OK);
    r = read(359, 287);
    EXPECT_EQ(r.nX, s.width - 1);
    EXPECT_EQ(r.nY, s.height - 1);
    EXPECT_EQ(read(0, 0).nX, s.width - 90);

    // The window resized with no call: the same scale about the same centre, the crop
    // with the new proportion.
    ASSERT_EQ(zoom(DECODER_ZOOM_EXACT, 4, 300, 200), DECODER_OK);
    window(200, 300, 1);
    redraw();
    EXPECT_EQ(screen->width, 200);
    EXPECT_EQ(read(100, 150).nX, 300);
    EXPECT_EQ(read(100, 150).nY, 200);
    EXPECT_EQ(read(199, 0).nX - read(0, 0).nX, 49);
    // 75 rows, the first and last cut: centred on a row's middle.
    EXPECT_EQ(read(0, 299).nY - read(0, 0).nY, 75);
    // Grown past the scale's crop, it shows no border: the smallest whole scale that fills
    // (5 for 3000 px), each block whole.
    window(3000, 300, 1);
    redraw();
    EXPECT_EQ(read(0, 0).nX, 0);
    EXPECT_EQ(read(2999, 0).nX, 599);
    EXPECT_EQ(read(4, 0).nX, 0);
    EXPECT_EQ(read(5, 0).nX, 1);
    EXPECT_EQ(read(0, 299).nY - read(0, 0).nY, 59);
}

TEST_P(ExamineTest, ZoomModesScaleZeroAndTheSpecifiedCrop) {
    const Sample& s = GetParam();
    const Bitmap bmp = captured();
    // Smooth: the same crop as exact at the scale, interpolated between the pixels.
    ASSERT_EQ(zoom(DECODER_ZOOM_SMOOTH, 2.5f, 350, 250), DECODER_OK);
    EXPECT_NEAR(read(180, 144).nX, 350, 1);
    EXPECT_NEAR(read(359, 144).nX - read(0, 144).nX, 360 / 2.5, 1.5);
    std::vector<uint8_t> smooth;
    {
        std::lock_guard lock(screen->mutex);
        smooth = screen->pixels;
    }
    // Interpolated: near each pixel's own colour, and not all of them blocks of it.
    double diff = 0;
    int unlike = 0;
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 360; ++x) {
            PixelReadBlock r = read(x, y);
            const uint8_t* want = bmp.at(r.nX, r.nY);
            const uint8_t* p = &smooth[(size_t(y) * 360 + x) * 4];
            int d = std::abs(p[1] - want[1]);
            diff += d;
            unlike += d > 2;
        }
    EXPECT_LT(diff / (360 * 288), 12);
    EXPECT_GT(unlike, 360 * 288 / 20);

    // Scale 0: the whole picture again, as the specified empty crop shows it.
    ASSERT_EQ(zoom(DECODER_ZOOM_EXACT, 0, 350, 250), DECODER_OK);
    EXPECT_EQ(read(359, 287).nX, s.width - 1);
    EXPECT_EQ(read(0, 0).nX, int(0.5 * s.width / 360));
    // The specified crop ends a zoomed view, and a zoomed view the crop.
    ASSERT_EQ(zoom(DECODER_ZOOM_EXACT, 8, 350, 250), DECODER_OK);
    ZoomBlock crop{tag, RECT{0, 0, 360, 288}};
    ASSERT_EQ(host.DLL_Zoom(&crop), DECODER_OK);
    settle();
    EXPECT_EQ(read(359, 287).nX, 359);
    ASSERT_EQ(zoom(DECODER_ZOOM_EXACT, 8, 350, 250), DECODER_OK);
    EXPECT_NEAR(read(180, 144).nX, 350, 1);

    // Blocks that do not say what to show change nothing.
    for (ZoomViewBlock bad :
         {ZoomViewBlock{{0, 2}, {}, 2, 4, 1, 1}, ZoomViewBlock{{0, 2}, {}, 0, -1, 1, 1},
          ZoomViewBlock{{0, 2}, {}, 0, 33, 1, 1}, ZoomViewBlock{{0, 2}, {}, 0, std::nanf(""), 1, 1},
          ZoomViewBlock{{0, 2}, {}, 1, 4, INFINITY, 1}})
        EXPECT_EQ(host.DLL_Zoom(&bad), DECODER_ERR_PARAM);
    settle();
    EXPECT_NEAR(read(180, 144).nX, 350, 1);
}

TEST_P(ExamineTest, TheZoomHoldsAcrossStepsAndSeeksAndTakesTheAdjustments) {
    ASSERT_EQ(zoom(DECODER_ZOOM_EXACT, 4, 200, 150), DECODER_OK);
    for (int step = 0; step < 2; ++step) {
        if (step == 0)
            ASSERT_EQ(host.StepForward(&tag), DECODER_OK);
        else
            ASSERT_EQ(seekMs(4000), DECODER_OK);
        settle();
        Bitmap bmp = captured();
        ExactLook look = lookExact(bmp, 360, 288, 1, 4);
        EXPECT_EQ(look.differOffGrid, 0) << step;
        EXPECT_NEAR(read(180, 144).nX, 200, 1);
    }
    Bitmap bmp = captured();
    VideoParaGammaBlock bright{{0, DECODER_VIDEO_PARA_GAMMA}, 60, 0, 0, 0, 0};
    ASSERT_EQ(host.DLL_SetVideoPara(&bright), DECODER_OK);
    settle();
    // Brighter, block by block; the readout stays the recording's own.
    int brighter = 0, blocks = 0;
    for (int y = 2; y < 288; y += 4)
        for (int x = 2; x < 360; x += 4) {
            PixelReadBlock r = read(x, y);
            const uint8_t* want = bmp.at(r.nX, r.nY);
            EXPECT_EQ(r.bGreen, want[1]);
            std::lock_guard lock(screen->mutex);
            ++blocks;
            brighter += shownAt(x, y)[1] > want[1];
        }
    EXPECT_GT(brighter, blocks * 9 / 10);
    VideoParaBlock neutral{tag, 0, 0, 0, 0};
    ASSERT_EQ(host.DLL_SetVideoPara(&neutral), DECODER_OK);
    settle();
    EXPECT_EQ(lookExact(bmp, 360, 288, 1, 4).differOffGrid, 0);
}

TEST_P(ExamineTest, AProgressivePictureIsTheSameWithOrWithoutDeinterlacing) {
    auto shown = [&] {
        std::lock_guard lock(screen->mutex);
        return screen->pixels;
    };
    ASSERT_EQ(seekMs(1000), DECODER_OK);
    const std::vector<uint8_t> on = shown();
    DeinterlaceBlock off{tag, {0, {}}};
    int draws = screen->drawCount();
    ASSERT_EQ(host.DLL_SetDeinterlace(&off), DECODER_OK);
    redraw();
    EXPECT_GT(screen->drawCount(), draws);
    EXPECT_EQ(shown(), on);
}

INSTANTIATE_TEST_SUITE_P(Formats, ExamineTest, ::testing::Values(mpgSample(), zlkSample()),
                         [](const auto& info) { return std::string(info.param.name); });

// An interlaced D1 MPEG-2 clip with motion, as a DVR writes it (frame coded, top field first),
// made by ffmpeg in the test's folder and shown at its own size.
class DeinterlaceTest : public ::testing::Test, protected HostDriver {
protected:
    DeinterlaceTest()
        : HostDriver([](const std::string& path, int& error) {
              return openSource(mpgSample(), path, error);
          }) {
        screen->targetWidth = 720;
        screen->targetHeight = 576;
    }
    void SetUp() override {
        clip = dir.file("interlaced.mpg");
        std::string cmd =
            "ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=size=720x576:rate=50 -t 2 "
            "-vf tinterlace=interleave_top,setfield=tff -c:v mpeg2video -b:v 6M "
            "-flags +ilme+ildct -top 1 -f vob '" +
            clip + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    void settle() {
        PauseBlock pause{tag, {1, {}}};
        host.Pause(&pause);
    }
    std::vector<uint8_t> shown() {
        std::lock_guard lock(screen->mutex);
        return screen->pixels;
    }
    // The combing over the pictures after the first few ones stepped through: the mean
    // absolute difference between neighbouring lines less that between lines two apart, over
    // the pixels whose value changed since the picture before (luma of the drawn BGRA).
    double combing(int pictures, std::vector<int64_t>* times = nullptr) {
        EXPECT_EQ(seekMs(0), DECODER_OK);
        std::vector<uint8_t> before = shown();
        double near = 0, far = 0;
        long long n = 0;
        for (int i = 0; i < pictures; ++i) {
            EXPECT_EQ(host.StepForward(&tag), DECODER_OK);
            settle();
            if (times)
                times->push_back(timeMs());
            std::vector<uint8_t> now = shown();
            auto luma = [&](const std::vector<uint8_t>& p, int x, int y) {
                const uint8_t* q = &p[(size_t(y) * 720 + x) * 4];
                return (q[0] * 29 + q[1] * 150 + q[2] * 77) / 256;
            };
            for (int y = 0; y + 2 < 576; ++y)
                for (int x = 0; x < 720; ++x) {
                    if (std::abs(luma(now, x, y) - luma(before, x, y)) <= 8)
                        continue;
                    near += std::abs(luma(now, x, y) - luma(now, x, y + 1));
                    far += std::abs(luma(now, x, y) - luma(now, x, y + 2));
                    ++n;
                }
            before = std::move(now);
        }
        EXPECT_GT(n, 10000) << "the clip moves";
        return n ? (near - far) / double(n) : 0;
    }
    Bitmap captured() {
        CaptureBitmapBlock cap{};
        std::snprintf(cap.szPath, sizeof cap.szPath, "%s", dir.file("shown.bmp").c_str());
        EXPECT_EQ(host.CaptureBitmap(&cap), DECODER_OK);
        return parseBmp(readFile(dir.file("shown.bmp")));
    }

    TempDir dir;
    std::string clip;
};

TEST_F(DeinterlaceTest, CombingFallsWithItOnAndTheRecordingStaysAsDecoded) {
    // Set off with nothing open: a setting the next file takes.
    DeinterlaceBlock off{tag, {0, {}}}, on{tag, {1, {}}};
    ASSERT_EQ(host.DLL_SetDeinterlace(&off), DECODER_OK);
    ASSERT_EQ(open(clip), DECODER_OK);
    std::vector<int64_t> timesOff, timesOn;
    const double combedOff = combing(12, &timesOff);
    const Bitmap bmpOff = captured();
    PixelReadBlock readOff{tag, POINT{360, 301}, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(host.DLL_ReadPixel(&readOff), DECODER_OK);

    ASSERT_EQ(host.DLL_SetDeinterlace(&on), DECODER_OK);
    const double combedOn = combing(12, &timesOn);
    EXPECT_GT(combedOff, 0);
    EXPECT_LE(combedOn * 4, combedOff) << "off " << combedOff << ", on " << combedOn;
    // The same pictures at the same times, the capture and the readout the decoder's own.
    EXPECT_EQ(timesOn, timesOff);
    EXPECT_EQ(captured().bgr, bmpOff.bgr);
    PixelReadBlock readOn{tag, POINT{360, 301}, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(host.DLL_ReadPixel(&readOn), DECODER_OK);
    EXPECT_EQ(std::memcmp(&readOn, &readOff, sizeof readOn), 0);

    // Back and forward through the cache, the same picture deinterlaced the same way.
    ASSERT_EQ(host.StepBack(&tag), DECODER_OK);
    ASSERT_EQ(host.StepForward(&tag), DECODER_OK);
    settle();
    std::vector<uint8_t> again = shown();
    ASSERT_EQ(host.StepBack(&tag), DECODER_OK);
    ASSERT_EQ(host.StepForward(&tag), DECODER_OK);
    settle();
    EXPECT_EQ(shown(), again);

    // Cleanup sets it back on for the next file.
    ASSERT_EQ(host.DLL_SetDeinterlace(&off), DECODER_OK);
    ASSERT_EQ(host.Cleanup(&tag), DECODER_OK);
    ASSERT_EQ(open(clip), DECODER_OK);
    EXPECT_LE(combing(6) * 4, combedOff);
}

} // namespace
