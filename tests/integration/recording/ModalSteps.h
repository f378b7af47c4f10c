// Running a check inside a modal dialog of the main window (a timer of the main window that the
// dialog's own loop dispatches), its controls found and clicked as a user would, and the lines
// of the recording's information dialog read back. No decoder library is assumed: the tests
// with the fake libraries and those with the real ones share it.
#pragma once

#include "ModalRun.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace vimbra::test {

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

// The information dialog's lines, and whether one of them starts with the given text.
inline std::vector<std::string> ListLines(HWND hDlg) {
    auto* pList = static_cast<CListCtrl*>(CWnd::FromHandle(GetDlgItem(hDlg, IDC_INFO_LIST)));
    std::vector<std::string> lines;
    for (int i = 0; i < pList->GetItemCount(); ++i)
        lines.push_back(pList->GetItemText(i, 0).str());
    return lines;
}

inline bool HasLine(HWND hDlg, const std::string& stStart) {
    for (const std::string& st : ListLines(hDlg))
        if (st.rfind(stStart, 0) == 0)
            return true;
    return false;
}

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string st;
    for (const std::string& line : lines)
        st += line + "\n";
    return st;
}

// The file's digest as the system's sha256sum gives it, to hold the dialog's against.
inline std::string Sha256sum(const std::string& stPath) {
    FILE* p = popen(("sha256sum '" + stPath + "'").c_str(), "r");
    if (p == nullptr)
        return {};
    char out[65] = {};
    const size_t n = fread(out, 1, 64, p);
    pclose(p);
    return std::string(out, n);
}

} // namespace vimbra::test
