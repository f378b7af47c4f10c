// A dialog's control taken over as a window of another class: its messages reach the new
// object's map first and fall through to the control's own procedure, SS_NOTIFY added later
// makes a static take the mouse, and a bitmap static paints at the size it is given.
#include "testutil.h"

#include <gtest/gtest.h>

using namespace vptest;

namespace {
// A 1 x 1 BMP of grey (128, 128, 128), as the program's bitmap 132.
std::vector<BYTE> greyBmp() {
    return {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40,  0,   0,   0, 1, 0,
            0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,   0,   0,   0, 0, 0,
            0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 128, 128, 128, 0};
}
std::vector<BYTE> g_bmp = greyBmp();
VP_RAWRESOURCE g_raw[] = {{2, 132, nullptr, 0}};

const VP_DLGITEM kItems[] = {
    {"Static", "#132", 1012, 1, 0, 1, 1, WS_CHILD | WS_VISIBLE | SS_BITMAP, 0},
};
const VP_DLGTEMPLATE kDialogs[] = {
    {9201, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 200, 120, 0, "Bar", "MS Shell Dlg", 8,
     kItems, VP_COUNT(kItems)},
};
const VP_RESOURCES kResources = {kDialogs, VP_COUNT(kDialogs), nullptr, 0, nullptr};

void registerResources() {
    static bool done = [] {
        g_raw[0].data = g_bmp.data();
        g_raw[0].size = (DWORD)g_bmp.size();
        VpRegisterRawResources(g_raw, 1);
        VpRegisterResources(&kResources);
        return true;
    }();
    (void)done;
}

// The splitter bar's shape: the cursor and the left button only.
class CBar : public CWnd {
public:
    int presses = 0, cursorAsks = 0;
    afx_msg BOOL OnSetCursor(CWnd*, UINT, UINT) {
        ++cursorAsks;
        ::SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        return TRUE;
    }
    afx_msg void OnLButtonDown(UINT, CPoint) { ++presses; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBar, CWnd)
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

class CHostDlg : public CDialog {
public:
    CHostDlg() : CDialog(9201) {}
    int clicks = 0, notifications = 0;
    afx_msg void OnLButtonDown(UINT, CPoint) { ++clicks; }
    BOOL OnCommand(WPARAM w, LPARAM l) override {
        if (LOWORD(w) == 1012)
            ++notifications;
        return CDialog::OnCommand(w, l);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CHostDlg, CDialog)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()
} // namespace

// Both ways of taking over the control behave alike.
TEST(Subclass, TheNewMapFirstThenTheControlsOwnProcedure) {
    registerResources();
    for (bool byId : {true, false}) {
        CHostDlg dlg;
        ASSERT_TRUE(dlg.Create(9201u));
        CBar bar;
        HWND control = ::GetDlgItem(dlg.m_hWnd, 1012);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(byId ? bar.SubclassDlgItem(1012, &dlg) : bar.SubclassWindow(control));
        EXPECT_EQ(bar.m_hWnd, control);
        EXPECT_EQ(CWnd::FromHandle(control), &bar);
        bar.MoveWindow(50, 10, 2, 100, TRUE);
        pump(20);

        // Without SS_NOTIFY the static is transparent to the mouse: the press is the dialog's.
        VpMouseClick(bar.m_hWnd, 0, 50, VP_BUTTON_LEFT);
        pump(10);
        EXPECT_EQ(bar.presses, 0);
        EXPECT_EQ(dlg.clicks, 1);

        bar.ModifyStyle(0, SS_NOTIFY);
        EXPECT_TRUE(bar.GetStyle() & SS_NOTIFY);
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        VpMouseMove(bar.m_hWnd, 1, 40, 0);
        VpMouseClick(bar.m_hWnd, 1, 50, VP_BUTTON_LEFT);
        pump(10);
        EXPECT_EQ(bar.presses, 1) << "the new object's handler runs";
        EXPECT_EQ(dlg.clicks, 1);
        EXPECT_EQ(dlg.notifications, 0) << "handled: the static's own STN_CLICKED never comes";
        EXPECT_GE(bar.cursorAsks, 1);
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEWE));
        EXPECT_EQ(VpGetShownCursor(dlg.m_hWnd), LoadCursor(nullptr, IDC_SIZEWE));

        // Painting falls through to the static: the bitmap at its own size in the top-left
        // corner, the rest of the 2 x 100 control in the background.
        bar.Invalidate();
        pump(20);
        COLORREF face = GetSysColor(COLOR_BTNFACE);
        struct Px {
            int x, y;
            COLORREF c;
        } pixels[] = {{0, 0, RGB(128, 128, 128)}, {1, 0, face}, {0, 1, face}, {1, 99, face}};
        for (const Px& p : pixels)
            EXPECT_EQ(VpGetClientPixel(bar.m_hWnd, p.x, p.y), p.c) << p.x << "," << p.y;
        RECT rc;
        bar.GetClientRect(&rc);
        EXPECT_EQ(rc.right, 2);
        EXPECT_EQ(rc.bottom, 100) << "the bitmap does not size the control again";
        dlg.DestroyWindow();
        EXPECT_EQ(bar.m_hWnd, nullptr);
    }
}
