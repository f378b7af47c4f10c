// Window geometry: window and client rectangles, WM_NCCALCSIZE, SetWindowPos and its
// messages, placement, coordinates. A top-level window's frame is the toolkit's (toolkit.h):
// its rectangle is asked of it, and followed when the window system moves it.
#include "dialogs.h"
#include "internal.h"
#include "routing.h"
#include "toolkit.h"
#include "window.h"

#include <algorithm>

namespace vp {

namespace {
// These two travel in the flags of WM_WINDOWPOSCHANGED and tell defWindowPosChanged to leave out
// WM_SIZE or WM_MOVE. SWP_NOSIZE and SWP_NOMOVE cannot do that, because the client area can change
// while the window's rectangle stays.
constexpr UINT SWP_NOCLIENTSIZE = 0x0800;
constexpr UINT SWP_NOCLIENTMOVE = 0x1000;
// A window's width and height at most, as X11 and WM_SIZE's 16-bit words carry them; its
// place within this distance of the origin, so that no edge overflows.
constexpr int kMaxExtent = 32767;
constexpr int kMaxPlace = 1 << 30;

} // namespace

// A top-level rcWindow is in screen coordinates, a child's is relative to its parent's client
// area, and rcClient is relative to its own window's corner, so the offsets add up through the
// parents. A top-level window at (100,100) with its client at (5,30), and a child at (10,10) with
// edges of 2, give the child (117,142).
void clientOriginInScreen(const WindowRecord& w, POINT& pt) {
    if (w.isTopLevel()) {
        pt.x = w.rcWindow.left + w.rcClient.left;
        pt.y = w.rcWindow.top + w.rcClient.top;
        return;
    }
    // A parent without a record counts as lying at the screen's origin.
    POINT p{0, 0};
    if (auto parent = windowRecord(w.parent))
        clientOriginInScreen(*parent, p);
    pt.x = p.x + w.rcWindow.left + w.rcClient.left;
    pt.y = p.y + w.rcWindow.top + w.rcClient.top;
}

// The client area of a child after WM_NCCALCSIZE (the window procedure may shrink it).
void sendSize(HWND h, const WindowRecord& w) {
    UINT type = w.showState == ShowState::Maximized   ? SIZE_MAXIMIZED
                : w.showState == ShowState::Minimized ? SIZE_MINIMIZED
                                                      : SIZE_RESTORED;
    // Width and height share one LPARAM as 16-bit words, so larger sizes would be cut; kMaxExtent
    // keeps the sizes set through SetWindowPos within them.
    SendMessageA(
        h, WM_SIZE, type,
        MAKELPARAM(w.rcClient.right - w.rcClient.left, w.rcClient.bottom - w.rcClient.top));
}

// Lets the window procedure cut the client area out of the window's rectangle, with defNcCalcSize
// as the default calculation. The rectangle goes out in the parent's client coordinates and is
// stored relative to the window's corner: a window (10,10,110,60) with edges of 2 comes back as
// (12,12,108,58) and is kept as (2,2,98,48). A top-level window returns at once, since its client
// area comes from the toolkit.
void recalcClient(WindowRecord& w, bool calcValidRects) {
    if (w.isTopLevel())
        return;
    NCCALCSIZE_PARAMS p{};
    // A procedure that leaves the rectangles alone gets a client area as large as the window.
    p.rgrc[0] = w.rcWindow;
    p.rgrc[1] = w.rcWindow;
    p.rgrc[2] = w.rcWindow;
    WINDOWPOS pos{w.hwnd,
                  nullptr,
                  (int)w.rcWindow.left,
                  (int)w.rcWindow.top,
                  (int)(w.rcWindow.right - w.rcWindow.left),
                  (int)(w.rcWindow.bottom - w.rcWindow.top),
                  0};
    p.lppos = &pos;
    SendMessageA(w.hwnd, WM_NCCALCSIZE, calcValidRects, (LPARAM)&p);
    RECT c = p.rgrc[0];
    // A procedure may take off more than there is; the client area is then empty, never negative
    // in size.
    c.right = std::max(c.right, c.left);
    c.bottom = std::max(c.bottom, c.top);
    w.rcClient = RECT{c.left - w.rcWindow.left, c.top - w.rcWindow.top, c.right - w.rcWindow.left,
                      c.bottom - w.rcWindow.top};
}

// Brings the record in line with the frame the toolkit reports. It returns early when nothing
// differs, so repeated calls send no messages. The record is updated before WM_WINDOWPOSCHANGED
// goes out, so a handler that asks for the geometry gets the new one.
void notifyTopLevelGeometry(WindowRecord& w, bool notify) {
    RECT win, client;
    if (!toolkit::frameGeometry(w, win, client))
        return;
    bool moved = win.left != w.rcWindow.left || win.top != w.rcWindow.top;
    bool sized = (win.right - win.left) != (w.rcWindow.right - w.rcWindow.left) ||
                 (win.bottom - win.top) != (w.rcWindow.bottom - w.rcWindow.top);
    bool clientSized = (client.right - client.left) != (w.rcClient.right - w.rcClient.left) ||
                       (client.bottom - client.top) != (w.rcClient.bottom - w.rcClient.top);
    bool clientMoved = client.left != w.rcClient.left || client.top != w.rcClient.top;
    if (!moved && !sized && !clientSized && !clientMoved)
        return;
    w.rcWindow = win;
    w.rcClient = client;
    // A maximised or minimised frame must not overwrite the rectangle the window is restored to.
    if (w.showState == ShowState::Normal)
        w.rcNormal = win;
    toolkit::resizeSurface(w);
    if (clientSized)
        invalidateWindow(w, nullptr, true);
    WINDOWPOS pos{w.hwnd,
                  nullptr,
                  (int)win.left,
                  (int)win.top,
                  (int)(win.right - win.left),
                  (int)(win.bottom - win.top),
                  SWP_NOZORDER | SWP_NOACTIVATE};
    // A client area that shifts inside an unmoved frame leaves these flags clear, so WM_MOVE still
    // follows.
    if (!moved && !clientMoved)
        pos.flags |= SWP_NOMOVE | SWP_NOCLIENTMOVE;
    if (!sized && !clientSized)
        pos.flags |= SWP_NOSIZE | SWP_NOCLIENTSIZE;
    if (notify && w.created)
        SendMessageA(w.hwnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&pos);
    wake();
}

} // namespace vp

using namespace vp;

// ---- geometry ----
VP_API BOOL GetClientRect(HWND h, LPRECT rc) {
    auto w = windowRecord(h);
    if (!w || !rc)
        return FALSE;
    // This answers from clientCache under the window's lock; the other queries here read the
    // record's rectangles directly.
    std::lock_guard lock(w->lock);
    *rc = w->clientCache;
    return TRUE;
}

VP_API BOOL GetWindowRect(HWND h, LPRECT rc) {
    auto w = uiWindowRecord(h);
    if (!w || !rc)
        return FALSE;
    if (w->isTopLevel()) {
        *rc = w->rcWindow;
        return TRUE;
    }
    // A child's rectangle is kept relative to its parent's client area, so the parent's client
    // origin turns it into screen coordinates.
    POINT p{0, 0};
    if (auto parent = windowRecord(w->parent))
        clientOriginInScreen(*parent, p);
    *rc = RECT{p.x + w->rcWindow.left, p.y + w->rcWindow.top, p.x + w->rcWindow.right,
               p.y + w->rcWindow.bottom};
    return TRUE;
}

VP_API BOOL ClientToScreen(HWND h, LPPOINT pt) {
    auto w = uiWindowRecord(h);
    if (!w || !pt)
        return FALSE;
    POINT o;
    clientOriginInScreen(*w, o);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}
VP_API BOOL ScreenToClient(HWND h, LPPOINT pt) {
    auto w = uiWindowRecord(h);
    if (!w || !pt)
        return FALSE;
    POINT o;
    clientOriginInScreen(*w, o);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

// Non-client edges a child window's default frame calculation takes off.
static RECT edgesOf(DWORD style, DWORD exStyle) {
    // The styles add up: WS_EX_CLIENTEDGE with WS_BORDER gives 3 on each side. A dialog frame
    // counts once even when both the style and the extended style ask for it.
    int e = 0;
    if (exStyle & WS_EX_CLIENTEDGE)
        e += 2;
    if (exStyle & WS_EX_STATICEDGE)
        e += 1;
    if (style & WS_BORDER)
        e += 1;
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        e += 3;
    return RECT{e, e, e, e};
}

// Grows a wanted client rectangle to the window rectangle around it. For a child this reverses
// defNcCalcSize, and both must keep using edgesOf: a 100 by 50 client with WS_EX_CLIENTEDGE needs
// a 104 by 54 window.
BOOL vp::adjustWindowRect(LPRECT rc, DWORD style, BOOL bMenu, DWORD exStyle) {
    if (!rc)
        return FALSE;
    if (style & WS_CHILD) {
        RECT e = edgesOf(style, exStyle);
        rc->left -= e.left;
        rc->top -= e.top;
        rc->right += e.right;
        rc->bottom += e.bottom;
        return TRUE;
    }
    // Top-level: the frame is the window manager's; the menu bar is ours.
    RECT m = toolkit::frameMargins();
    rc->left -= m.left;
    rc->top -= m.top;
    rc->right += m.right;
    rc->bottom += m.bottom;
    // The menu bar lies above the client area, so only the top edge moves.
    if (bMenu)
        rc->top -= toolkit::menuBarHeight();
    return TRUE;
}

// Shrinks the first rectangle in place, which is where recalcClient reads the answer.
LRESULT vp::defNcCalcSize(HWND h, WPARAM, LPARAM lp) {
    auto w = windowRecord(h);
    auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lp);
    if (!w || !p || w->isTopLevel())
        return 0;
    RECT e = edgesOf(w->style, w->exStyle);
    RECT& r = p->rgrc[0];
    r.left += e.left;
    r.top += e.top;
    r.right -= e.right;
    r.bottom -= e.bottom;
    // With edges of 2, a window 3 wide would end with left at 2 and right at 1; right is pulled
    // back to 2.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return 0;
}

// Settles the rectangle with WM_WINDOWPOSCHANGING, applies it, then the stacking order and
// visibility, and reports the outcome with WM_WINDOWPOSCHANGED. Messages are sent midway, so
// handlers can run and change the window before this returns.
VP_API BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
    auto w = uiWindowRecord(h);
    if (!w)
        return FALSE;
    WINDOWPOS pos{h,
                  after,
                  std::clamp(x, -kMaxPlace, kMaxPlace),
                  std::clamp(y, -kMaxPlace, kMaxPlace),
                  std::clamp(cx, 0, kMaxExtent),
                  std::clamp(cy, 0, kMaxExtent),
                  flags};
    // The current values replace the ignored arguments, so the handler sees the real place and
    // size and the comparison below finds no change.
    if (flags & SWP_NOMOVE) {
        pos.x = w->rcWindow.left;
        pos.y = w->rcWindow.top;
    }
    if (flags & SWP_NOSIZE) {
        pos.cx = w->rcWindow.right - w->rcWindow.left;
        pos.cy = w->rcWindow.bottom - w->rcWindow.top;
    }
    if (!(flags & SWP_NOSENDCHANGING))
        SendMessageA(h, WM_WINDOWPOSCHANGING, 0, (LPARAM)&pos);
    // The handler may have destroyed the window.
    if (!IsWindow(h))
        return FALSE;
    // Taken after the message, because its handler may itself have moved the window.
    RECT oldWindow = w->rcWindow, oldClient = w->rcClient;
    // What WM_WINDOWPOSCHANGING left is held to the same bounds.
    pos.x = std::clamp(pos.x, -kMaxPlace, kMaxPlace);
    pos.y = std::clamp(pos.y, -kMaxPlace, kMaxPlace);
    pos.cx = std::clamp(pos.cx, 0, kMaxExtent);
    pos.cy = std::clamp(pos.cy, 0, kMaxExtent);
    // The largest edge is 1073741824 + 32767, which still fits a 32-bit LONG.
    RECT next{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    bool moved = next.left != oldWindow.left || next.top != oldWindow.top;
    bool sized = (next.right - next.left) != (oldWindow.right - oldWindow.left) ||
                 (next.bottom - next.top) != (oldWindow.bottom - oldWindow.top);

    if (w->isTopLevel()) {
        if (moved || sized) {
            if (w->showState != ShowState::Normal) {
                // A maximised or minimised window keeps its place; the new rectangle becomes
                // the restored one.
                w->rcNormal = next;
            } else {
                toolkit::setFrameRect(*w, next);
                notifyTopLevelGeometry(*w);
                // The window manager may not have moved it yet: ours is the rectangle asked for.
                if (w->rcWindow.left != next.left || w->rcWindow.top != next.top ||
                    w->rcWindow.right != next.right || w->rcWindow.bottom != next.bottom) {
                    RECT c = w->rcClient;
                    // The frame's margins are assumed unchanged, so the client area grows by the
                    // same amount as the window: from 300 by 200 to 400 by 250 adds 100 and 50.
                    LONG dw = (next.right - next.left) - (w->rcWindow.right - w->rcWindow.left);
                    LONG dh = (next.bottom - next.top) - (w->rcWindow.bottom - w->rcWindow.top);
                    w->rcWindow = next;
                    w->rcClient = RECT{c.left, c.top, c.right + dw, c.bottom + dh};
                    w->rcNormal = next;
                    toolkit::resizeSurface(*w);
                }
            }
        }
    } else {
        // recalcClient works from rcWindow, so this comes first. A plain move needs no
        // recalculation because rcClient is relative to the window's corner.
        w->rcWindow = next;
        if (sized || (flags & SWP_FRAMECHANGED))
            recalcClient(*w, TRUE);
        toolkit::resizeSurface(*w);
        toolkit::placeNative(*w);
        // What the child covered before and covers no more is the parent's to paint again.
        if ((moved || sized) && !(flags & SWP_NOREDRAW) && (w->style & WS_VISIBLE))
            if (auto parent = windowRecord(w->parent))
                invalidateWindow(*parent, &oldWindow, true);
    }
    bool clientSized =
        (w->rcClient.right - w->rcClient.left) != (oldClient.right - oldClient.left) ||
        (w->rcClient.bottom - w->rcClient.top) != (oldClient.bottom - oldClient.top);
    bool clientMoved =
        moved || w->rcClient.left != oldClient.left || w->rcClient.top != oldClient.top;

    if (!(flags & SWP_NOZORDER) && !w->isTopLevel()) {
        if (auto parent = windowRecord(w->parent)) {
            // The list runs from the topmost child to the bottom one. The window is taken out
            // before its new place is looked up, so it cannot appear twice.
            auto& v = parent->children;
            v.erase(std::remove(v.begin(), v.end(), h), v.end());
            if (after == HWND_BOTTOM) {
                v.push_back(h);
                toolkit::restack(*w, toolkit::Stack::Bottom, nullptr);
            } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
                v.insert(v.begin(), h);
                toolkit::restack(*w, toolkit::Stack::Top, nullptr);
            } else {
                auto it = std::find(v.begin(), v.end(), after);
                // If the sibling is not in the list, the window goes to the bottom.
                v.insert(it == v.end() ? v.end() : it + 1, h);
                if (auto aw = windowRecord(after))
                    toolkit::restack(*w, toolkit::Stack::Below, aw.get());
            }
        }
    }
    // Shown only after placing and stacking, so it appears where it belongs; SW_SHOWNA does not
    // activate it.
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(h, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(h, SW_HIDE);
    if (!(flags & SWP_NOREDRAW) && (clientSized || (flags & SWP_FRAMECHANGED))) {
        w->ncPaintPending = true;
        invalidateWindow(*w, nullptr, true);
    } else if (!(flags & SWP_NOREDRAW) && sized) {
        // Only the edges need painting here, since the client area kept its size.
        w->ncPaintPending = true;
    }
    // The message carries what the record holds now, not what was asked: a maximised window
    // reports its unchanged rectangle.
    pos.x = w->rcWindow.left;
    pos.y = w->rcWindow.top;
    pos.cx = w->rcWindow.right - w->rcWindow.left;
    pos.cy = w->rcWindow.bottom - w->rcWindow.top;
    pos.flags = flags;
    if (!moved && !clientMoved)
        pos.flags |= SWP_NOMOVE | SWP_NOCLIENTMOVE;
    if (!sized && !clientSized)
        pos.flags |= SWP_NOSIZE | SWP_NOCLIENTSIZE;
    // SWP_FRAMECHANGED can resize the client area of a window that keeps its size; this flag then
    // stays clear and WM_SIZE is still sent.
    if (!clientSized)
        pos.flags |= SWP_NOCLIENTSIZE;
    if (!clientMoved)
        pos.flags |= SWP_NOCLIENTMOVE;
    if (moved || sized || clientSized || clientMoved ||
        (flags & (SWP_FRAMECHANGED | SWP_SHOWWINDOW | SWP_HIDEWINDOW)))
        SendMessageA(h, WM_WINDOWPOSCHANGED, 0, (LPARAM)&pos);
    wake();
    return TRUE;
}

// WM_SIZE and WM_MOVE come from here, so a window procedure that keeps WM_WINDOWPOSCHANGED from
// the default handling gets neither from a SetWindowPos call.
LRESULT vp::defWindowPosChanged(HWND h, LPARAM lp) {
    auto w = windowRecord(h);
    auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
    if (!w || !pos)
        return 0;
    if (!(pos->flags & SWP_NOCLIENTSIZE)) {
        sendSize(h, *w);
    }
    // The position is the client area's corner, in screen coordinates for a top-level window and
    // in the parent's client coordinates for a child.
    if (!(pos->flags & SWP_NOCLIENTMOVE))
        SendMessageA(
            h, WM_MOVE, 0,
            MAKELPARAM(w->rcWindow.left + w->rcClient.left, w->rcWindow.top + w->rcClient.top));
    return 0;
}

VP_API BOOL MoveWindow(HWND h, int x, int y, int cx, int cy, BOOL repaint) {
    // A null second argument would mean HWND_TOP; SWP_NOZORDER keeps the stacking order as it is.
    return SetWindowPos(h, nullptr, x, y, cx, cy,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

VP_API BOOL GetWindowPlacement(HWND h, WINDOWPLACEMENT* wp) {
    auto w = uiWindowRecord(h);
    if (!w || !wp)
        return FALSE;
    wp->length = sizeof *wp;
    wp->flags = 0;
    if (!w->isTopLevel()) {
        wp->showCmd = (w->style & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
        // For a child this is relative to the parent's client area, unlike GetWindowRect's answer.
        wp->rcNormalPosition = w->rcWindow;
    } else {
        wp->showCmd = w->showState == ShowState::Maximized   ? SW_SHOWMAXIMIZED
                      : w->showState == ShowState::Minimized ? SW_SHOWMINIMIZED
                                                             : SW_SHOWNORMAL;
        if (w->showState == ShowState::Minimized && toolkit::wasMaximizedBeforeMinimize(*w))
            wp->flags |= WPF_RESTORETOMAXIMIZED;
        // While the window is maximised or minimised, rcNormal holds the restored rectangle,
        // including one set by SetWindowPos in the meantime.
        wp->rcNormalPosition = w->showState == ShowState::Normal ? w->rcWindow : w->rcNormal;
    }
    // By Windows convention, -1 in both coordinates means that no position is set.
    wp->ptMinPosition = POINT{-1, -1};
    wp->ptMaxPosition = POINT{-1, -1};
    return TRUE;
}
