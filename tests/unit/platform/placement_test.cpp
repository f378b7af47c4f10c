// The top-level window's placement as a program stores and restores it: the restored rectangle
// and the show state in every state, a move to a stored rectangle, and a dialog that maximises
// itself while it initialises, before it is first shown.
#include "testutil.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vptest;

namespace {
bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::string text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}
WINDOWPLACEMENT placement(HWND h) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    EXPECT_TRUE(GetWindowPlacement(h, &wp));
    return wp;
}
RECT windowRect(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

const VP_DLGITEM kItems[] = {
    {"Static", "", 1009, 19, 12, 307, 145, WS_CHILD | WS_VISIBLE, WS_EX_STATICEDGE},
};
const VP_MENUITEM kMenu[] = {{0, "&Файл", 0, MF_POPUP}, {1, "&Выход", 32777, 0}};
const VP_DLGTEMPLATE kDialogs[] = {
    {9101,
     WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
         WS_VISIBLE,
     0, 0, 0, 350, 199, 9110, "Placement", "MS Shell Dlg", 8, kItems, VP_COUNT(kItems)},
};
const VP_MENUTEMPLATE kMenus[] = {{9110, kMenu, VP_COUNT(kMenu)}};
const VP_RESOURCES kResources = {kDialogs, VP_COUNT(kDialogs), kMenus, VP_COUNT(kMenus), nullptr};

// What the program does with its stored settings in OnInitDialog: move to the stored window
// rectangle, then maximise when the stored state says so.
class CStoredDlg : public CDialog {
public:
    CStoredDlg(RECT stored, bool maximise) : CDialog(9101), m_stored(stored), m_max(maximise) {}
    RECT m_stored;
    bool m_max;
    bool m_visibleInInit = true;
    WINDOWPLACEMENT m_atDestroy{};
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        m_visibleInInit = IsWindowVisible();
        MoveWindow(&m_stored);
        if (m_max)
            ShowWindow(SW_SHOWMAXIMIZED);
        return TRUE;
    }
    // Where the program writes its settings: after EndDialog has hidden the window.
    afx_msg void OnDestroy() {
        m_atDestroy = placement(m_hWnd);
        CDialog::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CStoredDlg, CDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()
} // namespace

// In every state the placement reports the restored rectangle and the state; the window
// rectangle is the restored one only while the window is normal.
TEST(Placement, RestoredRectangleAndShowStateInEveryState) {
    const RECT stored{60, 40, 560, 440};
    HWND top = create(WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
    ShowWindow(top, SW_SHOWNORMAL);
    pump(20);
    MoveWindow(top, stored.left, stored.top, stored.right - stored.left, stored.bottom - stored.top,
               TRUE);
    pump(20);
    ASSERT_TRUE(same(windowRect(top), stored)) << text(windowRect(top));
    struct Case {
        int cmd;
        UINT showCmd;
    } cases[] = {
        {SW_SHOWNORMAL, SW_SHOWNORMAL},  {SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED},
        {SW_MINIMIZE, SW_SHOWMINIMIZED}, // minimised from maximised
        {SW_SHOWNORMAL, SW_SHOWNORMAL},  {SW_MINIMIZE, SW_SHOWMINIMIZED}, // minimised from normal
        {SW_RESTORE, SW_SHOWNORMAL},
    };
    for (const Case& c : cases) {
        ShowWindow(top, c.cmd);
        pump(20);
        WINDOWPLACEMENT wp = placement(top);
        EXPECT_EQ(wp.showCmd, c.showCmd) << c.cmd;
        EXPECT_TRUE(same(wp.rcNormalPosition, stored))
            << c.cmd << ": " << text(wp.rcNormalPosition);
        if (c.showCmd == SW_SHOWNORMAL) {
            EXPECT_TRUE(same(windowRect(top), stored)) << c.cmd << ": " << text(windowRect(top));
        } else if (c.showCmd == SW_SHOWMAXIMIZED) {
            EXPECT_FALSE(same(windowRect(top), stored)) << "maximised covers the screen";
        }
    }
    DestroyWindow(top);
}

// A move while maximised changes the restored rectangle only; restoring goes there.
TEST(Placement, MoveWhileMaximisedSetsTheRestoredRectangle) {
    HWND top = create(WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
    ShowWindow(top, SW_SHOWMAXIMIZED);
    pump(20);
    RECT maxRect = windowRect(top);
    MoveWindow(top, 100, 90, 400, 300, TRUE);
    pump(20);
    EXPECT_TRUE(same(windowRect(top), maxRect)) << "stays maximised where it is";
    EXPECT_TRUE(same(placement(top).rcNormalPosition, RECT{100, 90, 500, 390}));
    ShowWindow(top, SW_RESTORE);
    pump(20);
    EXPECT_TRUE(same(windowRect(top), RECT{100, 90, 500, 390})) << text(windowRect(top));
    DestroyWindow(top);
}

// The settings' way: moved and maximised in OnInitDialog, before the first show. The dialog
// appears maximised over the stored rectangle, which restoring brings back; without the
// maximised flag it appears at the stored rectangle.
TEST(Placement, DialogMaximisedDuringInitKeepsTheStoredRectangleUnderneath) {
    VpRegisterResources(&kResources);
    const RECT stored{70, 50, 670, 500};
    for (bool maximise : {true, false}) {
        CStoredDlg dlg(stored, maximise);
        RECT shownRect{}, restoredRect{};
        WINDOWPLACEMENT wp{};
        bool zoomed = false, visible = false;
        soon([&] {
            zoomed = IsZoomed(dlg.m_hWnd);
            visible = IsWindowVisible(dlg.m_hWnd);
            shownRect = windowRect(dlg.m_hWnd);
            wp = placement(dlg.m_hWnd);
            ShowWindow(dlg.m_hWnd, SW_RESTORE);
            soon([&] {
                restoredRect = windowRect(dlg.m_hWnd);
                if (maximise) // closed maximised, as the next run's settings should say
                    ShowWindow(dlg.m_hWnd, SW_SHOWMAXIMIZED);
                dlg.EndDialog(IDOK);
            });
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_FALSE(dlg.m_visibleInInit) << "not shown before OnInitDialog returns";
        EXPECT_TRUE(visible);
        EXPECT_EQ(zoomed, maximise);
        EXPECT_EQ(wp.showCmd, maximise ? (UINT)SW_SHOWMAXIMIZED : (UINT)SW_SHOWNORMAL);
        EXPECT_TRUE(same(wp.rcNormalPosition, stored)) << text(wp.rcNormalPosition);
        EXPECT_EQ(same(shownRect, stored), !maximise) << text(shownRect);
        EXPECT_TRUE(same(restoredRect, stored)) << text(restoredRect);
        EXPECT_EQ(dlg.m_atDestroy.showCmd, maximise ? (UINT)SW_SHOWMAXIMIZED : (UINT)SW_SHOWNORMAL)
            << "hidden by EndDialog, the state stays";
        EXPECT_TRUE(same(dlg.m_atDestroy.rcNormalPosition, stored))
            << text(dlg.m_atDestroy.rcNormalPosition);
    }
}
