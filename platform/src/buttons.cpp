// The "Button" class: push buttons (the dialog's default among them), check boxes and group
// boxes. The core keeps the state, the input and the notifications; the toolkit draws them.
#include "dialogs.h"
#include "internal.h"
#include "toolkit.h"
#include "window.h"

#include <map>
#include <string>

namespace vp {

namespace {
struct ButtonState {
    UINT check = BST_UNCHECKED;
    bool pushed = false;   // held down by the mouse (with the pointer over it) or by Space
    bool tracking = false; // the mouse button went down on it and the capture is held
    bool spaceDown = false;
};
std::map<HWND, ButtonState> g_buttons;

UINT typeOf(HWND h) {
    return (UINT)GetWindowLongA(h, GWL_STYLE) & BS_TYPEMASK;
}
bool isPush(UINT type) {
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}
bool isCheck(UINT type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}
bool isPushButton(HWND h) {
    auto w = windowRecord(h);
    return w && w->cls && compareNoCase(w->cls->name, WC_BUTTONA) == 0 && isPush(typeOf(h));
}

void notify(HWND h, WORD code) {
    if (HWND parent = GetParent(h))
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), (LPARAM)h);
}

// A click: an automatic check box toggles first, then the parent hears of it.
void click(HWND h) {
    if (typeOf(h) == BS_AUTOCHECKBOX) {
        ButtonState& b = g_buttons[h];
        b.check = b.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        InvalidateRect(h, nullptr, TRUE);
    }
    notify(h, BN_CLICKED);
}

void setPushed(HWND h, bool pushed) {
    ButtonState& b = g_buttons[h];
    if (b.pushed == pushed)
        return;
    b.pushed = pushed;
    InvalidateRect(h, nullptr, TRUE);
}

// The default look follows the focus among a dialog's push buttons, as on Windows: the focused
// push button is the one Enter presses; without one the dialog's default button (DM_GETDEFID)
// shows it.
void setDefaultLook(HWND h, bool on) {
    UINT type = typeOf(h);
    if (isPush(type) && (type == BS_DEFPUSHBUTTON) != on)
        SendMessageA(h, BM_SETSTYLE, on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}
void lookFollowsFocus(HWND dialog, HWND focused) {
    if (!dialog)
        return;
    LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    UINT defId = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : 0;
    bool focusOnPush = isPushButton(focused) && GetParent(focused) == dialog;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (isPushButton(c))
            setDefaultLook(c, focusOnPush ? c == focused : (UINT)GetDlgCtrlID(c) == defId);
}

void paint(HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc)
        return;
    const ButtonState& b = g_buttons[h];
    UINT type = typeOf(h);
    toolkit::DialogButtonLook look;
    GetClientRect(h, &look.rect);
    look.kind = isPush(type)    ? toolkit::DialogButtonKind::Push
                : isCheck(type) ? toolkit::DialogButtonKind::Check
                                : toolkit::DialogButtonKind::Group;
    int len = GetWindowTextLengthA(h);
    look.text.assign((size_t)len + 1, '\0');
    GetWindowTextA(h, look.text.data(), len + 1);
    look.text.resize((size_t)len);
    look.enabled = IsWindowEnabled(h);
    look.focused = GetFocus() == h;
    look.pushed = b.pushed;
    look.isDefault = type == BS_DEFPUSHBUTTON;
    look.checked = b.check == BST_CHECKED;
    // The parent chooses the background: WM_CTLCOLORBTN for push buttons, WM_CTLCOLORSTATIC for
    // the others (they lie on the dialog's face).
    HWND parent = GetParent(h);
    HBRUSH brush = parent ? (HBRUSH)SendMessageA(parent,
                                                 look.kind == toolkit::DialogButtonKind::Push
                                                     ? WM_CTLCOLORBTN
                                                     : WM_CTLCOLORSTATIC,
                                                 (WPARAM)dc, (LPARAM)h)
                          : nullptr;
    FillRect(dc, &look.rect, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
    HFONT font = (HFONT)SendMessageA(h, WM_GETFONT, 0, 0);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    toolkit::drawDialogButton(dc, look);
    if (oldFont)
        SelectObject(dc, oldFont);
    EndPaint(h, &ps);
}
} // namespace

LRESULT buttonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    UINT type = typeOf(h);
    switch (msg) {
    case WM_NCDESTROY:
        g_buttons.erase(h);
        return DefWindowProcA(h, msg, wp, lp);
    case WM_PAINT:
        paint(h);
        return 0;
    case WM_ERASEBKGND:
        return 1; // painted whole in WM_PAINT
    case WM_NCHITTEST:
        // A group box frames other controls: the mouse goes through it.
        return type == BS_GROUPBOX ? HTTRANSPARENT : DefWindowProcA(h, msg, wp, lp);
    case WM_GETDLGCODE:
        if (isPush(type))
            return DLGC_BUTTON |
                   (type == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        return type == BS_GROUPBOX ? DLGC_STATIC : DLGC_BUTTON;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (type == BS_GROUPBOX)
            return 0;
        SetFocus(h);
        SetCapture(h);
        g_buttons[h].tracking = true;
        setPushed(h, true);
        return 0;
    case WM_MOUSEMOVE:
        if (g_buttons[h].tracking) {
            RECT rc;
            GetClientRect(h, &rc);
            int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
            setPushed(h, x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom);
        }
        return 0;
    case WM_LBUTTONUP: {
        ButtonState& b = g_buttons[h];
        if (!b.tracking)
            return 0;
        bool inside = b.pushed;
        b.tracking = false;
        setPushed(h, false);
        ReleaseCapture();
        // The handler may destroy the button (a dialog that ends): nothing of it is used after.
        if (inside)
            click(h);
        return 0;
    }
    case WM_CAPTURECHANGED:
        g_buttons[h].tracking = false;
        setPushed(h, false);
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_SPACE && type != BS_GROUPBOX && !(lp & (1 << 30))) {
            g_buttons[h].spaceDown = true;
            setPushed(h, true);
        }
        return 0;
    case WM_KEYUP:
        if (wp == VK_SPACE && g_buttons[h].spaceDown) {
            g_buttons[h].spaceDown = false;
            setPushed(h, false);
            click(h);
        }
        return 0;
    case WM_CHAR:
        return 0; // Space's character is the key's; nothing to type
    case WM_SETFOCUS:
        if (isPush(type))
            lookFollowsFocus(GetParent(h), h);
        InvalidateRect(h, nullptr, TRUE);
        if (GetWindowLongA(h, GWL_STYLE) & BS_NOTIFY)
            notify(h, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS: {
        HWND next = (HWND)wp;
        ButtonState& b = g_buttons[h];
        b.spaceDown = false;
        if (!b.tracking)
            setPushed(h, false);
        if (isPush(type) && !(isPushButton(next) && GetParent(next) == GetParent(h)))
            lookFollowsFocus(GetParent(h), next);
        InvalidateRect(h, nullptr, TRUE);
        if (GetWindowLongA(h, GWL_STYLE) & BS_NOTIFY)
            notify(h, BN_KILLFOCUS);
        return 0;
    }
    case WM_ENABLE:
        if (!wp) {
            g_buttons[h].spaceDown = false;
            setPushed(h, false);
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcA(h, msg, wp, lp);
        InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case BM_GETCHECK:
        return isCheck(type) ? g_buttons[h].check : BST_UNCHECKED;
    case BM_SETCHECK:
        if (isCheck(type)) {
            g_buttons[h].check = wp == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case BM_GETSTATE: {
        const ButtonState& b = g_buttons[h];
        return (isCheck(type) ? b.check : 0) | (b.pushed ? BST_PUSHED : 0) |
               (GetFocus() == h ? BST_FOCUS : 0);
    }
    case BM_SETSTATE:
        setPushed(h, wp != 0);
        return 0;
    case BM_SETSTYLE: {
        LONG style = GetWindowLongA(h, GWL_STYLE);
        SetWindowLongA(h, GWL_STYLE, (LONG)((style & ~0xFFFF) | (wp & 0xFFFF)));
        if (LOWORD(lp))
            InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        if (IsWindowEnabled(h) && type != BS_GROUPBOX)
            click(h);
        return 0;
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

} // namespace vp
