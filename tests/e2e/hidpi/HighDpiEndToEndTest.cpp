// The main window on a high-DPI screen, as a user compares it with the same window at 1x: the
// window playing a sample recording through the real Tarnwell.so, stopped on its first
// picture, is shot once in this process at 1x and once in a child process of this executable
// for each other screen (QT_SCALE_FACTOR, a screen's DPI): Qt's scale is fixed before its
// application object exists. At 2x every coordinate the program and the layer report is the
// same as at 1x, as is the frame saved as a bitmap; every control shows at twice its place and
// size, the button images are the 36 x 36 ones, the status texts are drawn at the screen's
// resolution and fit their rectangles, and the picture is scaled once, to the device pixels:
// its edges stay sharp.
#include "ModalRun.h"
#include "ProgramFolder.h"
#include "ShownFrame.h"
#include "framecode.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace vimbra::test;

namespace {

namespace fs = std::filesystem;

constexpr const char* kShotVariable = "VIMBRA_HIDPI_SHOT";

// What the window shows and reports, stopped on its first picture.
struct Shot {
    int scale = 0;      // GetDpiForWindow / 96
    int64_t frame = -1; // the frame the picture shows
    RECT video{};       // the video window's client area (main window's client coordinates)
    std::map<std::string, RECT> labels; // the status texts' rectangles
    struct Button {
        int image;
        RECT rc; // the button (main window's client coordinates)
    };
    std::vector<Button> buttons; // the enabled buttons drawn up (neither checked nor pressed)
    std::vector<RECT> controls;  // every child window but the video, in the main window
    // Everything that must not change with the scale, as text: what is measured in logical
    // pixels, and the frame saved as a bitmap (the recording's own pixels).
    std::vector<std::string> logical;
    int cx = 0, cy = 0;
    std::vector<uint8_t> px; // the client area as shown, device pixels, BGRA

    const uint8_t* at(int x, int y) const { return &px[(size_t(y) * size_t(cx) + size_t(x)) * 4]; }
};

std::string Text(const RECT& rc) {
    return std::to_string(rc.left) + " " + std::to_string(rc.top) + " " + std::to_string(rc.right) +
           " " + std::to_string(rc.bottom);
}

RECT InClient(CWnd& dlg, HWND h, RECT rc, bool client) {
    if (client) {
        ::ClientToScreen(h, reinterpret_cast<POINT*>(&rc.left));
        ::ClientToScreen(h, reinterpret_cast<POINT*>(&rc.right));
    }
    ::ScreenToClient(dlg.GetSafeHwnd(), reinterpret_cast<POINT*>(&rc.left));
    ::ScreenToClient(dlg.GetSafeHwnd(), reinterpret_cast<POINT*>(&rc.right));
    return rc;
}

// Every window below h: its id, its place in the main window, its client size.
void Windows(CWnd& dlg, HWND h, HWND hVideo, Shot& shot) {
    for (HWND c = ::GetWindow(h, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        RECT rcWindow, rcClient;
        ::GetWindowRect(c, &rcWindow);
        ::GetClientRect(c, &rcClient);
        const RECT place = InClient(dlg, c, rcWindow, false);
        shot.logical.push_back("window " + std::to_string(::GetDlgCtrlID(c)) + " at " +
                               Text(place) + " client " + Text(rcClient) + " visible " +
                               std::to_string(::IsWindowVisible(c)));
        if (::IsWindowVisible(c) && c != hVideo)
            shot.controls.push_back(place);
        Windows(dlg, c, hVideo, shot);
    }
}

void Measure(TestVimbraDlg& dlg, Shot& shot) {
    const HWND hDlg = dlg.GetSafeHwnd();
    shot.scale = int(::GetDpiForWindow(hDlg) / 96);
    shot.frame = ShownFrame(dlg);

    RECT rc;
    ::GetClientRect(hDlg, &rc);
    shot.logical.push_back("client " + Text(rc));
    const HDC hdc = ::GetDC(hDlg);
    shot.logical.push_back("dpi " + std::to_string(::GetDeviceCaps(hdc, LOGPIXELSY)));
    SIZE size{};
    ::GetTextExtentPoint32A(hdc, "Воспроизведение", -1, &size);
    shot.logical.push_back("text " + std::to_string(size.cx) + " " + std::to_string(size.cy));
    ::ReleaseDC(hDlg, hdc);
    for (int index : {SM_CXVSCROLL, SM_CYHSCROLL, SM_CXEDGE, SM_CXICON, SM_CXSMICON})
        shot.logical.push_back("metric " + std::to_string(index) + " " +
                               std::to_string(::GetSystemMetrics(index)));
    // What Qt's own parts measure: its menu bar's height (its font) and its style's slider.
    shot.logical.push_back("qt menu " + std::to_string(::GetSystemMetrics(SM_CYMENU)));

    const HWND hVideo = dlg.m_Video.GetSafeHwnd();
    ::GetClientRect(hVideo, &rc);
    shot.video = InClient(dlg, hVideo, rc, true);
    Windows(dlg, hDlg, hVideo, shot);

    for (auto [name, label] : {std::pair<const char*, const CTextLabel*>{"time", &dlg.m_TimeLabel},
                               {"state", &dlg.m_StateLabel},
                               {"speed", &dlg.m_SpeedLabel}}) {
        shot.labels[name] = label->GetBounds();
        shot.logical.push_back(std::string("label ") + name + " " + Text(label->GetBounds()));
    }

    RECT thumb{};
    dlg.m_Slider.GetThumbRect(&thumb);
    shot.logical.push_back("qt thumb " + Text(thumb));

    CToolBarCtrl& bar = dlg.m_ToolBar.GetToolBarCtrl();
    for (UINT id : {ID_BTN_PLAY, ID_BTN_PAUSE, ID_BTN_STOP, ID_BTN_SPEED_DOWN, ID_BTN_SPEED_UP,
                    ID_BTN_STEP_BACK, ID_BTN_STEP_FORWARD, ID_BTN_SAVE_FRAME, ID_BTN_PRINT_FRAME,
                    ID_BTN_SOUND}) {
        TBBUTTONINFO info{};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_IMAGE | TBIF_STATE;
        bar.SendMessage(TB_GETBUTTONINFO, id, reinterpret_cast<LPARAM>(&info));
        RECT rcButton{};
        bar.SendMessage(TB_GETRECT, id, reinterpret_cast<LPARAM>(&rcButton));
        shot.logical.push_back("button " + std::to_string(id) + " " + Text(rcButton));
        if ((info.fsState & TBSTATE_ENABLED) &&
            !(info.fsState & (TBSTATE_CHECKED | TBSTATE_PRESSED)))
            shot.buttons.push_back({info.iImage, InClient(dlg, bar.GetSafeHwnd(), rcButton, true)});
    }

    VpGetWindowPixels(hDlg, nullptr, 0, &shot.cx, &shot.cy);
    shot.px.resize(size_t(shot.cx) * size_t(shot.cy) * 4);
    if (!VpGetWindowPixels(hDlg, shot.px.data(), int(shot.px.size()), &shot.cx, &shot.cy))
        shot.px.clear();
}

std::string g_stSaveAs;
LPCSTR AnswerSave(const VP_FILEDIALOGREQUEST*, void*) {
    return g_stSaveAs.c_str();
}

// Pauses, saves the frame shown as a bitmap, as the button does, and notes its size and
// whether it holds the frame shown.
void SaveFrame(TestVimbraDlg& dlg, Shot& shot) {
    dlg.SendMessage(WM_COMMAND, ID_BTN_PAUSE);
    int64_t nShown = -1;
    VpPumpUntilFn(
        [&] {
            const int64_t n = ShownFrame(dlg);
            const bool bSteady = n >= 0 && n == nShown;
            nShown = n;
            return bSteady;
        },
        5000);
    g_stSaveAs = (fs::current_path() / "frame").string();
    VpSetFileDialogResponder(&AnswerSave, nullptr);
    dlg.SendMessage(WM_COMMAND, ID_BTN_SAVE_FRAME);
    VpSetFileDialogResponder(nullptr, nullptr);
    framecode::Bitmap bmp;
    if (framecode::loadBmp(g_stSaveAs + ".bmp", bmp))
        shot.logical.push_back("saved " + std::to_string(bmp.width) + " " +
                               std::to_string(bmp.height) + " the frame shown " +
                               std::to_string(framecode::read(bmp.image()) == nShown));
    else
        shot.logical.push_back("saved nothing");
}

// The window on the sample, stopped on its first picture; false when it never showed one.
bool TakeShot(Shot& shot) {
    CommandLineRecording start(VIMBRA_E2E_HIDPI_MPG);
    bool bShown = false;
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        EndDialogAtExit endAtExit{dlg};
        if (dlg.m_nState != STATE_PLAYING ||
            !VpPumpUntilFn([&] { return ShownFrame(dlg) >= 0; }, 10000))
            return;
        SaveFrame(dlg, shot);
        dlg.SendMessage(WM_COMMAND, ID_BTN_STOP);
        bShown = VpPumpUntilFn([&] { return ShownFrame(dlg) == 0; }, 10000);
        Settle();
        Measure(dlg, shot);
    });
    dlg.m_nWatchdogMs = 60000;
    dlg.Run();
    return bShown && !shot.px.empty();
}

bool WriteShot(const char* path) {
    Shot shot;
    if (!TakeShot(shot))
        return false;
    std::ofstream out(path, std::ios::binary);
    out << "scale " << shot.scale << "\nframe " << shot.frame << "\nvideo " << Text(shot.video)
        << "\n";
    for (const auto& [name, rc] : shot.labels)
        out << "label " << name << " " << Text(rc) << "\n";
    for (const auto& b : shot.buttons)
        out << "button " << b.image << " " << Text(b.rc) << "\n";
    for (const auto& rc : shot.controls)
        out << "control " << Text(rc) << "\n";
    for (const auto& line : shot.logical)
        out << "logical " << line << "\n";
    out << "pixels " << shot.cx << " " << shot.cy << "\n";
    out.write(reinterpret_cast<const char*>(shot.px.data()), std::streamsize(shot.px.size()));
    return bool(out);
}

RECT ReadRect(std::istream& in) {
    RECT rc{};
    in >> rc.left >> rc.top >> rc.right >> rc.bottom;
    return rc;
}

bool ReadShot(const std::string& path, Shot& shot) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string key;
        ls >> key;
        if (key == "scale")
            ls >> shot.scale;
        else if (key == "frame")
            ls >> shot.frame;
        else if (key == "video")
            shot.video = ReadRect(ls);
        else if (key == "label") {
            std::string name;
            ls >> name;
            shot.labels[name] = ReadRect(ls);
        } else if (key == "button") {
            Shot::Button b{};
            ls >> b.image;
            b.rc = ReadRect(ls);
            shot.buttons.push_back(b);
        } else if (key == "control")
            shot.controls.push_back(ReadRect(ls));
        else if (key == "logical")
            shot.logical.push_back(line.substr(8));
        else if (key == "pixels") {
            ls >> shot.cx >> shot.cy;
            shot.px.resize(size_t(shot.cx) * size_t(shot.cy) * 4);
            in.read(reinterpret_cast<char*>(shot.px.data()), std::streamsize(shot.px.size()));
            return bool(in);
        }
    }
    return false;
}

// A screen the window is shown on: the environment that makes it, and the scale it gives.
struct Screen {
    const char* pszName;
    const char* pszScaleFactor; // QT_SCALE_FACTOR, or null
    int nDpi;                   // the offscreen screen's logical DPI
    int nScale;
};

// Between the steps Qt's own parts (its fonts, its style's metrics) follow the screen's DPI
// when that rounds down to 1x, since Qt does not scale at all then; the program's do not.
std::vector<std::string> Measured(const Shot& shot, const Screen& screen) {
    std::vector<std::string> lines;
    for (const auto& line : shot.logical)
        if (screen.nDpi == 96 * screen.nScale || screen.nScale > 1 || line.rfind("qt ", 0) != 0)
            lines.push_back(line);
    return lines;
}

void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.pszName;
}

const Screen kScreens[] = {
    {"QtScaleFactor2", "2", 96, 2},
    {"Dpi192", nullptr, 192, 2},
    {"Dpi144RoundsDown", nullptr, 144, 1},
    {"Dpi240RoundsDown", nullptr, 240, 2},
    {"QtScaleFactor2_5InWholeSteps", "2.5", 96, 2},
};

// The window shot by a child process on that screen (once per screen and process).
const Shot& ShotOn(const Screen& screen) {
    static std::map<std::string, Shot> shots;
    if (auto it = shots.find(screen.pszName); it != shots.end())
        return it->second;
    Shot& shot = shots[screen.pszName];
    const fs::path dir = fs::temp_directory_path() / ("vimbra-hidpi-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path config = dir / (std::string(screen.pszName) + ".json");
    std::ofstream(config) << "{\"synchronousWindowSystemEvents\": false, "
                             "\"windowFrameMargins\": false, \"screens\": [{\"name\": \"hidpi\", "
                             "\"x\": 0, \"y\": 0, \"width\": 2560, \"height\": 2048, "
                             "\"logicalDpi\": "
                          << screen.nDpi << ", \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n";
    const fs::path out = dir / (std::string(screen.pszName) + ".shot");

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string s = *e;
        if (s.rfind("QT_SCALE_FACTOR=", 0) != 0 && s.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
            s.rfind(kShotVariable, 0) != 0)
            env.push_back(s);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen:configfile=" + config.string());
    if (screen.pszScaleFactor)
        env.push_back(std::string("QT_SCALE_FACTOR=") + screen.pszScaleFactor);
    env.push_back(std::string(kShotVariable) + "=" + out.string());
    std::vector<char*> envp;
    for (auto& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    char* argv[] = {self.data(), nullptr};
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) == 0)
        waitpid(pid, &status, 0);
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0) || !ReadShot(out.string(), shot))
        shot = Shot{};
    std::error_code ec;
    fs::remove_all(dir, ec);
    return shot;
}

const Shot& ShotAt1x() {
    static Shot shot;
    static bool taken = TakeShot(shot);
    (void)taken;
    return shot;
}

// The share of the device pixels of rc (logical, scaled by s) whose colour is, within
// tolerance, that of the logical pixel they stand for at 1x.
double Agreement(const Shot& one, const Shot& two, const RECT& rc) {
    const int s = two.scale;
    int n = 0, same = 0;
    for (int y = rc.top * s; y < rc.bottom * s && y < two.cy; ++y)
        for (int x = rc.left * s; x < rc.right * s && x < two.cx; ++x) {
            if (x / s >= one.cx || y / s >= one.cy || x < 0 || y < 0)
                continue;
            const uint8_t* a = two.at(x, y);
            const uint8_t* b = one.at(x / s, y / s);
            ++n;
            same += std::abs(a[0] - b[0]) <= 40 && std::abs(a[1] - b[1]) <= 40 &&
                    std::abs(a[2] - b[2]) <= 40;
        }
    return n ? double(same) / n : 0.0;
}

// The bounding box of the light pixels (a status text's ink on its black) in rc, device
// pixels of the shot; empty when there are none.
RECT Ink(const Shot& shot, const RECT& rc) {
    const int s = shot.scale;
    RECT ink{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int y = rc.top * s; y < rc.bottom * s; ++y)
        for (int x = rc.left * s; x < rc.right * s; ++x) {
            const uint8_t* p = shot.at(x, y);
            if (std::max({p[0], p[1], p[2]}) > 96) {
                ink.left = std::min<LONG>(ink.left, x);
                ink.top = std::min<LONG>(ink.top, y);
                ink.right = std::max<LONG>(ink.right, x + 1);
                ink.bottom = std::max<LONG>(ink.bottom, y + 1);
            }
        }
    return ink.left <= ink.right ? ink : RECT{};
}

// Of the 2 x 2 blocks of device pixels in rc that hold ink, the share whose four pixels differ:
// none when a text drawn at 1x was enlarged, many when it was drawn at the device's resolution.
double FineBlocks(const Shot& shot, const RECT& ink) {
    int n = 0, fine = 0;
    for (int y = ink.top & ~1; y + 1 < ink.bottom; y += 2)
        for (int x = ink.left & ~1; x + 1 < ink.right; x += 2) {
            int lo = 255, hi = 0;
            for (int k = 0; k < 4; ++k) {
                const uint8_t* p = shot.at(x + (k & 1), y + (k >> 1));
                lo = std::min<int>(lo, p[1]);
                hi = std::max<int>(hi, p[1]);
            }
            if (hi > 96) {
                ++n;
                fine += hi - lo > 24;
            }
        }
    return n ? double(fine) / n : 0.0;
}

// Along rows through the frame code's cells (black and white, placed by fractions of the
// picture): the average number of device pixels between a dark and a light one at an edge.
double EdgeWidth(const Shot& shot) {
    const int s = shot.scale;
    const int x0 = shot.video.left * s, w = (shot.video.right - shot.video.left) * s;
    const int y0 = shot.video.top * s, h = (shot.video.bottom - shot.video.top) * s;
    int edges = 0, between = 0;
    for (double fy : {0.88, 0.90, 0.92}) {
        const int y = y0 + int(fy * h);
        int run = 0, last = -1; // last: 0 dark, 1 light
        for (int x = x0 + int(0.05 * w); x < x0 + int(0.95 * w); ++x) {
            const uint8_t* p = shot.at(x, y);
            const int luma = (p[0] + p[1] + p[2]) / 3;
            const int level = luma < 64 ? 0 : luma > 192 ? 1 : -1;
            if (level < 0) {
                ++run;
                continue;
            }
            if (last >= 0 && level != last) {
                ++edges;
                between += run;
            }
            last = level;
            run = 0;
        }
    }
    return edges ? double(between) / edges : 1e9;
}

// Of the picture's pixel pairs (2k, 2k + 1) across each row, the share whose two differ: none
// when a 1x picture was enlarged pixel for pixel.
double PairsThatDiffer(const Shot& shot) {
    const int s = shot.scale;
    int n = 0, differ = 0;
    for (int y = shot.video.top * s; y < shot.video.bottom * s; ++y)
        for (int x = shot.video.left * s; x + 1 < shot.video.right * s; x += 2) {
            const uint8_t *a = shot.at(x, y), *b = shot.at(x + 1, y);
            ++n;
            differ += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
        }
    return n ? double(differ) / n : 0.0;
}

class HighDpi : public testing::TestWithParam<Screen> {};

// What the program computes stays in logical pixels at every scale; only the device pixels
// grow, by the screen's DPI / 96 rounded down (QT_SCALE_FACTOR in whole steps).
TEST_P(HighDpi, LogicalPixelsStayAndTheDevicePixelsScale) {
    const Shot& one = ShotAt1x();
    ASSERT_FALSE(one.px.empty()) << "the window at 1x never showed the sample's first picture";
    ASSERT_EQ(one.scale, 1);
    const Shot& shot = ShotOn(GetParam());
    ASSERT_FALSE(shot.px.empty()) << "the child process showed no picture";
    EXPECT_EQ(shot.scale, GetParam().nScale);
    EXPECT_EQ(Measured(shot, GetParam()), Measured(one, GetParam()));
    EXPECT_EQ(shot.cx, one.cx * shot.scale);
    EXPECT_EQ(shot.cy, one.cy * shot.scale);
    EXPECT_EQ(shot.frame, one.frame) << "the picture's frame code reads differently";
}

INSTANTIATE_TEST_SUITE_P(Screens, HighDpi, testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.pszName); });

class TwiceAsSharp : public testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        ASSERT_FALSE(ShotAt1x().px.empty());
        ASSERT_FALSE(ShotOn(GetParam()).px.empty());
        ASSERT_EQ(ShotOn(GetParam()).scale, 2);
    }
};

// Each control shows at twice its place and size: its device pixels are, but for the
// antialiased edges of texts and shapes, those of the 1x window enlarged.
TEST_P(TwiceAsSharp, EveryControlAtTwiceItsPlace) {
    const Shot& one = ShotAt1x();
    const Shot& two = ShotOn(GetParam());
    ASSERT_GE(one.controls.size(), 5u);
    for (const RECT& rc : one.controls)
        EXPECT_GE(Agreement(one, two, rc), 0.95) << "control at " << Text(rc);
}

// The button images are the 36 x 36 ones at 2x (the 18 x 18 ones at 1x), drawn pixel for pixel
// at the centre of their buttons.
TEST_P(TwiceAsSharp, ButtonImagesAtTheScreensResolution) {
    for (const Shot* shot : {&ShotAt1x(), &ShotOn(GetParam())}) {
        const int s = shot->scale;
        framecode::Bitmap strip;
        ASSERT_TRUE(framecode::loadBmp(
            std::string(VIMBRA_RES_DIR) + (s == 1 ? "/buttons.bmp" : "/buttons36.bmp"), strip));
        const int cell = 18 * s;
        ASSERT_EQ(strip.height, cell);
        ASSERT_GE(shot->buttons.size(), 5u);
        for (const auto& b : shot->buttons) {
            const int x0 = (b.rc.left + (b.rc.right - b.rc.left - 18) / 2) * s;
            const int y0 = (b.rc.top + (b.rc.bottom - b.rc.top - 18) / 2) * s;
            int wrong = 0, drawn = 0;
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < cell; ++x) {
                    const int row = strip.bottomUp ? strip.height - 1 - y : y;
                    const uint8_t* want = &strip.pixels[size_t(row) * size_t(strip.stride) +
                                                        size_t(b.image * cell + x) * 3];
                    if (want[0] == 255 && want[1] == 0 && want[2] == 255)
                        continue; // the transparent colour
                    const uint8_t* got = shot->at(x0 + x, y0 + y);
                    ++drawn;
                    wrong += got[0] != want[0] || got[1] != want[1] || got[2] != want[2];
                }
            EXPECT_GT(drawn, 0);
            EXPECT_EQ(wrong, 0) << "image " << b.image << " at " << s << "x: " << wrong << " of "
                                << drawn << " pixels differ";
        }
    }
}

// The status texts are drawn at the screen's resolution, twice as large as at 1x, and inside
// their rectangles: nothing is cut at an edge.
TEST_P(TwiceAsSharp, StatusTextsSharpAndInsideTheirRectangles) {
    const Shot& one = ShotAt1x();
    const Shot& two = ShotOn(GetParam());
    for (const auto& [name, rc] : one.labels) {
        const RECT ink1 = Ink(one, rc), ink2 = Ink(two, rc);
        ASSERT_LT(ink1.left, ink1.right) << name << " shows no text at 1x";
        ASSERT_LT(ink2.left, ink2.right) << name << " shows no text at 2x";
        // Inside: no ink on the rectangle's outermost device pixels.
        EXPECT_GT(ink2.left, rc.left * 2) << name;
        EXPECT_GT(ink2.top, rc.top * 2) << name;
        EXPECT_LT(ink2.right, rc.right * 2) << name;
        EXPECT_LT(ink2.bottom, rc.bottom * 2) << name;
        // In proportion: the text's extent doubled, within the glyphs' antialiasing.
        EXPECT_NEAR(ink2.right - ink2.left, 2 * (ink1.right - ink1.left), 4) << name;
        EXPECT_NEAR(ink2.bottom - ink2.top, 2 * (ink1.bottom - ink1.top), 4) << name;
        EXPECT_GT(FineBlocks(two, ink2), 0.25) << name << " is an enlarged 1x text";
    }
}

// The picture is scaled once, to the window's device pixels: the frame code's cell edges are
// about as narrow in device pixels as at 1x (a smoothly enlarged 1x picture's are a pixel
// wider), and the picture has detail in every device pixel (an enlarged one has pairs).
TEST_P(TwiceAsSharp, PictureEdgesSharp) {
    const double one = EdgeWidth(ShotAt1x()), two = EdgeWidth(ShotOn(GetParam()));
    EXPECT_LT(two, one + 0.75) << "edges " << one << " px wide at 1x, " << two << " at 2x";
    EXPECT_GT(PairsThatDiffer(ShotOn(GetParam())), 0.2);
}

const Screen kTwice[] = {kScreens[0], kScreens[1]};
INSTANTIATE_TEST_SUITE_P(Screens, TwiceAsSharp, testing::ValuesIn(kTwice),
                         [](const auto& info) { return std::string(info.param.pszName); });

} // namespace

// A child process started with the shot's path in the environment shoots the window there and
// ends; otherwise the tests run. Each process works in a private temporary folder, so that
// the Settings.dat the window writes when it ends never reaches another.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::string stFolder = (fs::temp_directory_path() / "vimbra-test-XXXXXX").string();
    if (mkdtemp(stFolder.data()) == nullptr)
        return 2;
    fs::current_path(stFolder);
    VpInitialize(argc, argv);
    const char* pszShot = getenv(kShotVariable);
    const int nResult = pszShot ? (WriteShot(pszShot) ? 0 : 1) : RUN_ALL_TESTS();
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(stFolder, ec);
    return nResult;
}
