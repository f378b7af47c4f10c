// The dialog manager: dialogs from templates in dialog units, the modal loop, EndDialog, the
// dialog procedure's default handling and the dialog keys.
#include "dialogs.h"
#include "internal.h"
#include "toolkit.h"
#include "window.h"

#include <algorithm>
#include <map>
#include <vector>

namespace vp {

// Dialog base units of the template font, fixed so that layouts come out as designed: 6 x 13
// logical pixels (the units of an 8-point "MS Shell Dlg" at 96 DPI). A screen of higher DPI
// scales the whole window by its device scale instead.
constexpr int kBaseX = 6;
constexpr int kBaseY = 13;

namespace {
thread_local int t_modalDepth = 0;

// Each dialog's default button (DM_SETDEFID; at first the template's BS_DEFPUSHBUTTON). UI
// thread.
std::map<HWND, UINT> g_defIds;

// The window's record on the UI thread; null elsewhere or for a stale handle.
std::shared_ptr<WindowRecord> uiRecord(HWND h) {
    return isUiThread() ? windowRecord(h) : nullptr;
}
} // namespace

INT_PTR runModalLoop(HWND hwnd, const std::function<BOOL(MSG*)>& preTranslate) {
    ++t_modalDepth;
    MSG msg;
    for (;;) {
        auto w = windowRecord(hwnd);
        if (!w || w->dialogEnded)
            break;
        if (!GetMessageA(&msg, nullptr, 0, 0)) {
            // WM_QUIT ends the modal loop and goes on to the loop outside.
            PostQuitMessage((int)msg.wParam);
            break;
        }
        if (preTranslate && preTranslate(&msg))
            continue;
        if (!IsDialogMessageA(hwnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    --t_modalDepth;
    auto w = windowRecord(hwnd);
    return w ? w->dialogResult : -1;
}

void registerDialogControls() {
    WNDCLASSA wc{};
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpfnWndProc = buttonProc;
    wc.lpszClassName = WC_BUTTONA;
    RegisterClassA(&wc);
    wc.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
    wc.lpfnWndProc = editProc;
    wc.lpszClassName = WC_EDITA;
    RegisterClassA(&wc);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpfnWndProc = progressProc;
    wc.lpszClassName = PROGRESS_CLASSA;
    RegisterClassA(&wc);
}

} // namespace vp

using namespace vp;

static BOOL mapDialogRect(HWND, LPRECT r) {
    if (!r)
        return FALSE;
    ensureInitialized();
    int bx = kBaseX, by = kBaseY;
    r->left = MulDiv(r->left, bx, 4);
    r->right = MulDiv(r->right, bx, 4);
    r->top = MulDiv(r->top, by, 8);
    r->bottom = MulDiv(r->bottom, by, 8);
    return TRUE;
}

LRESULT vp::defDlgProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto w = windowRecord(h);
    if (!w)
        return 0;
    if (w->dlgProc) {
        w->msgResult = 0;
        INT_PTR r = w->dlgProc(h, msg, wp, lp);
        if (r) {
            // These answer with the procedure's own return value; the rest with DWLP_MSGRESULT.
            switch (msg) {
            case WM_INITDIALOG:
            case WM_CTLCOLORSTATIC:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORMSGBOX:
            case WM_QUERYDRAGICON:
                return r;
            default:
                return windowRecord(h) ? windowRecord(h)->msgResult : 0;
            }
        }
        if (!IsWindow(h))
            return 0;
    }
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case DM_GETDEFID: {
        auto it = g_defIds.find(h);
        return it == g_defIds.end() ? 0 : MAKELRESULT(it->second, DC_HASDEFID);
    }
    case DM_SETDEFID: {
        // The old default button loses its look and the new one takes it, unless the focus is
        // on another push button, which keeps it while focused.
        UINT old = g_defIds.count(h) ? g_defIds[h] : 0;
        g_defIds[h] = (UINT)wp;
        HWND focus = GetFocus();
        bool focusOnPush = focus && GetParent(focus) == h &&
                           (SendMessageA(focus, WM_GETDLGCODE, 0, 0) &
                            (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
        if (!focusOnPush) {
            if (HWND b = old != (UINT)wp ? GetDlgItem(h, (int)old) : nullptr;
                b && (SendMessageA(b, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
                SendMessageA(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
            if (HWND b = GetDlgItem(h, (int)wp);
                b && (SendMessageA(b, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
                SendMessageA(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        }
        return TRUE;
    }
    case WM_NCDESTROY:
        g_defIds.erase(h);
        return DefWindowProcA(h, msg, wp, lp);
    case WM_CLOSE:
        // The close box of a dialog is its Cancel.
        PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    case WM_ERASEBKGND: {
        RECT rc;
        GetClientRect(h, &rc);
        FillRect((HDC)wp, &rc, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_COMMAND:
    case WM_NOTIFY:
        return 0;
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

VP_API BOOL EndDialog(HWND h, INT_PTR result) {
    auto w = uiRecord(h);
    if (!w || !w->isDialog)
        return FALSE;
    w->dialogEnded = true;
    w->dialogResult = result;
    // A modal dialog is hidden at once; the loop that runs it destroys it. The posted WM_NULL
    // makes that loop look, wherever EndDialog was called from (a task sent from another
    // thread, a nested loop).
    ShowWindow(h, SW_HIDE);
    PostMessageA(h, WM_NULL, 0, 0);
    return TRUE;
}

static HFONT templateFont(const VP_DLGTEMPLATE& t) {
    if (!t.fontFace)
        return nullptr;
    // Points at 96 logical pixels an inch, whatever the screen's DPI (the device scale has it).
    int pt = t.fontPointSize ? t.fontPointSize : 8;
    return CreateFontA(-MulDiv(pt, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                       DEFAULT_PITCH | FF_SWISS, t.fontFace);
}

// The control that takes the focus when the dialog starts. A top-level dialog is not shown yet
// then: its controls count by their own WS_VISIBLE. A pane (a child dialog) keeps the rule
// that it is created with, which finds none while it is hidden, so it takes no focus from the
// window it lies in.
static HWND firstTabStop(HWND dlg) {
    bool ownStyle = !(GetWindowLongA(dlg, GWL_STYLE) & WS_CHILD);
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        LONG style = GetWindowLongA(c, GWL_STYLE);
        bool visible = ownStyle ? (style & WS_VISIBLE) != 0 : IsWindowVisible(c) != FALSE;
        if ((style & WS_TABSTOP) && visible && IsWindowEnabled(c))
            return c;
    }
    return nullptr;
}

VP_API HWND CreateDialogParamA(HINSTANCE hInst, LPCSTR name, HWND parent, DLGPROC proc,
                               LPARAM init) {
    ensureInitialized();
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const VP_DLGTEMPLATE* t = VpFindDialogTemplate((UINT)(ULONG_PTR)name);
    if (!t)
        return nullptr;
    DWORD style = t->style;
    bool child = style & WS_CHILD;
    RECT rc{t->x, t->y, t->x + t->cx, t->y + t->cy};
    mapDialogRect(nullptr, &rc);
    int cw = rc.right - rc.left, ch = rc.bottom - rc.top;
    RECT wr{0, 0, cw, ch};
    adjustWindowRect(&wr, style, !child && t->menuId, t->exStyle);
    int x = rc.left, y = rc.top;
    if (!child) {
        // A top-level dialog: at its template position relative to the owner's client area,
        // centred on the screen for DS_CENTER or without an owner at (0, 0).
        POINT o{0, 0};
        if (parent && IsWindow(parent))
            ClientToScreen(parent, &o);
        x += o.x;
        y += o.y;
        if ((style & DS_CENTER) || (!parent && t->x == 0 && t->y == 0)) {
            RECT a = toolkit::workArea();
            x = a.left + ((a.right - a.left) - (wr.right - wr.left)) / 2;
            y = a.top + ((a.bottom - a.top) - (wr.bottom - wr.top)) / 2;
        }
    } else {
        x = rc.left + wr.left;
        y = rc.top + wr.top;
    }
    HMENU menu = (!child && t->menuId) ? LoadMenuA(hInst, MAKEINTRESOURCE(t->menuId)) : nullptr;
    HWND h = CreateWindowExA(t->exStyle, WC_DIALOG, t->caption ? t->caption : "",
                             style & ~WS_VISIBLE, x, y, wr.right - wr.left, wr.bottom - wr.top,
                             parent, child ? (HMENU)(UINT_PTR)0 : menu, hInst, nullptr);
    if (!h) {
        if (menu)
            DestroyMenu(menu);
        return nullptr;
    }
    auto w = windowRecord(h);
    w->dlgProc = proc;
    if (!child) {
        // The client area is the template's size exactly, whatever height the menu bar took.
        RECT cr;
        GetClientRect(h, &cr);
        if (cr.right != cw || cr.bottom != ch)
            SetWindowPos(h, nullptr, 0, 0, (wr.right - wr.left) + (cw - cr.right),
                         (wr.bottom - wr.top) + (ch - cr.bottom),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    HFONT font = templateFont(*t);
    if (font)
        SendMessageA(h, WM_SETFONT, (WPARAM)font, FALSE);
    for (int i = 0; i < t->itemCount; ++i) {
        const VP_DLGITEM& it = t->items[i];
        RECT ir{it.x, it.y, it.x + it.cx, it.y + it.cy};
        mapDialogRect(h, &ir);
        HWND c = CreateWindowExA(it.exStyle, it.className, it.text ? it.text : "",
                                 it.style | WS_CHILD, ir.left, ir.top, ir.right - ir.left,
                                 ir.bottom - ir.top, h, (HMENU)(UINT_PTR)it.id, hInst, nullptr);
        if (!c) {
            DestroyWindow(h);
            return nullptr;
        }
        if (font)
            SendMessageA(c, WM_SETFONT, (WPARAM)font, FALSE);
        if (compareNoCase(it.className ? it.className : "", WC_BUTTONA) == 0 &&
            (it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && !g_defIds.count(h))
            g_defIds[h] = it.id;
    }
    HWND focus = firstTabStop(h);
    if (SendMessageA(h, WM_INITDIALOG, (WPARAM)focus, init) && IsWindow(h))
        SetFocus(focus ? focus : h);
    if (!IsWindow(h))
        return nullptr;
    // Shown now unless WM_INITDIALOG already showed it (maximised, say), which it keeps.
    if ((style & WS_VISIBLE) && !windowRecord(h)->dialogEnded && !IsWindowVisible(h))
        ShowWindow(h, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    return h;
}

VP_API LRESULT SendDlgItemMessageA(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
    HWND item = GetDlgItem(dlg, id);
    return item ? SendMessageA(item, msg, wp, lp) : 0;
}

// Enter and Escape press a button by its id: the dialog hears of it as of a click. A button
// of that id that is disabled takes no key; with no control of that id the command still goes
// (a dialog without buttons has its OK and Cancel all the same).
static void pressButton(HWND dlg, UINT id) {
    HWND b = GetDlgItem(dlg, (int)id);
    if (b && !IsWindowEnabled(b))
        return;
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)b);
}

// Keyboard of a dialog: Enter is its OK (or default button), Escape its Cancel. Other
// messages are left to the caller to dispatch.
VP_API BOOL IsDialogMessageA(HWND dlg, LPMSG m) {
    if (!m || !IsWindow(dlg) || (m->hwnd != dlg && !IsChild(dlg, m->hwnd)))
        return FALSE;
    if (m->message != WM_KEYDOWN && m->message != WM_CHAR)
        return FALSE;
    LRESULT code = SendMessageA(m->hwnd, WM_GETDLGCODE, m->wParam, (LPARAM)m);
    if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
        return FALSE;
    UINT vk = (UINT)m->wParam;
    if (m->message == WM_CHAR)
        return (vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB) ? TRUE : FALSE;
    switch (vk) {
    case VK_RETURN: {
        // The focused push button, else the dialog's default button, else IDOK.
        UINT id = IDOK;
        if (code & DLGC_DEFPUSHBUTTON)
            id = (UINT)GetDlgCtrlID(m->hwnd);
        else if (LRESULT def = SendMessageA(dlg, DM_GETDEFID, 0, 0); HIWORD(def) == DC_HASDEFID)
            id = LOWORD(def);
        pressButton(dlg, id);
        return TRUE;
    }
    case VK_ESCAPE:
        pressButton(dlg, IDCANCEL);
        return TRUE;
    case VK_TAB: {
        if (code & DLGC_WANTTAB)
            return FALSE;
        std::vector<HWND> stops;
        for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if ((GetWindowLongA(c, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(c) &&
                IsWindowEnabled(c))
                stops.push_back(c);
        if (stops.empty())
            return TRUE;
        bool back = toolkit::keyState(VK_SHIFT) < 0;
        auto it = std::find(stops.begin(), stops.end(), GetFocus());
        size_t i = it == stops.end() ? 0 : (size_t)(it - stops.begin());
        size_t next =
            it == stops.end() ? 0 : (back ? (i + stops.size() - 1) : (i + 1)) % stops.size();
        SetFocus(stops[next]);
        // A field reached by the keyboard has its text selected, ready to be typed over.
        if (SendMessageA(stops[next], WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
            SendMessageA(stops[next], EM_SETSEL, 0, -1);
        return TRUE;
    }
    default:
        return FALSE;
    }
}
