// The toolbar control (buttons from an image list, separators of given widths,
// checked/enabled/pressed states, WM_COMMAND on click) and the tooltip control (tools by
// rectangle, shown after a hover delay with the toolkit's tooltip; tracking tools shown where the
// owner puts them).
#include "internal.h"
#include "toolkit.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vp {

// ---- toolbar ----
namespace {
// Keeps the state of two controls, one entry per window handle in g_bars and g_tips, and answers
// their window messages. The toolbar stores buttons in order and works out their rectangles afresh
// whenever it paints, tests a click or is asked for one. A press sets `pressed` and takes the
// capture, moves update `pressedInside`, and the release over an enabled button sends WM_COMMAND
// to the parent. The toolbar also relays mouse messages to its tooltip window, which finds the
// tool under the pointer, waits on timer 1 and then shows the text. Tracking tools bypass that
// path and follow the TTM_TRACK messages.
struct Toolbar {
    std::vector<TBBUTTON> buttons;
    int reqCx = 24, reqCy = 22;
    HIMAGELIST images = nullptr;
    HWND tooltip = nullptr;
    int pressed = -1;
    bool pressedInside = false;
};
std::map<HWND, Toolbar> g_bars;

// The requested size is a lower limit, not the final size. With 16 x 15 pictures the frame needs
// 23 x 21, so the default request of 24 x 22 wins; with 32 x 32 pictures the result is 39 x 38.
SIZE buttonSize(const Toolbar& t) {
    SIZE image{16, 15};
    toolkit::imageListSize(t.images, image);
    // As the Windows control does: at least the image plus its 7 x 6 pixel frame.
    return SIZE{std::max(t.reqCx, (int)image.cx + 7), std::max(t.reqCy, (int)image.cy + 6)};
}

// Walks the buttons from the left, adding up widths until it reaches the index. Two buttons 24
// wide with a separator of 6 between them give x ranges 0-24, 24-30 and 30-54, all starting at y =
// 2. A hidden button takes no width and yields an empty rectangle, as does an index outside the
// list; callers rely on that emptiness to skip it.
RECT itemRect(const Toolbar& t, int index) {
    SIZE b = buttonSize(t);
    int x = 0;
    for (int i = 0; i < (int)t.buttons.size(); ++i) {
        const TBBUTTON& btn = t.buttons[(size_t)i];
        if (btn.fsState & TBSTATE_HIDDEN) {
            if (i == index)
                return RECT{};
            continue;
        }
        // For a separator iBitmap is a width in pixels, not a picture index; zero or less falls
        // back to 8.
        int w = (btn.fsStyle & TBSTYLE_SEP) ? (btn.iBitmap > 0 ? btn.iBitmap : 8) : (int)b.cx;
        if (i == index)
            return RECT{x, 2, x + w, 2 + (int)b.cy};
        x += w;
    }
    return RECT{};
}

// Right and bottom edges are outside, so at x = 24 between two adjoining buttons only the second
// one matches.
bool inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Turns a command id into an index. Separators are passed over, so one that happens to carry the
// same id cannot be taken for the button; with duplicate ids the first button wins.
int indexOf(const Toolbar& t, int id) {
    for (size_t i = 0; i < t.buttons.size(); ++i)
        if (!(t.buttons[i].fsStyle & TBSTYLE_SEP) && t.buttons[i].idCommand == id)
            return (int)i;
    return -1;
}

// Hidden buttons need no test of their own: their rectangle is empty, so no point lies inside it.
int hit(const Toolbar& t, int x, int y) {
    for (int i = 0; i < (int)t.buttons.size(); ++i)
        if (!(t.buttons[(size_t)i].fsStyle & TBSTYLE_SEP) && inside(itemRect(t, i), x, y))
            return i;
    return -1;
}

void paintToolbar(HWND h, const Toolbar& t) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc)
        return;
    RECT rc;
    GetClientRect(h, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    // The looks are gathered first and handed over in one call, in button order.
    std::vector<toolkit::ButtonLook> looks;
    for (int i = 0; i < (int)t.buttons.size(); ++i) {
        const TBBUTTON& b = t.buttons[(size_t)i];
        RECT r = itemRect(t, i);
        // Flat bars show gaps for separators.
        if (r.right <= r.left || (b.fsStyle & TBSTYLE_SEP))
            continue;
        toolkit::ButtonLook look;
        look.rect = r;
        look.image = b.iBitmap;
        look.enabled = b.fsState & TBSTATE_ENABLED;
        look.checked = b.fsState & TBSTATE_CHECKED;
        // A checked button looks down at all times. A pressed one does so only while the pointer
        // is over it, which shows the user that letting go outside will cancel the click.
        look.down = look.checked || ((b.fsState & TBSTATE_PRESSED) && t.pressedInside);
        looks.push_back(look);
    }
    toolkit::drawButtons(dc, t.images, looks);
    EndPaint(h, &ps);
}

// Wraps the mouse message in a MSG for the tooltip control. The MSG lives on this stack frame,
// which is enough because SendMessageA returns only after it has been handled. IsWindow guards
// against a tooltip window destroyed while the bar still holds its handle.
void relay(const Toolbar& t, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!t.tooltip || !IsWindow(t.tooltip))
        return;
    MSG m{h, msg, wp, lp, tickCount(), {}};
    SendMessageA(t.tooltip, TTM_RELAYEVENT, 0, (LPARAM)&m);
}
} // namespace

// The first message for a window creates its default entry in g_bars. The reference stays good
// while other toolbars come and go, since std::map does not move its elements, but it dies with
// the erase in WM_NCDESTROY, so nothing may use `t` after that.
LRESULT toolbarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Toolbar& t = g_bars[h];
    switch (msg) {
    case WM_NCDESTROY:
        g_bars.erase(h);
        return DefWindowProcA(h, msg, wp, lp);
    case WM_PAINT:
        paintToolbar(h, t);
        return 0;
    // Painting fills the whole client area itself, so the background is reported as already
    // erased; erasing it separately would only flicker.
    case WM_ERASEBKGND:
        return 1;
    case TB_BUTTONSTRUCTSIZE:
        return 0;
    // Stores the request only; TB_GETBUTTONSIZE may answer with a larger size when the pictures
    // need more room.
    case TB_SETBUTTONSIZE:
        t.reqCx = LOWORD(lp);
        t.reqCy = HIWORD(lp);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case TB_GETBUTTONSIZE: {
        SIZE b = buttonSize(t);
        return MAKELONG(b.cx, b.cy);
    }
    case TB_SETBITMAPSIZE:
        return TRUE;
    // The previous list goes back to the caller. The bar holds just the handle and destroys
    // neither list.
    case TB_SETIMAGELIST: {
        HIMAGELIST old = t.images;
        t.images = (HIMAGELIST)lp;
        InvalidateRect(h, nullptr, TRUE);
        return (LRESULT)old;
    }
    case TB_GETIMAGELIST:
        return (LRESULT)t.images;
    case TB_INSERTBUTTONA:
    case TB_ADDBUTTONSA: {
        auto* b = reinterpret_cast<const TBBUTTON*>(lp);
        if (!b)
            return FALSE;
        if (msg == TB_ADDBUTTONSA) {
            for (UINT i = 0; i < (UINT)wp; ++i)
                t.buttons.push_back(b[i]);
        } else {
            // The position is clamped to the list: with three buttons, 10 appends at index 3 and
            // -1 inserts at index 0.
            size_t at =
                std::min<size_t>((size_t)std::max<INT_PTR>(0, (INT_PTR)wp), t.buttons.size());
            t.buttons.insert(t.buttons.begin() + (long)at, *b);
        }
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case TB_DELETEBUTTON:
        // WPARAM is unsigned, so a negative index arrives as a huge number and is refused by the
        // same test.
        if (wp >= t.buttons.size())
            return FALSE;
        t.buttons.erase(t.buttons.begin() + (long)wp);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case TB_BUTTONCOUNT:
        return (LRESULT)t.buttons.size();
    case TB_GETBUTTON: {
        auto* out = reinterpret_cast<TBBUTTON*>(lp);
        if (!out || wp >= t.buttons.size())
            return FALSE;
        *out = t.buttons[wp];
        return TRUE;
    }
    case TB_COMMANDTOINDEX:
        return indexOf(t, (int)wp);
    case TB_GETITEMRECT:
    case TB_GETRECT: {
        // TB_GETRECT names the button by command id, TB_GETITEMRECT by position. Only the latter
        // can reach a separator, because indexOf skips them.
        int i = msg == TB_GETRECT ? indexOf(t, (int)wp) : (int)wp;
        auto* r = reinterpret_cast<RECT*>(lp);
        if (!r || i < 0 || i >= (int)t.buttons.size())
            return FALSE;
        *r = itemRect(t, i);
        return TRUE;
    }
    case TB_ENABLEBUTTON:
    case TB_CHECKBUTTON:
    case TB_PRESSBUTTON: {
        int i = indexOf(t, (int)wp);
        if (i < 0)
            return FALSE;
        BYTE bit = msg == TB_ENABLEBUTTON  ? TBSTATE_ENABLED
                   : msg == TB_CHECKBUTTON ? TBSTATE_CHECKED
                                           : TBSTATE_PRESSED;
        BYTE& s = t.buttons[(size_t)i].fsState;
        // A nonzero low word sets the bit, zero clears it; the other state bits are kept.
        s = LOWORD(lp) ? (BYTE)(s | bit) : (BYTE)(s & ~bit);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONPRESSED: {
        int i = indexOf(t, (int)wp);
        if (i < 0)
            return 0;
        BYTE bit = msg == TB_ISBUTTONENABLED   ? TBSTATE_ENABLED
                   : msg == TB_ISBUTTONCHECKED ? TBSTATE_CHECKED
                                               : TBSTATE_PRESSED;
        return (t.buttons[(size_t)i].fsState & bit) ? TRUE : FALSE;
    }
    case TB_GETSTATE: {
        int i = indexOf(t, (int)wp);
        // -1 marks an unknown id, because 0 is a valid state with no bits set.
        return i < 0 ? -1 : t.buttons[(size_t)i].fsState;
    }
    case TB_SETSTATE: {
        int i = indexOf(t, (int)wp);
        if (i < 0)
            return FALSE;
        // Replaces the whole state byte, unlike TB_ENABLEBUTTON and its kin, which change one bit.
        t.buttons[(size_t)i].fsState = (BYTE)LOWORD(lp);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case TB_GETBUTTONINFOA:
    case TB_SETBUTTONINFOA: {
        auto* info = reinterpret_cast<TBBUTTONINFOA*>(lp);
        if (!info)
            return -1;
        // With TBIF_BYINDEX wp is a position, which can also address a separator; otherwise it is
        // a command id. The range test below covers both cases.
        int i = (info->dwMask & TBIF_BYINDEX) ? (int)wp : indexOf(t, (int)wp);
        if (i < 0 || i >= (int)t.buttons.size())
            return -1;
        TBBUTTON& b = t.buttons[(size_t)i];
        if (msg == TB_GETBUTTONINFOA) {
            if (info->dwMask & TBIF_COMMAND)
                info->idCommand = b.idCommand;
            if (info->dwMask & TBIF_IMAGE)
                info->iImage = b.iBitmap;
            if (info->dwMask & TBIF_STATE)
                info->fsState = b.fsState;
            if (info->dwMask & TBIF_STYLE)
                info->fsStyle = b.fsStyle;
            if (info->dwMask & TBIF_LPARAM)
                info->lParam = b.dwData;
            // The width comes from the layout, not from a stored field, so a hidden button reports
            // 0.
            if (info->dwMask & TBIF_SIZE)
                info->cx = (WORD)(itemRect(t, i).right - itemRect(t, i).left);
            return i;
        }
        // Only the fields named in dwMask are written; the others keep their values. Changing the
        // image of a separator changes its width and so moves what follows it.
        if (info->dwMask & TBIF_COMMAND)
            b.idCommand = info->idCommand;
        if (info->dwMask & TBIF_IMAGE)
            b.iBitmap = info->iImage;
        if (info->dwMask & TBIF_STATE)
            b.fsState = info->fsState;
        if (info->dwMask & TBIF_STYLE)
            b.fsStyle = info->fsStyle;
        if (info->dwMask & TBIF_LPARAM)
            b.dwData = info->lParam;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case TB_SETTOOLTIPS:
        t.tooltip = (HWND)wp;
        return 0;
    case TB_GETTOOLTIPS:
        return (LRESULT)t.tooltip;
    case TB_SETSTYLE:
        SetWindowLongA(h, GWL_STYLE, (LONG)lp);
        return 0;
    case TB_GETSTYLE:
        return GetWindowLongA(h, GWL_STYLE);
    case TB_AUTOSIZE:
        return 0;
    case WM_MOUSEMOVE: {
        relay(t, h, msg, wp, lp);
        // While a button is held, the capture brings moves from outside the bar too. A repaint is
        // asked for only when the pointer crosses the button's edge, not on each move.
        if (t.pressed >= 0) {
            bool in = inside(itemRect(t, t.pressed), GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
            if (in != t.pressedInside) {
                t.pressedInside = in;
                InvalidateRect(h, nullptr, TRUE);
            }
        }
        return 0;
    }
    // Passed on so that the tooltip forgets its current tool and starts a new delay when the
    // pointer returns.
    case WM_MOUSELEAVE:
        relay(t, h, msg, wp, lp);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The second press of a double click counts as an ordinary press, so fast clicking loses
        // none. It is relayed as WM_LBUTTONDOWN, the form the tooltip control looks for.
        relay(t, h, WM_LBUTTONDOWN, wp, lp);
        int i = hit(t, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        if (i < 0 || !(t.buttons[(size_t)i].fsState & TBSTATE_ENABLED))
            return 0;
        t.pressed = i;
        t.pressedInside = true;
        t.buttons[(size_t)i].fsState |= TBSTATE_PRESSED;
        // With the capture the release arrives here even when the pointer has left the bar, so the
        // press always gets its end.
        SetCapture(h);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_LBUTTONUP: {
        relay(t, h, msg, wp, lp);
        int i = t.pressed;
        if (i < 0)
            return 0;
        // Cleared before the capture is released, so that a WM_CAPTURECHANGED caused by the
        // release finds no press to cancel.
        t.pressed = -1;
        if (GetCapture() == h)
            ReleaseCapture();
        // Buttons may have been deleted while the mouse button was down, so the remembered index
        // is tested again.
        if (i >= (int)t.buttons.size())
            return 0;
        TBBUTTON& b = t.buttons[(size_t)i];
        b.fsState &= (BYTE)~TBSTATE_PRESSED;
        bool in = inside(itemRect(t, i), GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        InvalidateRect(h, nullptr, TRUE);
        if (in && (b.fsState & TBSTATE_ENABLED)) {
            // The check flips before the command is sent, so the parent's handler already reads
            // the new state.
            if (b.fsStyle & TBSTYLE_CHECK)
                b.fsState ^= TBSTATE_CHECKED;
            // The id is copied first and nothing of the bar is touched after the send: the
            // parent's handler may change the buttons or destroy the window, which would leave `b`
            // and `t` dangling.
            int id = b.idCommand;
            if (HWND parent = GetParent(h))
                SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)h);
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // The capture went to another window in the middle of a press. The press is dropped
        // without a command.
        if (t.pressed >= 0 && (HWND)lp != h) {
            if (t.pressed < (int)t.buttons.size())
                t.buttons[(size_t)t.pressed].fsState &= (BYTE)~TBSTATE_PRESSED;
            t.pressed = -1;
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

// ---- tooltips ----
namespace {
// The text is kept as an own copy, and info.lpszText stays null, since the caller's buffer may not
// outlive the call that added the tool.
struct Tool {
    TOOLINFOA info{};
    std::string text;
};
// `current` is the hover tool under the pointer, set as soon as the pointer enters it; `shown`
// turns true only once the delay has passed and the tip is up. `current` and `tracking` are
// indexes into `tools`, so they must be corrected whenever a tool is removed.
struct Tips {
    std::vector<Tool> tools;
    int current = -1;
    bool active = true;
    UINT initialDelay = 500;
    bool shown = false;
    int tracking = -1; // the TTF_TRACK tool shown now, -1 none
    POINT trackPos{};  // where it is shown (TTM_TRACKPOSITION, screen)
};
std::map<HWND, Tips> g_tips;

// A tool is identified by window and id together; the same id may be used again under another
// window.
int findTool(const Tips& t, HWND hwnd, UINT_PTR id) {
    for (size_t i = 0; i < t.tools.size(); ++i)
        if (t.tools[i].info.hwnd == hwnd && t.tools[i].info.uId == id)
            return (int)i;
    return -1;
}

// Also stops a delay still running, so that no tip comes up later. The toolkit's tooltip is taken
// down only if this control put it there, which leaves another control's tip alone.
void hideTip(HWND h, Tips& t) {
    KillTimer(h, 1);
    if (t.shown)
        toolkit::hideToolTip();
    t.shown = false;
}

// A tracking tool is shown where the owner says, not on hover: its own window, so the hover
// tooltips of the same control keep their behaviour beside it.
void showTracking(HWND h, const Tips& t) {
    if (t.tracking < 0 || t.tracking >= (int)t.tools.size())
        return;
    const Tool& tool = t.tools[(size_t)t.tracking];
    // An empty text hides the tip but leaves `tracking` set, so that a later TTM_UPDATETIPTEXTA
    // with text brings it back without a new activation.
    if (tool.text.empty()) {
        toolkit::hideTrackingTip(h);
        return;
    }
    toolkit::showTrackingTip(h, t.trackPos, tool.text.c_str(),
                             (tool.info.uFlags & TTF_ABSOLUTE) != 0);
}
void hideTracking(HWND h, Tips& t) {
    if (t.tracking >= 0)
        toolkit::hideTrackingTip(h);
    t.tracking = -1;
}
} // namespace

// As with the toolbar, the first message creates the entry. Both kinds of tip are hidden before
// the entry is erased on WM_NCDESTROY, because hiding reads its fields.
LRESULT tooltipProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Tips& t = g_tips[h];
    switch (msg) {
    case WM_NCDESTROY:
        hideTip(h, t);
        hideTracking(h, t);
        g_tips.erase(h);
        return DefWindowProcA(h, msg, wp, lp);
    case TTM_ADDTOOLA: {
        auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
        if (!ti)
            return FALSE;
        Tool tool;
        tool.info = *ti;
        // A string resource id instead of a pointer is not followed; such a tool gets an empty
        // text and shows no tip.
        if (ti->lpszText && !IS_INTRESOURCE(ti->lpszText))
            tool.text = ti->lpszText;
        tool.info.lpszText = nullptr;
        t.tools.push_back(tool);
        return TRUE;
    }
    case TTM_DELTOOLA: {
        auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
        int i = ti ? findTool(t, ti->hwnd, ti->uId) : -1;
        if (i >= 0) {
            // Removing a tool shifts the later ones down by one. If tool 3 is tracked and tool 1
            // goes, tracking becomes 2; if the tracked tool itself goes, its tip is hidden first.
            if (i == t.tracking)
                hideTracking(h, t);
            else if (t.tracking > i)
                --t.tracking;
            t.tools.erase(t.tools.begin() + i);
            // The hover index is reset rather than shifted. A timer still pending then finds no
            // tool and shows nothing, and the next mouse move looks the tool up again.
            t.current = -1;
        }
        return 0;
    }
    case TTM_NEWTOOLRECTA: {
        auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
        int i = ti ? findTool(t, ti->hwnd, ti->uId) : -1;
        if (i >= 0)
            t.tools[(size_t)i].info.rect = ti->rect;
        return 0;
    }
    case TTM_GETTOOLCOUNT:
        return (LRESULT)t.tools.size();
    case TTM_GETTOOLINFOA:
    case TTM_GETTEXTA: {
        auto* ti = reinterpret_cast<TOOLINFOA*>(lp);
        int i = ti ? findTool(t, ti->hwnd, ti->uId) : -1;
        if (i < 0)
            return FALSE;
        // The caller's buffer and cbSize are saved because the structure is overwritten whole
        // below, and the stored lpszText is null.
        LPSTR buf = ti->lpszText;
        if (msg == TTM_GETTOOLINFOA) {
            UINT size = ti->cbSize;
            *ti = t.tools[(size_t)i].info;
            ti->cbSize = size;
            ti->lpszText = buf;
        }
        if (buf) {
            // As on Windows, the buffer is taken to hold 80 characters.
            size_t n = std::min<size_t>(t.tools[(size_t)i].text.size(), 79);
            memcpy(buf, t.tools[(size_t)i].text.data(), n);
            // A text of 100 bytes is cut to 79, and the terminator lands in the last byte,
            // buf[79].
            buf[n] = '\0';
        }
        return TRUE;
    }
    case TTM_UPDATETIPTEXTA: {
        auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
        int i = ti ? findTool(t, ti->hwnd, ti->uId) : -1;
        if (i < 0)
            return 0;
        t.tools[(size_t)i].text = ti->lpszText && !IS_INTRESOURCE(ti->lpszText) ? ti->lpszText : "";
        // A visible tracking tip changes at once. A hover tip takes the new text the next time it
        // is shown.
        if (i == t.tracking)
            showTracking(h, t);
        return 0;
    }
    case TTM_TRACKACTIVATE: {
        auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
        int i = ti ? findTool(t, ti->hwnd, ti->uId) : -1;
        if (!wp) {
            // Switching off a tool other than the tracked one leaves the visible tip alone; a null
            // or unknown tool hides whichever is tracked.
            if (i < 0 || i == t.tracking)
                hideTracking(h, t);
            return TRUE;
        }
        if (i < 0 || !(t.tools[(size_t)i].info.uFlags & TTF_TRACK) || !t.active)
            return FALSE;
        // One tool is tracked at a time, so this replaces the previous one. It appears at the last
        // position given, which may have been set before the activation.
        t.tracking = i;
        showTracking(h, t);
        return TRUE;
    }
    case TTM_TRACKPOSITION:
        // The coordinates are read as signed words, since a screen left of or above the primary
        // one has negative positions. With no tool tracked the point is just remembered.
        t.trackPos = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        showTracking(h, t);
        return 0;
    case TTM_ACTIVATE:
        t.active = wp != 0;
        if (!t.active) {
            hideTip(h, t);
            hideTracking(h, t);
        }
        return 0;
    case TTM_SETDELAYTIME:
        if (wp == TTDT_INITIAL || wp == TTDT_AUTOMATIC)
            t.initialDelay = (UINT)(short)LOWORD(lp) < 0 ? 500 : LOWORD(lp);
        return 0;
    case TTM_POP:
        hideTip(h, t);
        return 0;
    case TTM_RELAYEVENT: {
        auto* m = reinterpret_cast<const MSG*>(lp);
        if (!m || !t.active)
            return 0;
        if (m->message == WM_MOUSEMOVE) {
            // The point is in client coordinates of the window the message was for, so only tools
            // of that window are compared.
            POINT p{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
            int found = -1;
            for (size_t i = 0; i < t.tools.size(); ++i) {
                const TOOLINFOA& ti = t.tools[i].info;
                if (ti.uFlags & TTF_TRACK)
                    continue; // shown by its owner, never on hover
                bool isWnd = ti.uFlags & TTF_IDISHWND;
                HWND toolWnd = isWnd ? (HWND)ti.uId : ti.hwnd;
                if (toolWnd != m->hwnd)
                    continue;
                // A tool that stands for a whole window uses that window's present client area, so
                // it follows a resize without TTM_NEWTOOLRECTA.
                RECT r = ti.rect;
                if (isWnd)
                    GetClientRect(toolWnd, &r);
                if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
                    found = (int)i;
                    break;
                }
            }
            // Moves within the same tool neither restart the delay nor hide the tip. Entering
            // another tool or empty space ends the old tip, and only a tool starts a new delay.
            if (found != t.current) {
                hideTip(h, t);
                t.current = found;
                if (found >= 0)
                    SetTimer(h, 1, t.initialDelay, nullptr);
            }
        } else if (m->message == WM_MOUSELEAVE || m->message == WM_LBUTTONDOWN ||
                   m->message == WM_RBUTTONDOWN) {
            hideTip(h, t);
            // A click hides the tip but keeps the current tool, so the tip stays away until the
            // pointer moves off that tool. Leaving the window forgets the tool, so coming back
            // shows it again.
            if (m->message == WM_MOUSELEAVE)
                t.current = -1;
        }
        return 0;
    }
    case WM_TIMER:
        if (wp == 1) {
            // SetTimer repeats until stopped; killing it here makes the delay fire once.
            KillTimer(h, 1);
            if (t.current >= 0 && t.current < (int)t.tools.size() &&
                !t.tools[(size_t)t.current].text.empty()) {
                POINT p;
                GetCursorPos(&p);
                const TOOLINFOA& ti = t.tools[(size_t)t.current].info;
                POINT below{ti.rect.left, ti.rect.bottom};
                ClientToScreen(ti.hwnd, &below);
                // A rectangle tool gets its tip two pixels below its left bottom corner: with the
                // client area at screen (100, 50) and a tool ending at y = 24, the tip is placed
                // at (100, 76).
                toolkit::showToolTip(POINT{below.x, below.y + 2},
                                     t.tools[(size_t)t.current].text.c_str());
                t.shown = true;
            }
        }
        return 0;
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

} // namespace vp

using namespace vp;
