// The list view (WC_LISTVIEW) in report view: items with sub-item texts in columns, several
// selected at once (or one with LVS_SINGLESEL), mouse and keys as on Windows, a vertical scroll
// bar, and custom drawing by the parent (NM_CUSTOMDRAW). The items are a plain model; only the
// rows in view are drawn, with the layer's own GDI on the window's surface, so that what the
// parent draws or sets in custom drawing is what shows.
#include "listview.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace vp::listview {

std::map<HWND, ListState> g_lists;

DWORD styleOf(HWND h) {
    return (DWORD)GetWindowLongA(h, GWL_STYLE);
}
int count(const ListState& s) {
    return (int)s.items.size();
}

// The height is measured once and kept in s.rowHeight, where 0 means not measured yet; WM_SETFONT
// sets it back to 0. A text height of 15 gives rows of 18, one of 12 gives the minimum of 16, so
// callers can divide by the result.
int rowHeight(HWND h, ListState& s) {
    if (s.rowHeight)
        return s.rowHeight;
    HDC dc = GetDC(h);
    HFONT f = (HFONT)SendMessageA(h, WM_GETFONT, 0, 0);
    HGDIOBJ old = SelectObject(dc, f ? (HGDIOBJ)f : GetStockObject(DEFAULT_GUI_FONT));
    SIZE sz{};
    GetTextExtentPoint32A(dc, "Ay", 2, &sz);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    s.rowHeight = std::max(16, (int)sz.cy + 3);
    return s.rowHeight;
}
int headerHeight(HWND h, ListState& s) {
    return (styleOf(h) & LVS_NOCOLUMNHEADER) ? 0 : rowHeight(h, s) + 6;
}
RECT client(HWND h) {
    RECT rc{};
    GetClientRect(h, &rc);
    return rc;
}
int columnsWidth(const ListState& s) {
    int w = 0;
    for (const Column& c : s.columns)
        w += c.cx;
    return w;
}

// Worked out afresh on each call from the client size, the style, the columns and the item count,
// so nothing has to be kept up to date when one of them changes.
Layout layout(HWND h, ListState& s) {
    RECT rc = client(h);
    int hh = headerHeight(h, s), rh = rowHeight(h, s);
    int sbw = GetSystemMetrics(SM_CXVSCROLL), sbh = GetSystemMetrics(SM_CYHSCROLL);
    bool allowed = !(styleOf(h) & LVS_NOSCROLL);
    int cw = columnsWidth(s);
    Layout l;
    // Each bar takes room that may make the other one necessary, so the passes repeat until both
    // settle. With a 200 by 120 client, a header of 24, rows of 18 and bars of 17, five items fit
    // at first (96 / 18 = 5), but columns 210 wide need the horizontal bar; the second pass then
    // has room for 79 / 18 = 4 rows and adds the vertical bar.
    for (int pass = 0; pass < 3; ++pass) {
        int viewH = rc.bottom - hh - (l.hbar ? sbh : 0);
        l.vbar = allowed && count(s) > std::max(1, viewH / rh);
        l.hbar = allowed && cw > rc.right - (l.vbar ? sbw : 0);
    }
    l.view = RECT{0, hh, rc.right - (l.vbar ? sbw : 0), rc.bottom - (l.hbar ? sbh : 0)};
    // Whole rows count, so a row cut off at the bottom is not part of the page. The minimum of 1
    // keeps paging and ensureVisible working in a window lower than one row.
    l.perPage = std::max(1, (int)(l.view.bottom - l.view.top) / rh);
    l.vrect = RECT{l.view.right, hh, rc.right, l.view.bottom};
    l.hrect = RECT{0, l.view.bottom, l.view.right, rc.bottom};
    return l;
}
int perPage(HWND h, ListState& s) {
    return layout(h, s).perPage;
}
// The largest top index that still fills the page: 20 items at 5 a page give 15, and a list
// shorter than its page gives 0.
int maxTop(HWND h, ListState& s) {
    return std::max(0, count(s) - perPage(h, s));
}
int maxLeft(HWND h, ListState& s) {
    return std::max(0, columnsWidth(s) - (int)layout(h, s).view.right);
}
// The row of item i in client coordinates (it may lie outside the view).
RECT rowRect(HWND h, ListState& s, int i) {
    int rh = rowHeight(h, s);
    // With a header of 24, rows of 18 and s.top at 3, item 5 starts at 24 + 2 * 18 = 60, while
    // item 2 starts at 6, behind the header.
    int y = headerHeight(h, s) + (i - s.top) * rh;
    return RECT{-s.left, y, std::max(columnsWidth(s), 1) - s.left, y + rh};
}
// Gives -1 for the header, the scroll bars, the space below the last item and the space right of
// the cells that count.
int itemAt(HWND h, ListState& s, int x, int y) {
    Layout l = layout(h, s);
    if (y < l.view.top || y >= l.view.bottom || x < 0 || x >= l.view.right)
        return -1;
    int i = s.top + (y - l.view.top) / rowHeight(h, s);
    if (i >= count(s))
        return -1;
    // Without full-row selection only the first column's cell counts.
    int w = (s.exStyle & LVS_EX_FULLROWSELECT) ? columnsWidth(s)
                                               : (s.columns.empty() ? 0 : s.columns[0].cx);
    // Adding s.left turns the client position into one within the columns. With a first column of
    // 100 and s.left at 40, x = 59 hits it and x = 60 does not.
    return x + s.left < w ? i : -1;
}

void invalidateItem(HWND h, ListState& s, int i) {
    if (i < 0 || i >= count(s))
        return;
    RECT r = rowRect(h, s, i);
    // The columns may end before the window does, so the rectangle is taken to the client's right
    // edge.
    r.right = client(h).right;
    InvalidateRect(h, &r, TRUE);
}

void setTop(HWND h, ListState& s, int top) {
    // Callers pass positions that may lie out of range, such as s.top minus some rows, and rely on
    // this clamp. The comparison comes after it, so scrolling on at either end repaints nothing.
    top = std::clamp(top, 0, maxTop(h, s));
    if (top == s.top)
        return;
    s.top = top;
    InvalidateRect(h, nullptr, TRUE);
}
void setLeft(HWND h, ListState& s, int left) {
    left = std::clamp(left, 0, maxLeft(h, s));
    if (left == s.left)
        return;
    s.left = left;
    InvalidateRect(h, nullptr, TRUE);
}
// Scrolls no further than needed: an item above the view becomes the top row, one below it the
// last whole row. With a page of 5, item 12 below the view gives a top of 8, showing 8 to 12.
void ensureVisible(HWND h, ListState& s, int i) {
    if (i < 0 || i >= count(s))
        return;
    int page = perPage(h, s);
    if (i < s.top)
        setTop(h, s, i);
    else if (i >= s.top + page)
        setTop(h, s, i - page + 1);
}

// Changes the bits in mask and keeps the list's bookkeeping in step: s.selected counts the
// selected items, no item below s.unselectedBelow is selected, and s.focus is the index of the
// focused item or -1. Code that wrote it.state directly would have to keep all three itself. The
// index i must be valid.
void setState(HWND h, ListState& s, int i, UINT state, UINT mask) {
    ListItem& it = s.items[(size_t)i];
    UINT now = (it.state & ~mask) | (state & mask);
    if (now == it.state)
        return;
    if ((now ^ it.state) & LVIS_SELECTED)
        s.selected += (now & LVIS_SELECTED) ? 1 : -1;
    // Selecting an item below the bound pulls the bound down to it. Clearing one needs no change,
    // since the bound stays true and merely is lower than it could be.
    if ((now & LVIS_SELECTED) && i < s.unselectedBelow)
        s.unselectedBelow = i;
    // One item holds the focus at a time, so the previous holder loses its bit and is redrawn
    // before s.focus moves on.
    if ((mask & LVIS_FOCUSED) && (now & LVIS_FOCUSED) && s.focus != i) {
        if (s.focus >= 0 && s.focus < count(s)) {
            s.items[(size_t)s.focus].state &= ~LVIS_FOCUSED;
            invalidateItem(h, s, s.focus);
        }
        s.focus = i;
    } else if ((mask & LVIS_FOCUSED) && !(now & LVIS_FOCUSED) && s.focus == i) {
        s.focus = -1;
    }
    it.state = now;
    invalidateItem(h, s, i);
}
// Leaves keep as the one selected item; a negative keep clears the selection. The loop starts at
// the bound and stops once nothing is selected: with item 40 alone selected and the bound at 40,
// clearing looks at a single item. When keep is already selected the count stays at 1 and the loop
// runs to the end.
void selectOnly(HWND h, ListState& s, int keep) {
    for (int i = s.unselectedBelow; i < count(s) && s.selected > 0; ++i)
        if (i != keep && (s.items[(size_t)i].state & LVIS_SELECTED))
            setState(h, s, i, 0, LVIS_SELECTED);
    if (keep >= 0)
        setState(h, s, keep, LVIS_SELECTED, LVIS_SELECTED);
}
// The ends may come in either order, so an anchor at 7 and a click on 3 select 3 to 7. With
// keepOthers the range is added to what is selected already. The focus is left to the caller.
void selectRange(HWND h, ListState& s, int a, int b, bool keepOthers) {
    if (a > b)
        std::swap(a, b);
    for (int i = 0; i < count(s); ++i) {
        bool in = i >= a && i <= b;
        if (in)
            setState(h, s, i, LVIS_SELECTED, LVIS_SELECTED);
        else if (!keepOthers && (s.items[(size_t)i].state & LVIS_SELECTED))
            setState(h, s, i, 0, LVIS_SELECTED);
    }
}
void setFocusItem(HWND h, ListState& s, int i) {
    if (i >= 0)
        setState(h, s, i, LVIS_FOCUSED, LVIS_FOCUSED);
}

// hdr may be the first member of a larger structure, as in notifyActivate: the parent gets its
// address and reads the rest by the code. SendMessageA returns after the parent has handled it, so
// the structure can live on the caller's stack. Without a parent the answer is 0.
LRESULT notify(HWND h, UINT code, NMHDR* hdr) {
    hdr->hwndFrom = h;
    hdr->idFrom = (UINT_PTR)GetDlgCtrlID(h);
    hdr->code = code;
    HWND parent = GetParent(h);
    return parent ? SendMessageA(parent, WM_NOTIFY, hdr->idFrom, (LPARAM)hdr) : 0;
}
UINT keyFlags() {
    UINT f = 0;
    // A negative key state has its top bit set, which means the key is down.
    if (toolkit::keyState(VK_CONTROL) < 0)
        f |= LVKF_CONTROL;
    if (toolkit::keyState(VK_SHIFT) < 0)
        f |= LVKF_SHIFT;
    if (toolkit::keyState(VK_MENU) < 0)
        f |= LVKF_ALT;
    return f;
}
// item may be -1, for a click that hit no item; the parent is told all the same and has to check
// iItem.
void notifyActivate(HWND h, UINT code, int item, LPARAM lp) {
    NMITEMACTIVATE n{};
    n.iItem = item;
    n.ptAction = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    n.uKeyFlags = keyFlags();
    notify(h, code, &n.hdr);
}

// A click: plain selects the item alone, Ctrl toggles it, Shift selects from the anchor.
void click(HWND h, ListState& s, int i, WPARAM keys, bool right) {
    bool single = styleOf(h) & LVS_SINGLESEL;
    // In a single-selection list Ctrl and Shift are ignored, so each left click there acts as a
    // plain one.
    bool ctrl = (keys & MK_CONTROL) && !single, shift = (keys & MK_SHIFT) && !single;
    // A plain click beside the items clears the selection but leaves the focus and the anchor
    // where they were.
    if (i < 0) {
        if (!ctrl && !shift)
            selectOnly(h, s, -1);
        return;
    }
    if (right) {
        // A right click keeps a selection the item is part of.
        if (!(s.items[(size_t)i].state & LVIS_SELECTED))
            selectOnly(h, s, i);
        s.anchor = i;
    } else if (shift) {
        // Without a usable anchor the range is the clicked item alone. The anchor is not moved
        // here, so further Shift clicks start from the same place: after a click on 3, Shift on 7
        // selects 3 to 7 and Shift on 1 then selects 1 to 3.
        int a = s.anchor >= 0 && s.anchor < count(s) ? s.anchor : i;
        selectRange(h, s, a, i, ctrl);
    } else if (ctrl) {
        setState(h, s, i, (s.items[(size_t)i].state & LVIS_SELECTED) ? 0 : LVIS_SELECTED,
                 LVIS_SELECTED);
        s.anchor = i;
    } else {
        selectOnly(h, s, i);
        s.anchor = i;
    }
    setFocusItem(h, s, i);
    ensureVisible(h, s, i);
}

void key(HWND h, ListState& s, WPARAM vk) {
    // Handled before the test for an empty list, since the columns can be wider than the window
    // without any items.
    if (vk == VK_LEFT || vk == VK_RIGHT) { // the report view scrolls sideways
        setLeft(h, s, s.left + (vk == VK_LEFT ? -kLineScroll : kLineScroll));
        return;
    }
    if (s.items.empty())
        return;
    int page = perPage(h, s);
    // Without a focused item from is -1, and the arrow and page keys all go to the first item.
    int from = s.focus >= 0 && s.focus < count(s) ? s.focus : -1;
    int to;
    switch (vk) {
    case VK_UP:
        to = from < 0 ? 0 : from - 1;
        break;
    case VK_DOWN:
        to = from < 0 ? 0 : from + 1;
        break;
    case VK_PRIOR:
        // Goes to the top row first, and from there back by a page less one row. With a page of 5,
        // top 10 and the focus on 12, the first press goes to 10 and the second to 6, where
        // ensureVisible shows 6 to 10 and the old top row stays in view.
        to = from < 0 ? 0 : (from == s.top ? from - page + 1 : s.top);
        break;
    case VK_NEXT:
        // The mirror image: from 12 with top 10 the first press goes to 14, the second to 18, and
        // the view then shows 14 to 18.
        to = from < 0 ? 0 : (from == s.top + page - 1 ? from + page - 1 : s.top + page - 1);
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = count(s) - 1;
        break;
    case VK_SPACE:
        // Ctrl+Space toggles the focused item; Space alone selects it and leaves the other items
        // as they are. Neither moves the focus or the anchor.
        if (from >= 0 && toolkit::keyState(VK_CONTROL) < 0 && !(styleOf(h) & LVS_SINGLESEL))
            setState(h, s, from, (s.items[(size_t)from].state & LVIS_SELECTED) ? 0 : LVIS_SELECTED,
                     LVIS_SELECTED);
        else if (from >= 0)
            setState(h, s, from, LVIS_SELECTED, LVIS_SELECTED);
        return;
    default:
        return;
    }
    // Brings back the steps past either end, such as -1 for Up on the first item.
    to = std::clamp(to, 0, count(s) - 1);
    bool single = styleOf(h) & LVS_SINGLESEL;
    bool shift = toolkit::keyState(VK_SHIFT) < 0 && !single,
         ctrl = toolkit::keyState(VK_CONTROL) < 0 && !single;
    if (shift) {
        // The first Shift move without an anchor sets it at the item the focus comes from, and
        // later ones extend from there.
        int a = s.anchor >= 0 && s.anchor < count(s) ? s.anchor : (from >= 0 ? from : to);
        s.anchor = a;
        selectRange(h, s, a, to, ctrl);
    } else if (!ctrl) {
        selectOnly(h, s, to);
        s.anchor = to;
    }
    // With Ctrl alone this is all that happens: the focus moves while the selection and the anchor
    // stay, so that Ctrl+Space can toggle an item further on.
    setFocusItem(h, s, to);
    ensureVisible(h, s, to);
}

} // namespace vp::listview

namespace vp {

using namespace listview;

namespace {
int insertItem(HWND h, ListState& s, const LVITEMA& lv) {
    if (lv.iSubItem != 0)
        return -1;
    // An index past the end appends: with 3 items, 100 becomes 3. The index really used is
    // returned.
    int at = std::clamp(lv.iItem, 0, count(s));
    ListItem it;
    // At least one text exists even before the first column, so texts[0] can be written without a
    // check.
    it.texts.resize(std::max<size_t>(1, s.columns.size()));
    if ((lv.mask & LVIF_TEXT) && lv.pszText)
        it.texts[0] = lv.pszText;
    if (lv.mask & LVIF_PARAM)
        it.param = lv.lParam;
    s.items.insert(s.items.begin() + at, std::move(it));
    // The bound and the indexes from the new item on move up by one. This has to come before
    // setState, which clears the old focus by its index: inserting a focused item at 2 while 2 has
    // the focus first makes s.focus 3, then clears item 3 and sets 2.
    if (at < s.unselectedBelow)
        ++s.unselectedBelow;
    if (s.focus >= at)
        ++s.focus;
    if (s.anchor >= at)
        ++s.anchor;
    if (lv.mask & LVIF_STATE)
        setState(h, s, at, lv.state, lv.stateMask & (LVIS_SELECTED | LVIS_FOCUSED));
    // Rows from here on move down; rows above stay.
    RECT r = rowRect(h, s, at);
    RECT rc = client(h);
    r.right = rc.right;
    r.bottom = rc.bottom;
    if (r.top < rc.bottom)
        InvalidateRect(h, &r, TRUE);
    // The scroll bar depends on the number of items, so it is repainted even when the new row lies
    // below the view.
    Layout l = layout(h, s);
    if (l.vbar)
        InvalidateRect(h, &l.vrect, TRUE);
    return at;
}

void deleteItem(HWND h, ListState& s, int i) {
    // Counted before the erase, while the item's state can still be read. The index must be valid;
    // LVM_DELETEITEM checks it.
    if (s.items[(size_t)i].state & LVIS_SELECTED)
        --s.selected;
    s.items.erase(s.items.begin() + i);
    if (i < s.unselectedBelow)
        --s.unselectedBelow;
    // Deleting the focused item leaves the list without a focus instead of passing it to a
    // neighbour; a focus further down follows its item.
    if (s.focus == i)
        s.focus = -1;
    else if (s.focus > i)
        --s.focus;
    if (s.anchor == i)
        s.anchor = -1;
    else if (s.anchor > i)
        --s.anchor;
    // With 20 items, a page of 5 and the top at 15, one item less lowers the largest top to 14.
    s.top = std::clamp(s.top, 0, maxTop(h, s));
    InvalidateRect(h, nullptr, TRUE);
}

// cch includes the closing zero: "Hello" with room for 5 is stored as "Hell", and 4 is returned.
// Without a buffer or room nothing is written.
int copyText(const std::string& t, LPSTR buf, int cch) {
    if (!buf || cch <= 0)
        return 0;
    int n = std::min((int)t.size(), cch - 1);
    memcpy(buf, t.data(), (size_t)n);
    buf[n] = '\0';
    return n;
}
} // namespace

LRESULT listViewProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // The first message for a window creates its state. References into a std::map stay valid
    // while other entries come and go, so s holds until this window's own entry is erased.
    ListState& s = g_lists[h];
    auto valid = [&](WPARAM i) { return (int)i >= 0 && (int)i < count(s); };
    switch (msg) {
    case WM_NCDESTROY:
        // s refers to nothing after this, so the rest of the case uses the window handle alone.
        g_lists.erase(h);
        return DefWindowProcA(h, msg, wp, lp);
    case WM_PAINT:
        paint(h, s);
        return 0;
    case WM_ERASEBKGND:
        return 1; // painted whole in WM_PAINT
    case WM_SETFONT:
        s.rowHeight = 0;
        return DefWindowProcA(h, msg, wp, lp);
    case WM_SIZE:
        // A larger window shows more rows and columns, which lowers the furthest positions;
        // without the clamp the view could stay scrolled past them.
        s.top = std::clamp(s.top, 0, maxTop(h, s));
        s.left = std::clamp(s.left, 0, maxLeft(h, s));
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        InvalidateRect(h, nullptr, TRUE);
        NMHDR n{};
        notify(h, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, &n);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(h);
        int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
        // A press that the scroll bar takes neither changes the selection nor sets leftDown.
        if (scrollBarPress(h, s, x, y))
            return 0;
        int i = itemAt(h, s, x, y);
        click(h, s, i, wp, msg == WM_RBUTTONDOWN);
        // The selection is up to date before the parent hears of the double click. The button is
        // not marked as down, so its release does not add another NM_CLICK.
        if (msg == WM_LBUTTONDBLCLK)
            notifyActivate(h, NM_DBLCLK, i, lp);
        else
            (msg == WM_LBUTTONDOWN ? s.leftDown : s.rightDown) = true;
        return 0;
    }
    case WM_RBUTTONDBLCLK:
        SetFocus(h);
        notifyActivate(h, NM_RDBLCLK, itemAt(h, s, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)), lp);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        if (s.thumbDrag && msg == WM_LBUTTONUP) {
            // Cleared first, because ReleaseCapture sends WM_CAPTURECHANGED back to this
            // procedure.
            s.thumbDrag = 0;
            if (GetCapture() == h)
                ReleaseCapture();
            return 0;
        }
        // A release counts as a click when the press was seen here; one that began in another
        // window is dropped.
        bool& down = msg == WM_LBUTTONUP ? s.leftDown : s.rightDown;
        if (!down)
            return 0;
        down = false;
        // The click is reported once the button is up, as the control's drag detection does.
        notifyActivate(h, msg == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK,
                       itemAt(h, s, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)), lp);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s.thumbDrag)
            thumbMove(h, s, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        return 0;
    case WM_CAPTURECHANGED:
        // Another window has taken the mouse, so the release that would end the drag may not
        // arrive here.
        if ((HWND)lp != h)
            s.thumbDrag = 0;
        return 0;
    case WM_MOUSEWHEEL: {
        // The high word is signed: -240 makes -2 notches and moves the view six rows down, as far
        // as setTop allows.
        int notches = (short)HIWORD(wp) / 120;
        setTop(h, s, s.top - notches * 3);
        return 0;
    }
    case WM_KEYDOWN:
        if (wp == VK_RETURN) {
            NMHDR n{};
            notify(h, NM_RETURN, &n);
            return 0;
        }
        key(h, s, wp);
        return 0;

    case LVM_GETITEMCOUNT:
        return count(s);
    case LVM_INSERTITEMA:
        return lp ? insertItem(h, s, *reinterpret_cast<const LVITEMA*>(lp)) : -1;
    case LVM_DELETEITEM:
        if (!valid(wp))
            return FALSE;
        deleteItem(h, s, (int)wp);
        return TRUE;
    case LVM_DELETEALLITEMS:
        // The counters and indexes are reset together with the items, as each of them would
        // otherwise point at or count items that are gone. The columns stay.
        s.items.clear();
        s.selected = 0;
        s.unselectedBelow = 0;
        s.focus = s.anchor = -1;
        s.top = 0;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case LVM_GETNEXTITEM: {
        int start = (int)wp;
        UINT flags = LOWORD(lp);
        // Deleting the selection one lowest item at a time asks from -1 each time: start past
        // the items known to be unselected.
        int from = std::max(0, start + 1);
        // With 500 unselected items ahead of the selection, the first search sets the bound to
        // 500; deleting item 500 leaves it there, and the next search begins at 500 instead of 0.
        if (flags & LVNI_SELECTED)
            from = std::max(from, s.unselectedBelow);
        for (int i = from; i < count(s); ++i) {
            UINT st = s.items[(size_t)i].state;
            if ((!(flags & LVNI_SELECTED) || (st & LVIS_SELECTED)) &&
                (!(flags & LVNI_FOCUSED) || (st & LVIS_FOCUSED))) {
                // A search that began further on has not looked at the items before its start, so
                // it leaves the bound alone.
                if ((flags & LVNI_SELECTED) && start < 0)
                    s.unselectedBelow = i;
                return i;
            }
        }
        if ((flags & LVNI_SELECTED) && start < 0)
            s.unselectedBelow = count(s);
        return -1;
    }
    case LVM_GETSELECTEDCOUNT:
        return s.selected;
    case LVM_SETITEMSTATE: {
        auto* lv = reinterpret_cast<const LVITEMA*>(lp);
        if (!lv)
            return FALSE;
        UINT mask = lv->stateMask & (LVIS_SELECTED | LVIS_FOCUSED);
        // Index -1 addresses every item. With LVIS_FOCUSED set, the focus passes from one to the
        // next and ends on the last.
        if ((int)wp == -1) {
            for (int i = 0; i < count(s); ++i)
                setState(h, s, i, lv->state, mask);
            return TRUE;
        }
        if (!valid(wp))
            return FALSE;
        // setState does not look at the style, so the previous selection is cleared here first.
        if ((mask & LVIS_SELECTED) && (lv->state & LVIS_SELECTED) && (styleOf(h) & LVS_SINGLESEL))
            selectOnly(h, s, -1);
        setState(h, s, (int)wp, lv->state, mask);
        return TRUE;
    }
    case LVM_GETITEMSTATE:
        return valid(wp) ? (LRESULT)(s.items[wp].state & (UINT)lp) : 0;
    case LVM_GETITEMTEXTA: {
        auto* lv = reinterpret_cast<LVITEMA*>(lp);
        if (!lv || !valid(wp) || lv->iSubItem < 0)
            return 0;
        const ListItem& it = s.items[wp];
        // An item may hold fewer texts than there are columns; a missing one reads as empty.
        std::string t =
            (size_t)lv->iSubItem < it.texts.size() ? it.texts[(size_t)lv->iSubItem] : std::string();
        return copyText(t, lv->pszText, lv->cchTextMax);
    }
    case LVM_SETITEMTEXTA: {
        auto* lv = reinterpret_cast<const LVITEMA*>(lp);
        if (!lv || !valid(wp) || lv->iSubItem < 0)
            return FALSE;
        ListItem& it = s.items[wp];
        // The texts grow on demand, and the ones skipped over are empty.
        if ((size_t)lv->iSubItem >= it.texts.size())
            it.texts.resize((size_t)lv->iSubItem + 1);
        it.texts[(size_t)lv->iSubItem] = lv->pszText ? lv->pszText : "";
        invalidateItem(h, s, (int)wp);
        return TRUE;
    }
    case LVM_GETITEMA: {
        auto* lv = reinterpret_cast<LVITEMA*>(lp);
        // The item is named by the structure here, not by wParam, so valid does not apply. The
        // fields not asked for in mask are left untouched.
        if (!lv || lv->iItem < 0 || lv->iItem >= count(s))
            return FALSE;
        const ListItem& it = s.items[(size_t)lv->iItem];
        if (lv->mask & LVIF_STATE)
            lv->state = it.state & lv->stateMask;
        if (lv->mask & LVIF_PARAM)
            lv->lParam = it.param;
        if (lv->mask & LVIF_TEXT) {
            std::string t = (size_t)lv->iSubItem < it.texts.size() && lv->iSubItem >= 0
                                ? it.texts[(size_t)lv->iSubItem]
                                : std::string();
            copyText(t, lv->pszText, lv->cchTextMax);
        }
        return TRUE;
    }
    case LVM_INSERTCOLUMNA: {
        auto* c = reinterpret_cast<const LVCOLUMNA*>(lp);
        if (!c)
            return -1;
        int at = std::clamp((int)wp, 0, (int)s.columns.size());
        Column col;
        if ((c->mask & LVCF_TEXT) && c->pszText)
            col.text = c->pszText;
        if (c->mask & LVCF_FMT)
            col.fmt = c->fmt;
        col.cx = (c->mask & LVCF_WIDTH) ? std::max(0, c->cx) : 50;
        // Inserting a column at 1 turns an item's texts "a", "c" into "a", "", "c". The first
        // column moves nothing: it takes over texts[0], which insertItem has already made.
        s.columns.insert(s.columns.begin() + at, col);
        // Sub-item texts keep their column: the items' texts move with the new one.
        if (s.columns.size() > 1)
            for (ListItem& it : s.items)
                if ((size_t)at < it.texts.size())
                    it.texts.insert(it.texts.begin() + at, std::string());
        InvalidateRect(h, nullptr, TRUE);
        return at;
    }
    case LVM_DELETECOLUMN:
        if (wp >= s.columns.size())
            return FALSE;
        s.columns.erase(s.columns.begin() + (long)wp);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case LVM_GETCOLUMNWIDTH:
        return wp < s.columns.size() ? s.columns[wp].cx : 0;
    case LVM_SETCOLUMNWIDTH: {
        if (wp >= s.columns.size())
            return FALSE;
        // The low word is taken as signed so that the negative LVSCW_ values are recognised.
        int cx = (int)(short)LOWORD(lp);
        if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
            HDC dc = GetDC(h);
            HFONT f = (HFONT)SendMessageA(h, WM_GETFONT, 0, 0);
            HGDIOBJ old = SelectObject(dc, f ? (HGDIOBJ)f : GetStockObject(DEFAULT_GUI_FONT));
            // The widest text decides, with a margin on both sides; the header's own text counts
            // for LVSCW_AUTOSIZE_USEHEADER. Without items LVSCW_AUTOSIZE gives 0.
            int w = 0;
            auto widen = [&](const std::string& t) {
                SIZE sz{};
                GetTextExtentPoint32A(dc, t.c_str(), (int)t.size(), &sz);
                w = std::max(w, (int)sz.cx + 2 * kTextMargin);
            };
            if (cx == LVSCW_AUTOSIZE_USEHEADER)
                widen(s.columns[wp].text);
            for (const ListItem& it : s.items)
                if (wp < it.texts.size())
                    widen(it.texts[wp]);
            SelectObject(dc, old);
            ReleaseDC(h, dc);
            cx = w;
        }
        s.columns[wp].cx = std::max(0, cx);
        // Narrower columns leave less to scroll: going from 400 to 300 in a view of 200 lowers the
        // furthest left from 200 to 100.
        s.left = std::clamp(s.left, 0, maxLeft(h, s));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD old = s.exStyle;
        // A mask of 0 replaces the whole style. Otherwise the bits outside it stay: mask 0x20 with
        // value 0 clears that one bit.
        DWORD mask = wp ? (DWORD)wp : 0xFFFFFFFFu;
        s.exStyle = (s.exStyle & ~mask) | ((DWORD)lp & mask);
        InvalidateRect(h, nullptr, TRUE);
        return (LRESULT)old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return (LRESULT)s.exStyle;
    case LVM_ENSUREVISIBLE:
        ensureVisible(h, s, (int)wp);
        return valid(wp);
    case LVM_SCROLL: // dx pixels, dy pixels (by whole rows)
        setLeft(h, s, s.left + (int)wp);
        // The division drops part rows: with rows of 18, 40 pixels move two rows and 10 pixels
        // none.
        setTop(h, s, s.top + (int)lp / std::max(1, rowHeight(h, s)));
        return TRUE;
    case LVM_REDRAWITEMS: {
        int first = std::max(0, (int)wp), last = std::min(count(s) - 1, (int)lp);
        // Rows out of view are skipped. The one extra row is the cut-off one that perPage leaves
        // out: top 10 and a page of 5 cover 10 to 15.
        for (int i = std::max(first, s.top); i <= last && i < s.top + perPage(h, s) + 1; ++i)
            invalidateItem(h, s, i);
        return TRUE;
    }
    case LVM_GETTOPINDEX:
        return s.top;
    case LVM_GETCOUNTPERPAGE:
        return perPage(h, s);
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lp);
        if (!r || !valid(wp))
            return FALSE;
        // The caller passes the wanted part in left, so it is read before the rectangle is
        // overwritten.
        int code = r->left;
        RECT row = rowRect(h, s, (int)wp);
        if (code == LVIR_LABEL || code == LVIR_ICON)
            row.right = s.columns.empty() ? row.right : s.columns[0].cx;
        *r = row;
        return TRUE;
    }
    case LVM_HITTEST: {
        auto* ht = reinterpret_cast<LVHITTESTINFO*>(lp);
        if (!ht)
            return -1;
        // Where no item is hit, iItem and the result are both -1.
        ht->iItem = itemAt(h, s, ht->pt.x, ht->pt.y);
        ht->iSubItem = 0;
        ht->flags = ht->iItem >= 0 ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
        return ht->iItem;
    }
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

} // namespace vp
