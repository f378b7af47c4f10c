// A drag's nested loop in a button handler, as the splitter runs it: while it takes mouse
// moves and keys itself, timers, painting and posted messages keep being dispatched, and the
// user's input from the test helpers reaches it until a key, a button or the loss of the
// capture ends it.
#include "testutil.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vptest;

namespace {
constexpr UINT kEndedByCaptureLoss = 0xFFFF;

struct DragLoop {
    HWND top = nullptr, bar = nullptr, other = nullptr;
    std::vector<int> moves;   // x of the mouse moves the loop took
    std::vector<WPARAM> keys; // other keys it swallowed
    int timers = 0, paints = 0, posted = 0;
    UINT ended = 0;
    bool running = false, done = false;
    std::function<void(DragLoop&)> end; // the user's way out, run once the loop has seen it all
    int step = 0;

    DragLoop() {
        top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300);
        bar = create(WS_CHILD | WS_VISIBLE, 200, 10, 4, 200, top, 1012,
                     [this](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
                         if (m == WM_TIMER) {
                             ++timers;
                             return true;
                         }
                         if (m != WM_LBUTTONDOWN)
                             return false;
                         run(h);
                         return true;
                     });
        other = create(WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top, 2,
                       [this](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
                           if (m == WM_USER + 1)
                               ++posted;
                           if (m != WM_PAINT)
                               return false;
                           PAINTSTRUCT ps;
                           BeginPaint(h, &ps);
                           EndPaint(h, &ps);
                           ++paints;
                           return true;
                       });
        pump(20);
        paints = 0;
    }
    ~DragLoop() { DestroyWindow(top); }

    void run(HWND h) {
        running = true;
        SetCapture(h);
        SetTimer(h, 7, 15, nullptr);
        MSG m;
        while (GetMessageA(&m, nullptr, 0, 0)) {
            if (GetCapture() != h) {
                ended = kEndedByCaptureLoss;
                break;
            }
            if (m.message == WM_MOUSEMOVE) {
                moves.push_back(GET_X_LPARAM(m.lParam));
                continue;
            }
            if (m.message == WM_KEYDOWN) {
                if (m.wParam == VK_ESCAPE) {
                    ended = m.message;
                    break;
                }
                keys.push_back(m.wParam);
                continue;
            }
            if (m.message == WM_KEYUP)
                continue;
            if (m.message == WM_LBUTTONUP || m.message == WM_RBUTTONDOWN) {
                ended = m.message;
                break;
            }
            DispatchMessageA(&m);
        }
        KillTimer(h, 7);
        if (GetCapture() == h)
            ReleaseCapture();
        running = false;
        done = true;
    }
};

DragLoop* g_loop = nullptr;
// The user, driven from a timer that the nested loop itself dispatches: first a move, a key
// and work for the loop to dispatch, then, once all of that has flowed, the way out.
void CALLBACK script(HWND, UINT, UINT_PTR id, DWORD) {
    DragLoop& d = *g_loop;
    if (!d.running)
        return;
    if (d.step == 0) {
        VpMouseMove(d.bar, 30, 5, VP_BUTTON_LEFT);
        VpKeyPress(d.top, 'A');
        PostMessageA(d.other, WM_USER + 1, 0, 0);
        InvalidateRect(d.other, nullptr, FALSE);
        d.step = 1;
    } else if (d.step == 1 && d.timers > 0 && d.paints > 0 && d.posted > 0) {
        KillTimer(nullptr, id);
        d.step = 2;
        d.end(d);
    }
}
} // namespace

TEST(NestedLoop, InputReachesItWhileTimersPaintingAndPostsFlow) {
    struct Case {
        const char* way;
        std::function<void(DragLoop&)> end;
        UINT ended;
    } cases[] = {
        {"escape", [](DragLoop& d) { VpKeyPress(d.top, VK_ESCAPE); }, (UINT)WM_KEYDOWN},
        {"left up", [](DragLoop& d) { VpMouseUp(d.bar, 40, 5, VP_BUTTON_LEFT); },
         (UINT)WM_LBUTTONUP},
        {"right down", [](DragLoop& d) { VpMouseDown(d.bar, 40, 5, VP_BUTTON_RIGHT); },
         (UINT)WM_RBUTTONDOWN},
        {"capture taken", [](DragLoop& d) { SetCapture(d.other); }, kEndedByCaptureLoss},
    };
    for (const Case& c : cases) {
        DragLoop d;
        g_loop = &d;
        d.end = c.end;
        SetTimer(nullptr, 0, 20, script);
        VpMouseDown(d.bar, 1, 5, VP_BUTTON_LEFT);
        EXPECT_TRUE(VpPumpUntilFn([&] { return d.done; }, 5000)) << c.way;
        EXPECT_EQ(d.ended, c.ended) << c.way;
        EXPECT_EQ(d.moves, std::vector<int>{30}) << c.way;
        EXPECT_EQ(d.keys, std::vector<WPARAM>{'A'}) << c.way << ": swallowed by the loop";
        EXPECT_GE(d.timers, 1) << c.way;
        EXPECT_GE(d.paints, 1) << c.way;
        EXPECT_EQ(d.posted, 1) << c.way;
        EXPECT_NE(GetCapture(), d.bar) << c.way;
        ReleaseCapture();
        g_loop = nullptr;
    }
}
