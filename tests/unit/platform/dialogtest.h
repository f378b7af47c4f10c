// Helpers of the dialog controls' tests: the application's own loop, and under a real X
// server (DialogControls.UnderXcb) xdotool as the user's keyboard and mouse.
#pragma once

#include "testutil.h"

#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include <unistd.h>

namespace vptest {

// Runs the loop as CWinApp::Run does (GetMessage, PreTranslateMessage first) until cond holds;
// a thread timer wakes it to look.
inline bool runAppLoopUntil(const std::function<bool()>& cond, DWORD ms = 2000) {
    CWinThread thread;
    DWORD end = GetTickCount() + ms;
    UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
    MSG m;
    while (!cond() && GetTickCount() < end && GetMessageA(&m, nullptr, 0, 0)) {
        if (!thread.PreTranslateMessage(&m)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    KillTimer(nullptr, timer);
    return cond();
}

inline bool onX() {
    const char* p = getenv("QT_QPA_PLATFORM");
    return p && std::string(p) == "xcb" && getenv("DISPLAY");
}

// Runs xdotool with these arguments while the loop runs as the application's does; returns
// what it printed.
inline std::string xdo(const std::string& args) {
    std::string out;
    std::atomic<bool> done{false};
    std::thread t([&] {
        int status = 0;
        out = runCommand("timeout 10 xdotool " + args + " 2>&1", &status);
        done = true;
    });
    runAppLoopUntil([&] { return done.load(); }, 15000);
    t.join();
    runAppLoopUntil([] { return false; }, 150); // the events it caused
    return out;
}

// The X window of a top-level window, found by a caption of its own.
inline std::string xWindowOf(HWND h) {
    std::string name = "vp-x-" + std::to_string(getpid()) + "-" + std::to_string(GetTickCount());
    SetWindowTextA(h, name.c_str());
    std::string id = xdo("search --sync --name '^" + name + "$'");
    id.erase(id.find_first_not_of("0123456789") == std::string::npos
                 ? id.size()
                 : id.find_first_not_of("0123456789"));
    return id;
}

// Clicks the middle of a control with the real pointer.
inline void xClick(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    xdo("mousemove " + std::to_string((r.left + r.right) / 2) + " " +
        std::to_string((r.top + r.bottom) / 2) + " click 1");
}

// The colour of a screen pixel as the X server shows it.
inline COLORREF xPixel(int x, int y) {
    int status = 0;
    std::string out = runCommand("import -window root -crop 1x1+" + std::to_string(x) + "+" +
                                     std::to_string(y) + " -depth 8 txt:- 2>/dev/null",
                                 &status);
    unsigned r = 0, g = 0, b = 0;
    size_t at = out.rfind('#'); // after the header line's own
    if (at == std::string::npos || sscanf(out.c_str() + at + 1, "%02x%02x%02x", &r, &g, &b) != 3)
        return 0xFFFFFFFF;
    return RGB(r, g, b);
}

} // namespace vptest
