// Window and client rectangles, the frame calculation of children, SetWindowPos and its
// notifications, coordinate mapping, the top-level window's placement and states.
#include "testutil.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace vptest;

namespace {
// Checks window geometry on real windows made by the test helpers: how edges and the menu bar
// reduce the client area, how SetWindowPos and ShowWindow change rectangles and which messages
// follow, and what sizes beyond any screen do. Window rectangles are in screen coordinates and a
// child's position is relative to its parent's client area, so the tests convert between them
// through ClientToScreen and ScreenToClient. Window procedures record messages in locals captured
// by reference, so each test destroys its windows before those locals go.
RECT client(HWND h) {
    RECT r{};
    GetClientRect(h, &r);
    return r;
}
RECT windowRect(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}
bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
} // namespace

TEST(Geometry, EdgesAreNonClientAndMappingFollowsThem) {
    HWND top = create(WS_OVERLAPPED, 100, 50, 400, 300);
    RECT tc = client(top);
    // The edge is the thickness on each side, and styles add up: WS_BORDER with WS_EX_STATICEDGE
    // is 1 + 1 = 2, so a 100 by 60 window has a 96 by 56 client area that starts at (12, 22) in
    // the parent.
    struct Case {
        DWORD style, ex;
        int edge;
    } cases[] = {{0, 0, 0},
                 {0, WS_EX_STATICEDGE, 1},
                 {WS_BORDER, 0, 1},
                 {0, WS_EX_CLIENTEDGE, 2},
                 {WS_BORDER, WS_EX_STATICEDGE, 2}};
    for (const Case& c : cases) {
        HWND w = create(WS_CHILD | WS_VISIBLE | c.style, 10, 20, 100, 60, top, 1, nullptr, c.ex);
        RECT cr = client(w);
        EXPECT_EQ(cr.right, 100 - 2 * c.edge) << c.edge;
        EXPECT_EQ(cr.bottom, 60 - 2 * c.edge);
        POINT p{0, 0};
        ClientToScreen(w, &p);
        // Measuring from the parent's own client origin keeps the check independent of where the
        // top window really landed.
        POINT q{0, 0};
        ClientToScreen(top, &q);
        EXPECT_EQ(p.x, q.x + 10 + c.edge);
        EXPECT_EQ(p.y, q.y + 20 + c.edge);
        RECT wr = windowRect(w);
        // The window rectangle includes the edge, so here the offset is 10 without it.
        EXPECT_EQ(wr.left, q.x + 10);
        EXPECT_EQ(wr.right - wr.left, 100);
        POINT back = p;
        ScreenToClient(w, &back);
        EXPECT_EQ(back.x, 0);
        POINT m{0, 0};
        // Going through the screen maps a point from one window's client area to another's.
        ClientToScreen(w, &m);
        ScreenToClient(top, &m);
        EXPECT_EQ(m.x, 10 + c.edge);
        EXPECT_EQ(m.y, 20 + c.edge);
        DestroyWindow(w);
    }
    EXPECT_GT(tc.right, 0);
    DestroyWindow(top);
}

// A window procedure may shrink the client area in WM_NCCALCSIZE before the default takes the
// edge off (as a 4:3 picture window does); SWP_FRAMECHANGED recalculates it in place.
TEST(Geometry, NcCalcSizeHookAndFrameChangedRecalculateWithoutMoving) {
    // Off while the window is created, so that the first layout is the default one; the test turns
    // it on later and asks for a new calculation.
    bool narrow = false;
    std::vector<UINT> sizes;
    HWND top = create(WS_OVERLAPPED, 0, 0, 500, 400);
    HWND w = create(
        WS_CHILD | WS_VISIBLE, 10, 10, 200, 100, top, 1009,
        [&](HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT& r) {
            if (m == WM_NCCALCSIZE && narrow) {
                auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lp);
                // rgrc[0] comes in as the window rectangle and goes out as the client area.
                // Shrinking it before the default runs gives 200 - 100 = 100 and then 100 - 2 = 98
                // for the static edge, with the client starting at 10 + 50 + 1 = 61 in the parent.
                p->rgrc[0].left += 50;
                p->rgrc[0].right -= 50;
                r = DefWindowProcA(h, m, wp, lp);
                return true;
            }
            if (m == WM_SIZE)
                sizes.push_back(MAKELONG(LOWORD(lp), HIWORD(lp)));
            return false;
        },
        WS_EX_STATICEDGE);
    RECT before = windowRect(w);
    EXPECT_EQ(client(w).right, 198);
    narrow = true;
    sizes.clear();
    // The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE; SWP_FRAMECHANGED is what has
    // WM_NCCALCSIZE sent again.
    SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(same(windowRect(w), before)) << "the window did not move";
    EXPECT_EQ(client(w).right, 98);
    EXPECT_EQ(client(w).bottom, 98);
    POINT p{0, 0};
    ClientToScreen(w, &p);
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 10 + 50 + 1);
    // The window kept its size, but its client area went from 198 to 98 wide, and that alone
    // brings one WM_SIZE.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(LOWORD(sizes[0]), 98);
    DestroyWindow(top);
}

TEST(Geometry, SetWindowPosFlagsAndNotifications) {
    std::vector<UINT> seen;
    HWND top = create(WS_OVERLAPPED, 0, 0, 500, 400);
    HWND w = create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 2,
                    [&](HWND, UINT m, WPARAM, LPARAM, LRESULT&) {
                        if (m == WM_SIZE || m == WM_MOVE || m == WM_WINDOWPOSCHANGED)
                            seen.push_back(m);
                        return false;
                    });
    // The rows depend on their order, each starting from where the last one left the window. The
    // second ignores its 9, 9 and stays at 5, 6; the third ignores its 99, 99 and stays 10 by 10;
    // the fourth asks for what is already there, so no message is expected.
    struct Case {
        int x, y, cx, cy;
        UINT flags;
        RECT expect;
        std::vector<UINT> msgs;
    } cases[] = {
        {5, 6, 70, 80, SWP_NOZORDER, {5, 6, 75, 86}, {WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}},
        {9, 9, 10, 10, SWP_NOZORDER | SWP_NOMOVE, {5, 6, 15, 16}, {WM_WINDOWPOSCHANGED, WM_SIZE}},
        {1, 2, 99, 99, SWP_NOZORDER | SWP_NOSIZE, {1, 2, 11, 12}, {WM_WINDOWPOSCHANGED, WM_MOVE}},
        {1, 2, 10, 10, SWP_NOZORDER, {1, 2, 11, 12}, {}},
    };
    for (const Case& c : cases) {
        seen.clear();
        SetWindowPos(w, nullptr, c.x, c.y, c.cx, c.cy, c.flags);
        RECT r = windowRect(w);
        POINT o{0, 0};
        ClientToScreen(top, &o);
        // GetWindowRect answers in screen coordinates, while the expected rectangles are relative
        // to the parent's client area.
        r.left -= o.x;
        r.right -= o.x;
        r.top -= o.y;
        r.bottom -= o.y;
        EXPECT_TRUE(same(r, c.expect))
            << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        EXPECT_EQ(seen, c.msgs);
    }
    MoveWindow(w, 20, 30, 40, 50, TRUE);
    EXPECT_EQ(client(w).right, 40);
    SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
    EXPECT_FALSE(IsWindowVisible(w));
    DestroyWindow(top);
}

// The top-level window: its client area lies below the menu bar; maximising keeps the
// restored rectangle; minimised is IsIconic.
TEST(Geometry, TopLevelPlacementMaximiseMinimiseAndMenuBar) {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 100, "&Open");
    AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "&File");
    std::vector<WPARAM> sizeTypes;
    HWND top = create(WS_OVERLAPPEDWINDOW, 40, 30, 500, 400, nullptr, 0,
                      [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT&) {
                          if (m == WM_SIZE)
                              sizeTypes.push_back(w);
                          return false;
                      });
    SetMenu(top, bar);
    ShowWindow(top, SW_SHOWNORMAL);
    pump();
    RECT wr = windowRect(top), cr = client(top);
    EXPECT_EQ(wr.left, 40);
    EXPECT_EQ(wr.right - wr.left, 500);
    EXPECT_EQ(wr.bottom - wr.top, 400);
    // The client is as wide as the window and loses only the menu bar's height, so no caption or
    // border is counted in either rectangle.
    EXPECT_EQ(cr.right, 500);
    int menuH = GetSystemMetrics(SM_CYMENU);
    EXPECT_GT(menuH, 10);
    EXPECT_EQ(cr.bottom, 400 - menuH);
    POINT origin{0, 0};
    ClientToScreen(top, &origin);
    EXPECT_EQ(origin.y, 30 + menuH);

    // Drops the sizes from the first showing, so that what is read next comes from maximising.
    sizeTypes.clear();
    ShowWindow(top, SW_SHOWMAXIMIZED);
    pump();
    EXPECT_TRUE(IsZoomed(top));
    EXPECT_FALSE(IsIconic(top));
    // back() on an empty vector is undefined, so the test has to stop here if no WM_SIZE came.
    ASSERT_FALSE(sizeTypes.empty());
    EXPECT_EQ(sizeTypes.back(), (WPARAM)SIZE_MAXIMIZED);
    WINDOWPLACEMENT wp{};
    // GetWindowPlacement expects the caller to set the length first; the same struct serves the
    // second call below.
    wp.length = sizeof wp;
    ASSERT_TRUE(GetWindowPlacement(top, &wp));
    EXPECT_EQ(wp.showCmd, (UINT)SW_SHOWMAXIMIZED);
    // The restored rectangle, 40 + 500 = 540 and 30 + 400 = 430, is still reported while the
    // window is maximised.
    EXPECT_TRUE(same(wp.rcNormalPosition, RECT{40, 30, 540, 430}));
    EXPECT_GT(windowRect(top).right - windowRect(top).left, 500) << "maximised fills the screen";

    ShowWindow(top, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(top));
    GetWindowPlacement(top, &wp);
    EXPECT_EQ(wp.showCmd, (UINT)SW_SHOWMINIMIZED);
    ShowWindow(top, SW_RESTORE); // back to maximised, where it was minimised from
    EXPECT_TRUE(IsZoomed(top));
    ShowWindow(top, SW_SHOWNORMAL);
    pump();
    EXPECT_FALSE(IsZoomed(top));
    EXPECT_TRUE(same(windowRect(top), RECT{40, 30, 540, 430}));
    DestroyWindow(top);
}

// Sizes far beyond any screen (a damaged stored rectangle, then the layout's arithmetic on
// it): each window gets a rectangle that holds together, a draw into a surface too large to
// keep fails, and the same windows back at a sane size draw again.
TEST(Geometry, HugeSizesHoldTogetherAndOnlyFailTheirDraws) {
    HWND top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
    HWND child = create(WS_CHILD | WS_VISIBLE, 10, 10, 100, 80, top, 1);
    pump();
    const DWORD pixel = 0x00FF0000; // red: 0x00RRGGBB
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = 1;
    bmi.bmiHeader.biHeight = 1;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    // Stretches one red pixel over a 20 by 20 square at the client's origin and reports whether
    // any lines were drawn; StretchDIBits returns 0 when it fails. The DC is released in both
    // cases.
    auto drawn = [&](HWND h) {
        HDC dc = GetDC(h);
        const int lines =
            StretchDIBits(dc, 0, 0, 20, 20, 0, 0, 1, 1, &pixel, &bmi, DIB_RGB_COLORS, SRCCOPY);
        ReleaseDC(h, dc);
        return lines > 0;
    };
    const struct {
        int cx, cy;
    } sizes[] = {{INT_MAX, INT_MAX}, {100000, 100000}, {32767, 32767}, {INT_MAX, 5000}};
    // At x = 5 a width of INT_MAX would carry the right edge past the range of int and leave it
    // below the left one, so sizes are expected to be held to 32767.
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.cx) + " x " + std::to_string(s.cy));
        for (HWND h : {top, child}) {
            MoveWindow(h, 5, 5, s.cx, s.cy, TRUE);
            pump();
            const RECT wr = windowRect(h), cr = client(h);
            EXPECT_GT(wr.right, wr.left) << "the rectangle overflowed";
            EXPECT_GT(wr.bottom, wr.top);
            EXPECT_LE(wr.right - wr.left, 32767);
            EXPECT_LE(cr.right, 32767);
            EXPECT_GE(cr.right, 0);
        }
        // Even the held size is too much for a surface: 32767 by 32767 at four bytes a pixel is
        // nearly 4 GiB.
        EXPECT_FALSE(drawn(child));
        // Back to the sizes given at creation, so that each row starts alike and a failed draw is
        // shown not to stick to the window.
        MoveWindow(top, 0, 0, 400, 300, TRUE);
        MoveWindow(child, 10, 10, 100, 80, TRUE);
        pump();
        EXPECT_TRUE(drawn(child));
        // The point (5, 5) lies inside the 20 by 20 square. The source pixel is 0x00RRGGBB while
        // RGB() puts red in the low byte, so a swap of red and blue would show here.
        EXPECT_EQ(VpGetClientPixel(child, 5, 5), RGB(255, 0, 0));
    }
    DestroyWindow(top);
}
