// The layer on a screen scaled by 2 (this executable starts it with QT_SCALE_FACTOR=2): coordinates
// stay logical, surfaces hold device pixels, a logical pixel is a 2 x 2 block of them, and a
// plug-in's device-sized picture is copied pixel for pixel.
#include "testutil.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

using namespace vptest;

namespace {

constexpr int kScale = 2;
constexpr int kW = 40, kH = 30; // the child's logical size (no edges: window = client)
constexpr COLORREF kBackground = RGB(1, 2, 3);

// The child's pixels as shown, device pixels.
struct Pixels {
    int cx = 0, cy = 0;
    std::vector<uint8_t> bgra;
    COLORREF at(int x, int y) const {
        const uint8_t* p = &bgra[(size_t(y) * size_t(cx) + size_t(x)) * 4];
        return RGB(p[2], p[1], p[0]);
    }
};

bool inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

Pixels shown(HWND h) {
    Pixels px;
    VpGetWindowPixels(h, nullptr, 0, &px.cx, &px.cy);
    px.bgra.resize(size_t(px.cx) * size_t(px.cy) * 4);
    if (!VpGetWindowPixels(h, px.bgra.data(), int(px.bgra.size()), &px.cx, &px.cy))
        px = Pixels{};
    return px;
}

class HighDpiSurface : public ::testing::Test {
protected:
    void SetUp() override {
        top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
        child = create(WS_CHILD | WS_VISIBLE, 10, 10, kW, kH, top, 1009);
        pump();
        clear();
    }
    void clear() {
        HDC dc = GetDC(child);
        RECT all{0, 0, kW, kH};
        HBRUSH bg = CreateSolidBrush(kBackground);
        FillRect(dc, &all, bg);
        DeleteObject(bg);
        ReleaseDC(child, dc);
    }
    // A 32-bit top-down picture drawn into the child as a plug-in draws, from its own thread:
    // the source rectangle of the picture into the logical destination rectangle.
    int drawFromAnotherThread(const RECT& dest, const RECT& src, const std::vector<uint8_t>& bits,
                              int picW, int picH) {
        int result = 0;
        std::thread([&] {
            HDC dc = GetDC(child);
            BITMAPINFO bmi{};
            bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), picW, -picH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
            result =
                StretchDIBits(dc, dest.left, dest.top, dest.right - dest.left,
                              dest.bottom - dest.top, src.left, src.top, src.right - src.left,
                              src.bottom - src.top, bits.data(), &bmi, DIB_RGB_COLORS, SRCCOPY);
            ReleaseDC(child, dc);
        }).join();
        return result;
    }
    // The child's device pixels that differ from want(logical x, logical y); -1 when the
    // surface is not the child's size times the scale.
    int wrongDevicePixels(const std::function<COLORREF(int, int)>& want) {
        const Pixels px = shown(child);
        if (px.cx != kW * kScale || px.cy != kH * kScale)
            return -1;
        int wrong = 0;
        for (int y = 0; y < px.cy; ++y)
            for (int x = 0; x < px.cx; ++x)
                wrong += px.at(x, y) != want(x / kScale, y / kScale);
        return wrong;
    }
    void TearDown() override {
        if (IsWindow(top))
            DestroyWindow(top);
    }
    HWND top = nullptr;
    HWND child = nullptr;
};

} // namespace

TEST_F(HighDpiSurface, LogicalCoordinatesOverDevicePixels) {
    RECT rc{};
    ASSERT_TRUE(GetClientRect(child, &rc));
    EXPECT_EQ(rc.right, kW);
    EXPECT_EQ(rc.bottom, kH);
    EXPECT_EQ(GetDpiForWindow(child), 96u * kScale);
    UINT fromThread = 0;
    std::thread([&] { fromThread = GetDpiForWindow(child); }).join();
    EXPECT_EQ(fromThread, 96u * kScale) << "a plug-in's thread reads it too";
    HDC dc = GetDC(child);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96) << "a context's units are logical";
    ReleaseDC(child, dc);
    const Pixels px = shown(child);
    EXPECT_EQ(px.cx, kW * kScale);
    EXPECT_EQ(px.cy, kH * kScale);
    DestroyWindow(child);
    EXPECT_EQ(GetDpiForWindow(child), 0u) << "a stale handle";
}

// A logical pixel is a block of device pixels: SetPixel fills one, GetPixel reads it back, and
// a filled rectangle's edges fall on the blocks' edges.
TEST_F(HighDpiSurface, PixelCallsWorkOnWholeBlocks) {
    HDC dc = GetDC(child);
    EXPECT_EQ(SetPixel(dc, 5, 7, RGB(200, 0, 0)), RGB(200, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 7), RGB(200, 0, 0));
    EXPECT_EQ(GetPixel(dc, 6, 7), kBackground);
    RECT r{10, 4, 20, 9};
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    FillRect(dc, &r, green);
    DeleteObject(green);
    ReleaseDC(child, dc);
    EXPECT_EQ(wrongDevicePixels([&](int lx, int ly) {
                  if (lx == 5 && ly == 7)
                      return RGB(200, 0, 0);
                  return inside(r, lx, ly) ? RGB(0, 200, 0) : kBackground;
              }),
              0);
}

namespace {

// Every source pixel its own colour, so a pixel taken from the wrong place shows.
COLORREF sourceColor(int x, int y) {
    return RGB(10 + 3 * x, 10 + 4 * y, 0x55);
}

struct DeviceCase {
    const char* name;
    int xd, yd, wd, hd; // destination, logical
    int xs, ys;         // source origin; the source is the destination's size times the scale
};

// The picture is 2 * kW x 2 * kH device pixels, as a plug-in scales it to the client area.
const DeviceCase kDeviceCases[] = {
    {"the whole client area", 0, 0, kW, kH, 0, 0},
    {"inside", 4, 3, 10, 8, 6, 2},
    {"destination partly left and above", -3, -2, 12, 9, 0, 0},
    {"source past the picture's right edge", 5, 5, 20, 6, 2 * kW - 16, 0},
};

} // namespace

// A source exactly twice the destination's size is the device pixels themselves: each is
// copied once, from a plug-in's thread, and only where source and window both have one.
TEST_F(HighDpiSurface, StretchDIBitsCopiesADeviceSizedPicturePixelForPixel) {
    constexpr int kPicW = 2 * kW, kPicH = 2 * kH;
    std::vector<uint8_t> bits(size_t(kPicW) * size_t(kPicH) * 4);
    for (int y = 0; y < kPicH; ++y)
        for (int x = 0; x < kPicW; ++x) {
            uint8_t* p = &bits[(size_t(y) * kPicW + size_t(x)) * 4];
            const COLORREF c = sourceColor(x, y);
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    for (const DeviceCase& c : kDeviceCases) {
        clear();
        EXPECT_NE(
            drawFromAnotherThread(RECT{c.xd, c.yd, c.xd + c.wd, c.yd + c.hd},
                                  RECT{c.xs, c.ys, c.xs + c.wd * kScale, c.ys + c.hd * kScale},
                                  bits, kPicW, kPicH),
            0)
            << c.name;
        const Pixels px = shown(child);
        ASSERT_EQ(px.cx, kW * kScale);
        int wrong = 0;
        for (int y = 0; y < px.cy; ++y)
            for (int x = 0; x < px.cx; ++x) {
                const int sx = c.xs + x - c.xd * kScale, sy = c.ys + y - c.yd * kScale;
                const bool mapped = x >= c.xd * kScale && y >= c.yd * kScale &&
                                    x < (c.xd + c.wd) * kScale && y < (c.yd + c.hd) * kScale &&
                                    sx < kPicW && sy < kPicH;
                wrong += px.at(x, y) != (mapped ? sourceColor(sx, sy) : kBackground);
            }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

// A picture of the destination's logical size is enlarged to its blocks: the whole logical
// rectangle and nothing else.
TEST_F(HighDpiSurface, StretchDIBitsEnlargesALogicalSizedPictureToItsBlocks) {
    constexpr int kPicW = 12, kPicH = 9;
    constexpr COLORREF kUniform = RGB(200, 40, 90);
    std::vector<uint8_t> bits(size_t(kPicW) * size_t(kPicH) * 4);
    for (size_t i = 0; i < bits.size(); i += 4) {
        bits[i] = GetBValue(kUniform);
        bits[i + 1] = GetGValue(kUniform);
        bits[i + 2] = GetRValue(kUniform);
    }
    const RECT dest{7, 5, 7 + kPicW, 5 + kPicH};
    drawFromAnotherThread(dest, RECT{0, 0, kPicW, kPicH}, bits, kPicW, kPicH);
    EXPECT_EQ(wrongDevicePixels(
                  [&](int lx, int ly) { return inside(dest, lx, ly) ? kUniform : kBackground; }),
              0);
}

// A copy from a window into a memory bitmap (which has one pixel per logical pixel) takes the
// whole of the window's rectangle, not the top-left part of its device pixels.
TEST_F(HighDpiSurface, BitBltFromAWindowCopiesItsWholeRectangle) {
    HDC dc = GetDC(child);
    RECT right{kW / 2, 0, kW, kH};
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    FillRect(dc, &right, green);
    DeleteObject(green);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, kW, kH);
    HGDIOBJ old = SelectObject(mem, bmp);
    EXPECT_TRUE(BitBlt(mem, 0, 0, kW, kH, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(mem, kW / 4, kH / 2), kBackground);
    EXPECT_EQ(GetPixel(mem, 3 * kW / 4, kH / 2), RGB(0, 200, 0));
    EXPECT_EQ(GetPixel(mem, 3 * kW / 4, kH - 2), RGB(0, 200, 0));
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(child, dc);
}

// The pointer on any device pixel of a logical pixel's block is on that logical pixel: the
// right and bottom halves of a block are not the next pixel's (Qt rounds them there).
TEST_F(HighDpiSurface, PointerBetweenLogicalPixelsIsOnTheOneItsBlockBelongsTo) {
    std::vector<POINT> downs;
    HWND target = create(WS_CHILD | WS_VISIBLE, 60, 10, kW, kH, top, 1010,
                         [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT&) {
                             if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK)
                                 downs.push_back({(short)LOWORD(l), (short)HIWORD(l)});
                             return false;
                         });
    pump();
    const POINT kDevice[] = {{10, 14}, {11, 15}, {2 * kW - 1, 2 * kH - 1}};
    const POINT kLogical[] = {{5, 7}, {5, 7}, {kW - 1, kH - 1}};
    for (POINT device : kDevice) {
        ASSERT_TRUE(VpMouseClickAtDevicePixel(target, device.x, device.y, VP_BUTTON_LEFT));
        pump();
    }
    ASSERT_EQ(downs.size(), 3u) << "a click past the window's last pixel went elsewhere";
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(downs[i].x, kLogical[i].x) << "device " << kDevice[i].x << ", " << kDevice[i].y;
        EXPECT_EQ(downs[i].y, kLogical[i].y) << "device " << kDevice[i].x << ", " << kDevice[i].y;
    }
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    setenv("QT_SCALE_FACTOR", "2", 1);
    VpInitialize(argc, argv);
    return RUN_ALL_TESTS();
}
