// The real Tarnwell.so and zelkor.so, loaded as the program loads them, drawing into a
// platform window (offscreen backend). What is checked is what the window shows, and the
// messages the window is posted.
#include "DecoderBlocks.h"
#include "PluginHost.h"
#include "PluginTestSupport.h"
#include "WindowSink.h"
#include "framecode.h"
#include "vp_test.h"
#include "winapi.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

struct Plugin {
    const char* name;
    std::string library;
    std::string recording;
    int width, height, frames;
};

void PrintTo(const Plugin& p, std::ostream* os) {
    *os << p.name;
}

std::atomic<int> g_playEnds{0};
// The windows WM_PLAY_ERROR was posted to, in order (the UI thread's alone).
std::vector<HWND> g_playErrors;

LRESULT CALLBACK videoProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PLAY_END) {
        ++g_playEnds;
        return 0;
    }
    if (msg == WM_PLAY_ERROR) {
        g_playErrors.push_back(hWnd);
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

class WindowTest : public ::testing::TestWithParam<Plugin> {
protected:
    static void SetUpTestSuite() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = videoProc;
        wc.lpszClassName = "VimbraPluginTestVideo";
        RegisterClassA(&wc);
    }

    void SetUp() override {
        g_playEnds = 0;
        g_playErrors.clear();
        m_main = CreateWindowExA(0, "VimbraPluginTestVideo", "main", WS_VISIBLE, 0, 0, 500, 400,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_main);
        m_video = CreateWindowExA(0, "VimbraPluginTestVideo", "", WS_CHILD | WS_VISIBLE, 10, 10,
                                  360, 288, m_main, nullptr, nullptr, nullptr);
        ASSERT_TRUE(m_video);
        VpPumpUntil(nullptr, nullptr, 500);

        m_lib = dlopen(GetParam().library.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(m_lib) << dlerror();
#define BIND(name)                                                                                 \
    m_ep[#name] = reinterpret_cast<DecoderEntryPoint>(dlsym(m_lib, #name));                        \
    ASSERT_TRUE(m_ep[#name]) << #name;
        DECODER_ENTRY_POINTS(BIND)
#undef BIND
    }

    void TearDown() override {
        if (m_lib)
            call("FileClose", &m_tag);
        if (m_video)
            DestroyWindow(m_video);
        if (m_main)
            DestroyWindow(m_main);
        VpPumpUntil(nullptr, nullptr, 200);
        // The library stays loaded, as the program keeps it to the end.
    }

    int32_t call(const char* name, void* block) {
        return m_ep.at(name)(block);
    }

    int32_t open() {
        FileOpenBlock b{};
        b.pszPath = GetParam().recording.c_str();
        b.hVideoWnd = m_video;
        b.hMainWnd = m_main;
        GetClientRect(m_video, &b.rcVideo);
        b.nOne = 1;
        b.tag = m_tag;
        return call("FileOpen", &b);
    }

    // The frame number the video window shows, -1 when none can be read.
    int64_t shown() {
        int cx = 0, cy = 0;
        VpGetWindowPixels(m_video, nullptr, 0, &cx, &cy);
        if (cx <= 0 || cy <= 0)
            return -1;
        std::vector<uint8_t> px(size_t(cx) * size_t(cy) * 4);
        if (!VpGetWindowPixels(m_video, px.data(), int(px.size()), &cx, &cy))
            return -1;
        return framecode::read({px.data(), cx, cy, cx * 4, framecode::PixelFormat::Bgra32});
    }

    // Pumps the loop until the window shows frame.
    bool shows(int64_t frame, DWORD timeoutMs = 5000) {
        return VpPumpUntilFn([&] { return shown() == frame; }, timeoutMs);
    }

    DecoderTag m_tag{0, 1};
    HWND m_main = nullptr;
    HWND m_video = nullptr;
    void* m_lib = nullptr;
    std::map<std::string, DecoderEntryPoint> m_ep;
};

TEST_P(WindowTest, PlaysIntoTheWindowAndPostsTheEnd) {
    ASSERT_EQ(open(), DECODER_OK);
    EXPECT_TRUE(shows(0));
    EXPECT_EQ(call("DLL_GetFileLengthSec", &m_tag), 10);

    EXPECT_EQ(call("StepForward", &m_tag), DECODER_OK);
    EXPECT_TRUE(shows(1));
    SetPlayedTimeBlock seek{m_tag, 4000};
    call("DLL_SetPlayedFileTime", &seek);
    EXPECT_TRUE(shows(100));
    EXPECT_EQ(call("DLL_GetPlayedFileTime", &m_tag), 4000);

    EnableAudioBlock sound{{1, {}}, m_tag, {1, {}}};
    call("EnableAudio", &sound);
    seek.iTimeMs = 9400;
    call("DLL_SetPlayedFileTime", &seek);
    PlayBlock play{1.0f, m_video, m_tag};
    call("Play", &play);
    EXPECT_TRUE(VpPumpUntilFn([] { return g_playEnds > 0; }, 10000));
    EXPECT_TRUE(shows(GetParam().frames - 1));
    VpPumpUntil(nullptr, nullptr, 300);
    EXPECT_EQ(g_playEnds.load(), 1);

    call("Stop", &m_tag);
    EXPECT_TRUE(shows(0));
}

TEST_P(WindowTest, FollowsTheWindowSizeAndCapturesAtTheRecordingsSize) {
    ASSERT_EQ(open(), DECODER_OK);
    ASSERT_TRUE(shows(0));
    SetWindowPos(m_video, nullptr, 10, 10, 240, 180, SWP_NOZORDER | SWP_NOMOVE);
    VpPumpUntil(nullptr, nullptr, 200);
    RECT rcMain{};
    GetClientRect(m_main, &rcMain);
    RefreshRecBlock refresh{m_video, &rcMain, m_tag};
    EXPECT_EQ(call("DLL_Refresh_Rec", &refresh), DECODER_OK);
    // The code is read at fractions of the window, so it reads only if the picture was
    // scaled to the new client area rather than drawn at the old size.
    EXPECT_TRUE(shows(0));
    int cx = 0, cy = 0;
    VpGetWindowPixels(m_video, nullptr, 0, &cx, &cy);
    EXPECT_EQ(cx, 240);
    EXPECT_EQ(cy, 180);

    SetPlayedTimeBlock seek{m_tag, 2000};
    call("DLL_SetPlayedFileTime", &seek);
    EXPECT_TRUE(shows(50));
    std::string bmp = (std::filesystem::temp_directory_path() /
                       ("vimbra-window-test-" + std::string(GetParam().name) + ".bmp"))
                          .string();
    CaptureBitmapBlock cap{};
    std::snprintf(cap.szPath, sizeof cap.szPath, "%s", bmp.c_str());
    ASSERT_EQ(call("CaptureBitmap", &cap), DECODER_OK);
    framecode::Bitmap b;
    ASSERT_TRUE(framecode::loadBmp(bmp, b));
    EXPECT_EQ(b.width, GetParam().width);
    EXPECT_EQ(b.height, GetParam().height);
    EXPECT_EQ(framecode::read(b.image()), 50);
    std::filesystem::remove(bmp);
}

TEST_P(WindowTest, ClosingDuringPlaybackAgainAndAgain) {
    PlayBlock play{1.0f, m_video, m_tag};
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(open(), DECODER_OK);
        call("Play", &play);
        VpPumpUntil(nullptr, nullptr, DWORD(20 * i));
        EXPECT_EQ(call("FileClose", &m_tag), DECODER_OK);
        EXPECT_EQ(call("FileClose", &m_tag), DECODER_OK);
    }
    EXPECT_EQ(call("CheckState", &m_tag), DECODER_STATE_CLOSED);
    EXPECT_EQ(g_playEnds.load(), 0);
    EXPECT_TRUE(g_playErrors.empty());
    // A window destroyed under an open file: the library draws nothing and survives.
    ASSERT_EQ(open(), DECODER_OK);
    call("Play", &play);
    DestroyWindow(m_video);
    m_video = nullptr;
    VpPumpUntil(nullptr, nullptr, 300);
    EXPECT_EQ(call("FileClose", &m_tag), DECODER_OK);
}

// A library whose engine cannot go on posts WM_PLAY_ERROR once per open file, to the window
// WM_PLAY_END goes to. No file of the real libraries makes their threads fail, so this is the
// libraries' own host and window sink over the real container, with the container's read
// made to fail under the engine.
TEST_P(WindowTest, AnEngineThatCannotGoOnTellsTheWindowOncePerFile) {
    auto faults = std::make_shared<plugintest::Faults>();
    const plugintest::Sample sample =
        GetParam().recording == VIMBRA_TEST_ZLK ? plugintest::zlkSample() : plugintest::mpgSample();
    vimbra::engine::PluginHost host(
        [&](const std::string& path, int& error) -> std::unique_ptr<vimbra::engine::Source> {
            auto inner = plugintest::openSource(sample, path, error);
            if (!inner)
                return nullptr;
            return std::make_unique<plugintest::FailingSource>(std::move(inner), faults);
        },
        &vimbra::engine::makeWindowSink, plugintest::testOptions());
    auto openFile = [&] {
        faults->readsFail = false;
        FileOpenBlock b{};
        b.pszPath = GetParam().recording.c_str();
        b.hVideoWnd = m_video;
        b.hMainWnd = m_main;
        GetClientRect(m_video, &b.rcVideo);
        b.nOne = 1;
        b.tag = m_tag;
        return host.FileOpen(&b);
    };
    // Long enough for a second post to have come.
    auto pumpFor = [](DWORD ms) { VpPumpUntilFn([] { return false; }, ms); };
    auto failAndCallOn = [&] {
        faults->readsFail = true;
        PlayBlock play{1.0f, m_video, m_tag};
        SetPlayedTimeBlock seek{m_tag, 8000};
        EXPECT_EQ(host.DLL_SetPlayedFileTime(&seek), DECODER_ERR_RESOURCE);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(host.Play(&play), DECODER_ERR_RESOURCE);
            EXPECT_EQ(host.StepForward(&m_tag), DECODER_ERR_RESOURCE);
        }
    };

    ASSERT_EQ(openFile(), DECODER_OK);
    failAndCallOn();
    EXPECT_TRUE(VpPumpUntilFn([] { return !g_playErrors.empty(); }, 5000));
    pumpFor(300);
    EXPECT_EQ(g_playErrors, std::vector<HWND>{m_video});
    // Closed after it, the file tells nothing more; the next file is told again.
    EXPECT_EQ(host.FileClose(&m_tag), DECODER_OK);
    ASSERT_EQ(openFile(), DECODER_OK);
    pumpFor(300);
    EXPECT_EQ(g_playErrors.size(), 1u);
    // Without the video window, the main window is told.
    DestroyWindow(m_video);
    m_video = nullptr;
    failAndCallOn();
    EXPECT_TRUE(VpPumpUntilFn([] { return g_playErrors.size() > 1; }, 5000));
    pumpFor(300);
    EXPECT_EQ(g_playErrors, (std::vector<HWND>{g_playErrors.front(), m_main}));
    EXPECT_EQ(g_playEnds.load(), 0);
    EXPECT_EQ(host.FileClose(&m_tag), DECODER_OK);
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, WindowTest,
    ::testing::Values(Plugin{"Tarnwell", VIMBRA_BIN "/Tarnwell.so", VIMBRA_TEST_MPG, 720, 576, 250},
                      Plugin{"zelkor", VIMBRA_BIN "/zelkor.so", VIMBRA_TEST_ZLK, 704, 576, 250}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The platform layer has its own main() for programs; a test brings its own.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    VpInitialize(argc, argv);
    return RUN_ALL_TESTS();
}
