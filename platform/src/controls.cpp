// The built-in controls: static (text, bitmap, icon, owner-drawn, rectangles) and the trackbar
// (drawn as the toolkit's slider).
#include "internal.h"
#include "toolkit.h"

#include <algorithm>
#include <map>

namespace vp {

namespace {
// Implements the window procedures of the static and trackbar controls. Each keeps its per-window
// state in a map keyed by the window handle: an entry appears on first access and is erased at
// WM_NCDESTROY. Statics paint by style and ask the parent for colours or for owner drawing.
// Trackbar input goes through setPos, which clamps and redraws, and then through scrollNotify,
// which tells the parent. Painting and mouse hit testing both start from sliderLook, so they work
// from the same geometry.
struct StaticState {
    HGDIOBJ image = nullptr; // bitmap or icon
};
std::map<HWND, StaticState> g_statics;

struct TrackState {
    int min = 0, max = 100, pos = 0, page = 20, line = 1, ticFreq = 1;
    // Set by a press on the thumb; cleared by button release or loss of capture.
    bool dragging = false;
    int dragOffset = 0;
    // The selection range (TBM_SETSEL...), as set: not ordered, not clamped. Shown only with
    // TBS_ENABLESELRANGE and only once set, until TBM_CLEARSEL.
    int selStart = 0, selEnd = 0;
    bool selSet = false;
};
// Inserting into a map does not move its other elements, so the reference trackbarProc holds
// survives the creation of further trackbars. It ends when the window's own entry is erased.
std::map<HWND, TrackState> g_tracks;

HBRUSH ctlColor(HWND h, HDC dc) {
    HWND parent = GetParent(h);
    // The parent may also set the text colour on dc while handling this message, so the call has
    // to come before any text is drawn. Without a parent or a returned brush, the button face
    // colour is used.
    HBRUSH b =
        parent ? (HBRUSH)SendMessageA(parent, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)h) : nullptr;
    return b ? b : GetSysColorBrush(COLOR_BTNFACE);
}

void notifyParent(HWND h, WORD code) {
    HWND parent = GetParent(h);
    if (parent)
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), (LPARAM)h);
}

void paintStatic(HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc)
        return;
    DWORD style = (DWORD)GetWindowLongA(h, GWL_STYLE);
    RECT rc;
    GetClientRect(h, &rc);
    switch (style & SS_TYPEMASK) {
    case SS_OWNERDRAW: {
        DRAWITEMSTRUCT dis{ODT_STATIC,
                           (UINT)GetDlgCtrlID(h),
                           0,
                           ODA_DRAWENTIRE,
                           (UINT)(IsWindowEnabled(h) ? 0 : ODS_DISABLED),
                           h,
                           dc,
                           rc,
                           0};
        // The static draws nothing of its own in this style, not even a background; the parent
        // gets the whole client rectangle.
        if (HWND parent = GetParent(h))
            SendMessageA(parent, WM_DRAWITEM, (WPARAM)dis.CtlID, (LPARAM)&dis);
        break;
    }
    case SS_BLACKRECT:
        FillRect(dc, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
        break;
    case SS_GRAYRECT:
        FillRect(dc, &rc, (HBRUSH)GetStockObject(GRAY_BRUSH));
        break;
    case SS_WHITERECT:
        FillRect(dc, &rc, (HBRUSH)GetStockObject(WHITE_BRUSH));
        break;
    case SS_BITMAP: {
        FillRect(dc, &rc, ctlColor(h, dc));
        HBITMAP bmp = (HBITMAP)g_statics[h].image;
        BITMAP bm{};
        // Without a bitmap, or when its size can't be read, only the background is painted.
        if (bmp && GetObjectA(bmp, sizeof bm, &bm)) {
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, bmp);
            int x = 0, y = 0;
            if (style & SS_CENTERIMAGE) {
                // A 40 pixel bitmap in a 100 pixel client starts at 30. A 140 pixel one starts at
                // -20, which crops both sides equally.
                x = (rc.right - bm.bmWidth) / 2;
                y = (rc.bottom - bm.bmHeight) / 2;
            }
            BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            // The bitmap has to be out of the memory DC before that is deleted, as it outlives
            // this paint.
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        break;
    }
    case SS_ICON: {
        FillRect(dc, &rc, ctlColor(h, dc));
        if (HICON icon = (HICON)g_statics[h].image)
            DrawIcon(dc, 0, 0, icon);
        break;
    }
    default: {
        HBRUSH b = ctlColor(h, dc);
        FillRect(dc, &rc, b);
        int len = GetWindowTextLengthA(h);
        if (len > 0) {
            // One more than the length, for the NUL that GetWindowTextA writes.
            std::string text((size_t)len + 1, '\0');
            GetWindowTextA(h, text.data(), len + 1);
            HFONT font = (HFONT)SendMessageA(h, WM_GETFONT, 0, 0);
            HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
            // Leaves the background filled above visible between the letters.
            SetBkMode(dc, TRANSPARENT);
            // Comes after ctlColor so that grey overrides whatever text colour the parent chose.
            if (!IsWindowEnabled(h))
                SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
            // With SS_NOPREFIX an ampersand is drawn as it is; otherwise DrawTextA takes it as the
            // mark for an underlined letter.
            UINT fmt = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
            UINT type = style & SS_TYPEMASK;
            if (type == SS_CENTER)
                fmt |= DT_CENTER | DT_WORDBREAK;
            else if (type == SS_RIGHT)
                fmt |= DT_RIGHT | DT_WORDBREAK;
            else if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP)
                fmt |= DT_SINGLELINE;
            else
                fmt |= DT_WORDBREAK;
            // DT_VCENTER works only together with DT_SINGLELINE, so wrapped text stays at the top.
            if ((style & SS_CENTERIMAGE) && (fmt & DT_SINGLELINE))
                fmt |= DT_VCENTER;
            DrawTextA(dc, text.c_str(), len, &rc, fmt);
            if (oldFont)
                SelectObject(dc, oldFont);
        }
        break;
    }
    }
    EndPaint(h, &ps);
}

// Does not free the previous image; STM_SETIMAGE and STM_SETICON hand that back to their sender.
void setStaticImage(HWND h, HGDIOBJ img) {
    g_statics[h].image = img;
    DWORD style = (DWORD)GetWindowLongA(h, GWL_STYLE);
    // A bitmap static takes the size of its bitmap, as on Windows (unless it centres it).
    if ((style & SS_TYPEMASK) == SS_BITMAP && !(style & SS_CENTERIMAGE) && img) {
        BITMAP bm{};
        if (GetObjectA(img, sizeof bm, &bm)) {
            RECT wr, cr;
            GetWindowRect(h, &wr);
            GetClientRect(h, &cr);
            // SetWindowPos takes the outer size, so the frame is added to the bitmap's size. A
            // window 104 wide with a client 100 wide has 4 of frame, and a 64 wide bitmap makes
            // the window 68.
            int ncx = (wr.right - wr.left) - cr.right, ncy = (wr.bottom - wr.top) - cr.bottom;
            SetWindowPos(h, nullptr, 0, 0, bm.bmWidth + ncx, bm.bmHeight + ncy,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    InvalidateRect(h, nullptr, TRUE);
}
} // namespace

LRESULT staticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    DWORD style = (DWORD)GetWindowLongA(h, GWL_STYLE);
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        UINT type = style & SS_TYPEMASK;
        // "#<id>" (or an id) names the picture of a bitmap or icon static.
        if ((type == SS_BITMAP || type == SS_ICON) && cs && cs->lpszName) {
            UINT id = 0;
            // Has to be tested before the name is read as a string, since a small integer id is
            // not a valid pointer.
            if (IS_INTRESOURCE(cs->lpszName))
                id = (UINT)(ULONG_PTR)cs->lpszName;
            else if (cs->lpszName[0] == '#')
                id = (UINT)atoi(cs->lpszName + 1);
            if (id) {
                HGDIOBJ img = type == SS_BITMAP ? (HGDIOBJ)LoadBitmapA(nullptr, MAKEINTRESOURCE(id))
                                                : (HGDIOBJ)LoadIconA(nullptr, MAKEINTRESOURCE(id));
                if (img)
                    setStaticImage(h, img);
            }
            // The name only selected the picture, so it is not kept as window text, even when
            // loading failed.
            SetWindowTextA(h, "");
        }
        return 0;
    }
    case WM_NCDESTROY: {
        auto it = g_statics.find(h);
        if (it != g_statics.end()) {
            // The static owns a bitmap it loaded itself from its template.
            g_statics.erase(it);
        }
        return DefWindowProcA(h, msg, wp, lp);
    }
    case WM_PAINT:
        paintStatic(h);
        return 0;
    case WM_ERASEBKGND:
        return 1; // painted whole in WM_PAINT
    case WM_NCHITTEST:
        // Without SS_NOTIFY the static is transparent to the mouse, so clicks go to the window
        // beneath it, such as the dialog.
        return (style & SS_NOTIFY) ? DefWindowProcA(h, msg, wp, lp) : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
        if (style & SS_NOTIFY)
            notifyParent(h, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (style & SS_NOTIFY)
            notifyParent(h, STN_DBLCLK);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case STM_SETIMAGE:
    case STM_SETICON: {
        // Read before setStaticImage overwrites it, because the sender gets the previous image as
        // the result.
        HGDIOBJ old = g_statics[h].image;
        // STM_SETICON carries its handle in wParam, STM_SETIMAGE in lParam.
        setStaticImage(h, msg == STM_SETICON ? (HGDIOBJ)wp : (HGDIOBJ)lp);
        return (LRESULT)old;
    }
    case STM_GETIMAGE:
    case STM_GETICON:
        return (LRESULT)g_statics[h].image;
    case WM_SETTEXT: {
        // The new text has to be stored before the repaint is requested, since painting reads it
        // back from the window.
        LRESULT r = DefWindowProcA(h, msg, wp, lp);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

// ---- trackbar ----
namespace {
// Collects range, style and window state into the description the toolkit uses to draw, to place
// the parts and to turn a mouse point into a value. It is rebuilt for each use, so style changes
// take effect without extra bookkeeping.
toolkit::SliderLook sliderLook(HWND h, const TrackState& t) {
    toolkit::SliderLook look;
    GetClientRect(h, &look.client);
    DWORD style = (DWORD)GetWindowLongA(h, GWL_STYLE);
    look.vertical = style & TBS_VERT;
    look.min = t.min;
    // The two ends can be set separately, so max may lie below min for a while; the slider then
    // gets an empty range at min.
    look.max = std::max(t.min, t.max);
    look.pos = t.pos;
    look.page = t.page;
    look.line = t.line;
    // Tick marks at the first and last positions, with TBS_AUTOTICKS at every TBM_SETTICFREQ
    // step, none with TBS_NOTICKS. The thumb points to the ticks' side (below unless TBS_TOP);
    // with TBS_BOTH it is two-sided, in the middle, whether ticks are drawn or not.
    look.tickInterval =
        (style & TBS_AUTOTICKS) ? std::max(1, t.ticFreq) : std::max(1, look.max - look.min);
    look.ticks = (style & TBS_BOTH)  ? toolkit::SliderTicks::Both
                 : (style & TBS_TOP) ? toolkit::SliderTicks::Above
                                     : toolkit::SliderTicks::Below;
    look.ticksDrawn = !(style & TBS_NOTICKS);
    if ((style & TBS_ENABLESELRANGE) && t.selSet) {
        look.selection = true;
        // Ordering and clamping happen only here, so TBM_GETSELSTART and TBM_GETSELEND still
        // return the values as set. A selection from 80 to 20 in a range of 0 to 50 is shown as 20
        // to 50.
        look.selStart = std::clamp(std::min(t.selStart, t.selEnd), look.min, look.max);
        look.selEnd = std::clamp(std::max(t.selStart, t.selEnd), look.min, look.max);
    }
    look.enabled = IsWindowEnabled(h);
    look.focused = GetFocus() == h;
    return look;
}

// Only the two thumb codes carry the position, and only its low 16 bits: 70000 arrives as 4464.
// For the other codes, or for large ranges, the parent has to ask with TBM_GETPOS.
void scrollNotify(HWND h, WORD code, int pos) {
    DWORD style = (DWORD)GetWindowLongA(h, GWL_STYLE);
    if (HWND parent = GetParent(h))
        SendMessageA(
            parent, (style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL,
            MAKEWPARAM(code, (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? (WORD)pos : 0),
            (LPARAM)h);
}

// Changes the position without telling the parent; input handlers call scrollNotify themselves
// afterwards, while TBM_SETPOS stays silent.
void setPos(HWND h, TrackState& t, int pos, bool redraw) {
    // std::clamp needs a lower bound no greater than the upper one, hence the std::max for a range
    // whose max is below min.
    pos = std::clamp(pos, t.min, std::max(t.min, t.max));
    if (pos == t.pos)
        return;
    t.pos = pos;
    if (redraw)
        InvalidateRect(h, nullptr, TRUE);
}

void paintTrackbar(HWND h, TrackState& t) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc)
        return;
    RECT rc;
    GetClientRect(h, &rc);
    FillRect(dc, &rc, ctlColor(h, dc));
    toolkit::drawSlider(dc, sliderLook(h, t));
    EndPaint(h, &ps);
}

} // namespace

LRESULT trackbarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Creates the state with its defaults on the window's first message.
    TrackState& t = g_tracks[h];
    switch (msg) {
    case WM_NCDESTROY:
        // From here on t refers to an erased entry and must not be used.
        g_tracks.erase(h);
        return DefWindowProcA(h, msg, wp, lp);
    case WM_PAINT:
        paintTrackbar(h, t);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        // Makes a dialog pass the arrow keys to the trackbar instead of moving the focus with
        // them.
        return DLGC_WANTARROWS;
    case TBM_GETPOS:
        return t.pos;
    case TBM_GETRANGEMIN:
        return t.min;
    case TBM_GETRANGEMAX:
        return t.max;
    case TBM_SETPOS:
        setPos(h, t, (int)lp, wp);
        return 0;
    case TBM_SETRANGE:
        // The cast to short keeps the sign of each packed half: 0xFFF6 is read as -10, not 65526.
        t.min = (short)LOWORD(lp);
        t.max = (short)HIWORD(lp);
        // Pulls the old position into the new range. It does not redraw, because wParam decides
        // that for the whole message.
        setPos(h, t, t.pos, false);
        if (wp)
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    // Unlike TBM_SETRANGE, these take a full int for one end.
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
        (msg == TBM_SETRANGEMIN ? t.min : t.max) = (int)lp;
        t.pos = std::clamp(t.pos, t.min, std::max(t.min, t.max));
        if (wp)
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    case TBM_SETPAGESIZE: {
        int old = t.page;
        t.page = (int)lp;
        return old;
    }
    case TBM_GETPAGESIZE:
        return t.page;
    case TBM_SETLINESIZE: {
        int old = t.line;
        t.line = (int)lp;
        return old;
    }
    case TBM_GETLINESIZE:
        return t.line;
    case TBM_SETTICFREQ:
        t.ticFreq = (int)wp;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case TBM_CLEARTICS:
        t.ticFreq = 0;
        return 0;
    case TBM_SETSEL:
    case TBM_SETSELSTART:
    case TBM_SETSELEND:
        if (msg == TBM_SETSEL) {
            t.selStart = (short)LOWORD(lp);
            t.selEnd = (short)HIWORD(lp);
        } else {
            (msg == TBM_SETSELSTART ? t.selStart : t.selEnd) = (int)lp;
        }
        t.selSet = true;
        if (wp)
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    case TBM_GETSELSTART:
        return t.selStart;
    case TBM_GETSELEND:
        return t.selEnd;
    case TBM_CLEARSEL:
        t.selStart = t.selEnd = 0;
        t.selSet = false;
        if (wp)
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    case TBM_GETNUMTICS: {
        // As drawn: none, the first and last, or every tic frequency step.
        const LONG style = GetWindowLongA(h, GWL_STYLE);
        if (style & TBS_NOTICKS)
            return 0;
        // 0 to 100 with a step of 20 gives 100 / 20 + 1 = 6. The test for a positive step avoids
        // dividing by the 0 that TBM_CLEARTICS stores.
        return (style & TBS_AUTOTICKS) && t.ticFreq > 0 ? (t.max - t.min) / t.ticFreq + 1 : 2;
    }
    case TBM_GETTHUMBRECT:
    case TBM_GETCHANNELRECT: {
        auto* r = reinterpret_cast<RECT*>(lp);
        if (!r)
            return 0;
        *r = toolkit::sliderPart(sliderLook(h, t), msg == TBM_GETTHUMBRECT
                                                       ? toolkit::SliderPart::Thumb
                                                       : toolkit::SliderPart::Groove);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        // Taking the focus first means the look built below already sees the trackbar as focused.
        SetFocus(h);
        int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
        const toolkit::SliderLook look = sliderLook(h, t);
        const RECT handle = toolkit::sliderPart(look, toolkit::SliderPart::Thumb);
        if (x >= handle.left && x < handle.right && y >= handle.top && y < handle.bottom) {
            t.dragging = true;
            // Keeps moves and the release coming here when the mouse leaves the window during the
            // drag.
            SetCapture(h);
            return 0;
        }
        // A click beside the thumb moves one page towards it: at position 50 with page 20, a click
        // on the lower side gives 30.
        bool before = look.vertical ? y < handle.top : x < handle.left;
        setPos(h, t, t.pos + (before ? -t.page : t.page), true);
        scrollNotify(h, before ? TB_PAGEUP : TB_PAGEDOWN, t.pos);
        // A click in the channel is a complete action, so the end follows at once instead of
        // waiting for the button release.
        scrollNotify(h, TB_ENDTRACK, t.pos);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (t.dragging) {
            int v = toolkit::sliderValueAt(sliderLook(h, t), GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
            // Mouse moves that stay on the same value send nothing to the parent.
            if (v != t.pos) {
                setPos(h, t, v, true);
                scrollNotify(h, TB_THUMBTRACK, t.pos);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (t.dragging) {
            // Has to be cleared before ReleaseCapture, which sends WM_CAPTURECHANGED; that handler
            // would otherwise send the two closing notifications as well.
            t.dragging = false;
            if (GetCapture() == h)
                ReleaseCapture();
            scrollNotify(h, TB_THUMBPOSITION, t.pos);
            scrollNotify(h, TB_ENDTRACK, t.pos);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window taking the capture ends the drag as a release would, keeping the position
        // reached so far.
        if (t.dragging && (HWND)lp != h) {
            t.dragging = false;
            scrollNotify(h, TB_THUMBPOSITION, t.pos);
            scrollNotify(h, TB_ENDTRACK, t.pos);
        }
        return 0;
    case WM_KEYDOWN: {
        WORD code;
        // Works on a copy that may run past either end; setPos clamps it.
        int pos = t.pos;
        switch (wp) {
        case VK_LEFT:
        case VK_UP:
            code = TB_LINEUP;
            pos -= t.line;
            break;
        case VK_RIGHT:
        case VK_DOWN:
            code = TB_LINEDOWN;
            pos += t.line;
            break;
        case VK_PRIOR:
            code = TB_PAGEUP;
            pos -= t.page;
            break;
        case VK_NEXT:
            code = TB_PAGEDOWN;
            pos += t.page;
            break;
        case VK_HOME:
            code = TB_TOP;
            pos = t.min;
            break;
        case VK_END:
            code = TB_BOTTOM;
            pos = t.max;
            break;
        default:
            return 0;
        }
        setPos(h, t, pos, true);
        // Sent even when the position was already at its end and did not change.
        scrollNotify(h, code, t.pos);
        return 0;
    }
    case WM_KEYUP:
        switch (wp) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
            // Closes the sequence that the key press began; repeated WM_KEYDOWN messages while the
            // key is held send no end of their own.
            scrollNotify(h, TB_ENDTRACK, t.pos);
            break;
        default:
            break;
        }
        return 0;
    case WM_SETFOCUS:
    // Focus and enabled state are part of the slider's look, so each change needs a repaint.
    case WM_KILLFOCUS:
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

} // namespace vp

VP_API BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
    // The controls are registered when the layer starts; this checks the request.
    vp::ensureInitialized();
    // Only the structure's size is checked; which control classes are asked for makes no
    // difference.
    return icc && icc->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}
