#include "WindowSink.h"

#include "DecoderBlocks.h"

#include <algorithm>
#include <atomic>

namespace vimbra::engine {

namespace {

class WindowSink final : public FrameSink {
public:
    WindowSink(HWND video, HWND main) : m_video(video), m_main(main) {}

    // The window's client area in device pixels: on a high-DPI screen the picture is scaled
    // once, to the pixels the screen shows, and copied 1:1 by the layer.
    bool targetSize(int& width, int& height) override {
        RECT rc{};
        // The window's size is read for every picture, so resizing takes effect at once.
        if (!GetClientRect(m_video, &rc))
            return false;
        const int scale = std::max(1, (int)GetDpiForWindow(m_video) / 96);
        m_scale.store(scale, std::memory_order_relaxed);
        width = (rc.right - rc.left) * scale;
        height = (rc.bottom - rc.top) * scale;
        return width > 0 && height > 0;
    }

    int pixelRatio() override { return m_scale.load(std::memory_order_relaxed); }

    void draw(const uint8_t* pixels, int width, int height) override {
        HDC dc = GetDC(m_video);
        if (!dc)
            return;
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = width;
        bmi.bmiHeader.biHeight = -height; // top-down rows
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        // The destination in logical pixels, the source at the device size: a plain copy.
        const int scale = m_scale.load(std::memory_order_relaxed);
        StretchDIBits(dc, 0, 0, (width + scale - 1) / scale, (height + scale - 1) / scale, 0, 0,
                      width, height, pixels, &bmi, DIB_RGB_COLORS, SRCCOPY);
        ReleaseDC(m_video, dc);
    }

    void playEnded() override { post(WM_PLAY_END); }
    void playFailed() override { post(WM_PLAY_ERROR); }

private:
    // Posted, never sent: the UI thread may be waiting on this library. To the main window
    // when the video window is gone.
    void post(UINT message) {
        if (!PostMessageA(m_video, message, 0, 0) && m_main)
            PostMessageA(m_main, message, 0, 0);
    }

    HWND m_video;
    HWND m_main;
    std::atomic<int> m_scale{1}; // device pixels per logical one, as targetSize last read it
};

} // namespace

std::unique_ptr<FrameSink> makeWindowSink(HWND video, HWND main, const RECT&) {
    // The engine's diagnostics go to the layer's one channel (stderr with VIMBRA_TRACE
    // set, nowhere otherwise).
    setTraceHook(&OutputDebugStringA);
    // The rectangle given at open is only a snapshot; the window's own is read per picture.
    return std::make_unique<WindowSink>(video, main);
}

} // namespace vimbra::engine
