// StretchDIBits with source and destination rectangles partly or wholly outside the picture
// and the window: only the destination pixels whose source pixel exists change, and nothing
// is read outside the caller's rows (this table runs under AddressSanitizer in the asan tree).
#include "testutil.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

using namespace vptest;

namespace {

constexpr int kPicW = 16, kPicH = 12;       // the source picture, top-down
constexpr int kClientW = 40, kClientH = 30; // the window drawn into
constexpr COLORREF kBackground = RGB(1, 2, 3);
constexpr COLORREF kUniform = RGB(200, 40, 90);

// Every source pixel its own colour, so a pixel taken from the wrong place shows.
COLORREF sourceColor(int x, int y) {
    return RGB(10 + 15 * x, 10 + 20 * y, 0x55);
}

// The rows exactly as large as the picture needs, so a read before or after them is a heap
// overflow that AddressSanitizer reports.
std::vector<uint8_t> picture(int bpp, bool uniform) {
    int stride = ((kPicW * bpp + 31) / 32) * 4;
    std::vector<uint8_t> bits((size_t)stride * kPicH);
    for (int y = 0; y < kPicH; ++y)
        for (int x = 0; x < kPicW; ++x) {
            COLORREF c = uniform ? kUniform : sourceColor(x, y);
            uint8_t* px = bits.data() + (size_t)y * (size_t)stride + (size_t)x * (size_t)(bpp / 8);
            px[0] = GetBValue(c);
            px[1] = GetGValue(c);
            px[2] = GetRValue(c);
        }
    return bits;
}

struct Case {
    const char* name;
    int xd, yd, wd, hd; // destination, client coordinates
    int xs, ys, ws, hs; // source, picture coordinates from its top
};

// Unscaled: the destination pixel (x, y) shows the source pixel (xs + x - xd, ys + y - yd)
// when that lies in the picture and (x, y) in the destination rectangle.
const Case kUnscaled[] = {
    {"inside", 4, 4, 8, 5, 2, 3, 8, 5},
    {"source left of the picture", 5, 5, 10, 6, -4, 0, 10, 6},
    {"source above the picture", 5, 5, 10, 6, 0, -3, 10, 6},
    {"source above and left", 3, 2, 12, 9, -5, -4, 12, 9},
    {"source past the right edge", 2, 2, 10, 5, 10, 1, 10, 5},
    {"source past the bottom edge", 2, 2, 6, 8, 3, 8, 6, 8},
    {"source larger than the picture on every side", 0, 0, 30, 20, -7, -4, 30, 20},
    {"source wholly left", 5, 5, 10, 6, -20, 0, 10, 6},
    {"source wholly right", 5, 5, 10, 6, 16, 0, 10, 6},
    {"source wholly below", 5, 5, 10, 6, 0, 12, 10, 6},
    {"destination left of the window", -5, 3, 10, 6, 0, 0, 10, 6},
    {"destination past the bottom right", 35, 26, 10, 6, 0, 0, 10, 6},
    {"destination wholly outside", 50, 40, 10, 6, 0, 0, 10, 6},
    {"destination and source both partly outside", -2, -1, 10, 8, -3, -2, 10, 8},
    {"source at the far negative end", 5, 5, 10, 6, INT_MIN, INT_MIN, 10, 6},
    {"source at the far positive end", 5, 5, 10, 6, INT_MAX - 5, 0, 10, 6},
    {"destination at the far ends", INT_MIN, INT_MAX - 5, 10, 6, 0, 0, 10, 6},
};

// Scaled (by whole factors, so the edges fall on pixels): the part of the destination that the
// picture's own pixels map to is filled, the rest is left alone.
const Case kScaled[] = {
    {"scaled inside", 2, 2, 16, 12, 0, 0, 8, 6},
    {"scaled, source left of the picture", 2, 2, 16, 12, -4, 0, 8, 6},
    {"scaled, source above and past the right", 0, 0, 24, 18, 12, -3, 8, 6},
    {"scaled, source wholly outside", 2, 2, 16, 12, 20, 0, 8, 6},
    {"scaled, destination partly outside", -6, -4, 32, 24, 0, 0, 16, 12},
};

class StretchDIBitsClip : public ::testing::Test {
protected:
    void SetUp() override {
        top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
        video = create(WS_CHILD | WS_VISIBLE, 10, 10, kClientW, kClientH, top, 1009);
        pump();
    }
    void TearDown() override { DestroyWindow(top); }

    // Clears the window and draws, from a thread of its own as a plug-in does.
    int draw(const Case& c, int bpp, const std::vector<uint8_t>& bits) {
        int result = -1;
        std::thread t([&] {
            HDC dc = GetDC(video);
            RECT all{0, 0, kClientW, kClientH};
            HBRUSH bg = CreateSolidBrush(kBackground);
            FillRect(dc, &all, bg);
            DeleteObject(bg);
            BITMAPINFO bmi{};
            bmi.bmiHeader = {
                sizeof(BITMAPINFOHEADER), kPicW, -kPicH, 1, (WORD)bpp, BI_RGB, 0, 0, 0, 0, 0};
            result = StretchDIBits(dc, c.xd, c.yd, c.wd, c.hd, c.xs, c.ys, c.ws, c.hs, bits.data(),
                                   &bmi, DIB_RGB_COLORS, SRCCOPY);
            ReleaseDC(video, dc);
        });
        t.join();
        return result;
    }

    HWND top = nullptr;
    HWND video = nullptr;
};

// In 64 bits: the table's rectangles reach the ends of int.
bool inPicture(long long x, long long y) {
    return x >= 0 && y >= 0 && x < kPicW && y < kPicH;
}

} // namespace

TEST_F(StretchDIBitsClip, UnscaledShowsOnlyTheSourcePixelsThatExist) {
    for (int bpp : {32, 24})
        for (const Case& c : kUnscaled) {
            auto bits = picture(bpp, false);
            int lines = draw(c, bpp, bits);
            int wrong = 0;
            for (int y = 0; y < kClientH; ++y)
                for (int x = 0; x < kClientW; ++x) {
                    long long sx = (long long)c.xs + x - c.xd, sy = (long long)c.ys + y - c.yd;
                    bool mapped = x >= c.xd && y >= c.yd && x < (long long)c.xd + c.wd &&
                                  y < (long long)c.yd + c.hd && inPicture(sx, sy);
                    COLORREF want = mapped ? sourceColor((int)sx, (int)sy) : kBackground;
                    COLORREF got = VpGetClientPixel(video, x, y);
                    if (got != want && wrong++ < 3)
                        ADD_FAILURE() << c.name << ", " << bpp << " bpp: pixel (" << x << ", " << y
                                      << ") is " << std::hex << got << ", want " << want;
                }
            EXPECT_EQ(wrong, 0) << c.name << ", " << bpp << " bpp";
            bool sourceOutside = c.xs >= kPicW || c.ys >= kPicH || (long long)c.xs + c.ws <= 0 ||
                                 (long long)c.ys + c.hs <= 0;
            bool destInside = c.xd >= 0 && c.yd >= 0 && (long long)c.xd + c.wd <= kClientW &&
                              (long long)c.yd + c.hd <= kClientH;
            if (sourceOutside) {
                EXPECT_EQ(lines, 0) << c.name << ": nothing of the picture to copy";
            } else if (destInside) {
                EXPECT_GT(lines, 0) << c.name;
            }
        }
}

TEST_F(StretchDIBitsClip, ScaledFillsOnlyWhereThePictureMaps) {
    for (int bpp : {32, 24})
        for (const Case& c : kScaled) {
            auto bits = picture(bpp, true);
            draw(c, bpp, bits);
            int kx = c.wd / c.ws, ky = c.hd / c.hs;
            int wrong = 0;
            for (int y = 0; y < kClientH; ++y)
                for (int x = 0; x < kClientW; ++x) {
                    bool inDest = x >= c.xd && y >= c.yd && x < c.xd + c.wd && y < c.yd + c.hd;
                    int sx = c.xs + (x - c.xd) / kx, sy = c.ys + (y - c.yd) / ky;
                    COLORREF want = inDest && inPicture(sx, sy) ? kUniform : kBackground;
                    COLORREF got = VpGetClientPixel(video, x, y);
                    if (got != want && wrong++ < 3)
                        ADD_FAILURE() << c.name << ", " << bpp << " bpp: pixel (" << x << ", " << y
                                      << ") is " << std::hex << got << ", want " << want;
                }
            EXPECT_EQ(wrong, 0) << c.name << ", " << bpp << " bpp";
        }
}
