// What a message costs from its post to its dispatch on the UI thread: from another thread
// (the plug-ins' end-of-recording report), against the same-thread post as the peer, and a
// cross-thread SendMessage round trip. Run: platform_bench --benchmark_repetitions=10
// --benchmark_report_aggregates_only=true (under QT_QPA_PLATFORM=offscreen without a display).
#include <benchmark/benchmark.h>
#include <winapi.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;
constexpr UINT kPing = WM_USER + 21;

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

HWND benchWindow() {
    static HWND h = [] {
        VpInitialize(0, nullptr);
        WNDCLASSA wc{};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = "VpBench";
        RegisterClassA(&wc);
        return CreateWindowExA(0, "VpBench", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
    }();
    return h;
}

// Waits for the ping and returns when it was posted (wParam, nanoseconds since the epoch).
Clock::duration waitForPing() {
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0)) {
        if (m.message == kPing) {
            auto now = Clock::now().time_since_epoch();
            DispatchMessageA(&m);
            return now - std::chrono::nanoseconds((long long)m.wParam);
        }
        DispatchMessageA(&m);
    }
    return {};
}

void BM_PostFromOtherThreadToDispatch(benchmark::State& state) {
    HWND h = benchWindow();
    std::mutex mu;
    std::condition_variable cv;
    bool go = false, stop = false;
    std::thread worker([&] {
        for (;;) {
            std::unique_lock lock(mu);
            cv.wait(lock, [&] { return go || stop; });
            if (stop)
                return;
            go = false;
            lock.unlock();
            PostMessageA(h, kPing, (WPARAM)Clock::now().time_since_epoch().count(), 0);
        }
    });
    for (auto _ : state) {
        {
            std::lock_guard lock(mu);
            go = true;
        }
        cv.notify_one();
        auto latency = waitForPing();
        state.SetIterationTime(std::chrono::duration<double>(latency).count());
    }
    {
        std::lock_guard lock(mu);
        stop = true;
    }
    cv.notify_one();
    worker.join();
}
BENCHMARK(BM_PostFromOtherThreadToDispatch)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PostSameThreadToDispatch(benchmark::State& state) {
    HWND h = benchWindow();
    for (auto _ : state) {
        PostMessageA(h, kPing, (WPARAM)Clock::now().time_since_epoch().count(), 0);
        auto latency = waitForPing();
        state.SetIterationTime(std::chrono::duration<double>(latency).count());
    }
}
BENCHMARK(BM_PostSameThreadToDispatch)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A worker sends (the UI thread runs the procedure and answers), then posts the time it began.
void BM_SendFromOtherThreadRoundTrip(benchmark::State& state) {
    HWND h = benchWindow();
    std::mutex mu;
    std::condition_variable cv;
    bool go = false, stop = false;
    std::thread worker([&] {
        for (;;) {
            std::unique_lock lock(mu);
            cv.wait(lock, [&] { return go || stop; });
            if (stop)
                return;
            go = false;
            lock.unlock();
            auto t0 = Clock::now().time_since_epoch().count();
            SendMessageA(h, WM_GETTEXTLENGTH, 0, 0);
            PostMessageA(h, kPing, (WPARAM)t0, 0);
        }
    });
    for (auto _ : state) {
        {
            std::lock_guard lock(mu);
            go = true;
        }
        cv.notify_one();
        auto latency = waitForPing();
        state.SetIterationTime(std::chrono::duration<double>(latency).count());
    }
    {
        std::lock_guard lock(mu);
        stop = true;
    }
    cv.notify_one();
    worker.join();
}
BENCHMARK(BM_SendFromOtherThreadRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
