// Painting: invalidation, WM_ERASEBKGND, BeginPaint/EndPaint, drawing from another thread,
// StretchDIBits, bitmaps, icons, fonts and text.
#include "testutil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace vptest;

namespace {
// Checks painting, bitmaps and fonts by drawing through device contexts and then reading window
// pixels or text sizes back. Tests that watch WM_PAINT hand a Painted to paintingChild, whose
// handler adds to its counts and keeps the data of the latest paint. Invalidation becomes a paint
// when pump() runs, or at once through UpdateWindow, so a test resets the record, invalidates,
// lets the paint happen and only then looks at counts and pixels.
struct Painted {
    int erase = 0;
    int paint = 0;
    RECT rcPaint{};
    BOOL fErase = FALSE;
};

// A top-level window with a child whose WM_PAINT fills its update area with `color`.
HWND paintingChild(HWND top, Painted& p, COLORREF color, int x, int y, int w, int h, DWORD ex = 0) {
    // The handler keeps a reference to `p` but a copy of `color`, so the Painted must outlive the
    // window, and a later change to the caller's colour has no effect.
    return create(
        WS_CHILD | WS_VISIBLE, x, y, w, h, top, 1,
        [&p, color](HWND hw, UINT m, WPARAM, LPARAM, LRESULT&) {
            // Erasing is only counted: the handler still returns false, which leaves the erase
            // itself to the default handling.
            if (m == WM_ERASEBKGND)
                ++p.erase;
            if (m == WM_PAINT) {
                ++p.paint;
                PAINTSTRUCT ps;
                // BeginPaint also validates the update area; without it the area would stay
                // invalid and WM_PAINT would keep coming.
                HDC dc = BeginPaint(hw, &ps);
                p.rcPaint = ps.rcPaint;
                p.fErase = ps.fErase;
                HBRUSH b = CreateSolidBrush(color);
                FillRect(dc, &ps.rcPaint, b);
                DeleteObject(b);
                EndPaint(hw, &ps);
                return true;
            }
            return false;
        },
        ex);
}
} // namespace

TEST(Painting, InvalidateWithAndWithoutEraseAndTheUpdateArea) {
    HWND top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    Painted p;
    HWND c = paintingChild(top, p, RGB(255, 0, 0), 10, 10, 100, 50);
    pump();
    // Only a lower bound for the first showing; exact counts start after the record is reset.
    EXPECT_GE(p.paint, 1);
    EXPECT_EQ(VpGetClientPixel(c, 5, 5), RGB(255, 0, 0));

    // Assigning a fresh value keeps the same object, the one the child's handler refers to.
    p = Painted{};
    RECT part{10, 10, 20, 20};
    InvalidateRect(c, &part, FALSE);
    pump();
    EXPECT_EQ(p.paint, 1);
    EXPECT_EQ(p.erase, 0);
    EXPECT_EQ(p.rcPaint.left, 10);
    // The right side is exclusive: 10 to 20 covers columns 10 to 19.
    EXPECT_EQ(p.rcPaint.right, 20);

    p = Painted{};
    InvalidateRect(c, nullptr, TRUE);
    pump();
    EXPECT_EQ(p.paint, 1);
    EXPECT_EQ(p.erase, 1);
    EXPECT_FALSE(p.fErase) << "the default erase (class brush) did the erasing";

    // Painting happens once per invalidation, and UpdateWindow paints at once.
    p = Painted{};
    InvalidateRect(c, nullptr, FALSE);
    // The count must be 1 before any pumping, which shows the paint was direct; the pump after it
    // shows that no second paint was left waiting.
    UpdateWindow(c);
    EXPECT_EQ(p.paint, 1);
    pump();
    EXPECT_EQ(p.paint, 1);
    DestroyWindow(top);
}

// The update area clips a paint: pixels outside it keep what was there.
TEST(Painting, BeginPaintClipsToTheUpdateArea) {
    HWND top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    Painted p;
    COLORREF color = RGB(0, 0, 255);
    HWND c = paintingChild(top, p, color, 0, 0, 100, 100);
    pump();
    HDC dc = GetDC(c);
    RECT all{0, 0, 100, 100};
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    ReleaseDC(c, dc);
    // Paint with a whole-window fill, but only 40..60 is invalid.
    HWND c2 = create(WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, 2,
                     [](HWND hw, UINT m, WPARAM, LPARAM, LRESULT&) {
                         if (m != WM_PAINT)
                             return false;
                         PAINTSTRUCT ps;
                         HDC d = BeginPaint(hw, &ps);
                         RECT whole{0, 0, 100, 100};
                         // The fill asks for the whole client area, so any limit on what turns
                         // black comes from the context BeginPaint returned.
                         FillRect(d, &whole, (HBRUSH)GetStockObject(BLACK_BRUSH));
                         EndPaint(hw, &ps);
                         return true;
                     });
    pump();
    HDC d2 = GetDC(c2);
    // A GetDC context is not limited to the update area, so this turns the whole child white after
    // its first black paint. The clipped paint can then be told apart: (50, 50) turns black and
    // (10, 10) stays white.
    FillRect(d2, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    ReleaseDC(c2, d2);
    RECT mid{40, 40, 60, 60};
    InvalidateRect(c2, &mid, FALSE);
    pump();
    EXPECT_EQ(VpGetClientPixel(c2, 50, 50), RGB(0, 0, 0));
    EXPECT_EQ(VpGetClientPixel(c2, 10, 10), RGB(255, 255, 255));
    DestroyWindow(top);
}

// A pane moved without redrawing, as a splitter drag moves it, is drawn again, edges and all,
// when its parent is invalidated; a parent that clips its children leaves them alone, and so
// does an area that misses them.
TEST(Painting, InvalidatingAParentRepaintsTheChildrenUnderIt) {
    const COLORREF red = RGB(255, 0, 0);
    const COLORREF edge = GetSysColor(COLOR_BTNHIGHLIGHT); // a sunken edge's right column
    struct Case {
        DWORD parentStyle;
        bool hitsChild;
        bool repainted;
    } cases[] = {
        {WS_OVERLAPPEDWINDOW | WS_VISIBLE, true, true},
        {WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, true, false},
        {WS_OVERLAPPEDWINDOW | WS_VISIBLE, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "clips " << bool(k.parentStyle & WS_CLIPCHILDREN)
                                        << ", hits " << k.hitsChild);
        HWND top = create(k.parentStyle, 0, 0, 300, 200);
        Painted p;
        HWND c = paintingChild(top, p, red, 10, 10, 120, 80, WS_EX_STATICEDGE);
        pump();
        // The child starts at x = 10 and is 120 wide, so its last column in the parent's client
        // coordinates is 10 + 120 - 1 = 129.
        ASSERT_EQ(VpGetClientPixel(top, 129, 40), edge) << "the edge before the move";
        // FALSE suppresses the repaint, so the invalidation below is what has to bring the new
        // edge onto the screen.
        MoveWindow(c, 10, 10, 80, 80, FALSE);
        p = Painted{};
        // The missing area starts at x = 200, to the right of both the old child (up to 129) and
        // the new one (up to 89).
        RECT area = k.hitsChild ? RECT{0, 0, 300, 200} : RECT{200, 0, 300, 200};
        InvalidateRect(top, &area, TRUE);
        pump();
        EXPECT_EQ(p.paint > 0, k.repainted);
        if (k.repainted) {
            EXPECT_EQ(VpGetClientPixel(top, 89, 40), edge) << "the edge at the new size";
            EXPECT_EQ(VpGetClientPixel(top, 50, 40), red);
        }
        DestroyWindow(top);
    }
}

// The plug-ins' path: GetDC, StretchDIBits and ReleaseDC on a presentation thread, while the
// UI thread runs its loop; GetClientRect there reads the cached rectangle.
TEST(Painting, StretchDIBitsFromAnotherThreadInEveryRowLayout) {
    HWND top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    // The static edge takes one pixel on each side, so the 64 x 32 window has a client area of 62
    // x 30, the size the thread must read.
    HWND video =
        create(WS_CHILD | WS_VISIBLE, 10, 10, 64, 32, top, 1009, nullptr, WS_EX_STATICEDGE);
    pump();
    struct Layout {
        int bpp;
        bool bottomUp;
    } layouts[] = {{32, true}, {32, false}, {24, true}, {24, false}};
    for (const Layout& L : layouts) {
        std::atomic<bool> done{false};
        RECT seen{};
        // The thread works on this iteration's locals by reference, so it must be joined before
        // they go out of scope; `seen` is read only after the join.
        std::thread t([&] {
            GetClientRect(video, &seen);
            int w = seen.right, h = seen.bottom;
            // DIB rows are padded to a multiple of four bytes. At 62 pixels and 24 bits, (1488 +
            // 31) / 32 is 47, times 4 gives 188 bytes for 186 bytes of pixels.
            int stride = ((w * L.bpp + 31) / 32) * 4;
            std::vector<uint8_t> bits((size_t)stride * (size_t)h);
            // Top row of the picture red, the rest green; left column blue.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // A bottom-up DIB stores the lowest row first: with 30 rows, picture row 0
                    // goes to buffer row 29.
                    int row = L.bottomUp ? h - 1 - y : y;
                    uint8_t* px = bits.data() + (size_t)row * (size_t)stride +
                                  (size_t)x * (size_t)(L.bpp / 8);
                    uint8_t b = x == 0 ? 255 : 0, g = (y > 0 && x > 0) ? 255 : 0,
                            r = (y == 0 && x > 0) ? 255 : 0;
                    // DIB pixels are stored blue, green, red; at 32 bits the fourth byte keeps its
                    // initial zero.
                    px[0] = b;
                    px[1] = g;
                    px[2] = r;
                }
            BITMAPINFO bmi{};
            bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            bmi.bmiHeader.biWidth = w;
            // A negative height marks the rows as top-down.
            bmi.bmiHeader.biHeight = L.bottomUp ? h : -h;
            bmi.bmiHeader.biPlanes = 1;
            bmi.bmiHeader.biBitCount = (WORD)L.bpp;
            bmi.bmiHeader.biCompression = BI_RGB;
            HDC dc = GetDC(video);
            StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, bits.data(), &bmi, DIB_RGB_COLORS, SRCCOPY);
            ReleaseDC(video, dc);
            done = true;
        });
        // The UI thread pumps messages while the other thread draws, instead of blocking in join
        // straight away.
        EXPECT_TRUE(VpPumpUntilFn([&] { return done.load(); }, 5000));
        t.join();
        EXPECT_EQ(seen.right, 62);
        EXPECT_EQ(seen.bottom, 30);
        // The three points tell mistakes apart: a flipped picture loses the red at the top, and
        // swapped channels exchange red and blue.
        EXPECT_EQ(VpGetClientPixel(video, 5, 0), RGB(255, 0, 0)) << L.bpp << L.bottomUp;
        EXPECT_EQ(VpGetClientPixel(video, 5, 29), RGB(0, 255, 0)) << L.bpp << L.bottomUp;
        EXPECT_EQ(VpGetClientPixel(video, 0, 15), RGB(0, 0, 255)) << L.bpp << L.bottomUp;
    }
    // Scaled: a 2 x 2 picture stretched over the client area.
    uint32_t four[4] = {0x00ff0000, 0x00ff0000, 0x000000ff, 0x000000ff}; // bottom-up: red row first
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = GetDC(video);
    // The expected result is 30, the destination height, although the source has only two rows.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 62, 30, 0, 0, 2, 2, four, &bmi, DIB_RGB_COLORS, SRCCOPY), 30);
    ReleaseDC(video, dc);
    // The positive height makes the second stored row, blue, the upper half; red fills the lower
    // half.
    EXPECT_EQ(VpGetClientPixel(video, 30, 2), RGB(0, 0, 255));
    EXPECT_EQ(VpGetClientPixel(video, 30, 27), RGB(255, 0, 0));
    // Bad input is refused, not drawn.
    bmi.bmiHeader.biBitCount = 8;
    dc = GetDC(video);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 2, 2, four, &bmi, DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 2, 2, nullptr, &bmi, DIB_RGB_COLORS, SRCCOPY), 0);
    ReleaseDC(video, dc);
    DestroyWindow(top);
    // The child was destroyed along with its parent, so its handle no longer yields a context.
    EXPECT_EQ(GetDC(video), nullptr);
}

// A context got before the window died keeps drawing harmlessly into nothing.
TEST(Painting, ContextOutlivingItsWindowIsHarmless) {
    HWND top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
    HDC dc = GetDC(top);
    DestroyWindow(top);
    RECT r{0, 0, 10, 10};
    // Nothing is compared afterwards: the call only has to return.
    FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(ReleaseDC(top, dc), 1) << "released, though its window is gone";
    EXPECT_EQ(ReleaseDC(top, dc), 0) << "and only once";
}

TEST(Painting, MemoryBitmapsBitBltAndObjectsSelection) {
    HWND top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
    pump();
    HDC wdc = GetDC(top);
    HDC mem = CreateCompatibleDC(wdc);
    HBITMAP bmp = CreateCompatibleBitmap(wdc, 8, 8);
    // The previous bitmap is kept because it must be selected back before `bmp` can be deleted.
    HGDIOBJ old = SelectObject(mem, bmp);
    ASSERT_NE(old, nullptr);
    RECT r{0, 0, 8, 8};
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    FillRect(mem, &r, green);
    SetPixel(mem, 3, 3, RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(mem, 3, 3), RGB(1, 2, 3));
    EXPECT_FALSE(DeleteObject(bmp)) << "still selected";
    // The copy shifts everything by 20, so the pixel set at (3, 3) appears at (23, 23), and (21,
    // 21) shows the plain green.
    BitBlt(wdc, 20, 20, 8, 8, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(VpGetClientPixel(top, 21, 21), RGB(0, 200, 0));
    EXPECT_EQ(VpGetClientPixel(top, 23, 23), RGB(1, 2, 3));
    BITMAP bm{};
    EXPECT_EQ(GetObjectA(bmp, sizeof bm, &bm), (int)sizeof bm);
    EXPECT_EQ(bm.bmWidth, 8);
    SelectObject(mem, old);
    EXPECT_TRUE(DeleteObject(bmp));
    DeleteObject(green);
    DeleteDC(mem);
    ReleaseDC(top, wdc);
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH))) << "stock objects stay";
    EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
    DestroyWindow(top);
}

TEST(Painting, SystemMetricsAndDrawIcon) {
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CYICON), 32);
    HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
    ASSERT_NE(icon, nullptr);
    HWND top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
    pump();
    HDC dc = GetDC(top);
    RECT r{0, 0, 100, 100};
    FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DrawIcon(dc, 10, 10, icon));
    ReleaseDC(top, dc);
    int changed = 0;
    // Columns and rows 10 to 41 are the 32 x 32 cell of the icon; the point (60, 60) checked later
    // lies outside it.
    for (int y = 10; y < 42; ++y)
        for (int x = 10; x < 42; ++x)
            changed += VpGetClientPixel(top, x, y) != RGB(255, 255, 255);
    EXPECT_GT(changed, 50) << "the icon left a picture";
    EXPECT_EQ(VpGetClientPixel(top, 60, 60), RGB(255, 255, 255));
    DestroyWindow(top);
}

// The label font of the program: "Tahoma" at a 13-pixel cell, mapped to a narrow sans so the
// status texts fit their fixed rectangles.
TEST(Fonts, CellHeightRuleAndTheNarrowFaceFitsTheLabels) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT f = CreateFontA(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma");
    SelectObject(dc, f);
    SIZE s{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "Воспроизведение", -1, &s));
    EXPECT_LE(s.cx, 97);
    // The lower bound keeps an empty or failed measurement from passing as a narrow one.
    EXPECT_GT(s.cx, 60);
    EXPECT_LE(s.cy, 14);
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "00:00:00/01:30:00", -1, &s));
    EXPECT_LE(s.cx, 92);
    // A negative height asks for the character height rather than the cell height, so this font
    // may measure differently; it only has to give some width.
    HFONT em = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
    SelectObject(dc, em);
    SIZE e{};
    GetTextExtentPoint32A(dc, "Воспроизведение", -1, &e);
    EXPECT_GT(e.cx, 0);
    // `em` is still selected, so the context goes first and the fonts after it.
    DeleteDC(dc);
    DeleteObject(f);
    DeleteObject(em);
}

// DT_WORDBREAK breaks between words; a word that does not fit is clipped, never split.
TEST(Fonts, DrawTextWordBreakClipsAtTheRectangle) {
    HWND top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 100);
    pump();
    HDC dc = GetDC(top);
    RECT all{0, 0, 300, 100};
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    HFONT f = CreateFontA(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
    SelectObject(dc, f);
    SetTextColor(dc, RGB(255, 255, 255));
    // In opaque mode the text background would be filled as well, and its pixels could count as
    // lit without any glyph being drawn.
    SetBkMode(dc, TRANSPARENT);
    RECT box{10, 10, 40, 25}; // one line high, narrower than the word
    int h = DrawTextA(dc, "Воспроизведение", -1, &box, DT_WORDBREAK);
    EXPECT_GT(h, 0);
    RECT calc{0, 0, 1000, 0};
    // DT_CALCRECT only measures and writes the size into the rectangle, so this call adds nothing
    // to the pixels counted below.
    DrawTextA(dc, "a b", -1, &calc, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GT(calc.bottom, 0);
    ReleaseDC(top, dc);
    int inside = 0, outside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x) {
            bool lit = VpGetClientPixel(top, x, y) != RGB(0, 0, 0);
            bool in = x >= 10 && x < 40 && y >= 10 && y < 25;
            (in ? inside : outside) += lit;
        }
    // Without this check, text that was never drawn would satisfy the zero count outside the box.
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
    DeleteObject(f);
    DestroyWindow(top);
}
