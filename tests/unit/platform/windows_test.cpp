// Window classes and procedures, children and ids, text, styles, visibility, destruction,
// subclassing, stale handles.
#include "testutil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vptest;

TEST(Windows, CreationSendsNcCreateCreateSizeInOrderAndChildrenHaveIds) {
    std::vector<UINT> seen;
    // The handler is handed to create, so it is in place for the messages sent during creation
    // itself. It keeps a reference to seen, which therefore has to outlive the window.
    HWND top = create(WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, 0,
                      [&](HWND, UINT m, WPARAM, LPARAM, LRESULT&) {
                          if (m == WM_NCCREATE || m == WM_CREATE || m == WM_SIZE)
                              seen.push_back(m);
                          // Returning false leaves the message to the default handling, so
                          // recording it does not change how the window is created.
                          return false;
                      });
    ASSERT_TRUE(IsWindow(top));
    EXPECT_EQ(seen, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE}));
    // Creation order matters to the checks below: a comes first among the children and b follows
    // it as the next sibling.
    HWND a = create(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, 1001);
    HWND b = create(WS_CHILD, 20, 0, 10, 10, top, 1002);
    EXPECT_EQ(GetDlgItem(top, 1001), a);
    EXPECT_EQ(GetDlgItem(top, 1002), b);
    EXPECT_EQ(GetDlgItem(top, 9999), nullptr);
    EXPECT_EQ(GetDlgCtrlID(b), 1002);
    EXPECT_EQ(GetParent(a), top);
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_TRUE(IsChild(top, b));
    DestroyWindow(top);
}

TEST(Windows, CreateFailsForUnknownClassOrWhenWmCreateRefuses) {
    EXPECT_EQ(
        CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    HWND h = create(WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0,
                    [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
                        if (m == WM_CREATE) {
                            // Answering WM_CREATE with -1 refuses the creation, so the caller gets
                            // a null handle. The handler returns true to make r the answer in
                            // place of the default one.
                            r = -1;
                            return true;
                        }
                        return false;
                    });
    EXPECT_EQ(h, nullptr);
    // A child needs a live parent.
    EXPECT_EQ(create(WS_CHILD, 0, 0, 1, 1, nullptr), nullptr);
}

TEST(Windows, TextStylesVisibilityAndEnabling) {
    HWND top = create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
    HWND c = create(WS_CHILD, 0, 0, 10, 10, top, 5);
    EXPECT_TRUE(SetWindowTextA(top, "Vimbra — тест"));
    char buf[64];
    // Lengths are in bytes, not letters: this UTF-8 title takes 6 + 1 + 3 + 1 + 8 = 19.
    EXPECT_EQ(GetWindowTextA(top, buf, sizeof buf), (int)strlen("Vimbra — тест"));
    EXPECT_STREQ(buf, "Vimbra — тест");
    // The size given includes the terminating NUL, so 4 leaves room for the three characters
    // "Vim".
    EXPECT_EQ(GetWindowTextA(top, buf, 4), 3);
    EXPECT_STREQ(buf, "Vim");

    // Both windows start without WS_VISIBLE. Visibility needs the style on the window and on its
    // parents, so showing the child alone is not enough, and showing the parent then reveals it.
    EXPECT_FALSE(IsWindowVisible(c));
    ShowWindow(c, SW_SHOW);
    EXPECT_FALSE(IsWindowVisible(c)) << "a child of a hidden window is not visible";
    ShowWindow(top, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(c));
    EXPECT_TRUE(GetWindowLongA(c, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(ShowWindow(top, SW_HIDE)) << "returns the previous visibility";

    EXPECT_TRUE(IsWindowEnabled(c));
    // EnableWindow returns whether the window was disabled before the call, hence false here and
    // true when it is enabled again.
    EXPECT_FALSE(EnableWindow(c, FALSE)); // was enabled
    EXPECT_FALSE(IsWindowEnabled(c));
    EXPECT_TRUE(GetWindowLongA(c, GWL_STYLE) & WS_DISABLED);
    EXPECT_TRUE(EnableWindow(c, TRUE));

    // The low five bits hold the static control type. ORing works because they are zero in this
    // window's style; over another type it would mix the two values.
    SetWindowLongA(c, GWL_STYLE, (LONG)(GetWindowLongA(c, GWL_STYLE) | SS_OWNERDRAW));
    EXPECT_EQ(GetWindowLongA(c, GWL_STYLE) & 0x1F, SS_OWNERDRAW);
    SetWindowLongA(c, GWL_EXSTYLE, WS_EX_STATICEDGE);
    EXPECT_EQ(GetWindowLongA(c, GWL_EXSTYLE), WS_EX_STATICEDGE);
    DestroyWindow(top);
}

// WM_DESTROY reaches a window before its children; WM_NCDESTROY comes last, after the
// children's; afterwards every handle is stale.
TEST(Windows, DestructionOrderAndStaleHandles) {
    std::vector<std::string> log;
    // Makes a handler that logs the two destruction messages under the given name and returns
    // false, so the default handling still runs. The handlers share log by reference, so it must
    // live until the windows are gone.
    auto logger = [&](const char* name) {
        return [&log, name](HWND, UINT m, WPARAM, LPARAM, LRESULT&) {
            if (m == WM_DESTROY)
                log.push_back(std::string("destroy ") + name);
            if (m == WM_NCDESTROY)
                log.push_back(std::string("ncdestroy ") + name);
            return false;
        };
    };
    HWND top = create(WS_OVERLAPPED, 0, 0, 100, 100, nullptr, 0, logger("top"));
    HWND child = create(WS_CHILD, 0, 0, 10, 10, top, 1, logger("child"));
    HWND grand = create(WS_CHILD, 0, 0, 5, 5, child, 2, logger("grand"));
    // Counted with all three windows alive and no device context held. The GetDC and ReleaseDC
    // pair that follows must balance, or the count after destruction would not be exactly three
    // lower.
    int before = VpLiveHandleCount();
    HDC dc = GetDC(child);
    ASSERT_NE(dc, nullptr);
    ReleaseDC(child, dc);
    EXPECT_TRUE(DestroyWindow(top));
    // Three windows with two messages each. The exact count also rules out a message delivered
    // twice.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log.front(), "destroy top");
    EXPECT_EQ(log.back(), "ncdestroy top");
    // Gives an entry's place in the log, so that order can be checked between two entries without
    // fixing the whole sequence.
    auto pos = [&](const std::string& s) {
        return std::find(log.begin(), log.end(), s) - log.begin();
    };
    EXPECT_LT(pos("destroy child"), pos("destroy grand"));
    EXPECT_LT(pos("ncdestroy grand"), pos("ncdestroy child"));
    // Calls on a dead handle must fail quietly with null, false or 0, the children's handles
    // included, though only top was destroyed explicitly.
    for (HWND h : {top, child, grand}) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(GetDC(h), nullptr);
        EXPECT_FALSE(PostMessageA(h, WM_USER, 0, 0));
        EXPECT_EQ(SendMessageA(h, WM_GETTEXTLENGTH, 0, 0), 0);
        RECT rc;
        EXPECT_FALSE(GetClientRect(h, &rc));
    }
    EXPECT_EQ(VpLiveHandleCount(), before - 3);
    // A new window does not take over a dead window's handle.
    HWND again = create(WS_OVERLAPPED, 0, 0, 10, 10);
    EXPECT_NE(again, top);
    EXPECT_FALSE(IsWindow(top));
    DestroyWindow(again);
}

namespace {
// A window procedure is a plain function and can capture nothing, so the previous procedure and
// the counter are kept at namespace scope.
WNDPROC g_previous = nullptr;
int g_subclassSaw = 0;
// Adds 100 to the length reported by the previous procedure, so one result proves that both ran:
// "abc" gives 3 + 100 = 103. Other messages pass through unchanged.
LRESULT CALLBACK subclassProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_GETTEXTLENGTH) {
        ++g_subclassSaw;
        return CallWindowProcA(g_previous, h, m, w, l) + 100;
    }
    return CallWindowProcA(g_previous, h, m, w, l);
}
} // namespace

TEST(Windows, SubclassingChainsToThePreviousProcedure) {
    HWND top = create(WS_OVERLAPPED, 0, 0, 10, 10);
    SetWindowTextA(top, "abc");
    // The return value is the procedure being replaced. It must be stored before the window gets
    // another message, since subclassProc calls through g_previous.
    g_previous = (WNDPROC)SetWindowLongPtrA(top, GWLP_WNDPROC, (LONG_PTR)&subclassProc);
    ASSERT_NE(g_previous, nullptr);
    EXPECT_EQ(SendMessageA(top, WM_GETTEXTLENGTH, 0, 0), 103);
    EXPECT_EQ(g_subclassSaw, 1);
    // With the old procedure back in place the length is 3 again, without the added 100.
    SetWindowLongPtrA(top, GWLP_WNDPROC, (LONG_PTR)g_previous);
    EXPECT_EQ(SendMessageA(top, WM_GETTEXTLENGTH, 0, 0), 3);
    DestroyWindow(top);
}

// A CWnd attached by Create gets the messages of its map, from creation on; unmapped ones go
// to the default handling; a destroyed window leaves the object detached.
class CProbeWnd : public CWnd {
public:
    std::vector<UINT> seen;
    int created = 0;
    // The base call supplies the result, because returning -1 from here would make the creation
    // fail.
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        ++created;
        return CWnd::OnCreate(cs);
    }
    afx_msg void OnSize(UINT, int cx, int cy) {
        seen.push_back(WM_SIZE);
        lastSize = CSize(cx, cy);
    }
    afx_msg LRESULT OnPing(WPARAM w, LPARAM) { return (LRESULT)w * 2; }
    afx_msg void OnCmd() { seen.push_back(WM_COMMAND); }
    // One handler serves the whole range, so it is told which id was sent; OnCmd, mapped to a
    // single id, needs no argument.
    afx_msg void OnRange(UINT id) { range.push_back(id); }
    CSize lastSize;
    std::vector<UINT> range;
    DECLARE_MESSAGE_MAP()
};
// Ties message numbers and command ids to the handlers above. Both ends of the command range are
// included, so 1001 to 1007 reach OnRange and 1008 does not.
BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_MESSAGE(WM_USER + 21, &CProbeWnd::OnPing)
ON_COMMAND(32777, &CProbeWnd::OnCmd)
ON_COMMAND_RANGE(1001, 1007, &CProbeWnd::OnRange)
END_MESSAGE_MAP()

TEST(Classes, MessageMapRoutesMessagesCommandsAndRanges) {
    CProbeWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "probe", WS_OVERLAPPED, 0, 0, 120, 80, nullptr, nullptr));
    EXPECT_EQ(w.created, 1);
    EXPECT_EQ(CWnd::FromHandle(w.m_hWnd), &w);
    EXPECT_EQ(w.SendMessage(WM_USER + 21, 21, 0), 42);
    w.SendMessage(WM_COMMAND, MAKEWPARAM(32777, 0), 0);
    w.SendMessage(WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), 0);
    // One past the range's end: it must reach neither handler, which the two checks below confirm
    // by finding one WM_COMMAND entry and only 1003 in range.
    w.SendMessage(WM_COMMAND, MAKEWPARAM(1008, BN_CLICKED), 0);
    EXPECT_EQ(std::count(w.seen.begin(), w.seen.end(), (UINT)WM_COMMAND), 1);
    EXPECT_EQ(w.range, std::vector<UINT>{1003});
    w.MoveWindow(0, 0, 200, 90);
    EXPECT_EQ(w.lastSize, CSize(200, 90));
    CString text;
    w.GetWindowText(text);
    EXPECT_STREQ(text, "probe");
    // The handle is saved because DestroyWindow clears m_hWnd, and it is needed afterwards to
    // check that the handle no longer leads to the object.
    HWND h = w.m_hWnd;
    w.DestroyWindow();
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
}

TEST(Classes, FromHandleGivesATemporaryForForeignWindows) {
    HWND top = create(WS_OVERLAPPED, 0, 0, 10, 10);
    HWND child = create(WS_CHILD, 0, 0, 5, 5, top, 77);
    // This window was made without a CWnd, so FromHandle supplies a temporary wrapper.
    // FromHandlePermanent, which looks only for lasting ones, finds none.
    CWnd* t = CWnd::FromHandle(top);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_hWnd, top);
    EXPECT_EQ(CWnd::FromHandlePermanent(top), nullptr);
    CWnd* item = t->GetDlgItem(77);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_hWnd, child);
    EXPECT_EQ(item->GetParent()->m_hWnd, top);
    // Subclassing makes it permanent; the window keeps working through the old procedure.
    CWnd sub;
    // From here on the child's handle leads to sub itself instead of a temporary.
    ASSERT_TRUE(sub.SubclassWindow(child));
    EXPECT_EQ(CWnd::FromHandle(child), &sub);
    EXPECT_TRUE(sub.ModifyStyle(0, SS_NOTIFY));
    EXPECT_FALSE(sub.ModifyStyle(0, SS_NOTIFY)) << "no change";
    // Destroying the parent takes the child with it, and sub must notice: its handle is cleared
    // although nobody called it directly.
    DestroyWindow(top);
    EXPECT_EQ(sub.m_hWnd, nullptr);
}

TEST(Classes, RuntimeClassInformation) {
    CDialog d;
    EXPECT_TRUE(d.IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_TRUE(d.IsKindOf(RUNTIME_CLASS(CObject)));
    CWnd w;
    EXPECT_FALSE(w.IsKindOf(RUNTIME_CLASS(CDialog)));
}

// Windows and the menus on their bars are the UI thread's: another thread's reads and changes
// fail and leave them as they were, and the calls meant for any thread run on the UI thread.
TEST(Threads, WindowsAndBarMenusAreRefusedOffTheUiThreadOrCarriedThere) {
    HWND top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150);
    HWND child = create(WS_CHILD | WS_VISIBLE, 5, 5, 50, 20, top, 7);
    HMENU bar = CreateMenu(), file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 100, "Открыть");
    AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "Файл");
    ASSERT_TRUE(SetMenu(top, bar));
    // Focus and capture are set so that the nulls the other thread gets mean refusal, not that
    // there was nothing to report.
    SetFocus(child);
    SetCapture(child);
    SetWindowTextA(child, "до");
    // Right and bottom are exclusive, so this one-pixel rectangle leaves (40, 40) as the only
    // place for the cursor, wherever the pointer was before.
    RECT clip{40, 40, 41, 41};
    ASSERT_TRUE(ClipCursor(&clip));

    // The thread only stores its results here, and the checks run after join on the UI thread,
    // which can then also compare them with the real state.
    struct Seen {
        HWND parent, dlgItem, window, focus, capture;
        LONG style;
        int ctrlId;
        BOOL visible, enabled, isChild, released, setText, appended;
        int enableOld;
        DWORD checkOld;
        POINT cursor;
        BOOL cursorRead;
    } seen{};
    std::atomic<bool> done{false};
    std::thread t([&] {
        seen.parent = GetParent(child);
        seen.dlgItem = GetDlgItem(top, 7);
        seen.window = GetWindow(top, GW_CHILD);
        seen.focus = GetFocus();
        seen.capture = GetCapture();
        seen.style = GetWindowLongA(child, GWL_STYLE);
        seen.ctrlId = GetDlgCtrlID(child);
        seen.visible = IsWindowVisible(child);
        seen.enabled = IsWindowEnabled(child);
        seen.isChild = IsChild(top, child);
        seen.released = ReleaseCapture();
        seen.enableOld = (int)EnableMenuItem(file, 100, MF_BYCOMMAND | MF_GRAYED);
        seen.checkOld = CheckMenuItem(file, 100, MF_BYCOMMAND | MF_CHECKED);
        seen.appended = AppendMenuA(bar, MF_STRING, 200, "Вид");
        seen.setText = SetDlgItemTextA(top, 7, "после");
        seen.cursorRead = GetCursorPos(&seen.cursor);
        done = true;
    });
    // The UI thread has to keep pumping, because SetDlgItemTextA and GetCursorPos are carried out
    // on it for the other thread. Joining straight away would leave each thread waiting for the
    // other.
    EXPECT_TRUE(VpPumpUntilFn([&] { return done.load(); }, 5000));
    t.join();

    EXPECT_EQ(seen.parent, nullptr);
    EXPECT_EQ(seen.dlgItem, nullptr);
    EXPECT_EQ(seen.window, nullptr);
    EXPECT_EQ(seen.focus, nullptr);
    EXPECT_EQ(seen.capture, nullptr);
    EXPECT_EQ(seen.style, 0);
    EXPECT_EQ(seen.ctrlId, 0);
    EXPECT_FALSE(seen.visible);
    EXPECT_FALSE(seen.enabled);
    EXPECT_FALSE(seen.isChild);
    EXPECT_FALSE(seen.released);
    // For these two menu calls -1 is the failure value; 0 would be a valid former state of an
    // enabled, unchecked item.
    EXPECT_EQ(seen.enableOld, -1);
    EXPECT_EQ(seen.checkOld, (DWORD)-1);
    EXPECT_FALSE(seen.appended);
    // What was refused is as it was.
    EXPECT_EQ(GetCapture(), child);
    EXPECT_EQ(GetParent(child), top);
    // The item is neither grayed nor checked, and the bar still has its single entry, so the
    // refused calls changed nothing.
    EXPECT_EQ(GetMenuState(file, 100, MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED), 0u);
    EXPECT_EQ(GetMenuItemCount(bar), 1);
    // What any thread may call ran on the UI thread.
    EXPECT_TRUE(seen.setText);
    char text[16] = {};
    GetWindowTextA(child, text, sizeof text);
    EXPECT_STREQ(text, "после");
    ASSERT_TRUE(seen.cursorRead);
    EXPECT_EQ(seen.cursor.x, 40) << "held to ClipCursor's rectangle as on the UI thread";
    EXPECT_EQ(seen.cursor.y, 40);

    // The cursor clip belongs to no window of this test, so it is lifted explicitly and does not
    // carry over into later tests.
    ClipCursor(nullptr);
    ReleaseCapture();
    DestroyWindow(top);
    DestroyMenu(bar);
}
