// The queue and the loop: sends on and across threads, posts from any thread, blocking
// GetMessage, PeekMessage, WM_QUIT, nested loops, timers.
#include "testutil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <sys/wait.h>

using namespace vptest;

namespace {
// Drains whatever is queued so that tests start from an empty queue.
void drain() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT)
            continue;
        DispatchMessageA(&m);
    }
}
} // namespace

TEST(Messages, SendFromAnotherThreadRunsOnTheUiThreadAndWaits) {
    std::thread::id procThread;
    HWND h = create(WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0,
                    [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT& r) {
                        if (m != WM_USER + 1)
                            return false;
                        procThread = std::this_thread::get_id();
                        r = (LRESULT)w + 1;
                        return true;
                    });
    std::atomic<LRESULT> result{0};
    std::thread t([&] { result = SendMessageA(h, WM_USER + 1, 41, 0); });
    // The UI thread waits in a nested loop of its own, as a drag or a modal dialog does.
    EXPECT_TRUE(VpPumpUntilFn([&] { return result.load() != 0; }, 5000));
    t.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(procThread, std::this_thread::get_id());
    DestroyWindow(h);
}

TEST(Messages, PostFromAnotherThreadWakesABlockedGetMessage) {
    drain();
    HWND h = create(WS_OVERLAPPED, 0, 0, 10, 10);
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        PostMessageA(h, WM_USER + 2, 7, 8);
    });
    MSG m{};
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
        if (m.message == WM_USER + 2)
            break;
        DispatchMessageA(&m);
    }
    auto waited = std::chrono::steady_clock::now() - start;
    t.join();
    EXPECT_EQ(m.hwnd, h);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(m.lParam, 8);
    EXPECT_GE(waited, std::chrono::milliseconds(90)) << "GetMessage waited for the post";
    DestroyWindow(h);
}

TEST(Messages, PeekRemoveNoRemoveFiltersAndQuit) {
    drain();
    HWND h = create(WS_OVERLAPPED, 0, 0, 10, 10);
    HWND other = create(WS_OVERLAPPED, 0, 0, 10, 10);
    PostMessageA(other, WM_USER + 9, 0, 0);
    PostMessageA(h, WM_USER + 3, 1, 0);
    PostMessageA(h, WM_USER + 4, 2, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, h, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, (UINT)WM_USER + 3);
    ASSERT_TRUE(PeekMessageA(&m, h, WM_USER + 4, WM_USER + 4, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_USER + 4);
    ASSERT_TRUE(PeekMessageA(&m, h, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_USER + 3);
    EXPECT_FALSE(PeekMessageA(&m, h, WM_USER, WM_USER + 100, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER, WM_USER + 100, PM_REMOVE));
    EXPECT_EQ(m.hwnd, other);
    PostQuitMessage(3);
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    DestroyWindow(h);
    DestroyWindow(other);
}

TEST(Messages, TranslateMessageQueuesTheCharacterRightAfterItsKey) {
    drain();
    HWND h = create(WS_OVERLAPPED, 0, 0, 10, 10);
    MSG key{h, WM_KEYDOWN, 'A', 1, 0, {}};
    PostMessageA(h, WM_USER + 5, 0, 0);
    EXPECT_TRUE(TranslateMessage(&key));
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, h, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_CHAR);
    EXPECT_EQ(m.wParam, (WPARAM)'a');
    MSG esc{h, WM_KEYDOWN, VK_LEFT, 1, 0, {}};
    EXPECT_FALSE(TranslateMessage(&esc)) << "arrows have no character";
    drain();
    DestroyWindow(h);
}

// Posted messages, timers and painting keep flowing in a loop nested inside a handler.
TEST(Messages, NestedLoopInsideAHandlerKeepsDispatching) {
    drain();
    int inner = 0, timers = 0;
    bool done = false;
    HWND h = nullptr;
    h = create(WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0,
               [&](HWND hw, UINT m, WPARAM, LPARAM, LRESULT&) {
                   if (m == WM_USER + 6) {
                       PostMessageA(hw, WM_USER + 7, 0, 0);
                       SetTimer(hw, 5, 10, nullptr);
                       MSG msg;
                       while (!(inner && timers) && GetMessageA(&msg, nullptr, 0, 0))
                           DispatchMessageA(&msg);
                       KillTimer(hw, 5);
                       done = true;
                       return true;
                   }
                   if (m == WM_USER + 7)
                       ++inner;
                   if (m == WM_TIMER)
                       ++timers;
                   return false;
               });
    PostMessageA(h, WM_USER + 6, 0, 0);
    EXPECT_TRUE(VpPumpUntilFn([&] { return done; }, 5000));
    EXPECT_EQ(inner, 1);
    EXPECT_GE(timers, 1);
    DestroyWindow(h);
}

// Like Windows: a timer that fired many times while nobody looked has one WM_TIMER pending.
TEST(Timers, CoalescedAndRemovedByKillTimer) {
    drain();
    HWND h = create(WS_OVERLAPPED, 0, 0, 10, 10);
    ASSERT_EQ(SetTimer(h, 1, 10, nullptr), 1u);
    // Let Qt's timer fire several times without our queue being read.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    MSG m;
    // On a loaded machine the first tick may come late: wait until one is due.
    for (int i = 0; i < 200 && !PeekMessageA(&m, h, WM_TIMER, WM_TIMER, PM_NOREMOVE); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int count = 0;
    while (PeekMessageA(&m, h, WM_TIMER, WM_TIMER, PM_REMOVE)) {
        EXPECT_EQ(m.wParam, 1u);
        ++count;
    }
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(KillTimer(h, 1));
    EXPECT_FALSE(KillTimer(h, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(PeekMessageA(&m, h, WM_TIMER, WM_TIMER, PM_REMOVE));
    DestroyWindow(h);
}

TEST(Timers, DeliveredThroughTheQueueFromASetTimerOnAnotherThread) {
    drain();
    int ticks = 0;
    HWND h = create(WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0,
                    [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT&) {
                        if (m == WM_TIMER && w == 9)
                            ++ticks;
                        return false;
                    });
    std::atomic<UINT_PTR> id{0};
    std::thread t([&] { id = SetTimer(h, 9, 20, nullptr); });
    EXPECT_TRUE(VpPumpUntilFn([&] { return id.load() != 0; }, 3000));
    t.join();
    EXPECT_EQ(id.load(), 9u);
    EXPECT_TRUE(VpPumpUntilFn([&] { return ticks >= 3; }, 3000));
    KillTimer(h, 9);
    DestroyWindow(h);
    // A destroyed window's timers end with it.
    EXPECT_FALSE(KillTimer(h, 9));
}

namespace {
int g_procTicks = 0;
void CALLBACK timerProc(HWND, UINT, UINT_PTR, DWORD) {
    ++g_procTicks;
}
} // namespace

TEST(Timers, WindowlessTimerCallsItsProcedure) {
    drain();
    UINT_PTR id = SetTimer(nullptr, 0, 10, timerProc);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(VpPumpUntilFn([] { return g_procTicks >= 2; }, 3000));
    EXPECT_TRUE(KillTimer(nullptr, id));
}

// The layer starts on the main thread only. A first call from another thread (a plug-in's,
// before the program has started) fails instead of starting Qt there, and the main thread then
// starts it and gets its windows and messages; a plug-in thread posting meanwhile is harmless.
TEST(Threads, FirstCallFromAnotherThreadIsRefusedAndTheMainThreadStartsTheLayer) {
    int status = 0;
    std::string out = runCommand(std::string(VP_THREAD_PROBE) + " 2>&1", &status);
    EXPECT_NE(out.find("thread: window=0 timer=0 posted=0 font=0"), std::string::npos) << out;
    EXPECT_NE(out.find("main: window=1 message=1"), std::string::npos) << out;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
}
