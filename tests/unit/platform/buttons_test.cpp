// Buttons in a dialog from a template: clicks and Space give BN_CLICKED, check boxes toggle,
// Enter presses the focused or default button, Escape Cancel, Tab walks the tab stops, and a
// modeless dialog gets its keys through the application's loop.
#include "dialogtest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vptest;

namespace {
constexpr UINT kReset = 1001, kCheck = 1002, kGroup = 1003, kOff = 1004;
const VP_DLGITEM kItems[] = {
    {"Button", "Группа", kGroup, 4, 4, 150, 40, WS_VISIBLE | BS_GROUPBOX, 0},
    {"Button", "&Сбросить", kReset, 10, 16, 60, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
    {"Button", "Флажок", kCheck, 80, 18, 60, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
    {"Button", "Нельзя", kOff, 10, 50, 50, 14,
     WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 0},
    {"Button", "OK", IDOK, 70, 50, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    {"Button", "Отмена", IDCANCEL, 115, 50, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
};
const VP_DLGTEMPLATE kDialogs[] = {
    {9101, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 0, 160, 70, 0, "Кнопки",
     "MS Shell Dlg", 8, kItems, VP_COUNT(kItems)},
};
const VP_RESOURCES kResources = {kDialogs, VP_COUNT(kDialogs), nullptr, 0, nullptr};

void registerResources() {
    static bool done = (VpRegisterResources(&kResources), true);
    (void)done;
}

struct Command {
    UINT id, code;
    HWND from;
    bool operator==(const Command&) const = default;
};

class CButtonsDlg : public CDialog {
public:
    CButtonsDlg() : CDialog(9101) {}
    std::vector<Command> commands;
    BOOL OnCommand(WPARAM wp, LPARAM lp) override {
        commands.push_back({LOWORD(wp), HIWORD(wp), (HWND)lp});
        return CDialog::OnCommand(wp, lp);
    }
    HWND item(UINT id) const { return ::GetDlgItem(m_hWnd, (int)id); }
};

// The middle of a control, in its own client coordinates.
POINT middle(HWND h) {
    RECT rc;
    GetClientRect(h, &rc);
    return {rc.right / 2, rc.bottom / 2};
}

} // namespace

TEST(Buttons, ClicksAndSpaceGiveBnClickedAndCheckBoxesToggle) {
    registerResources();
    CButtonsDlg dlg;
    ASSERT_TRUE(dlg.Create(9101));
    HWND reset = dlg.item(kReset), check = dlg.item(kCheck);
    pump();

    // A press and release on the button clicks it; released elsewhere it does not.
    POINT m = middle(reset);
    VpMouseClick(reset, m.x, m.y, MK_LBUTTON);
    VpMouseDown(reset, m.x, m.y, MK_LBUTTON);
    pump();
    VpMouseMove(reset, m.x + 200, m.y, MK_LBUTTON);
    pump();
    VpMouseUp(reset, m.x + 200, m.y, MK_LBUTTON);
    pump();
    EXPECT_EQ(dlg.commands, (std::vector<Command>{{kReset, BN_CLICKED, reset}}));
    EXPECT_EQ(GetFocus(), reset) << "a click gives the button the focus";

    // The check box toggles on each click and on Space, and says so each time.
    dlg.commands.clear();
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    m = middle(check);
    VpMouseClick(check, m.x, m.y, MK_LBUTTON);
    runAppLoopUntil([&] { return !dlg.commands.empty(); });
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    VpKeyPress(check, VK_SPACE);
    runAppLoopUntil([&] { return dlg.commands.size() == 2; });
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(dlg.commands,
              (std::vector<Command>{{kCheck, BN_CLICKED, check}, {kCheck, BN_CLICKED, check}}));
    SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(dlg.commands.size(), 2u) << "BM_SETCHECK is no click";

    // Space on the focused push button clicks it; a disabled button and the group box take
    // no click.
    dlg.commands.clear();
    SetFocus(reset);
    VpKeyPress(reset, VK_SPACE);
    runAppLoopUntil([&] { return !dlg.commands.empty(); });
    HWND off = dlg.item(kOff);
    m = middle(off);
    VpMouseClick(off, m.x, m.y, MK_LBUTTON);
    VpMouseClick(dlg.item(kGroup), 2, 30, MK_LBUTTON);
    pump(100);
    EXPECT_EQ(dlg.commands, (std::vector<Command>{{kReset, BN_CLICKED, reset}}));
    dlg.DestroyWindow();
}

// Enter presses the focused push button, else the default one; a disabled default takes no
// Enter; Escape is Cancel, through a modal and through a modeless dialog alike.
TEST(Buttons, EnterPressesTheFocusedOrDefaultButtonEscapeCancel) {
    registerResources();
    struct Case {
        const char* what;
        UINT focus;    // 0: the first tab stop, as the dialog starts
        UINT disabled; // a button disabled first, 0 none
        UINT key;
        std::vector<UINT> pressed; // BN_CLICKED ids the dialog hears
    } cases[] = {
        {"Enter on a check box: the default button", kCheck, 0, VK_RETURN, {IDOK}},
        {"Enter on another push button: that one", kReset, 0, VK_RETURN, {kReset}},
        {"Enter on Cancel: Cancel", IDCANCEL, 0, VK_RETURN, {IDCANCEL}},
        {"Enter with the default button disabled: nothing", kCheck, IDOK, VK_RETURN, {}},
        {"Escape on a push button: Cancel", kReset, 0, VK_ESCAPE, {IDCANCEL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CButtonsDlg dlg;
        ASSERT_TRUE(dlg.Create(9101));
        if (c.disabled)
            ::EnableWindow(dlg.item(c.disabled), FALSE);
        if (c.focus)
            ::SetFocus(dlg.item(c.focus));
        VpKeyPress(dlg.m_hWnd, c.key);
        runAppLoopUntil([&] { return !IsWindow(dlg.m_hWnd) || !dlg.commands.empty(); }, 500);
        std::vector<UINT> ids;
        for (const Command& cmd : dlg.commands)
            if (cmd.code == BN_CLICKED)
                ids.push_back(cmd.id);
        EXPECT_EQ(ids, c.pressed);
        if (IsWindow(dlg.m_hWnd))
            dlg.DestroyWindow();
    }

    // Modal: the loop ends with the button's result.
    for (auto [key, result] : {std::pair{VK_RETURN, IDOK}, std::pair{VK_ESCAPE, IDCANCEL}}) {
        CButtonsDlg dlg;
        soon([&] {
            ::SetFocus(dlg.item(kCheck));
            VpKeyPress(dlg.m_hWnd, key);
        });
        EXPECT_EQ(dlg.DoModal(), result);
    }
}

// Tab walks the enabled tab stops in template order and wraps, Shift+Tab walks back; the
// default look follows the focus among the push buttons and comes back to OK.
TEST(Buttons, TabOrderAndTheDefaultLookFollowTheFocus) {
    registerResources();
    CButtonsDlg dlg;
    ASSERT_TRUE(dlg.Create(9101));
    auto isDefault = [&](UINT id) {
        return (SendMessageA(dlg.item(id), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
    };
    EXPECT_EQ(GetFocus(), dlg.item(kReset)) << "the first tab stop has the focus";
    EXPECT_TRUE(isDefault(kReset));
    EXPECT_FALSE(isDefault(IDOK));
    std::vector<UINT> order;
    for (int i = 0; i < 4; ++i) {
        VpKeyPress(dlg.m_hWnd, VK_TAB);
        runAppLoopUntil([] { return false; }, 60);
        order.push_back((UINT)GetDlgCtrlID(GetFocus()));
        if (order.back() == kCheck) {
            EXPECT_TRUE(isDefault(IDOK)) << "off the push buttons OK is the default again";
            EXPECT_FALSE(isDefault(kReset));
        }
    }
    EXPECT_EQ(order, (std::vector<UINT>{kCheck, IDOK, IDCANCEL, kReset}));
    VpKeyPressEx(dlg.m_hWnd, VK_TAB, VP_MOD_SHIFT);
    runAppLoopUntil([] { return false; }, 60);
    EXPECT_EQ(GetFocus(), dlg.item(IDCANCEL));
    EXPECT_TRUE(isDefault(IDCANCEL));
    EXPECT_FALSE(isDefault(IDOK));
    EXPECT_EQ(HIWORD(SendMessageA(dlg.m_hWnd, DM_GETDEFID, 0, 0)), DC_HASDEFID);
    EXPECT_EQ(LOWORD(SendMessageA(dlg.m_hWnd, DM_GETDEFID, 0, 0)), IDOK);
    dlg.DestroyWindow();
}

// ---- the same under a real X server, driven by xdotool as a user's keyboard and mouse ----
namespace {
class CKeptDlg : public CButtonsDlg {
public:
    // Modeless here: OK and Cancel are heard and the dialog stays.
    void OnOK() override {}
    void OnCancel() override {}
};
} // namespace

TEST(ButtonsOnX, ClickSpaceTabEnterAndEscapeFromARealKeyboardAndMouse) {
    if (!onX())
        GTEST_SKIP() << "runs under Xvfb (DialogControls.UnderXcb)";
    registerResources();
    CKeptDlg dlg;
    ASSERT_TRUE(dlg.Create(9101));
    std::string wid = xWindowOf(dlg.m_hWnd);
    ASSERT_FALSE(wid.empty());
    xdo("windowfocus --sync " + wid);
    auto clicked = [&] {
        std::vector<UINT> ids;
        for (const Command& c : dlg.commands)
            if (c.code == BN_CLICKED)
                ids.push_back(c.id);
        dlg.commands.clear();
        return ids;
    };
    HWND reset = dlg.item(kReset), check = dlg.item(kCheck);

    xClick(reset);
    EXPECT_EQ(clicked(), std::vector<UINT>{kReset}) << "a click";
    EXPECT_EQ(GetFocus(), reset);
    xdo("key space");
    EXPECT_EQ(clicked(), std::vector<UINT>{kReset}) << "Space on the focused button";
    xdo("key Tab space");
    EXPECT_EQ(GetFocus(), check);
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(clicked(), std::vector<UINT>{kCheck}) << "Tab to the check box, Space ticks it";
    xClick(check);
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(clicked(), std::vector<UINT>{kCheck});
    xdo("key Return");
    EXPECT_EQ(clicked(), std::vector<UINT>{IDOK}) << "Enter off the push buttons: the default";
    xdo("key shift+Tab Return");
    EXPECT_EQ(GetFocus(), reset);
    EXPECT_EQ(clicked(), std::vector<UINT>{kReset}) << "Enter on a push button: that one";
    xdo("key Escape");
    EXPECT_EQ(clicked(), std::vector<UINT>{IDCANCEL});
    dlg.DestroyWindow();
}
