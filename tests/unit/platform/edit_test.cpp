// Edit fields in a dialog from a template: their texts in UTF-8, the selection, the limit,
// read-only fields and pages of text, EN_CHANGE, and typing through the toolkit's field with
// the dialog's keys kept the dialog's.
#include "dialogtest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace vptest;

namespace {
constexpr UINT kField = 2001, kFixed = 2002, kPage = 2003;
const VP_DLGITEM kItems[] = {
    {"Edit", "", kField, 6, 6, 120, 12, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0},
    {"Edit", "только чтение", kFixed, 6, 22, 120, 12,
     WS_VISIBLE | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    {"Edit", "", kPage, 6, 38, 120, 40,
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY, WS_EX_CLIENTEDGE},
    {"Button", "OK", IDOK, 6, 84, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    {"Button", "Отмена", IDCANCEL, 50, 84, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0},
};
const VP_DLGTEMPLATE kDialogs[] = {
    {9102, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 0, 132, 104, 0, "Поля",
     "MS Shell Dlg", 8, kItems, VP_COUNT(kItems)},
};
const VP_RESOURCES kResources = {kDialogs, VP_COUNT(kDialogs), nullptr, 0, nullptr};

void registerResources() {
    static bool done = (VpRegisterResources(&kResources), true);
    (void)done;
}

class CFieldsDlg : public CDialog {
public:
    CFieldsDlg() : CDialog(9102) {}
    std::vector<std::pair<UINT, UINT>> commands; // (id, code)
    int okCalls = 0, cancelCalls = 0;
    BOOL OnCommand(WPARAM wp, LPARAM lp) override {
        commands.emplace_back(LOWORD(wp), HIWORD(wp));
        return CDialog::OnCommand(wp, lp);
    }
    // Modeless here: OK and Cancel are counted and the dialog stays.
    void OnOK() override { ++okCalls; }
    void OnCancel() override { ++cancelCalls; }
    HWND item(UINT id) const { return ::GetDlgItem(m_hWnd, (int)id); }
    int changes(UINT id) const {
        int n = 0;
        for (auto [i, code] : commands)
            n += i == id && code == EN_CHANGE;
        return n;
    }
    std::string text(UINT id) const {
        char buf[512];
        GetDlgItemTextA(m_hWnd, (int)id, buf, sizeof buf);
        return buf;
    }
};

std::pair<DWORD, DWORD> selection(HWND h) {
    DWORD s = 0, e = 0;
    SendMessageA(h, EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
    return {s, e};
}
} // namespace

TEST(Edit, TextsSelectionLimitAndChangeNotices) {
    registerResources();
    CFieldsDlg dlg;
    ASSERT_TRUE(dlg.Create(9102));
    HWND field = dlg.item(kField);
    EXPECT_EQ(dlg.text(kFixed), "только чтение") << "the template's text";

    // UTF-8 in and out; lengths and offsets in bytes; a short buffer cuts at a character.
    EXPECT_TRUE(SetDlgItemTextA(dlg.m_hWnd, kField, "Привет, мир"));
    EXPECT_EQ(dlg.changes(kField), 1) << "setting a single-line field's text is a change";
    EXPECT_EQ(dlg.text(kField), "Привет, мир");
    EXPECT_EQ(GetWindowTextLengthA(field), 20);
    char small[6];
    EXPECT_EQ(GetWindowTextA(field, small, sizeof small), 4);
    EXPECT_STREQ(small, "Пр");
    SendMessageA(field, EM_SETSEL, 2, 12); // "ривет"
    EXPECT_EQ(selection(field), (std::pair<DWORD, DWORD>{2, 12}));
    SendMessageA(field, EM_REPLACESEL, 0, (LPARAM) "ока");
    EXPECT_EQ(dlg.text(kField), "Пока, мир");
    SendMessageA(field, EM_SETSEL, 0, -1);
    EXPECT_EQ(selection(field), (std::pair<DWORD, DWORD>{0, 16}));

    // The limit holds the user's typing, not the program's text.
    SendMessageA(field, EM_LIMITTEXT, 4, 0);
    EXPECT_EQ(SendMessageA(field, EM_GETLIMITTEXT, 0, 0), 4);
    SetWindowTextA(field, "");
    ::SetFocus(field);
    for (const char* ch : {"д", "а", "т", "а", "ы"})
        VpKeyPressChar(field, ch, 0);
    runAppLoopUntil([] { return false; }, 100);
    EXPECT_EQ(dlg.text(kField), "дата");
    EXPECT_GE(dlg.changes(kField), 4) << "each typed character is a change";
    SetWindowTextA(field, "длиннее предела");
    EXPECT_EQ(dlg.text(kField), "длиннее предела");

    // A read-only field takes no typing; EM_SETREADONLY switches it.
    HWND fixed = dlg.item(kFixed);
    ::SetFocus(fixed);
    VpKeyPressChar(fixed, "x", 0);
    runAppLoopUntil([] { return false; }, 60);
    EXPECT_EQ(dlg.text(kFixed), "только чтение");
    EXPECT_EQ(dlg.changes(kFixed), 0);
    SendMessageA(fixed, EM_SETREADONLY, FALSE, 0);
    EXPECT_FALSE(GetWindowLongA(fixed, GWL_STYLE) & ES_READONLY);
    SendMessageA(fixed, EM_SETSEL, -1, 0);
    VpKeyPressChar(fixed, "!", 0);
    runAppLoopUntil([&] { return dlg.changes(kFixed) > 0; }, 500);
    EXPECT_EQ(dlg.text(kFixed).find('!') != std::string::npos, true);

    // A page of text: lines end in "\r\n" towards the program, and setting it is no change.
    const std::string page = "первая строка\r\nвторая\r\n\r\nчетвёртая";
    SetDlgItemTextA(dlg.m_hWnd, kPage, page.c_str());
    runAppLoopUntil([] { return false; }, 60);
    EXPECT_EQ(dlg.text(kPage), page);
    EXPECT_EQ(GetWindowTextLengthA(dlg.item(kPage)), (int)page.size());
    EXPECT_EQ(dlg.changes(kPage), 0);
    dlg.DestroyWindow();
}

// The dialog's keys stay the dialog's while a field has the focus: Tab goes on (selecting the
// next field's text), Enter is OK, Escape Cancel.
TEST(Edit, DialogKeysFromAFieldAndTheFocus) {
    registerResources();
    CFieldsDlg dlg;
    ASSERT_TRUE(dlg.Create(9102));
    HWND field = dlg.item(kField);
    EXPECT_EQ(GetFocus(), field) << "the first tab stop";
    VpKeyPress(field, VK_TAB);
    runAppLoopUntil([&] { return GetFocus() != field; }, 500);
    EXPECT_EQ(GetFocus(), dlg.item(kFixed));
    EXPECT_EQ(selection(dlg.item(kFixed)), (std::pair<DWORD, DWORD>{0, 25}));
    VpKeyPressEx(dlg.item(kFixed), VK_TAB, VP_MOD_SHIFT);
    runAppLoopUntil([&] { return GetFocus() == field; }, 500);
    EXPECT_EQ(GetFocus(), field);
    VpKeyPress(field, VK_RETURN);
    runAppLoopUntil([&] { return dlg.okCalls > 0; }, 500);
    VpKeyPress(field, VK_ESCAPE);
    runAppLoopUntil([&] { return dlg.cancelCalls > 0; }, 500);
    EXPECT_EQ(dlg.okCalls, 1);
    EXPECT_EQ(dlg.cancelCalls, 1);
    EXPECT_EQ(dlg.text(kField), "") << "the dialog's keys typed nothing";
    dlg.DestroyWindow();
}

TEST(EditOnX, TypedCyrillicIsReadBackWithItsChangesAndTheDialogKeysHold) {
    if (!onX())
        GTEST_SKIP() << "runs under Xvfb (DialogControls.UnderXcb)";
    registerResources();
    CFieldsDlg dlg;
    ASSERT_TRUE(dlg.Create(9102));
    std::string wid = xWindowOf(dlg.m_hWnd);
    ASSERT_FALSE(wid.empty());
    xdo("windowfocus --sync " + wid);
    ::SetFocus(dlg.item(kFixed));
    xClick(dlg.item(kField));
    EXPECT_EQ(GetFocus(), dlg.item(kField)) << "a click into a field gives it the focus";
    // With the Russian layout active every letter has a key of its own: xdotool otherwise
    // maps each one onto a spare key code in turn, and drops some when the machine is slow.
    ASSERT_EQ(std::system("setxkbmap ru"), 0);
    xdo("type --delay 30 'Съешь ещё 12'");
    runAppLoopUntil([&] { return dlg.text(kField) == "Съешь ещё 12"; }, 2000);
    EXPECT_EQ(dlg.text(kField), "Съешь ещё 12");
    EXPECT_GE(dlg.changes(kField), 12) << "a change for each character typed";
    xdo("key BackSpace BackSpace");
    EXPECT_EQ(dlg.text(kField), "Съешь ещё ");
    xdo("key Tab");
    EXPECT_EQ(GetFocus(), dlg.item(kFixed));
    xdo("key Return");
    EXPECT_EQ(dlg.okCalls, 1) << "Enter in a field is the dialog's OK";
    xdo("key Escape");
    EXPECT_EQ(dlg.cancelCalls, 1);
    std::system("setxkbmap us");
    dlg.DestroyWindow();
}
