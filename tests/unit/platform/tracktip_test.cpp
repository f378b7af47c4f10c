// Tracking tooltips beside the hover ones, and all the dialog controls together on a real X
// server: the progress bar's position and a tracking tooltip at its point, moved, as the
// screen shows them.
#include "dialogtest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace vptest;

namespace {
// Tool ids, unique only within one owner: a tooltip finds a tool by the pair of owner window and
// id, so later messages need just these two to name it.
constexpr UINT kTrack = 1, kHover = 2;
const char kReadout[] = "x 312  y 127   R 34  G 120  B 200";

// Fills a TOOLINFOA for the tooltip messages below. The struct holds the text pointer as given, so
// the text must outlive the message call. The cast drops const for the sake of the field's type,
// and only messages that read the text may be given a literal.
TOOLINFOA tool(HWND owner, UINT id, UINT flags, LPCSTR text, RECT rc = {}) {
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = flags;
    ti.hwnd = owner;
    ti.uId = id;
    ti.rect = rc;
    ti.lpszText = const_cast<LPSTR>(text);
    return ti;
}

// Reads a tool's text back through the same struct: TTM_GETTEXTA writes into the buffer that
// lpszText points to, so a writable one is passed. The zeroed buffer yields an empty string if
// nothing is written, and texts compared here must fit in 79 bytes plus the NUL.
std::string toolText(HWND tip, HWND owner, UINT id) {
    char buf[80] = {};
    TOOLINFOA ti = tool(owner, id, 0, buf);
    SendMessageA(tip, TTM_GETTEXTA, 0, (LPARAM)&ti);
    return buf;
}
} // namespace

// A tracking tool is shown only by its owner and never on hover; the hover tool beside it
// keeps its behaviour.
TEST(TrackingTip, ShownByItsOwnerAndNeverOnHover) {
    HWND owner = create(WS_POPUP | WS_VISIBLE, 40, 40, 300, 200);
    HWND tip = CreateWindowExA(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                               owner, nullptr, nullptr, nullptr);
    ASSERT_TRUE(tip);
    // The two tools split the 300 by 200 owner by height: y 0 to 99 belongs to the tracking tool,
    // 100 to 199 to the hover one. That is why rest(50) and rest(150) pick a tool by y alone.
    TOOLINFOA track = tool(owner, kTrack, TTF_TRACK | TTF_ABSOLUTE, kReadout, {0, 0, 300, 100});
    TOOLINFOA hover = tool(owner, kHover, 0, "Воспроизведение", {0, 100, 300, 200});
    ASSERT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, (LPARAM)&track));
    ASSERT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, (LPARAM)&hover));
    // The 50 ms delay must stay well below the 200 ms that rest pumps, or the hover tip would not
    // be up yet when it is read.
    SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 50);

    char shown[128] = {};
    // Relays a mouse move at x 150 and the given y, waits past the initial delay and returns the
    // text then on show, or an empty string. The buffer is cleared each time so that an earlier
    // tip's text cannot pass for a new one.
    auto rest = [&](int y) {
        MSG m{owner, WM_MOUSEMOVE, 0, MAKELPARAM(150, y), 0, {}};
        SendMessageA(tip, TTM_RELAYEVENT, 0, (LPARAM)&m);
        pump(200);
        shown[0] = '\0';
        return VpGetShownToolTip(shown, sizeof shown) > 0 ? std::string(shown) : std::string();
    };
    EXPECT_EQ(rest(50), "") << "resting on the tracking tool shows nothing";
    EXPECT_EQ(rest(150), "Воспроизведение") << "the hover tool still shows";

    EXPECT_FALSE(SendMessageA(tip, TTM_TRACKACTIVATE, TRUE, (LPARAM)&hover))
        << "a tool without TTF_TRACK is not tracked";
    // The position is given before activation, so the tip has its point when it first appears.
    SendMessageA(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(100, 100));
    EXPECT_TRUE(SendMessageA(tip, TTM_TRACKACTIVATE, TRUE, (LPARAM)&track));
    // Flags and rectangle are left empty here: owner and id find the tool and only its text
    // changes. The hover tool is read afterwards as well, to show that the update touched one
    // tool.
    TOOLINFOA update = tool(owner, kTrack, 0, "x 0  y 0   R 0  G 0  B 0");
    SendMessageA(tip, TTM_UPDATETIPTEXTA, 0, (LPARAM)&update);
    EXPECT_EQ(toolText(tip, owner, kTrack), "x 0  y 0   R 0  G 0  B 0");
    EXPECT_EQ(toolText(tip, owner, kHover), "Воспроизведение");
    EXPECT_TRUE(SendMessageA(tip, TTM_TRACKACTIVATE, FALSE, (LPARAM)&track));
    DestroyWindow(owner);
}

// ---- all the controls in one dialog under Xvfb ----
namespace {
constexpr UINT kReset = 3001, kCheck = 3002, kField = 3003, kPage = 3004, kBar = 3005;
// Positions and sizes are in dialog units, which scale with the dialog's font, so the test asks
// the created windows for their pixel rectangles instead of computing them from this table.
const VP_DLGITEM kItems[] = {
    {"Button", "Коррекция", 3000, 4, 2, 172, 44, WS_VISIBLE | BS_GROUPBOX, 0},
    {"Edit", "Съешь ещё этих мягких булок", kField, 10, 14, 160, 12,
     WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    {"Button", "Запомнить", kCheck, 10, 30, 80, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
    {"Edit", "", kPage, 4, 50, 172, 40,
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY, WS_EX_CLIENTEDGE},
    {PROGRESS_CLASS, "", kBar, 4, 96, 172, 10, WS_VISIBLE, 0},
    {"Button", "&Сбросить", kReset, 4, 112, 54, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
    {"Button", "OK", IDOK, 66, 112, 54, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    {"Button", "Закрыть", IDCANCEL, 122, 112, 54, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
};
const VP_DLGTEMPLATE kDialogs[] = {
    {9103, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 30, 30, 180, 130, 0, "Все элементы",
     "MS Shell Dlg", 8, kItems, VP_COUNT(kItems)},
};
const VP_RESOURCES kResources = {kDialogs, VP_COUNT(kDialogs), nullptr, 0, nullptr};
} // namespace

TEST(ControlsOnX, TheProgressBarsPositionAndATrackingTipAtItsPointAsTheScreenShowsThem) {
    if (!onX())
        GTEST_SKIP() << "runs under Xvfb (DialogControls.UnderXcb)";
    // Registration comes before Create, which looks up template 9103 by its number. The tables are
    // static, so they stay valid while registered.
    VpRegisterResources(&kResources);
    CDialog dlg(9103);
    ASSERT_TRUE(dlg.Create(9103));
    HWND h = dlg.m_hWnd;
    std::string wid = xWindowOf(h);
    ASSERT_FALSE(wid.empty());
    xdo("windowfocus --sync " + wid);
    SetDlgItemTextA(h, kPage,
                    "Файл: ch03_2026-12-20_14-32-05.mpg\r\nРазмер: 1 048 576 байт\r\n"
                    "Кадров: 1500\r\nПропуски: 2 (самый длинный 00:00:40.000)\r\n"
                    "SHA-256: считается...");
    SendDlgItemMessageA(h, kCheck, BM_SETCHECK, BST_CHECKED, 0);
    HWND bar = GetDlgItem(h, kBar);
    // A range of 0 to 1000 with position 400 gives the four tenths measured on the screen below.
    SendMessageA(bar, PBM_SETRANGE32, 0, 1000);
    SendMessageA(bar, PBM_SETPOS, 400, 0);

    HWND tip = CreateWindowExA(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, h,
                               nullptr, nullptr, nullptr);
    TOOLINFOA ti = tool(h, kTrack, TTF_TRACK | TTF_ABSOLUTE, kReadout);
    SendMessageA(tip, TTM_ADDTOOLA, 0, (LPARAM)&ti);
    // The point is chosen in the dialog's client area but tracking positions are screen
    // coordinates, hence the conversion. TTF_ABSOLUTE asks for the tip at that very point.
    POINT at{40, 60};
    ClientToScreen(h, &at);
    SendMessageA(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
    SendMessageA(tip, TTM_TRACKACTIVATE, TRUE, (LPARAM)&ti);
    // The condition is never true, so the loop runs its full 400 ms and the drawing can reach the
    // X server before pixels are read.
    runAppLoopUntil([] { return false; }, 400);

    const COLORREF info = GetSysColor(COLOR_INFOBK);
    EXPECT_EQ(xPixel(at.x + 2, at.y + 2), info) << "the tip's corner is at the point";
    EXPECT_NE(xPixel(at.x - 2, at.y - 2), info);
    // The bar's inner width filled four tenths, from the left.
    RECT br;
    GetWindowRect(bar, &br);
    // One pixel of border is taken off each side. A bar 260 pixels wide at left 100 has an inner
    // width of 258 and its edge at 100 + 1 + 103 = 204. The pixels at 203 and 205 are then
    // compared, leaving the rounded edge itself out.
    const int inner = br.right - br.left - 2, edge = br.left + 1 + inner * 4 / 10;
    const int y = (br.top + br.bottom) / 2;
    EXPECT_EQ(xPixel(edge - 1, y), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(xPixel(edge + 1, y), GetSysColor(COLOR_WINDOW));
    if (const char* shot = getenv("VP_CONTROLS_SHOT")) {
        int status = 0;
        runCommand(std::string("import -window root ") + shot, &status);
    }

    // Moved, it is at the new point and gone from the old; hidden, it is gone.
    POINT to{at.x + 90, at.y + 40};
    SendMessageA(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(to.x, to.y));
    runAppLoopUntil([] { return false; }, 300);
    EXPECT_EQ(xPixel(to.x + 2, to.y + 2), info);
    EXPECT_NE(xPixel(at.x + 2, at.y + 2), info);
    SendMessageA(tip, TTM_TRACKACTIVATE, FALSE, (LPARAM)&ti);
    runAppLoopUntil([] { return false; }, 300);
    EXPECT_NE(xPixel(to.x + 2, to.y + 2), info);
    DestroyWindow(tip);
    dlg.DestroyWindow();
}
