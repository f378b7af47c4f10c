// A process whose first call into the layer comes from a thread of its own, before the main
// thread has started it, as a plug-in's thread might. Prints what the calls returned; the main
// thread then starts the layer and shows that it works there.
#include <winapi.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include <unistd.h>

int main() {
    alarm(10); // a call waiting for a UI thread that is gone is a failure, not a stuck test
    HWND window = nullptr;
    UINT_PTR timer = 0;
    BOOL posted = FALSE;
    HFONT font = nullptr;
    std::thread early([&] {
        window = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
        timer = SetTimer(nullptr, 0, 100, nullptr);
        posted = PostMessageA(nullptr, WM_USER, 0, 0);
        font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
    });
    early.join();
    printf("thread: window=%d timer=%d posted=%d font=%d\n", window != nullptr, timer != 0, posted,
           font != nullptr);

    // A plug-in thread keeps posting while the main thread starts the layer.
    std::atomic<bool> stop{false};
    std::thread plugin([&] {
        while (!stop)
            PostMessageA(nullptr, WM_NULL, 0, 0);
    });
    HWND main = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
    stop = true;
    plugin.join();
    BOOL got = FALSE;
    std::thread later([&] { PostMessageA(main, WM_USER + 1, 7, 0); });
    later.join();
    MSG m{};
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.hwnd == main && m.message == WM_USER + 1 && m.wParam == 7)
            got = TRUE;
    printf("main: window=%d message=%d\n", main != nullptr, got);
    return 0;
}
