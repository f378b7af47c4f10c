// Dialogs from templates: the modal loop and its keys, the close box, data exchange, a
// modeless child, the menu bar, message boxes with the test responder, bitmap statics.
#include "testutil.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace vptest;

namespace {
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
const VP_MENUITEM kMenu[] = {
    {0, "&Файл", 0, MF_POPUP},     {1, "&Открыть...", 32772, 0},  {1, "&Закрыть", 32774, 0},
    {1, nullptr, 0, MF_SEPARATOR}, {1, "&Выход", 32777, 0},       {0, "&Вид", 0, MF_POPUP},
    {1, "&Плэйлист", 32785, 0},    {1, nullptr, 0, MF_SEPARATOR}, {1, "Пропорция &3x4", 32795, 0},
};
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
std::vector<BYTE> g_bmp = greyBmp();
VP_RAWRESOURCE g_raw[] = {{2, 9002, nullptr, 0}};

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

// Runs `action` from inside the modal loop, once the dialog is up.
std::function<void()> g_action;
void CALLBACK runAction(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    auto a = std::move(g_action);
    if (a)
        a();
}
void soon(std::function<void()> a) {
    g_action = std::move(a);
    SetTimer(nullptr, 0, 30, runAction);
}

class CTestDlg : public CDialog {
public:
    CTestDlg() : CDialog(9001) {}
    CSliderCtrl m_Slider;
    CStatic m_Video;
    bool okDoesNothing = false;
    int okCalls = 0, cancelCalls = 0, destroyCalls = 0, inits = 0;
    std::vector<std::pair<UINT, UINT>> popups; // (HMENU's first item id, index)
    std::vector<UINT> commands;

    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, 1008, m_Slider);
        DDX_Control(pDX, 1009, m_Video);
    }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        ++inits;
        SetWindowText("Vimbra");
        return TRUE;
    }
    void OnOK() override {
        ++okCalls;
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
        popups.emplace_back(pPopup->GetMenuItemID(0), nIndex);
    }
    afx_msg void OnCommandRange(UINT id) { commands.push_back(id); }
    afx_msg void OnExit() { EndDialog(0); }
    DECLARE_MESSAGE_MAP()
};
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
        soon([&] { c.act(dlg.m_hWnd); });
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.okCalls, c.ok);
        EXPECT_EQ(dlg.cancelCalls, c.cancel);
        EXPECT_EQ(dlg.destroyCalls, 1);
        EXPECT_EQ(dlg.inits, 1);
        EXPECT_EQ(dlg.m_hWnd, nullptr);
        EXPECT_EQ(dlg.m_Slider.m_hWnd, nullptr) << "controls went with the dialog";
    }
}

// A dialog that maximises itself in OnInitDialog (restoring its stored state) stays so.
TEST(Dialogs, MaximisedDuringInitStaysMaximised) {
    registerResources();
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
    registerResources();
    CTestDlg dlg;
    std::thread t;
    soon([&] {
        HWND h = dlg.m_hWnd;
        t = std::thread([h] { SendMessageA(h, WM_COMMAND, MAKEWPARAM(32777, 0), 0); });
    });
    EXPECT_EQ(dlg.DoModal(), 0);
    t.join();
}

TEST(Dialogs, AnOkThatDoesNothingKeepsTheDialogOpen) {
    registerResources();
    CTestDlg dlg;
    dlg.okDoesNothing = true;
    soon([&] {
        VpKeyPress(dlg.m_hWnd, VK_RETURN);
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
        GetWindowRect(GetDlgItem(h, 1008), &sr);
        POINT o{0, 0};
        ClientToScreen(h, &o);
        EXPECT_EQ(sr.left - o.x, 9);  // 6 * 6 / 4
        EXPECT_EQ(sr.top - o.y, 284); // 175 * 13 / 8, rounded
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
        UpdateWindow(pic);
        EXPECT_EQ(VpGetClientPixel(pic, 0, 0), RGB(128, 128, 128));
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
        GetMenuStringA(bar, 1, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, "&Вид");
        EXPECT_TRUE(VpClickMenuItem(h, 32795));
        EnableMenuItem(bar, 32774, MF_BYCOMMAND | MF_GRAYED);
        EXPECT_EQ(GetMenuState(bar, 32774, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
        EXPECT_FALSE(VpClickMenuItem(h, 32774)) << "a grayed item cannot be chosen";
        CheckMenuItem(bar, 32785, MF_BYCOMMAND | MF_CHECKED);
        EXPECT_EQ(GetMenuState(bar, 32785, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
        EXPECT_TRUE(VpClickMenuItem(h, 32772));
        soon([&] { EXPECT_TRUE(VpClickMenuItem(dlg.m_hWnd, 32777)); }); // Exit ends the dialog
    });
    EXPECT_EQ(dlg.DoModal(), 0);
    ASSERT_GE(dlg.popups.size(), 3u);
    EXPECT_EQ(dlg.popups[0], std::make_pair(32785u, 1u)) << "the View popup is index 1";
    EXPECT_EQ(dlg.popups[2], std::make_pair(32772u, 0u));
    EXPECT_EQ(dlg.commands, (std::vector<UINT>{32795, 32772}));
}

TEST(Dialogs, ModelessChildDialogLivesInItsParent) {
    registerResources();
    HWND top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
    CWnd parent;
    parent.Attach(top);
    CDialog pane;
    ASSERT_TRUE(pane.Create(9003, &parent));
    EXPECT_EQ(GetParent(pane.m_hWnd), top);
    EXPECT_FALSE(pane.IsWindowVisible()) << "the template has no WS_VISIBLE";
    pane.ShowWindow(SW_SHOW);
    EXPECT_TRUE(pane.IsWindowVisible());
    RECT r;
    pane.GetClientRect(&r);
    EXPECT_EQ(r.right, 150);
    EXPECT_EQ(r.bottom, 98);
    EXPECT_NE(pane.GetDlgItem(2001), nullptr);
    parent.Detach();
    DestroyWindow(top);
    EXPECT_EQ(pane.m_hWnd, nullptr);
}

namespace {
struct Asked {
    std::string text, caption;
    UINT type = 0;
    int answer = IDOK;
};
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
    EXPECT_EQ(asked.type & MB_ICONMASK, (UINT)MB_ICONWARNING);
    EXPECT_EQ(asked.type & MB_TYPEMASK, (UINT)MB_YESNO);
    VpSetMessageBoxResponder(old, nullptr);
    DestroyWindow(top);
}

// Without a responder the real box shows; a click on its button answers.
TEST(MessageBoxes, TheRealBoxRunsInOurLoopAndReturnsTheButton) {
    VpSetMessageBoxResponder(nullptr, nullptr);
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
        s_ownerDisabled = !IsWindowEnabled(s_top);
        EXPECT_TRUE(VpKeyPressToModal(VK_ESCAPE));
    });
    EXPECT_EQ(MessageBoxA(top, "Не удалось открыть файл", "Ошибка", MB_OKCANCEL | MB_ICONWARNING),
              IDCANCEL);
    EXPECT_TRUE(s_ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(top));
    DestroyWindow(top);
}
