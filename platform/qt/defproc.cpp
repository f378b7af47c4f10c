// Default window and dialog handling, dialogs from templates, the modal loop, message boxes.
#include "backend.h"
#include "testhooks.h"
#include "widgets.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cstring>

namespace vp {

// Colours are fixed here rather than read from the desktop, so the edges and control backgrounds
// drawn below look the same under any theme. A COLORREF holds red in its lowest byte: RGB(0, 120,
// 215) is 0x00D77800. An index without a case gets the button face grey.
COLORREF sysColor(int i) {
    switch (i) {
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
    case COLOR_INFOTEXT:
        return RGB(0, 0, 0);
    case COLOR_WINDOWFRAME:
        return RGB(100, 100, 100);
    case COLOR_HIGHLIGHT:
        return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case COLOR_BTNFACE:
    case COLOR_MENU:
        return RGB(240, 240, 240);
    case COLOR_BTNSHADOW:
        return RGB(160, 160, 160);
    case COLOR_GRAYTEXT:
        return RGB(109, 109, 109);
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW:
        return RGB(105, 105, 105);
    case COLOR_3DLIGHT:
        return RGB(227, 227, 227);
    case COLOR_INFOBK:
        return RGB(255, 255, 225);
    case COLOR_SCROLLBAR:
        return RGB(200, 200, 200);
    case COLOR_BACKGROUND:
        return RGB(0, 0, 0);
    default:
        return RGB(240, 240, 240);
    }
}

// Dialog base units of the template font, fixed so that layouts come out as designed: 6 x 13
// logical pixels (the units of an 8-point "MS Shell Dlg" at 96 DPI). A screen of higher DPI
// scales the whole window by its device scale instead.
constexpr int kBaseX = 6;
constexpr int kBaseY = 13;

namespace {
thread_local int t_modalDepth = 0;

// Draws the window's edges from the outside in, then fills what remains between the innermost ring
// and the client area. Everything is in window coordinates, with (0, 0) at the outer corner. A 100
// x 60 window with WS_EX_CLIENTEDGE and WS_BORDER gets three rings, which leaves r at {3, 3, 97,
// 57}.
void paintEdges(Window& w) {
    RECT outer{0, 0, w.rcWindow.right - w.rcWindow.left, w.rcWindow.bottom - w.rcWindow.top};
    HDC dc = GetWindowDC(w.hwnd);
    if (!dc)
        return;
    auto line = [&](const RECT& r, int color) {
        HBRUSH b = CreateSolidBrush(sysColor(color));
        FillRect(dc, &r, b);
        DeleteObject(b);
    };
    RECT r = outer;
    // One ring a pixel thick, after which r shrinks by that pixel on each side, so the order of
    // the calls below is the order of the rings. The bottom and right lines come last and so own
    // the bottom-left and top-right corners.
    auto ring = [&](int tl, int br) {
        line(RECT{r.left, r.top, r.right, r.top + 1}, tl);
        line(RECT{r.left, r.top, r.left + 1, r.bottom}, tl);
        line(RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
        line(RECT{r.right - 1, r.top, r.right, r.bottom}, br);
        r.left++;
        r.top++;
        r.right--;
        r.bottom--;
    };
    if (w.exStyle & WS_EX_CLIENTEDGE) {
        ring(COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
        ring(COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    }
    if (w.exStyle & WS_EX_STATICEDGE)
        ring(COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    if (w.style & WS_BORDER)
        ring(COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
    if ((w.style & WS_DLGFRAME) || (w.exStyle & WS_EX_DLGMODALFRAME)) {
        ring(COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        ring(COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
        ring(COLOR_BTNFACE, COLOR_BTNFACE);
    }
    // What WM_NCCALCSIZE took beyond the edges (a picture kept at a proportion) is frame too:
    // the face colour, never what the client area drew there at an earlier size.
    const RECT& c = w.rcClient;
    if (r.right > r.left && r.bottom > r.top) {
        // The max and min make a strip empty where the client area reaches the ring, so a window
        // without a gap gets no extra paint. The top and bottom strips span the full width; the
        // side strips cover just the client area's height.
        line(RECT{r.left, r.top, r.right, std::max(r.top, c.top)}, COLOR_BTNFACE);
        line(RECT{r.left, std::min(r.bottom, c.bottom), r.right, r.bottom}, COLOR_BTNFACE);
        line(RECT{r.left, c.top, std::max(r.left, c.left), c.bottom}, COLOR_BTNFACE);
        line(RECT{std::min(r.right, c.right), c.top, r.right, c.bottom}, COLOR_BTNFACE);
    }
    ReleaseDC(w.hwnd, dc);
}
} // namespace

// The flag is cleared before the message goes out, so a handler that leads back here does not send
// it a second time. A top-level window only loses the flag and gets no message. The wParam of 1
// stands for the whole frame instead of a region.
void sendNcPaintIfNeeded(Window& w) {
    if (!w.ncPaintPending)
        return;
    w.ncPaintPending = false;
    if (!w.isTopLevel())
        SendMessageA(w.hwnd, WM_NCPAINT, 1, 0);
}

// Runs messages until the dialog has ended, its window is gone or WM_QUIT arrives. The result is
// read from the window afterwards, so the window must outlive the loop for EndDialog's value to be
// returned; if it was destroyed the answer is -1. This function does not destroy the window
// itself.
INT_PTR runModalLoop(HWND hwnd, const std::function<BOOL(MSG*)>& preTranslate) {
    ++t_modalDepth;
    MSG msg;
    for (;;) {
        // Looked up afresh on each turn, because any message dispatched below may have destroyed
        // the window or ended the dialog.
        auto w = wnd(hwnd);
        if (!w || w->dialogEnded)
            break;
        // Without a window filter this takes the messages of the thread's other windows too, so
        // they go on being served while the dialog is up. The call blocks when the queue is empty,
        // which is why EndDialog posts a message after setting its flag.
        if (!GetMessageA(&msg, nullptr, 0, 0)) {
            // WM_QUIT ends the modal loop and goes on to the loop outside.
            PostQuitMessage((int)msg.wParam);
            break;
        }
        // The caller's hook sees each message ahead of the dialog's keyboard handling; a TRUE from
        // it means the message is used up and is neither translated nor dispatched.
        if (preTranslate && preTranslate(&msg))
            continue;
        if (!IsDialogMessageA(hwnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    --t_modalDepth;
    auto w = wnd(hwnd);
    return w ? w->dialogResult : -1;
}

} // namespace vp

using namespace vp;

// The last stop for messages that a window procedure, or defDlgProc, leaves alone. Much of the
// window's state (text, font, icons) is kept here, so a procedure that swallows WM_SETTEXT or
// WM_SETFONT also stops it from being stored. A handle without a window answers 0.
VP_API LRESULT DefWindowProcA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto w = wnd(h);
    if (!w)
        return 0;
    switch (msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_NCCALCSIZE:
        return defNcCalcSize(h, wp, lp);
    case WM_WINDOWPOSCHANGED:
        return defWindowPosChanged(h, lp);
    case WM_NCPAINT:
        paintEdges(*w);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The pair draws nothing but marks the update region as painted; without it WM_PAINT would
        // keep coming back.
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND: {
        HBRUSH b = w->cls->background;
        // Without a class brush the answer is 0, which tells the sender that the background has
        // not been erased.
        if (!b)
            return 0;
        RECT rc;
        GetClientRect(h, &rc);
        FillRect((HDC)wp, &rc, b);
        return 1;
    }
    case WM_SETTEXT:
        // A null pointer empties the text. A window with a frame shows the same text as its title,
        // read as UTF-8.
        w->text = lp ? reinterpret_cast<LPCSTR>(lp) : "";
        if (w->frame)
            w->frame->setWindowTitle(QString::fromUtf8(w->text.c_str()));
        return TRUE;
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<LPSTR>(lp);
        int n = (int)wp;
        if (!buf || n <= 0)
            return 0;
        // wp counts the buffer's bytes including the terminator, so one is held back for it.
        // "Window" into a buffer of 5 gives "Wind" and the zero, and the answer is 4.
        int len = std::min<int>((int)w->text.size(), n - 1);
        memcpy(buf, w->text.data(), (size_t)len);
        buf[len] = '\0';
        return len;
    }
    case WM_GETTEXTLENGTH:
        return (LRESULT)w->text.size();
    case WM_SETFONT:
        w->font = (HFONT)wp;
        if (LOWORD(lp))
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return (LRESULT)w->font;
    case WM_SETICON: {
        // The old handle is read before it is overwritten because the sender gets it back. The
        // frame shows the big icon whenever there is one, even if the small one was just set.
        HICON old = wp == ICON_BIG ? w->iconBig : w->iconSmall;
        (wp == ICON_BIG ? w->iconBig : w->iconSmall) = (HICON)lp;
        if (w->frame) {
            auto icon = handles().get<Icon>(w->iconBig ? w->iconBig : w->iconSmall, Kind::Icon);
            if (icon)
                w->frame->setWindowIcon(QIcon(QPixmap::fromImage(icon->image)));
        }
        return (LRESULT)old;
    }
    case WM_GETICON:
        return (LRESULT)(wp == ICON_BIG ? w->iconBig : w->iconSmall);
    case WM_CLOSE:
        DestroyWindow(h);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are reserved for the system's own use and must be
        // masked off before comparing: 0xF063 is still SC_CLOSE, 0xF060.
        switch (wp & 0xFFF0) {
        case SC_CLOSE:
            // Goes through WM_CLOSE rather than destroying the window directly, so that the window
            // procedure can ask first or refuse, and a dialog can turn it into Cancel.
            SendMessageA(h, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(h, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(h, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(h, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_NCHITTEST: {
        // The point comes in screen coordinates and is extracted as signed, since a monitor left
        // of or above the primary one has negative positions. Right and bottom edges are
        // exclusive. Whatever lies inside the window but outside its client area is reported as
        // HTBORDER.
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        RECT wr;
        GetWindowRect(h, &wr);
        if (p.x < wr.left || p.x >= wr.right || p.y < wr.top || p.y >= wr.bottom)
            return HTNOWHERE;
        ScreenToClient(h, &p);
        RECT cr;
        GetClientRect(h, &cr);
        return (p.x >= 0 && p.y >= 0 && p.x < cr.right && p.y < cr.bottom) ? HTCLIENT : HTBORDER;
    }
    case WM_SETCURSOR: {
        // The parent is asked first, and by the same rule its own parent before it, so an outer
        // window can override the cursor of its children. Only if none of them answers TRUE does
        // the class cursor apply, and then only over the client area.
        if (!w->isTopLevel() && w->parent && SendMessageA(w->parent, WM_SETCURSOR, wp, lp))
            return TRUE;
        if ((short)LOWORD(lp) == HTCLIENT && w->cls->cursor) {
            SetCursor(w->cls->cursor);
            return TRUE;
        }
        return FALSE;
    }
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
        // Passed up from child to parent until a procedure handles it or a top-level window ends
        // the chain with 0.
        if (!w->isTopLevel() && w->parent)
            return SendMessageA(w->parent, msg, wp, lp);
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
        // wp is the control's device context: the colours are set in it for the text, and the
        // brush returned is for the background behind it. Both use the same system colour, so the
        // text does not stand out as a box.
        SetTextColor((HDC)wp, sysColor(COLOR_WINDOWTEXT));
        SetBkColor((HDC)wp, sysColor(COLOR_BTNFACE));
        return (LRESULT)GetSysColorBrush(COLOR_BTNFACE);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        SetTextColor((HDC)wp, sysColor(COLOR_WINDOWTEXT));
        SetBkColor((HDC)wp, sysColor(COLOR_WINDOW));
        return (LRESULT)GetSysColorBrush(COLOR_WINDOW);
    case WM_QUERYDRAGICON:
        return (LRESULT)w->cls->icon;
    default:
        return 0;
    }
}

// Converts dialog units to pixels: 4 units across are 6 pixels and 8 units down are 13. Edges are
// rounded, not sizes, so controls that touch in the template still touch: a top of 1 and a bottom
// of 2 become 2 and 3, a height of 1, though one unit alone rounds to 2.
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

// Offers the message to the dialog's own procedure first; a nonzero answer means handled, zero
// falls through to the defaults below and from there to DefWindowProcA.
LRESULT vp::defDlgProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto w = wnd(h);
    if (!w)
        return 0;
    if (w->dlgProc) {
        // Cleared before the call, so that a procedure which handles the message without setting a
        // result answers 0 and not a value left by an earlier message.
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
                // The window is looked up again because the procedure may have destroyed it.
                return wnd(h) ? wnd(h)->msgResult : 0;
            }
        }
        if (!IsWindow(h))
            return 0;
    }
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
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

// Records the result and raises the flag that runModalLoop tests before each message; the window
// itself stays alive. Called during WM_INITDIALOG, the flag also keeps CreateDialogParamA from
// showing the dialog. Windows that are not dialogs are refused.
VP_API BOOL EndDialog(HWND h, INT_PTR result) {
    auto w = uiWindow(h);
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

// The height is negative because CreateFontA takes a negative value as the character height and a
// positive one as the cell height. At 96 DPI, 8 points would give -11. A template without a face
// yields null, and no WM_SETFONT is then sent.
static HFONT templateFont(const VP_DLGTEMPLATE& t) {
    if (!t.fontFace)
        return nullptr;
    int pt = t.fontPointSize ? t.fontPointSize : 8;
    return CreateFontA(-MulDiv(pt, kLogicalDpi, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                       0, 0, 0, DEFAULT_PITCH | FF_SWISS, t.fontFace);
}

static HWND firstTabStop(HWND dlg) {
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if ((GetWindowLongA(c, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(c) && IsWindowEnabled(c))
            return c;
    return nullptr;
}

// Builds the dialog hidden, in an order that matters: window, font, controls, WM_INITDIALOG, and
// only then showing it, so the procedure finds its controls in place and the user does not see
// them appear. Templates are found by number only; a string name gives null.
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
    // Grows the client rectangle around (0, 0), so wr.left and wr.top become minus the thickness
    // of the edges and the differences are the full window size. A menu counts only for a dialog
    // that is not a child.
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
        QScreen* s = QGuiApplication::primaryScreen();
        if ((style & DS_CENTER) || (!parent && t->x == 0 && t->y == 0)) {
            QRect a = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
            x = a.left() + (a.width() - (wr.right - wr.left)) / 2;
            y = a.top() + (a.height() - (wr.bottom - wr.top)) / 2;
        }
    } else {
        // Moves a child outwards by its edges so that its client area, not its frame, starts at
        // the template position: with edges of 3 pixels wr.left is -3 and x is rc.left - 3.
        x = rc.left + wr.left;
        y = rc.top + wr.top;
    }
    HMENU menu = (!child && t->menuId) ? LoadMenuA(hInst, MAKEINTRESOURCE(t->menuId)) : nullptr;
    HWND h = CreateWindowExA(t->exStyle, WC_DIALOG, t->caption ? t->caption : "",
                             style & ~WS_VISIBLE, x, y, wr.right - wr.left, wr.bottom - wr.top,
                             parent, child ? (HMENU)(UINT_PTR)0 : menu, hInst, nullptr);
    if (!h) {
        // The menu has no window to belong to if creation failed, so it is released here.
        if (menu)
            DestroyMenu(menu);
        return nullptr;
    }
    auto w = wnd(h);
    // Set only once the window exists, so messages sent during its creation get the default
    // handling and do not reach the dialog's procedure.
    w->dlgProc = proc;
    if (!child) {
        // The client area is the template's size exactly, whatever height the menu bar took.
        RECT cr;
        GetClientRect(h, &cr);
        // The shortfall is added to the outer size: if 200 rows were wanted and the client area
        // has 180, the window grows by 20. A surplus is negative and shrinks it in the same way.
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
        // One control that cannot be created fails the whole dialog, so the procedure does not
        // have to cope with missing controls.
        if (!c) {
            DestroyWindow(h);
            return nullptr;
        }
        if (font)
            SendMessageA(c, WM_SETFONT, (WPARAM)font, FALSE);
    }
    HWND focus = firstTabStop(h);
    // TRUE from WM_INITDIALOG lets the focus go to the first tab stop, or to the dialog if there
    // is none; FALSE means the procedure has placed it itself. The window is checked after the
    // message because the procedure may destroy it there.
    if (SendMessageA(h, WM_INITDIALOG, (WPARAM)focus, init) && IsWindow(h))
        SetFocus(focus ? focus : h);
    if (!IsWindow(h))
        return nullptr;
    // Shown now unless WM_INITDIALOG already showed it (maximised, say), which it keeps.
    if ((style & WS_VISIBLE) && !wnd(h)->dialogEnded && !IsWindowVisible(h))
        ShowWindow(h, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    return h;
}

// Keyboard of a dialog: Enter is its OK (or default button), Escape its Cancel. Other
// messages are left to the caller to dispatch.
VP_API BOOL IsDialogMessageA(HWND dlg, LPMSG m) {
    if (!m || !IsWindow(dlg) || (m->hwnd != dlg && !IsChild(dlg, m->hwnd)))
        return FALSE;
    if (m->message != WM_KEYDOWN && m->message != WM_CHAR)
        return FALSE;
    // The control with the message is asked before any key is interpreted, so one that wants every
    // key, such as Enter for a new line, receives it through normal dispatch.
    LRESULT code = SendMessageA(m->hwnd, WM_GETDLGCODE, m->wParam, (LPARAM)m);
    if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
        return FALSE;
    UINT vk = (UINT)m->wParam;
    if (m->message == WM_CHAR)
        return (vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB) ? TRUE : FALSE;
    switch (vk) {
    case VK_RETURN:
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(dlg, IDOK));
        return TRUE;
    case VK_ESCAPE:
        // Sent even if the dialog has no Cancel control; lParam is then null, and the procedure
        // still gets IDCANCEL.
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     (LPARAM)GetDlgItem(dlg, IDCANCEL));
        return TRUE;
    case VK_TAB: {
        if (code & DLGC_WANTTAB)
            return FALSE;
        // Collected anew at each Tab, since controls may have been hidden or disabled since the
        // last one.
        std::vector<HWND> stops;
        for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if ((GetWindowLongA(c, GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(c) &&
                IsWindowEnabled(c))
                stops.push_back(c);
        if (stops.empty())
            return TRUE;
        bool back = QApplication::keyboardModifiers() & Qt::ShiftModifier;
        auto it = std::find(stops.begin(), stops.end(), GetFocus());
        size_t i = it == stops.end() ? 0 : (size_t)(it - stops.begin());
        // Wraps round at both ends. The size is added before stepping back because the index is
        // unsigned: with 3 stops, back from 0 is (0 + 3 - 1) % 3 = 2. If the focus is on none of
        // the stops, either direction goes to the first.
        size_t next =
            it == stops.end() ? 0 : (back ? (i + stops.size() - 1) : (i + 1)) % stops.size();
        SetFocus(stops[next]);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// ---- message boxes ----
VP_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    ensureInitialized();
    // Qt widgets belong to the UI thread, so other threads hand the call over and wait for its
    // answer; the wait also keeps the captured strings valid.
    if (!isUiThread())
        return callOnUiThread([&] { return MessageBoxA(owner, text, caption, type); });
    return messageBoxOver(nullptr, owner, text, caption, type);
}

// Shows the box and translates Qt's buttons to the ID values callers expect. It does not change
// threads as MessageBoxA does, so it must be called on the UI thread. A test hook, when set,
// answers in place of the box.
int vp::messageBoxOver(QWidget* over, HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (!caption)
        caption = "Error"; // Windows' own default caption
    if (const TestHooks* t = testHooks(); t && t->messageBox) {
        VP_MSGBOXREQUEST req{owner, text ? text : "", caption, type};
        return t->messageBox(&req, t->messageBoxContext);
    }
    HWND top = owner ? topLevelOf(owner) : nullptr;
    auto ow = wnd(top);
    // The parent is the given widget if there is one, else the frame of the owner's top-level
    // window, else none.
    QMessageBox box(over ? over : ow && ow->frame ? static_cast<QWidget*>(ow->frame) : nullptr);
    box.setWindowTitle(QString::fromUtf8(caption));
    box.setText(QString::fromUtf8(text ? text : ""));
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONASTERISK:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct B {
        QMessageBox::StandardButton q;
        int id;
    };
    // The order matters: the default button is chosen by its position in this list.
    std::vector<B> buttons;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{QMessageBox::Abort, IDABORT},
                   {QMessageBox::Retry, IDRETRY},
                   {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {
            {QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_RETRYCANCEL:
        buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    default:
        buttons = {{QMessageBox::Ok, IDOK}};
        break;
    }
    QMessageBox::StandardButtons set;
    for (auto& b : buttons)
        set |= b.q;
    box.setStandardButtons(set);
    // The default button's number sits in bits 8 to 11: MB_DEFBUTTON2 is 0x100 and gives index 1.
    // A number past the last button is ignored and the choice is left to Qt.
    size_t def = ((type & MB_DEFMASK) >> 8);
    if (def < buttons.size())
        box.setDefaultButton(buttons[def].q);
    runQtDialogModal(box, top);
    // No button clicked (closed, or the loop ended): the only button, else Cancel.
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked)
        return buttons.size() == 1 ? buttons[0].id : IDCANCEL;
    QMessageBox::StandardButton sb = box.standardButton(clicked);
    for (auto& b : buttons)
        if (b.q == sb)
            return b.id;
    return IDCANCEL;
}
