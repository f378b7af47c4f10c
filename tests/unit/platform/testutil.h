// Helpers of the platform tests: a window class whose procedure a test supplies as a lambda,
// and a log of the messages it saw.
#pragma once

#include <afx.h>
#include <vp_test.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace vptest {

using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>;

inline std::map<HWND, Handler>& handlers() {
    static std::map<HWND, Handler> h;
    return h;
}
inline Handler& pendingHandler() {
    static Handler h;
    return h;
}

inline LRESULT CALLBACK testProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto it = handlers().find(h);
    if (it == handlers().end() && pendingHandler()) {
        handlers()[h] = pendingHandler();
        it = handlers().find(h);
    }
    LRESULT r = 0;
    if (it != handlers().end() && it->second && it->second(h, m, w, l, r))
        return r;
    if (m == WM_NCDESTROY)
        handlers().erase(h);
    return DefWindowProcA(h, m, w, l);
}

inline const char* testClass() {
    static bool done = [] {
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = testProc;
        wc.hbrBackground = (HBRUSH)(intptr_t)(COLOR_WINDOW + 1);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = "VpTestWindow";
        return RegisterClassA(&wc) != 0;
    }();
    (void)done;
    return "VpTestWindow";
}

// Creates a window of the test class; `handler` sees its messages from WM_NCCREATE on.
inline HWND create(DWORD style, int x, int y, int w, int h, HWND parent = nullptr, UINT id = 0,
                   Handler handler = nullptr, DWORD exStyle = 0) {
    pendingHandler() =
        handler ? handler : [](HWND, UINT, WPARAM, LPARAM, LRESULT&) { return false; };
    HWND hwnd = CreateWindowExA(exStyle, testClass(), "", style, x, y, w, h, parent,
                                (HMENU)(UINT_PTR)id, nullptr, nullptr);
    pendingHandler() = nullptr;
    return hwnd;
}

// Runs a command (a probe program of the tests) and returns what it wrote; *status is its
// wait status.
inline std::string runCommand(const std::string& cmd, int* status) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    char buf[256];
    while (fgets(buf, (int)sizeof buf, p))
        out += buf;
    *status = pclose(p);
    return out;
}

// Runs the loop for about ms, and in any case until nothing is left to dispatch or paint.
inline void pump(DWORD ms = 50) {
    VpPumpPending();
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    VpPumpUntilFn([&] { return std::chrono::steady_clock::now() >= end; }, ms + 1000);
    VpPumpPending();
}

// Runs a shell command (xdotool, xclip) while the loop goes on serving the window system, which
// the command may need of this process (the keys it makes, the clipboard it reads); what it
// wrote to its standard output, *status its wait status.
inline std::string runPumping(const std::string& cmd, int* status) {
    std::atomic<bool> done{false};
    std::string out;
    std::thread t([&] {
        out = runCommand(cmd, status);
        done = true;
    });
    VpPumpUntilFn([&] { return done.load(); }, 20000);
    t.join();
    pump(100);
    return out;
}

// Whether the tests run on xcb (under a private Xvfb, under_xcb.sh), where the window system's
// own tools can be used.
inline bool onXcb() {
    const char* p = getenv("QT_QPA_PLATFORM");
    return p && std::string(p) == "xcb";
}

struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM w;
    LPARAM l;
};

// Runs `a` from inside the modal loop that runs next, once its dialog is up: a thread timer
// that the loop itself dispatches.
inline std::function<void()>& pendingAction() {
    static std::function<void()> a;
    return a;
}
inline void CALLBACK runPendingAction(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    auto a = std::move(pendingAction());
    if (a)
        a();
}
inline void soon(std::function<void()> a) {
    pendingAction() = std::move(a);
    SetTimer(nullptr, 0, 30, runPendingAction);
}

} // namespace vptest
