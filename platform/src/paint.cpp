// Painting: invalid areas (InvalidateRect, a parent that paints over its children),
// BeginPaint/EndPaint and UpdateWindow. The context BeginPaint hands out is the toolkit's.
#include "internal.h"
#include "routing.h"
#include "toolkit.h"
#include "window.h"

#include <algorithm>
#include <cstring>

using namespace vp;

namespace {
// A parent without WS_CLIPCHILDREN paints over its children, so invalidating it takes in the
// children under the area, frames and all: a pane moved without redrawing (a splitter drag)
// gets its edges drawn again at its new size.
void invalidateChildrenUnder(WindowRecord& parent, const RECT* rc, bool erase) {
    if (parent.style & WS_CLIPCHILDREN)
        return;
    RECT area = rc ? *rc
                   : RECT{0, 0, parent.rcClient.right - parent.rcClient.left,
                          parent.rcClient.bottom - parent.rcClient.top};
    for (HWND ch : parent.children) {
        auto c = windowRecord(ch);
        if (!c || !(c->style & WS_VISIBLE))
            continue;
        RECT hit{std::max(area.left, c->rcWindow.left), std::max(area.top, c->rcWindow.top),
                 std::min(area.right, c->rcWindow.right),
                 std::min(area.bottom, c->rcWindow.bottom)};
        if (hit.right <= hit.left || hit.bottom <= hit.top)
            continue;
        // From the parent's client coordinates to the child's.
        LONG dx = c->rcWindow.left + c->rcClient.left, dy = c->rcWindow.top + c->rcClient.top;
        RECT own{hit.left - dx, hit.top - dy, hit.right - dx, hit.bottom - dy};
        c->ncPaintPending = true;
        invalidateWindow(*c, &own, erase);
        invalidateChildrenUnder(*c, &own, erase);
    }
}
} // namespace

VP_API BOOL InvalidateRect(HWND h, const RECT* rc, BOOL erase) {
    if (!isUiThread())
        return callOnUiThread([&] { return InvalidateRect(h, rc, erase); });
    if (!h) {
        for (HWND x : allWindows())
            if (auto w = windowRecord(x))
                invalidateWindow(*w, nullptr, erase);
        wake();
        return TRUE;
    }
    auto w = windowRecord(h);
    if (!w)
        return FALSE;
    // The whole window: its frame is drawn again too, so a band that WM_NCCALCSIZE keeps beside
    // the client area never holds an old picture.
    if (!rc)
        w->ncPaintPending = true;
    invalidateWindow(*w, rc, erase);
    invalidateChildrenUnder(*w, rc, erase);
    wake();
    return TRUE;
}

VP_API HDC BeginPaint(HWND h, LPPAINTSTRUCT ps) {
    auto w = uiWindowRecord(h);
    if (!w || !ps)
        return nullptr;
    sendNcPaintIfNeeded(*w);
    RECT inv = w->invalid;
    bool erase = w->erasePending;
    HDC hdc = toolkit::paintDC(h, inv);
    w->invalid = RECT{};
    w->erasePending = false;
    memset(ps, 0, sizeof *ps);
    ps->hdc = hdc;
    ps->rcPaint = inv;
    ps->fErase = TRUE;
    if (erase && inv.right > inv.left && inv.bottom > inv.top)
        ps->fErase = SendMessageA(h, WM_ERASEBKGND, (WPARAM)hdc, 0) ? FALSE : TRUE;
    return hdc;
}

VP_API BOOL EndPaint(HWND h, const PAINTSTRUCT* ps) {
    if (!ps)
        return FALSE;
    ReleaseDC(h, ps->hdc);
    return TRUE;
}

VP_API BOOL UpdateWindow(HWND h) {
    auto w = uiWindowRecord(h);
    if (!w)
        return FALSE;
    bool invalid = w->invalid.right > w->invalid.left && w->invalid.bottom > w->invalid.top;
    if ((invalid || w->ncPaintPending) && IsWindowVisible(h)) {
        SendMessageA(h, WM_PAINT, 0, 0);
        if (IsWindow(h)) {
            w->invalid = RECT{};
            w->ncPaintPending = false;
        }
    }
    return TRUE;
}
