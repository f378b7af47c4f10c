// What the tests of the "Запись" popup's dialogs share: a day's two fake recordings in a
// recordings folder, the machine in Moscow, and running a check inside a modal dialog (a timer
// of the main window that the dialog's own loop dispatches) with its controls found and
// clicked as a user would.
#pragma once

#include "PlayerSteps.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vimbra::test {

// a.zlk starts 20.12.2026 14:00:00.000 in Moscow, b.zlk 14:05:00.000; 90 s each.
inline constexpr const char* kInfoA = "start=1797764400000 length=90000 pictures=2250";
inline constexpr const char* kInfoB = "start=1797764700000 length=90000";

class Moscow {
public:
    Moscow() {
        const char* psz = std::getenv("TZ");
        m_bHad = psz != nullptr;
        m_stOld = psz ? psz : "";
        setenv("TZ", "MSK-3", 1);
        tzset();
    }
    ~Moscow() {
        if (m_bHad)
            setenv("TZ", m_stOld.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_bHad = false;
    std::string m_stOld;
};

// What runs inside a modal dialog: a timer of the main window, dispatched by the dialog's own
// loop, runs it once. The dialog is cancelled afterwards if the closure left it open.
inline std::function<void()> g_inside;

inline void CALLBACK RunInside(HWND hWnd, UINT, UINT_PTR nID, DWORD) {
    KillTimer(hWnd, nID);
    const std::function<void()> fn = std::move(g_inside);
    g_inside = {};
    if (fn)
        fn();
}

inline void WhileModal(CWnd& owner, std::function<void()> inside) {
    g_inside = std::move(inside);
    SetTimer(owner.GetSafeHwnd(), 0x7E58, 100, &RunInside);
}

// The modal dialog that has the keyboard focus, or whose child has it.
inline HWND ShownDialog() {
    HWND h = GetFocus();
    while (h != nullptr && (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) != 0)
        h = GetParent(h);
    return h;
}

inline std::string ItemText(HWND hDlg, int nID) {
    char sz[1024] = {};
    GetDlgItemTextA(hDlg, nID, sz, sizeof sz);
    return sz;
}

inline std::string WindowTextOf(HWND h) {
    char sz[256] = {};
    GetWindowTextA(h, sz, sizeof sz);
    return sz;
}

inline void Click(HWND hDlg, int nID) {
    const HWND hButton = GetDlgItem(hDlg, nID);
    ASSERT_NE(hButton, nullptr) << nID;
    RECT rc{};
    GetClientRect(hButton, &rc);
    VpMouseClick(hButton, rc.right / 2, rc.bottom / 2, MK_LBUTTON);
    Settle();
}

// Ends a dialog still open at the end of a closure, so that a failed check cannot leave the
// test's loop waiting.
struct CancelAtExit {
    ~CancelAtExit() {
        if (const HWND h = ShownDialog(); h != nullptr && h != hMain)
            SendMessageA(h, WM_COMMAND, IDCANCEL, 0);
    }
    HWND hMain;
};

struct Day {
    Day() : scenario(FakeVariant::Info, FakeVariant::Info) {
        scenario.SetMediaInfo("a.zlk", kInfoA);
        scenario.SetMediaInfo("b.zlk", kInfoB);
        std::filesystem::create_directories(scenario.Path("rec"));
        stA = scenario.MakeFile("rec/a.zlk", 100000);
        stB = scenario.MakeFile("rec/b.zlk");
    }
    Moscow zone;
    DecoderScenario scenario;
    std::string stA, stB;
};

inline std::vector<std::string> Seeks(const DecoderScenario& scenario) {
    std::vector<std::string> seeks;
    for (const FakeCall& call : scenario.Calls())
        if (call.stEntry == "DLL_SetPlayedFileTime")
            seeks.push_back(call["ms"]);
    return seeks;
}

} // namespace vimbra::test
