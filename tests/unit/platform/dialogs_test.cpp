// Dialogs from templates: the modal loop and its keys, the close box, data exchange, a
// modeless child, the menu bar, message boxes with the test responder, bitmap statics.
#include "testutil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace vptest;

namespace {
// Positions and sizes are in dialog units. The slider starts disabled by its style, and the last
// static takes its picture from bitmap 9002, named by its text.
const VP_DLGITEM kItems[] = {
    {TRACKBAR_CLASS, "", 1008, 6, 175, 340, 12, WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP,
     0},
    {"Static", "", 1009, 19, 12, 307, 145, WS_CHILD | WS_VISIBLE,
     WS_EX_STATICEDGE | WS_EX_ACCEPTFILES},
    {"Static", "#9002", 1012, 1, 0, 1, 1, WS_CHILD | WS_VISIBLE | SS_BITMAP, 0},
};
const VP_DLGITEM kChildItems[] = {
    {"Static", "pane", 2001, 0, 0, 50, 10, WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0},
};
// The level comes first: each entry at level 0 opens a popup, and the entries at level 1 after it
// belong to it until the next level 0. So File is index 0 and View is index 1.
const VP_MENUITEM kMenu[] = {
    {0, "&Файл", 0, MF_POPUP},     {1, "&Открыть...", 32772, 0},  {1, "&Закрыть", 32774, 0},
    {1, nullptr, 0, MF_SEPARATOR}, {1, "&Выход", 32777, 0},       {0, "&Вид", 0, MF_POPUP},
    {1, "&Плэйлист", 32785, 0},    {1, nullptr, 0, MF_SEPARATOR}, {1, "Пропорция &3x4", 32795, 0},
};
// Dialog 9001 has the menu bar 9010 and is visible from its style. Dialog 9003 is a child without
// a menu and without WS_VISIBLE, so it has to be shown by hand.
const VP_DLGTEMPLATE kDialogs[] = {
    {9001,
     WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
         WS_VISIBLE,
     0, 0, 0, 350, 199, 9010, "Test", "MS Shell Dlg", 8, kItems, VP_COUNT(kItems)},
    {9003, WS_CHILD | DS_CONTROL, 0, 0, 0, 100, 60, 0, nullptr, "MS Shell Dlg", 8, kChildItems,
     VP_COUNT(kChildItems)},
};
const VP_MENUTEMPLATE kMenus[] = {{9010, kMenu, VP_COUNT(kMenu)}};
const VP_RESOURCES kResources = {kDialogs, VP_COUNT(kDialogs), kMenus, VP_COUNT(kMenus), nullptr};

// A 1 x 1 BMP of grey (128, 128, 128), as bitmap 132 of the program.
std::vector<BYTE> greyBmp() {
    std::vector<BYTE> b = {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40,  0,   0,   0, 1, 0,
                           0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,   0,   0,   0, 0, 0,
                           0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 128, 128, 128, 0};
    return b;
}
// The raw resource entry keeps a pointer into this vector, so it must not be resized once
// registerResources has run.
std::vector<BYTE> g_bmp = greyBmp();
VP_RAWRESOURCE g_raw[] = {{2, 9002, nullptr, 0}};

// Each test that needs the templates calls this first. The static initialiser runs its lambda once
// per process, however many tests call it, and fills in the bitmap's address and size before
// registering the entry.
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

// A dialog that counts what happens to it and otherwise leaves the work to CDialog. The counters
// start at zero with the object, so a test takes a new one for each run it wants to count.
class CTestDlg : public CDialog {
public:
    CTestDlg() : CDialog(9001) {}
    CSliderCtrl m_Slider;
    CStatic m_Video;
    bool okDoesNothing = false;
    int okCalls = 0, cancelCalls = 0, destroyCalls = 0, inits = 0;
    std::vector<std::pair<UINT, UINT>> popups; // (HMENU's first item id, index)
    std::vector<UINT> commands;
    std::vector<UINT> keys; // WM_KEYDOWN that reached the dialog

    // Called before the dialog's own key handling, so Enter and Escape are noted here even when
    // they go on to become OK or Cancel. A key kept by the menu bar is expected not to appear.
    BOOL PreTranslateMessage(MSG* m) override {
        if (m->message == WM_KEYDOWN)
            keys.push_back((UINT)m->wParam);
        return CDialog::PreTranslateMessage(m);
    }
    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        // Ties the member to the control with that id, so the slider and the static can be used as
        // soon as the first exchange is done.
        DDX_Control(pDX, 1008, m_Slider);
        DDX_Control(pDX, 1009, m_Video);
    }
    BOOL OnInitDialog() override {
        // The base runs first because it performs the first data exchange; before it the control
        // members have no window.
        CDialog::OnInitDialog();
        ++inits;
        SetWindowText("Vimbra");
        return TRUE;
    }
    void OnOK() override {
        ++okCalls;
        // CDialog::OnOK is what ends the dialog. Without the call the press is counted and the
        // dialog stays open.
        if (!okDoesNothing)
            CDialog::OnOK();
    }
    void OnCancel() override {
        ++cancelCalls;
        CDialog::OnCancel();
    }
    afx_msg void OnDestroy() {
        ++destroyCalls;
        CDialog::OnDestroy();
    }
    afx_msg void OnInitMenuPopup(CMenu* pPopup, UINT nIndex, BOOL) {
        // A popup has no id of its own, so its first item stands for it: 32772 for File, 32785 for
        // View.
        popups.emplace_back(GetMenuItemID(pPopup->m_hMenu, 0), nIndex);
    }
    afx_msg void OnCommandRange(UINT id) { commands.push_back(id); }
    afx_msg void OnExit() { EndDialog(0); }
    DECLARE_MESSAGE_MAP()
};
// Exit, 32777, also lies inside the range 32772 to 32795. The map is searched in order and the
// first match wins, so its own entry must stay above the range; it ends the dialog and is never
// added to commands.
BEGIN_MESSAGE_MAP(CTestDlg, CDialog)
ON_WM_DESTROY()
ON_WM_INITMENUPOPUP()
ON_COMMAND(32777, &CTestDlg::OnExit)
ON_COMMAND_RANGE(32772, 32795, &CTestDlg::OnCommandRange)
END_MESSAGE_MAP()
} // namespace

TEST(Dialogs, EnterIsOkEscapeAndTheCloseBoxAreCancel) {
    registerResources();
    struct Case {
        std::function<void(HWND)> act;
        INT_PTR result;
        int ok, cancel;
    } cases[] = {
        {[](HWND h) { VpKeyPress(h, VK_RETURN); }, IDOK, 1, 0},
        {[](HWND h) { VpKeyPress(h, VK_ESCAPE); }, IDCANCEL, 0, 1},
        {[](HWND h) { VpCloseBox(h); }, IDCANCEL, 0, 1},
    };
    for (const Case& c : cases) {
        CTestDlg dlg;
        // DoModal blocks until the dialog ends, so the act is queued before it. The lambda reads
        // m_hWnd when it runs; at this point the handle is still null.
        soon([&] { c.act(dlg.m_hWnd); });
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.okCalls, c.ok);
        EXPECT_EQ(dlg.cancelCalls, c.cancel);
        EXPECT_EQ(dlg.destroyCalls, 1);
        EXPECT_EQ(dlg.inits, 1);
        // The C++ objects outlive their windows, so both handles must have been cleared by the
        // destruction.
        EXPECT_EQ(dlg.m_hWnd, nullptr);
        EXPECT_EQ(dlg.m_Slider.m_hWnd, nullptr) << "controls went with the dialog";
    }
}

// A dialog that maximises itself in OnInitDialog (restoring its stored state) stays so.
TEST(Dialogs, MaximisedDuringInitStaysMaximised) {
    registerResources();
    // The base class does its setup before the window is maximised. The template is visible, and
    // showing the dialog after this function must not bring it back to its normal size.
    struct CMaxDlg : CTestDlg {
        BOOL OnInitDialog() override {
            CTestDlg::OnInitDialog();
            ShowWindow(SW_SHOWMAXIMIZED);
            return TRUE;
        }
    } dlg;
    soon([&] {
        EXPECT_TRUE(IsZoomed(dlg.m_hWnd));
        EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// EndDialog from another thread's SendMessage (run inside GetMessage) still ends the loop.
TEST(Dialogs, EndDialogFromASentMessageEndsTheModalLoop) {
    // The command reaches the handler without passing through the loop as a queued message, so the
    // loop has to notice that the dialog has ended even though no message was returned to it.
    registerResources();
    CTestDlg dlg;
    std::thread t;
    soon([&] {
        HWND h = dlg.m_hWnd;
        // The handle is copied, so the thread does not touch dlg. SendMessageA waits there until
        // the dialog's thread has handled the command, which OnExit answers with EndDialog(0).
        t = std::thread([h] { SendMessageA(h, WM_COMMAND, MAKEWPARAM(32777, 0), 0); });
    });
    EXPECT_EQ(dlg.DoModal(), 0);
    // Joined only after the loop: waiting inside the queued lambda would stop the very thread that
    // must answer the message, and both would wait for ever.
    t.join();
}

TEST(Dialogs, AnOkThatDoesNothingKeepsTheDialogOpen) {
    registerResources();
    CTestDlg dlg;
    dlg.okDoesNothing = true;
    soon([&] {
        VpKeyPress(dlg.m_hWnd, VK_RETURN);
        // Queued from within the first step, so that the dialog's loop can handle Enter before the
        // checks. The Escape then closes the dialog, or DoModal would not return.
        soon([&] {
            EXPECT_TRUE(IsWindow(dlg.m_hWnd));
            EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
            VpKeyPress(dlg.m_hWnd, VK_ESCAPE);
        });
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.okCalls, 1);
}

TEST(Dialogs, TemplateGeometryControlsAndDataExchange) {
    registerResources();
    CTestDlg dlg;
    soon([&] {
        HWND h = dlg.m_hWnd;
        RECT cr;
        // Width is units * 6 / 4 and height is units * 13 / 8: 350 gives 525, and 199 gives 323.4,
        // which becomes 323.
        GetClientRect(h, &cr);
        // 350 x 199 dialog units at 6 x 13 base units (96 DPI): 525 x 323 pixels.
        EXPECT_EQ(cr.right, 525);
        EXPECT_EQ(cr.bottom, 323);
        char title[32];
        GetWindowTextA(h, title, sizeof title);
        EXPECT_STREQ(title, "Vimbra");
        EXPECT_EQ(dlg.m_Slider.m_hWnd, GetDlgItem(h, 1008));
        EXPECT_EQ(dlg.m_Video.m_hWnd, GetDlgItem(h, 1009));
        EXPECT_FALSE(dlg.m_Slider.IsWindowEnabled());
        RECT sr;
        // Window rectangles are in screen coordinates; subtracting the screen position of the
        // client origin gives the place inside the dialog.
        GetWindowRect(GetDlgItem(h, 1008), &sr);
        POINT o{0, 0};
        ClientToScreen(h, &o);
        EXPECT_EQ(sr.left - o.x, 9);  // 6 * 6 / 4
        EXPECT_EQ(sr.top - o.y, 284); // 175 * 13 / 8, rounded
        // 340 * 6 / 4.
        EXPECT_EQ(sr.right - sr.left, 510);
        dlg.m_Slider.SetRange(0, 5400);
        dlg.m_Slider.SetPos(37);
        EXPECT_EQ(dlg.m_Slider.GetPos(), 37);
        dlg.m_Slider.SetPos(99999);
        EXPECT_EQ(dlg.m_Slider.GetPos(), 5400) << "clamped to the range";
        EXPECT_EQ(GetWindowLongA(GetDlgItem(h, 1009), GWL_EXSTYLE) & WS_EX_STATICEDGE,
                  WS_EX_STATICEDGE);
        // The bitmap static takes its bitmap's size and shows it.
        HWND pic = GetDlgItem(h, 1012);
        RECT pr;
        GetClientRect(pic, &pr);
        EXPECT_EQ(pr.right, 1);
        // Makes the static paint at once, so that the pixel read next is the bitmap's.
        UpdateWindow(pic);
        EXPECT_EQ(VpGetClientPixel(pic, 0, 0), RGB(128, 128, 128));
        // A value no button gives, so the result shows that this lambda ended the dialog.
        dlg.EndDialog(5);
    });
    EXPECT_EQ(dlg.DoModal(), 5);
}

TEST(Dialogs, MenuBarInitPopupWithIndexCommandsAndItemStates) {
    registerResources();
    CTestDlg dlg;
    soon([&] {
        HWND h = dlg.m_hWnd;
        HMENU bar = GetMenu(h);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(GetMenuItemCount(bar), 2);
        char text[64];
        // By position, because a popup in the bar has no command id to look it up by.
        GetMenuStringA(bar, 1, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, "&Вид");
        EXPECT_TRUE(VpClickMenuItem(h, 32795));
        // By command the search goes down into the popups, so the handle of the bar is enough to
        // reach an item of File.
        EnableMenuItem(bar, 32774, MF_BYCOMMAND | MF_GRAYED);
        EXPECT_EQ(GetMenuState(bar, 32774, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
        EXPECT_FALSE(VpClickMenuItem(h, 32774)) << "a grayed item cannot be chosen";
        CheckMenuItem(bar, 32785, MF_BYCOMMAND | MF_CHECKED);
        EXPECT_EQ(GetMenuState(bar, 32785, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
        EXPECT_TRUE(VpClickMenuItem(h, 32772));
        // Exit goes in a later pass, after the clicks above have been dealt with.
        soon([&] { EXPECT_TRUE(VpClickMenuItem(dlg.m_hWnd, 32777)); }); // Exit ends the dialog
    });
    EXPECT_EQ(dlg.DoModal(), 0);
    // The first click opens View, so entry 0 is its first item with index 1. The later clicks all
    // concern File, so entry 2 must be that popup whether or not the refused click on the grayed
    // item added an entry.
    ASSERT_GE(dlg.popups.size(), 3u);
    EXPECT_EQ(dlg.popups[0], std::make_pair(32785u, 1u)) << "the View popup is index 1";
    EXPECT_EQ(dlg.popups[2], std::make_pair(32772u, 0u));
    // The grayed 32774 sent nothing, and 32777 went to OnExit instead of the range.
    EXPECT_EQ(dlg.commands, (std::vector<UINT>{32795, 32772}));
}

TEST(Dialogs, ModelessChildDialogLivesInItsParent) {
    registerResources();
    HWND top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
    CWnd parent;
    // Wraps a window that the test owns. It is detached again before the window is destroyed, so
    // that the CWnd does not destroy it a second time.
    parent.Attach(top);
    CDialog pane;
    ASSERT_TRUE(pane.Create(9003, &parent));
    EXPECT_EQ(GetParent(pane.m_hWnd), top);
    EXPECT_FALSE(pane.IsWindowVisible()) << "the template has no WS_VISIBLE";
    pane.ShowWindow(SW_SHOW);
    EXPECT_TRUE(pane.IsWindowVisible());
    RECT r;
    pane.GetClientRect(&r);
    // 100 * 6 / 4 is 150, and 60 * 13 / 8 is 97.5, rounded up to 98.
    EXPECT_EQ(r.right, 150);
    EXPECT_EQ(r.bottom, 98);
    EXPECT_NE(pane.GetDlgItem(2001), nullptr);
    parent.Detach();
    DestroyWindow(top);
    // The child dialog goes with its parent window, and its object must learn of it. The object
    // itself lives on until the end of the test.
    EXPECT_EQ(pane.m_hWnd, nullptr);
}

namespace {
// Both directions of one exchange: answer is set before the box is asked for, the other members
// are filled in by the responder.
struct Asked {
    std::string text, caption;
    UINT type = 0;
    int answer = IDOK;
};
// Stands in for the user. It copies the texts into strings, so they can be checked after the call,
// and its return value becomes the result of MessageBox.
int respond(const VP_MSGBOXREQUEST* r, void* ctx) {
    auto* a = static_cast<Asked*>(ctx);
    a->text = r->text;
    a->caption = r->caption;
    a->type = r->type;
    return a->answer;
}
} // namespace

TEST(MessageBoxes, TheResponderSeesWhatIsAskedAndAnswers) {
    Asked asked;
    asked.answer = IDNO;
    VP_MSGBOXRESPONDER old = VpSetMessageBoxResponder(respond, &asked);
    HWND top = create(WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
    CWnd* w = CWnd::FromHandle(top);
    EXPECT_EQ(w->MessageBox("Не удалось открыть файл", "Ошибка", MB_ICONWARNING | MB_YESNO), IDNO);
    EXPECT_EQ(asked.text, "Не удалось открыть файл");
    EXPECT_EQ(asked.caption, "Ошибка");
    // Icon and buttons share one number; each mask takes out its own part.
    EXPECT_EQ(asked.type & MB_ICONMASK, (UINT)MB_ICONWARNING);
    EXPECT_EQ(asked.type & MB_TYPEMASK, (UINT)MB_YESNO);
    VpSetMessageBoxResponder(old, nullptr);
    DestroyWindow(top);
}

// Without a responder the real box shows; a click on its button answers.
TEST(MessageBoxes, TheRealBoxRunsInOurLoopAndReturnsTheButton) {
    VpSetMessageBoxResponder(nullptr, nullptr);
    // Queued first, since the box does not return until it is answered. Enter presses the default
    // button, which is the first one, OK.
    soon([] { EXPECT_TRUE(VpKeyPressToModal(VK_RETURN)); });
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OKCANCEL), IDOK);
}

// The program's boxes have an owner: the owner is disabled while the box is up, but the box
// itself must still take the user's keys, and the owner must be usable again afterwards.
TEST(MessageBoxes, AnOwnedBoxTakesKeysWhileItsOwnerIsDisabled) {
    VpSetMessageBoxResponder(nullptr, nullptr);
    HWND top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
    static HWND s_top;
    static bool s_ownerDisabled;
    s_top = top;
    s_ownerDisabled = false;
    soon([] {
        // Only noted here, while the box is up, and checked after it has closed.
        s_ownerDisabled = !IsWindowEnabled(s_top);
        // Escape counts as Cancel because the box has a Cancel button.
        EXPECT_TRUE(VpKeyPressToModal(VK_ESCAPE));
    });
    EXPECT_EQ(MessageBoxA(top, "Не удалось открыть файл", "Ошибка", MB_OKCANCEL | MB_ICONWARNING),
              IDCANCEL);
    EXPECT_TRUE(s_ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(top));
    DestroyWindow(top);
}

namespace {
// One key and what the menus show after it: the bar item selected ("" none), whether a popup is
// open and the item selected in it.
struct MenuStep {
    const char* key;
    std::function<void(HWND)> press;
    const char* bar;
    bool open;
    const char* item;
};
void press(HWND h, UINT vk) {
    VpKeyPress(h, vk);
}
// The defaults describe the bar alone, with no popup open; an empty bar name means that the menus
// have been left. The name of the step serves the failure text.
MenuStep key(const char* name, UINT vk, const char* bar, bool open = false, const char* item = "") {
    return {name, [vk](HWND h) { press(h, vk); }, bar, open, item};
}
// Down and up with no other key in between, which is what selects or leaves the bar; a letter
// pressed during Alt would be a mnemonic instead.
MenuStep aloneAlt(const char* bar) {
    return {"Alt alone",
            [](HWND h) {
                VpKeyDown(h, VK_MENU, 0);
                VpKeyUp(h, VK_MENU, 0);
            },
            bar, false, ""};
}
// A letter as a Russian keyboard layout delivers it (its Cyrillic character and key symbol).
MenuStep letter(const char* ch, UINT mods, const char* bar, bool open, const char* item) {
    return {ch, [ch, mods](HWND h) { VpKeyPressChar(h, ch, mods); }, bar, open, item};
}

struct MenuScript {
    const char* name;
    std::vector<MenuStep> steps;
    std::vector<UINT> commands;  // WM_COMMAND the dialog got
    std::vector<UINT> keys = {}; // WM_KEYDOWN that reached it
};

// Runs the script inside the dialog's own modal loop, one key per pass, so that every key the
// menus let through reaches the dialog as a user's would (Escape: IDCANCEL).
struct MenuScriptRun {
    // Neither the dialog nor the script is owned; both must live as long as the timer uses them.
    // The number in next is how many steps have been pressed, so the last one pressed is next - 1.
    CTestDlg* dlg = nullptr;
    const MenuScript* script = nullptr;
    size_t next = 0;
    std::vector<std::string> failures;
};
// Global, because a timer procedure gets no pointer of the caller's. It is set anew before each
// run.
MenuScriptRun g_run;

// Each tick first checks what the previous key did, then presses the next one, so the dialog's
// loop has handled the key in between. Five steps take six ticks: the first only presses, the last
// only checks and ends the dialog with 7.
void CALLBACK menuStep(HWND, UINT, UINT_PTR id, DWORD) {
    MenuScriptRun& r = g_run;
    HWND h = r.dlg->m_hWnd;
    // Stopping here leaves the dialog to end with its own result, so the 7 the caller expects does
    // not come and the failure shows there.
    if (!IsWindow(h) || r.dlg->cancelCalls) {
        KillTimer(nullptr, id);
        return; // the dialog took an Escape the menus should have kept
    }
    if (r.next > 0) {
        const MenuStep& s = r.script->steps[r.next - 1];
        char bar[64], item[64];
        bool open = VpGetMenuSelection(h, bar, sizeof bar, item, sizeof item);
        // A mismatch is collected, not asserted, so the remaining steps still run and the dialog
        // still gets closed.
        if (std::string(bar) != s.bar || open != s.open || std::string(item) != s.item)
            r.failures.push_back("after step " + std::to_string(r.next) + " (" + s.key +
                                 "): bar [" + bar + "], popup " + (open ? "open" : "closed") +
                                 ", item [" + item + "]; want [" + s.bar + "], " +
                                 (s.open ? "open" : "closed") + ", [" + s.item + "]");
    }
    if (r.next == r.script->steps.size()) {
        KillTimer(nullptr, id);
        r.dlg->EndDialog(7);
        return;
    }
    // The count is raised before the key is pressed, so code that runs inside the press sees the
    // step as taken.
    r.script->steps[r.next++].press(h);
}
} // namespace

// The menu bar from the keyboard, as on Windows: F10 or Alt alone selects it, the arrows move
// in the bar and in a popup, Enter and Down open a popup, Enter chooses, Escape closes the
// popup, then leaves the bar, without the dialog seeing that Escape; the mnemonics work with
// the Russian letters they are written in.
TEST(Dialogs, MenuBarFromTheKeyboard) {
    registerResources();
    // The expected selections also fix the wrapping: Right from View, the last popup, returns to
    // File, and Up from the first item of View goes to its last. Separators are never named as the
    // selected item.
    const MenuScript scripts[] = {
        {"F10, the arrows in the bar, Escape",
         {key("F10", VK_F10, "&Файл"), key("Right", VK_RIGHT, "&Вид"),
          key("Right", VK_RIGHT, "&Файл"), key("Left", VK_LEFT, "&Вид"),
          key("Escape", VK_ESCAPE, "")},
         {}},
        {"F10 again leaves the bar", {key("F10", VK_F10, "&Файл"), key("F10", VK_F10, "")}, {}},
        {"Alt alone selects the bar and leaves it",
         {aloneAlt("&Файл"), key("Right", VK_RIGHT, "&Вид"), aloneAlt("")},
         {}},
        {"Down opens, the arrows move in the popup, Enter chooses",
         {key("F10", VK_F10, "&Файл"), key("Down", VK_DOWN, "&Файл", true, "&Открыть..."),
          key("Down", VK_DOWN, "&Файл", true, "&Закрыть"), key("Enter", VK_RETURN, "")},
         {32774}},
        {"Enter opens; Escape closes the popup, then leaves the bar",
         {aloneAlt("&Файл"), key("Right", VK_RIGHT, "&Вид"),
          key("Enter", VK_RETURN, "&Вид", true, "&Плэйлист"),
          key("Up", VK_UP, "&Вид", true, "Пропорция &3x4"), key("Escape", VK_ESCAPE, "&Вид"),
          key("Escape", VK_ESCAPE, "")},
         {}},
        {"Alt and a Cyrillic mnemonic open its popup",
         {letter("ф", VP_MOD_ALT, "&Файл", true, "&Открыть..."), key("Escape", VK_ESCAPE, "&Файл"),
          key("Escape", VK_ESCAPE, ""), letter("в", VP_MOD_ALT, "&Вид", true, "&Плэйлист"),
          key("Enter", VK_RETURN, "")},
         {32785}},
        {"in the selected bar a Cyrillic letter opens its popup, another stays in the bar",
         {key("F10", VK_F10, "&Файл"), letter("в", 0, "&Вид", true, "&Плэйлист"),
          key("Escape", VK_ESCAPE, "&Вид"), key("X", 'X', "&Вид"), aloneAlt(""),
          key("X", 'X', "")}, // outside the menus a letter is the dialog's
         {},
         {'X'}},
    };
    for (const MenuScript& script : scripts) {
        CTestDlg dlg;
        // Replaces the whole run, so the position and the failures of the script before do not
        // carry over.
        g_run = MenuScriptRun{&dlg, &script, 0, {}};
        SetTimer(nullptr, 0, 40, menuStep);
        // Escape would end the dialog with IDCANCEL instead, so 7 means that the script reached
        // its end.
        EXPECT_EQ(dlg.DoModal(), 7) << script.name << ": the dialog closed";
        EXPECT_EQ(dlg.cancelCalls, 0) << script.name;
        for (const std::string& f : g_run.failures)
            ADD_FAILURE() << script.name << ": " << f;
        EXPECT_EQ(dlg.commands, script.commands) << script.name;
        // An empty list says that the menus kept each key. Only the last script expects one, the X
        // pressed after Alt has left the bar; the X pressed inside the bar must not show up.
        EXPECT_EQ(dlg.keys, script.keys) << script.name;
    }
    // Once the menus are left, Escape is the dialog's again.
    CTestDlg dlg;
    static MenuScript leave{
        "",
        {key("F10", VK_F10, "&Файл"), key("Escape", VK_ESCAPE, ""), key("Escape", VK_ESCAPE, "")},
        {}};
    g_run = MenuScriptRun{&dlg, &leave, 0, {}};
    SetTimer(nullptr, 0, 40, menuStep);
    // The first Escape is used up by the bar and the second cancels the dialog before any later
    // tick can end it with 7.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.cancelCalls, 1);
    // One Escape of the two, and no F10: the menus kept both keys that were theirs.
    EXPECT_EQ(dlg.keys, std::vector<UINT>{VK_ESCAPE});
}
