// The drag figure: CDC::DrawDragRect with the halftone brush on a parent's context, shown over
// the children, following the moves and leaving no trace; and the pattern brushes it is made of.
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

using namespace vptest;

namespace {
std::vector<uint32_t> picture(HWND h) {
    int cx = 0, cy = 0;
    VpGetWindowPixels(h, nullptr, 0, &cx, &cy);
    std::vector<uint32_t> px((size_t)cx * cy);
    EXPECT_TRUE(VpGetWindowPixels(h, px.data(), (int)(px.size() * 4), &cx, &cy));
    for (auto& p : px)
        p &= 0xffffff;
    return px;
}

// `before` with the halftone inverted over the frame of r (t thick): every other pixel, those
// whose x + y is odd, as the pattern lies from the context's origin.
std::vector<uint32_t> withFigure(std::vector<uint32_t> px, int width, RECT r, SIZE t) {
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) {
            bool inner = x >= r.left + t.cx && x < r.right - t.cx && y >= r.top + t.cy &&
                         y < r.bottom - t.cy;
            if (!inner && ((x + y) & 1))
                px[(size_t)y * width + x] ^= 0xffffff;
        }
    return px;
}

int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i];
    return n;
}

struct ParentWithPane {
    HWND top = nullptr, pane = nullptr;
    ParentWithPane() {
        top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 240);
        pane = create(WS_CHILD | WS_VISIBLE, 100, 40, 80, 120, top, 3,
                      [](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
                          if (m != WM_PAINT)
                              return false;
                          PAINTSTRUCT ps;
                          HDC dc = BeginPaint(h, &ps);
                          HBRUSH b = CreateSolidBrush(RGB(10, 200, 30));
                          RECT r{0, 0, 80, 120};
                          FillRect(dc, &r, b);
                          DeleteObject(b);
                          EndPaint(h, &ps);
                          return true;
                      });
        pump(30);
    }
    ~ParentWithPane() { DestroyWindow(top); }
};
} // namespace

// Drawn, moved (drawn at the new place and removed at the last in one call) and removed: the
// picture is the first one with the figure where it is, over the child too, and at the end
// the first one again.
TEST(DragRect, HalftoneFigureFollowsAndLeavesNoTrace) {
    struct Case {
        const char* what;
        RECT r0, r1;
        SIZE t;
    } cases[] = {
        {"splitter bar over the pane", {120, 10, 122, 200}, {127, 10, 129, 200}, {2, 190}},
        {"filled, overlapping move", {110, 50, 150, 100}, {113, 50, 153, 100}, {40, 50}},
        {"thin frame, diagonal move", {50, 50, 90, 90}, {52, 51, 92, 91}, {3, 3}},
    };
    for (const Case& c : cases) {
        ParentWithPane f;
        RECT cr;
        GetClientRect(f.top, &cr);
        const int width = cr.right;
        std::vector<uint32_t> before = picture(f.top);
        CWnd parent;
        parent.Attach(f.top);
        auto dc = std::make_unique<CClientDC>(&parent); // GetDC: does not clip the children
        ASSERT_NE(dc->m_hDC, nullptr);

        dc->DrawDragRect(&c.r0, c.t, nullptr, c.t);
        pump(10);
        std::vector<uint32_t> drawn = picture(f.top);
        EXPECT_EQ(differing(drawn, withFigure(before, width, c.r0, c.t)), 0) << c.what;
        EXPECT_GT(differing(drawn, before), 0) << c.what;

        dc->DrawDragRect(&c.r1, c.t, &c.r0, c.t);
        pump(10);
        EXPECT_EQ(differing(picture(f.top), withFigure(before, width, c.r1, c.t)), 0) << c.what;

        dc->DrawDragRect(&c.r1, c.t, nullptr, c.t);
        pump(10);
        EXPECT_EQ(differing(picture(f.top), before), 0) << c.what << ": no trace";
        dc.reset();
        parent.Detach();
    }
}

// The halftone is one shared brush, an 8 x 8 monochrome pattern in the context's colours
// (0 bits the text colour, 1 bits the background), tiled from the context's origin.
TEST(PatternBrush, MonochromePatternsTakeTheContextsColours) {
    CBrush* halftone = CDC::GetHalftoneBrush();
    ASSERT_NE(halftone, nullptr);
    EXPECT_EQ(halftone, CDC::GetHalftoneBrush());
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    struct Case {
        COLORREF text, bk;
    } cases[] = {{RGB(0, 0, 0), RGB(255, 255, 255)}, {RGB(200, 10, 10), RGB(10, 10, 200)}};
    for (const Case& c : cases) {
        SetTextColor(mem, c.text);
        SetBkColor(mem, c.bk);
        SelectObject(mem, halftone->m_hObject);
        PatBlt(mem, 3, 5, 10, 9, PATCOPY);
        for (int y = 5; y < 14; ++y)
            for (int x = 3; x < 13; ++x)
                ASSERT_EQ(GetPixel(mem, x, y), ((x + y) & 1) ? c.bk : c.text) << x << "," << y;
    }
    // A colour pattern keeps its own colours; the brush has its own copy of the bitmap.
    const DWORD bits[4] = {0x00ff0000, 0x0000ff00, 0x000000ff, 0x00ffffff}; // B, G, R order
    HBITMAP tile = CreateBitmap(2, 2, 1, 32, bits);
    ASSERT_NE(tile, nullptr);
    HBRUSH pattern = CreatePatternBrush(tile);
    DeleteObject(tile);
    RECT all{0, 0, 16, 16};
    FillRect(mem, &all, pattern);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(mem, 3, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(mem, 4, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(mem, 5, 5), RGB(255, 255, 255));
    FillRect(mem, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    HGDIOBJ oldPen = SelectObject(mem, GetStockObject(NULL_PEN));
    SelectObject(mem, pattern);
    RECT inner{1, 1, 9, 9}; // tiled from the origin, not from the rectangle
    FillRect(mem, &inner, pattern);
    EXPECT_EQ(GetPixel(mem, 2, 2), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(mem, 3, 2), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(mem, 3, 3), RGB(255, 255, 255));
    SelectObject(mem, oldPen);
    SelectObject(mem, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(CreateBitmap(2, 2, 1, 24, bits), nullptr) << "only 1 and 32 bits per pixel";
    DeleteObject(pattern);
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}
