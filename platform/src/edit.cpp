// The "Edit" class: single-line fields and read-only pages of text. The toolkit's own field
// does the editing (caret, selection, input methods, its clipboard keys); the core keeps the
// messages, the notifications and the styles.
#include "dialogs.h"
#include "internal.h"
#include "toolkit.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vp {

namespace {
void notify(HWND h, WORD code) {
    if (HWND parent = GetParent(h))
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), (LPARAM)h);
}

// The client rectangle in the window's own coordinates (after the edges).
RECT clientInWindow(HWND h) {
    RECT wr, cr;
    GetWindowRect(h, &wr);
    GetClientRect(h, &cr);
    POINT o{0, 0};
    ClientToScreen(h, &o);
    const int dx = o.x - wr.left, dy = o.y - wr.top;
    return RECT{cr.left + dx, cr.top + dy, cr.right + dx, cr.bottom + dy};
}

// A page of text keeps its lines as "\r\n" towards the program, as the platform's fields do;
// the toolkit's field has "\n".
std::string toField(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n'))
            out += s[i];
    return out;
}
std::string fromField(const std::string& s, bool multiline) {
    if (!multiline)
        return s;
    std::string out;
    out.reserve(s.size() + s.size() / 16);
    for (char c : s) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

bool isMultiline(HWND h) {
    return (GetWindowLongA(h, GWL_STYLE) & ES_MULTILINE) != 0;
}
} // namespace

void editChangedByUser(HWND h) {
    // Posted: the toolkit reports it from inside its own event handling.
    if (HWND parent = GetParent(h); parent && IsWindow(h))
        PostMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), EN_CHANGE), (LPARAM)h);
}

void editFocusedByUser(HWND h) {
    if (IsWindow(h) && GetFocus() != h)
        SetFocus(h);
}

LRESULT editProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        DWORD style = (DWORD)GetWindowLongA(h, GWL_STYLE);
        std::string text = cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)
                               ? toField(cs->lpszName)
                               : std::string();
        toolkit::editCreate(h, style, text);
        toolkit::editPlace(h, clientInWindow(h));
        return 0;
    }
    case WM_NCDESTROY:
        toolkit::editDestroy(h);
        return DefWindowProcA(h, msg, wp, lp);
    case WM_SIZE:
    case WM_MOVE:
        toolkit::editPlace(h, clientInWindow(h));
        return 0;
    case WM_SETFONT:
        toolkit::editSetFont(h, (HFONT)wp);
        return DefWindowProcA(h, msg, wp, lp);
    case WM_SETTEXT: {
        std::string text = lp ? toField(reinterpret_cast<LPCSTR>(lp)) : std::string();
        toolkit::editSetText(h, text);
        // A single-line field tells of a change made this way too; a page of text does not.
        if (!isMultiline(h))
            notify(h, EN_CHANGE);
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<LPSTR>(lp);
        int n = (int)wp;
        if (!buf || n <= 0)
            return 0;
        std::string text = fromField(toolkit::editText(h), isMultiline(h));
        // Cut at a character's start, so the copy is whole UTF-8.
        size_t len = std::min(text.size(), (size_t)n - 1);
        while (len > 0 && len < text.size() && ((unsigned char)text[len] & 0xC0) == 0x80)
            --len;
        memcpy(buf, text.data(), len);
        buf[len] = '\0';
        return (LRESULT)len;
    }
    case WM_GETTEXTLENGTH:
        return (LRESULT)fromField(toolkit::editText(h), isMultiline(h)).size();
    case EM_GETSEL: {
        auto [start, end] = toolkit::editSelection(h);
        if (wp)
            *reinterpret_cast<DWORD*>(wp) = (DWORD)start;
        if (lp)
            *reinterpret_cast<DWORD*>(lp) = (DWORD)end;
        return MAKELRESULT(std::min(start, 0xFFFF), std::min(end, 0xFFFF));
    }
    case EM_SETSEL:
        toolkit::editSelect(h, (int)wp, (int)lp);
        return 0;
    case EM_REPLACESEL:
        toolkit::editReplaceSelection(h, lp ? toField(reinterpret_cast<LPCSTR>(lp)) : "");
        return 0;
    case EM_LIMITTEXT:
        toolkit::editSetLimit(h, wp ? (int)wp : 0x7FFFFFFE);
        return 0;
    case EM_GETLIMITTEXT:
        return toolkit::editLimit(h);
    case EM_SETREADONLY: {
        LONG style = GetWindowLongA(h, GWL_STYLE);
        SetWindowLongA(h, GWL_STYLE, wp ? (style | ES_READONLY) : (style & ~ES_READONLY));
        toolkit::editSetReadOnly(h, wp != 0);
        return TRUE;
    }
    case WM_ENABLE:
        toolkit::editSetEnabled(h, wp != 0);
        return 0;
    case WM_SETFOCUS:
        toolkit::editFocus(h, true);
        notify(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        toolkit::editFocus(h, false);
        notify(h, EN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        // Enter, Escape and Tab stay the dialog's (a page of text included, as without
        // ES_WANTRETURN); the field takes the rest itself.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
        return 0; // the keys the field left to the dialog, which did not take them
    case WM_ERASEBKGND:
        return 1; // the field covers the client area
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

} // namespace vp
