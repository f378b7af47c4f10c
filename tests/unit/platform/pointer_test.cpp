// The mouse capture and who takes it away, the confinement of the pointer to a rectangle, and
// the cursor a window sets in WM_SETCURSOR.
#include "testutil.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vptest;

namespace {
// A top-level window with two children that log their mouse and capture messages.
struct PointerFixture {
    HWND top = nullptr, a = nullptr, b = nullptr;
    std::vector<Logged> log;
    PointerFixture() {
        auto logger = [this](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT& r) {
            if (m == WM_CAPTURECHANGED || m == WM_MOUSEMOVE || m == WM_LBUTTONUP ||
                m == WM_SETCURSOR)
                log.push_back({h, m, w, l});
            if (m == WM_SETCURSOR && h == b) {
                SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
                r = TRUE;
                return true;
            }
            return false;
        };
        top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
        a = create(WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top, 1, logger);
        b = create(WS_CHILD | WS_VISIBLE, 200, 10, 100, 100, top, 2, logger);
        pump(20);
        log.clear();
    }
    ~PointerFixture() {
        ClipCursor(nullptr);
        ReleaseCapture();
        DestroyWindow(top);
    }
    std::vector<Logged> of(UINT msg) const {
        std::vector<Logged> r;
        for (const Logged& l : log)
            if (l.msg == msg)
                r.push_back(l);
        return r;
    }
};
} // namespace

// Whoever takes the capture, the holder is told with WM_CAPTURECHANGED (lParam: the new holder
// or null) and GetCapture reports the taker: another window, a release, a popup menu or a
// message box shown over the program.
TEST(Capture, TheLoserIsToldWhoeverTakesIt) {
    struct Case {
        const char* taker;
        std::function<void(PointerFixture&)> take;
        bool toB;
    } cases[] = {
        {"another window", [](PointerFixture& f) { SetCapture(f.b); }, true},
        {"release", [](PointerFixture&) { ReleaseCapture(); }, false},
        {"popup menu",
         [](PointerFixture& f) {
             HMENU m = CreatePopupMenu();
             AppendMenuA(m, MF_STRING, 5, "item");
             soon([] { VpChoosePopupMenuItem(0); });
             TrackPopupMenu(m, TPM_RETURNCMD, 120, 120, 0, f.top, nullptr);
             DestroyMenu(m);
         },
         false},
        {"message box",
         [](PointerFixture& f) {
             soon([] { VpKeyPressToModal(VK_RETURN); });
             MessageBoxA(f.top, "text", "caption", MB_OK);
         },
         false},
    };
    for (const Case& c : cases) {
        PointerFixture f;
        EXPECT_EQ(SetCapture(f.a), nullptr);
        EXPECT_EQ(GetCapture(), f.a);
        c.take(f);
        EXPECT_EQ(GetCapture(), c.toB ? f.b : nullptr) << c.taker;
        auto changed = f.of(WM_CAPTURECHANGED);
        EXPECT_EQ(changed.size(), 1u) << c.taker;
        if (changed.empty())
            continue;
        EXPECT_EQ(changed[0].hwnd, f.a) << c.taker;
        EXPECT_EQ(changed[0].l, c.toB ? (LPARAM)f.b : 0) << c.taker;
    }
}

// The holder gets the mouse wherever it is, in its own client coordinates, and no
// WM_SETCURSOR goes to the window under the pointer meanwhile.
TEST(Capture, TheHolderGetsTheMouseEverywhere) {
    PointerFixture f;
    SetCapture(f.a);
    VpMouseMove(f.b, 10, 20, VP_BUTTON_LEFT);
    VpMouseUp(f.b, 12, 20, VP_BUTTON_LEFT);
    pump(10);
    auto moves = f.of(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].hwnd, f.a);
    EXPECT_EQ(GET_X_LPARAM(moves[0].l), 200); // b's (10, 20) is a's (200, 20)
    EXPECT_EQ(GET_Y_LPARAM(moves[0].l), 20);
    ASSERT_EQ(f.of(WM_LBUTTONUP).size(), 1u);
    EXPECT_EQ(f.of(WM_LBUTTONUP)[0].hwnd, f.a);
    EXPECT_TRUE(f.of(WM_SETCURSOR).empty());
    DestroyWindow(f.a);
    EXPECT_EQ(GetCapture(), nullptr) << "destroying the holder ends the capture";
}

// With the pointer confined, the positions the mouse messages carry stay inside the rectangle
// (right and bottom exclusive); removing it lets them out again.
TEST(ClipCursor, MousePositionsStayInsideTheRectangle) {
    PointerFixture f;
    POINT origin{0, 0};
    ClientToScreen(f.a, &origin);
    RECT clip{origin.x + 20, origin.y + 30, origin.x + 60, origin.y + 31};
    SetCapture(f.a);
    ASSERT_TRUE(ClipCursor(&clip));
    RECT got{};
    ASSERT_TRUE(GetClipCursor(&got));
    EXPECT_EQ(got.left, clip.left);
    EXPECT_EQ(got.bottom, clip.bottom);
    struct Case {
        int x, y; // a's client coordinates
        int ex, ey;
    } cases[] = {{40, 30, 40, 30}, {5, 30, 20, 30},   {100, 30, 59, 30},
                 {300, 0, 59, 30}, {-50, 90, 20, 30}, {59, 31, 59, 30}};
    for (const Case& c : cases) {
        f.log.clear();
        VpMouseMove(f.a, c.x, c.y, VP_BUTTON_LEFT);
        // No wait for the window system: its echo of one put-back comes during the next
        // case, after that case's move has put the pointer back elsewhere.
        pump(0);
        auto moves = f.of(WM_MOUSEMOVE);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(GET_X_LPARAM(moves[0].l), c.ex) << c.x << "," << c.y;
        EXPECT_EQ(GET_Y_LPARAM(moves[0].l), c.ey) << c.x << "," << c.y;
    }
    POINT pt;
    GetCursorPos(&pt);
    EXPECT_TRUE(pt.x >= clip.left && pt.x < clip.right && pt.y >= clip.top && pt.y < clip.bottom);

    ClipCursor(nullptr);
    GetClipCursor(&got);
    EXPECT_EQ(got.right - got.left, 1280) << "no confinement: the whole screen";
    f.log.clear();
    VpMouseMove(f.a, 100, 30, VP_BUTTON_LEFT);
    pump(5);
    ASSERT_EQ(f.of(WM_MOUSEMOVE).size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(f.of(WM_MOUSEMOVE)[0].l), 100);
}

// WM_SETCURSOR goes to the window under the pointer (hit-test code and mouse message in
// lParam); the cursor it sets is the one shown there.
TEST(Cursor, TheWindowUnderThePointerSetsItsCursor) {
    PointerFixture f;
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    VpMouseMove(f.b, 5, 5, 0);
    pump(5);
    auto asks = f.of(WM_SETCURSOR);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].hwnd, f.b);
    EXPECT_EQ(asks[0].w, (WPARAM)f.b);
    EXPECT_EQ(LOWORD(asks[0].l), (WORD)HTCLIENT);
    EXPECT_EQ(HIWORD(asks[0].l), (WORD)WM_MOUSEMOVE);
    HCURSOR sizeWE = LoadCursor(nullptr, IDC_SIZEWE);
    ASSERT_NE(sizeWE, nullptr);
    EXPECT_EQ(GetCursor(), sizeWE);
    EXPECT_EQ(VpGetShownCursor(f.b), sizeWE);
    EXPECT_NE(sizeWE, LoadCursor(nullptr, IDC_ARROW));
}
