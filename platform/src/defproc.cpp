// Default window handling: what DefWindowProcA does for a message the procedure leaves, the
// system colours, the edges of a child's non-client area.
#include "internal.h"
#include "toolkit.h"
#include "window.h"

#include <algorithm>
#include <cstring>

namespace vp {

// Answers the messages a window procedure passes on, working from the window's record: its text,
// font, icons, class and rectangles. Frames are painted in colours from one fixed palette, where
// an index without an entry comes out as the button face grey. A pending frame paint goes out as
// WM_NCPAINT through the window's own procedure, so the edges are drawn here only when that
// procedure leaves the message. Several answers lead on to further messages: a system close
// command becomes WM_CLOSE, whose default destroys the window, and a child's wheel and context
// menu messages climb to its parent.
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

namespace {

// Draws in window coordinates, with (0, 0) at the window's top left corner. The rings go from the
// outside in, so the order of the style tests is the order of the edges on screen. With
// WS_EX_CLIENTEDGE and WS_BORDER, a 100 x 50 window has three rings and leaves r at {3, 3, 97,
// 47}.
void paintEdges(WindowRecord& w) {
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
    // The bottom and right lines come last and so own the two corners they share with the top and
    // left lines. Shrinking r afterwards puts the next ring just inside this one.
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
        // Dark above and light below looks sunken; the dialog frame further down turns this round
        // to look raised.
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
    // A window smaller than its edges leaves r empty or inverted, with nothing left to fill.
    if (r.right > r.left && r.bottom > r.top) {
        // The strips above and below take the full width, those at the sides only the client's
        // height. With r {2, 2, 98, 98} and a client area of {2, 12, 98, 88}, rows 2 to 11 and 88
        // to 97 are filled and both side strips are empty.
        line(RECT{r.left, r.top, r.right, std::max(r.top, c.top)}, COLOR_BTNFACE);
        line(RECT{r.left, std::min(r.bottom, c.bottom), r.right, r.bottom}, COLOR_BTNFACE);
        line(RECT{r.left, c.top, std::max(r.left, c.left), c.bottom}, COLOR_BTNFACE);
        line(RECT{std::min(r.right, c.right), c.top, r.right, c.bottom}, COLOR_BTNFACE);
    }
    ReleaseDC(w.hwnd, dc);
}
} // namespace

void sendNcPaintIfNeeded(WindowRecord& w) {
    if (!w.ncPaintPending)
        return;
    // Cleared before the send, so a request made while the frame is being painted is not lost. A
    // top-level window drops the request without a message.
    w.ncPaintPending = false;
    if (!w.isTopLevel())
        SendMessageA(w.hwnd, WM_NCPAINT, 1, 0);
}

} // namespace vp

using namespace vp;

VP_API LRESULT DefWindowProcA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto w = windowRecord(h);
    if (!w)
        return 0;
    switch (msg) {
    case WM_NCCREATE:
        // Zero here would make the creation of the window fail.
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
        // The empty pair marks the window as painted; without it WM_PAINT would keep coming.
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND: {
        HBRUSH b = w->cls->background;
        if (!b)
            return 0;
        RECT rc;
        GetClientRect(h, &rc);
        FillRect((HDC)wp, &rc, b);
        return 1;
    }
    case WM_SETTEXT:
        w->text = lp ? reinterpret_cast<LPCSTR>(lp) : "";
        toolkit::showTitle(*w);
        return TRUE;
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<LPSTR>(lp);
        int n = (int)wp;
        if (!buf || n <= 0)
            return 0;
        // The buffer size counts the terminator, the returned length does not: "Window" into 5
        // bytes gives "Wind" and 4.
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
        // The previous icon goes back to the caller and is not destroyed here.
        HICON old = wp == ICON_BIG ? w->iconBig : w->iconSmall;
        (wp == ICON_BIG ? w->iconBig : w->iconSmall) = (HICON)lp;
        // The big icon wins, so setting a small one while a big one exists changes only the
        // record.
        toolkit::showIcon(*w, w->iconBig ? w->iconBig : w->iconSmall);
        return (LRESULT)old;
    }
    case WM_GETICON:
        return (LRESULT)(wp == ICON_BIG ? w->iconBig : w->iconSmall);
    case WM_CLOSE:
        DestroyWindow(h);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command: 0xF063 is handled as 0xF060, SC_CLOSE.
        switch (wp & 0xFFF0) {
        case SC_CLOSE:
            // Sent rather than destroying at once, so that the window's procedure can refuse or,
            // as a dialog does, turn it into Cancel.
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
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        RECT wr;
        GetWindowRect(h, &wr);
        // Right and bottom edges are exclusive: with a window from x = 100 to 200 and a client
        // area starting at 102, x = 200 is outside, while x = 101 becomes -1 in client coordinates
        // and gives HTBORDER.
        if (p.x < wr.left || p.x >= wr.right || p.y < wr.top || p.y >= wr.bottom)
            return HTNOWHERE;
        ScreenToClient(h, &p);
        RECT cr;
        GetClientRect(h, &cr);
        return (p.x >= 0 && p.y >= 0 && p.x < cr.right && p.y < cr.bottom) ? HTCLIENT : HTBORDER;
    }
    case WM_SETCURSOR: {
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
        // Each parent that also leaves the message passes it further up, until a procedure takes
        // it or a top-level window ends it with 0.
        if (!w->isTopLevel() && w->parent)
            return SendMessageA(w->parent, msg, wp, lp);
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
        SetTextColor((HDC)wp, sysColor(COLOR_WINDOWTEXT));
        SetBkColor((HDC)wp, sysColor(COLOR_BTNFACE));
        // The control paints its background with this brush, which belongs to the system and is
        // not the caller's to delete.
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
