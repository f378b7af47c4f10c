// The zoomed view's arithmetic: the scales each mode steps through from the fitted one, the
// recording point under the pointer kept across steps, the pan's whole pixels and bounds,
// and the crop the library is given.
#include "examine/ZoomView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kD1W = 704;
constexpr int kD1H = 576;

struct LevelCase {
    const char* pszName;
    ZoomMode mode;
    int cx, cy; // the window
    std::vector<double> levels;
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.pszName;
}

std::vector<double> SmoothLevels(double dFitted) {
    std::vector<double> levels;
    for (double k = dFitted * 1.25; k < 32; k *= 1.25)
        levels.push_back(k);
    levels.push_back(32);
    return levels;
}

class ZoomLevels : public testing::TestWithParam<LevelCase> {};

// In goes up through the levels to 32 and stays; out comes down the same way to the whole
// picture.
TEST_P(ZoomLevels, StepInToTheTopAndOutToTheWholePicture) {
    const LevelCase& c = GetParam();
    CZoomView view;
    view.SetPicture(kD1W, kD1H);
    view.SetMode(c.mode, c.cx, c.cy);
    const ZoomPoint ptMiddle{c.cx / 2.0, c.cy / 2.0};
    std::vector<double> seen;
    while (view.ZoomIn(c.cx, c.cy, ptMiddle))
        seen.push_back(view.ScaleFor(c.cx, c.cy));
    ASSERT_EQ(seen.size(), c.levels.size());
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], c.levels[i], 1e-9) << "step " << i;
    EXPECT_FALSE(view.ZoomIn(c.cx, c.cy, ptMiddle));

    for (size_t i = c.levels.size() - 1; i > 0; --i) {
        ASSERT_TRUE(view.ZoomOut(c.cx, c.cy, ptMiddle));
        EXPECT_NEAR(view.ScaleFor(c.cx, c.cy), c.levels[i - 1], 1e-9) << "step " << i;
    }
    ASSERT_TRUE(view.ZoomOut(c.cx, c.cy, ptMiddle));
    EXPECT_FALSE(view.IsZoomed());
    EXPECT_FALSE(view.ZoomOut(c.cx, c.cy, ptMiddle));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZoomLevels,
    testing::Values(
        // Fitted 0.65: every whole level.
        LevelCase{
            "ExactSmallWindow", ZoomMode::Exact, 460, 300, {1, 2, 3, 4, 6, 8, 12, 16, 24, 32}},
        // Fitted exactly 2: the levels above it only.
        LevelCase{"ExactFittedOnALevel", ZoomMode::Exact, 1408, 1000, {3, 4, 6, 8, 12, 16, 24, 32}},
        // The height decides: 1100 / 576 = 1.91.
        LevelCase{"ExactTallWindow", ZoomMode::Exact, 704, 1100, {2, 3, 4, 6, 8, 12, 16, 24, 32}},
        LevelCase{"Smooth", ZoomMode::Smooth, 460, 300, SmoothLevels(460.0 / kD1W)},
        LevelCase{"SmoothTallWindow", ZoomMode::Smooth, 704, 1100, SmoothLevels(1100.0 / kD1H)}),
    [](const testing::TestParamInfo<LevelCase>& info) { return info.param.pszName; });

// The wheel's promise: the recording pixel under the pointer stays under it, to within one
// recording pixel, wherever the pan's bounds leave room.
TEST(ZoomView, KeepsTheRecordingPointUnderThePointer) {
    for (ZoomMode mode : {ZoomMode::Exact, ZoomMode::Smooth}) {
        CZoomView view;
        view.SetPicture(1920, 1080);
        view.SetMode(mode, 800, 450);
        const ZoomPoint ptPointer{303.5, 181.5};
        const auto before = view.RecordingPointAt(800, 450, ptPointer);
        ASSERT_TRUE(before);
        for (int i = 0; i < 8 && view.ZoomIn(800, 450, ptPointer); ++i) {
            const auto after = view.RecordingPointAt(800, 450, ptPointer);
            ASSERT_TRUE(after);
            EXPECT_LT(std::abs(after->x - before->x), 1.0) << "in, step " << i;
            EXPECT_LT(std::abs(after->y - before->y), 1.0) << "in, step " << i;
        }
        while (view.IsZoomed()) {
            view.ZoomOut(800, 450, ptPointer);
            const auto after = view.RecordingPointAt(800, 450, ptPointer);
            ASSERT_TRUE(after);
            EXPECT_LT(std::abs(after->x - before->x), 1.0);
            EXPECT_LT(std::abs(after->y - before->y), 1.0);
        }
    }
}

// Exact blocks are k whole window pixels: the picture's origin lies on a whole pixel after
// every step and every drag.
TEST(ZoomView, ExactBlocksStartOnWholeWindowPixels) {
    CZoomView view;
    view.SetPicture(kD1W, kD1H);
    auto expectAligned = [&](const char* pszWhen) {
        const double k = view.ScaleFor(461, 333);
        const ZoomPoint c = view.GetCentre();
        const double dLeft = 461 / 2.0 - c.x * k;
        const double dTop = 333 / 2.0 - c.y * k;
        EXPECT_NEAR(dLeft, std::round(dLeft), 1e-6) << pszWhen << " k " << k;
        EXPECT_NEAR(dTop, std::round(dTop), 1e-6) << pszWhen << " k " << k;
    };
    while (view.ZoomIn(461, 333, {100.25, 77.75}))
        expectAligned("step");
    view.BeginPan();
    view.PanBy(461, 333, 77, -53);
    expectAligned("drag");
}

// A drag moves the picture in whole recording pixels from where it began, and never past
// the picture's edges, whichever way it goes.
TEST(ZoomView, PansInWholePixelsInsideThePicture) {
    CZoomView view;
    view.SetPicture(kD1W, kD1H);
    const int cx = 400, cy = 300;
    while (view.ScaleFor(cx, cy) < 4)
        ASSERT_TRUE(view.ZoomIn(cx, cy, {cx / 2.0, cy / 2.0}));
    const ZoomPoint start = view.GetCentre();
    view.BeginPan();
    EXPECT_FALSE(view.PanBy(cx, cy, 3, -3)) << "less than a recording pixel";
    EXPECT_TRUE(view.PanBy(cx, cy, 4, -9));
    EXPECT_DOUBLE_EQ(view.GetCentre().x, start.x - 1);
    EXPECT_DOUBLE_EQ(view.GetCentre().y, start.y + 2);

    for (auto [dx, dy] :
         {std::pair{100000, 100000}, std::pair{-100000, -100000}, std::pair{100000, -100000}}) {
        view.BeginPan();
        view.PanBy(cx, cy, dx, dy);
        const ZoomViewBlock block = view.ViewBlock(cx, cy);
        EXPECT_GE(block.rcSource.left, 0);
        EXPECT_GE(block.rcSource.top, 0);
        EXPECT_LE(block.rcSource.right, kD1W);
        EXPECT_LE(block.rcSource.bottom, kD1H);
        // The crop still fills the window: a corner of the picture is in it.
        EXPECT_TRUE(block.rcSource.left == 0 || block.rcSource.right == kD1W);
        EXPECT_TRUE(block.rcSource.top == 0 || block.rcSource.bottom == kD1H);
        EXPECT_EQ(block.rcSource.right - block.rcSource.left, cx / 4);
        EXPECT_EQ(block.rcSource.bottom - block.rcSource.top, cy / 4);
    }
}

// The block says what the window shows: the versioned tag, the mode, and for the whole
// picture an empty crop and no scale.
TEST(ZoomView, GivesTheLibraryTheViewBlock) {
    CZoomView view;
    view.SetPicture(kD1W, kD1H);
    ZoomViewBlock block = view.ViewBlock(460, 300);
    EXPECT_EQ(block.tag.nPort, 0);
    EXPECT_EQ(block.tag.nVersion, DECODER_ZOOM_VIEW);
    EXPECT_EQ(block.fScale, 0.0f);
    EXPECT_TRUE(block.rcSource.left == 0 && block.rcSource.right == 0 && block.rcSource.top == 0 &&
                block.rcSource.bottom == 0);

    view.SetMode(ZoomMode::Smooth, 460, 300);
    ASSERT_TRUE(view.ZoomIn(460, 300, {230, 150}));
    block = view.ViewBlock(460, 300);
    EXPECT_EQ(block.nMode, DECODER_ZOOM_SMOOTH);
    EXPECT_NEAR(block.fScale, 460.0 / kD1W * 1.25, 1e-6);
    EXPECT_NEAR(block.fCentreX, kD1W / 2.0, 1e-3);
    EXPECT_NEAR(block.fCentreY, kD1H / 2.0, 1e-3);

    // Back to exact: the nearest whole level, 1.
    view.SetMode(ZoomMode::Exact, 460, 300);
    block = view.ViewBlock(460, 300);
    EXPECT_EQ(block.nMode, DECODER_ZOOM_EXACT);
    EXPECT_EQ(block.fScale, 1.0f);
    EXPECT_EQ(block.rcSource.right - block.rcSource.left, 460);
    EXPECT_EQ(block.rcSource.bottom - block.rcSource.top, 300);
}

// A window grown past the scale raises it to the fitted one; a new picture starts whole;
// without a size or a window nothing zooms.
TEST(ZoomView, FollowsTheWindowAndThePicture) {
    CZoomView view;
    view.SetPicture(kD1W, kD1H);
    ASSERT_TRUE(view.ZoomIn(460, 300, {230, 150}));
    EXPECT_EQ(view.ScaleFor(460, 300), 1.0);
    EXPECT_NEAR(view.ScaleFor(1500, 600), 1500.0 / kD1W, 1e-9);

    view.SetPicture(1920, 1080);
    EXPECT_FALSE(view.IsZoomed());
    EXPECT_FALSE(view.ZoomIn(0, 300, {0, 0}));

    CZoomView none;
    none.SetPicture(0, 0);
    EXPECT_FALSE(none.ZoomIn(460, 300, {230, 150}));
    EXPECT_FALSE(none.RecordingPointAt(460, 300, {10, 10}));
}

// The whole picture is stretched; zoomed, the point maps through the scale; outside the
// window there is none.
TEST(ZoomView, FindsTheRecordingPixelUnderAWindowPoint) {
    CZoomView view;
    view.SetPicture(kD1W, kD1H);
    auto pt = view.RecordingPointAt(352, 288, {176.5, 0.5});
    ASSERT_TRUE(pt);
    EXPECT_DOUBLE_EQ(pt->x, 353);
    EXPECT_DOUBLE_EQ(pt->y, 1);
    EXPECT_FALSE(view.RecordingPointAt(352, 288, {352, 10}));
    EXPECT_FALSE(view.RecordingPointAt(352, 288, {-1, 10}));

    while (view.ScaleFor(352, 288) < 8)
        view.ZoomIn(352, 288, {0, 0});
    // Zoomed at the top-left corner: window pixel (8n + 4) shows recording pixel n.
    pt = view.RecordingPointAt(352, 288, {8 * 5 + 4, 8 * 7 + 4});
    ASSERT_TRUE(pt);
    EXPECT_EQ(static_cast<int>(pt->x), 5);
    EXPECT_EQ(static_cast<int>(pt->y), 7);
}

} // namespace
