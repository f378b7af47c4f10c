// Image lists, the toolbar control (buttons from an image list, separators of given widths,
// checked/enabled/pressed states, WM_COMMAND on click) and the tooltip control (tools by
// rectangle, shown after a hover delay with Qt's tooltip).
#include "backend.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cstring>

namespace vp {

// cx and cy are in logical pixels, while an image may hold more device pixels and say so in its
// device pixel ratio. A button's iBitmap is an index into images.
struct ImageList : Object {
    ImageList() : Object(Kind::ImageList) {}
    int cx = 16, cy = 16;
    std::vector<QImage> images; // ARGB32 premultiplied, the mask colour made transparent
};

// Empty when the handle names no image list. The toolbar then lays itself out with default sizes
// and draws no pictures.
static std::shared_ptr<ImageList> imageList(HIMAGELIST h) {
    return handles().get<ImageList>(h, Kind::ImageList);
}

// A strip of images il.cx x il.cy logical pixels, drawn at scale device pixels per logical one
// (a strip of the double-resolution variant of a bitmap resource has scale 2).
static int addStrip(ImageList& il, const QImage& strip, COLORREF mask, int scale = 1) {
    // A width of 0 would keep the cutting loop below from ever advancing.
    if (strip.isNull() || il.cx <= 0)
        return -1;
    // The index the first new image will get, which is what the caller receives.
    int first = (int)il.images.size();
    // Unpremultiplied, so that the colours can be compared with the mask colour exactly.
    QImage src = strip.convertToFormat(QImage::Format_ARGB32);
    QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask));
    const int cx = il.cx * scale, cy = il.cy * scale;
    // Only whole images are cut: a strip 50 wide with cx 16 gives three, and the last 2 columns
    // are dropped. A strip lower than cy gives lower images.
    for (int x = 0; x + cx <= src.width(); x += cx) {
        QImage img = src.copy(x, 0, cx, std::min(cy, src.height()));
        // Lets Qt draw 32 device pixels over 16 logical ones at scale 2, so callers need not know
        // the scale.
        img.setDevicePixelRatio(scale);
        if (mask != CLR_NONE)
            for (int y = 0; y < img.height(); ++y) {
                // The comparison leaves out alpha; a match becomes fully transparent.
                auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int i = 0; i < img.width(); ++i)
                    if ((row[i] & 0xffffff) == (key & 0xffffff))
                        row[i] = 0;
            }
        il.images.push_back(img.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    return first;
}

// ---- toolbar ----
namespace {
// One toolbar window's state. pressed is the index of the button held by the mouse, from button
// down until release or loss of capture, and -1 otherwise; pressedInside tells whether the pointer
// is over that button. The image list and the tooltip window are kept as handles and looked up at
// each use.
struct Toolbar {
    std::vector<TBBUTTON> buttons;
    // The size asked for, which buttonSize treats as a minimum.
    int reqCx = 24, reqCy = 22;
    HIMAGELIST images = nullptr;
    HWND tooltip = nullptr;
    int pressed = -1;
    bool pressedInside = false;
};
// An entry appears with a window's first message and goes at WM_NCDESTROY. References into a map
// survive changes to other entries, so a toolbar's state stays valid while other toolbars come and
// go.
std::map<HWND, Toolbar> g_bars;

QSize buttonSize(const Toolbar& t) {
    // The picture size assumed without an image list. With 16 x 16 images and the default request
    // the result is 24 x 22; with 32 x 32 images it is 39 x 38.
    int icx = 16, icy = 15;
    if (auto il = imageList(t.images)) {
        icx = il->cx;
        icy = il->cy;
    }
    // As the Windows control does: at least the image plus its 7 x 6 pixel frame.
    return QSize(std::max(t.reqCx, icx + 7), std::max(t.reqCy, icy + 6));
}

// Positions are not stored: each call adds up the widths of the visible items before the index.
// Painting, hit testing and the rectangle messages all go through here, so they agree. A hidden
// item or an index out of range gives a null rectangle.
QRect itemRect(const Toolbar& t, int index) {
    QSize b = buttonSize(t);
    int x = 0;
    for (int i = 0; i < (int)t.buttons.size(); ++i) {
        const TBBUTTON& btn = t.buttons[(size_t)i];
        if (btn.fsState & TBSTATE_HIDDEN) {
            if (i == index)
                return QRect();
            continue;
        }
        // A separator carries its width in iBitmap, with 8 for zero or less. After a button of 24
        // and such a separator, the next button starts at 32.
        int w = (btn.fsStyle & TBSTYLE_SEP) ? (btn.iBitmap > 0 ? btn.iBitmap : 8) : b.width();
        if (i == index)
            return QRect(x, 2, w, b.height());
        x += w;
    }
    return QRect();
}

// Separators are passed over, so their idCommand can't be mistaken for a button's. The first match
// wins, and -1 means none.
int indexOf(const Toolbar& t, int id) {
    for (size_t i = 0; i < t.buttons.size(); ++i)
        if (!(t.buttons[i].fsStyle & TBSTYLE_SEP) && t.buttons[i].idCommand == id)
            return (int)i;
    return -1;
}

// Hidden buttons need no test of their own, since their null rectangle contains no point.
int hit(const Toolbar& t, int x, int y) {
    for (int i = 0; i < (int)t.buttons.size(); ++i)
        if (!(t.buttons[(size_t)i].fsStyle & TBSTYLE_SEP) && itemRect(t, i).contains(x, y))
            return i;
    return -1;
}

void paintToolbar(HWND h, Toolbar& t) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc)
        return;
    RECT rc;
    GetClientRect(h, &rc);
    // The whole background is filled here because WM_ERASEBKGND reports it as done without
    // drawing.
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    auto il = imageList(t.images);
    auto dcObj = handles().get<DC>(dc, Kind::DC);
    if (dcObj)
        withTarget(*dcObj, [&](QImage& img, QPoint o, QRect clip) {
            QPainter p(&img);
            // Set before the translation, because the clip is in the image's coordinates and not
            // the window's.
            p.setClipRect(clip);
            p.translate(o);
            for (int i = 0; i < (int)t.buttons.size(); ++i) {
                const TBBUTTON& b = t.buttons[(size_t)i];
                QRect r = itemRect(t, i);
                if (r.isNull())
                    continue;
                if (b.fsStyle & TBSTYLE_SEP) {
                    continue; // flat bars show gaps for separators
                }
                bool enabled = b.fsState & TBSTATE_ENABLED;
                // A checked button looks down all the time, a held one only while the pointer is
                // over it, which shows that letting go outside will do nothing.
                bool down = (b.fsState & TBSTATE_CHECKED) ||
                            ((b.fsState & TBSTATE_PRESSED) && t.pressedInside);
                if (down) {
                    if (b.fsState & TBSTATE_CHECKED)
                        p.fillRect(r.adjusted(1, 1, -1, -1), toQColor(sysColor(COLOR_3DLIGHT)));
                    // Shadow along the top and left, highlight along the bottom and right: the
                    // button looks sunken.
                    p.setPen(toQColor(sysColor(COLOR_BTNSHADOW)));
                    p.drawLine(r.topLeft(), r.topRight());
                    p.drawLine(r.topLeft(), r.bottomLeft());
                    p.setPen(toQColor(sysColor(COLOR_BTNHIGHLIGHT)));
                    p.drawLine(r.bottomLeft(), r.bottomRight());
                    p.drawLine(r.topRight(), r.bottomRight());
                }
                // Without a valid picture the button keeps its place and frame.
                if (!il || b.iBitmap < 0 || b.iBitmap >= (int)il->images.size())
                    continue;
                const QImage& image = il->images[(size_t)b.iBitmap];
                // The logical size, so a double-resolution image of 32 device pixels is centred as
                // 16: in a button 24 wide it starts 4 from the left, or 5 when down.
                const QSize size = image.deviceIndependentSize().toSize();
                QPoint at(r.left() + (r.width() - size.width()) / 2 + (down ? 1 : 0),
                          r.top() + (r.height() - size.height()) / 2 + (down ? 1 : 0));
                if (enabled) {
                    p.drawImage(at, image);
                } else {
                    // Disabled: the picture's shape embossed, highlight below shadow.
                    QImage shape = image;
                    auto tint = [&](QColor c) {
                        QImage s = shape;
                        QPainter sp(&s);
                        // SourceIn keeps the alpha already there and replaces the colour, which
                        // turns the picture into a silhouette in c.
                        sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
                        sp.fillRect(s.rect(), c);
                        return s;
                    };
                    // The highlight goes first, one pixel down and right, so that the shadow
                    // covers all but its edge.
                    p.drawImage(at + QPoint(1, 1), tint(toQColor(sysColor(COLOR_BTNHIGHLIGHT))));
                    p.drawImage(at, tint(toQColor(sysColor(COLOR_BTNSHADOW))));
                }
            }
        });
    EndPaint(h, &ps);
}

// Hands a mouse message to the tooltip window in the form TTM_RELAYEVENT expects. SendMessageA
// returns only after it is handled, so the MSG can live on the stack.
void relay(const Toolbar& t, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!t.tooltip || !IsWindow(t.tooltip))
        return;
    MSG m{h, msg, wp, lp, tickCount(), {}};
    SendMessageA(t.tooltip, TTM_RELAYEVENT, 0, (LPARAM)&m);
}
} // namespace

LRESULT toolbarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // Creates the state on the window's first message.
    Toolbar& t = g_bars[h];
    switch (msg) {
    case WM_NCDESTROY:
        // t refers to the erased entry from here on and must not be used again.
        g_bars.erase(h);
        return DefWindowProcA(h, msg, wp, lp);
    case WM_PAINT:
        paintToolbar(h, t);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case TB_BUTTONSTRUCTSIZE:
        return 0;
    case TB_SETBUTTONSIZE:
        t.reqCx = LOWORD(lp);
        t.reqCy = HIWORD(lp);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case TB_GETBUTTONSIZE: {
        QSize b = buttonSize(t);
        return MAKELONG(b.width(), b.height());
    }
    // Accepted without effect: the picture size comes from the image list.
    case TB_SETBITMAPSIZE:
        return TRUE;
    // The previous list goes back to the caller and is not destroyed; the toolbar owns neither.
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
        // Adding takes wp buttons from an array, inserting takes a single one with wp as its
        // index.
        if (msg == TB_ADDBUTTONSA) {
            for (UINT i = 0; i < (UINT)wp; ++i)
                t.buttons.push_back(b[i]);
        } else {
            // Clamped to the valid range: a negative index inserts at the front, and 9 among 4
            // buttons appends.
            size_t at =
                std::min<size_t>((size_t)std::max<INT_PTR>(0, (INT_PTR)wp), t.buttons.size());
            t.buttons.insert(t.buttons.begin() + (long)at, *b);
        }
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case TB_DELETEBUTTON:
        // wp is unsigned, so this one comparison covers every bad index.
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
        // TB_GETRECT names the button by its command, TB_GETITEMRECT by its index.
        int i = msg == TB_GETRECT ? indexOf(t, (int)wp) : (int)wp;
        auto* r = reinterpret_cast<RECT*>(lp);
        if (!r || i < 0 || i >= (int)t.buttons.size())
            return FALSE;
        // Built from width and height because QRect's right() and bottom() lie one short of the
        // RECT edges. A hidden button gives an empty rectangle and still TRUE.
        QRect q = itemRect(t, i);
        *r = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
        return TRUE;
    }
    case TB_ENABLEBUTTON:
    case TB_CHECKBUTTON:
    case TB_PRESSBUTTON: {
        int i = indexOf(t, (int)wp);
        if (i < 0)
            return FALSE;
        // The three messages differ only in the bit they set or clear; the other bits stay,
        // whereas TB_SETSTATE replaces them all.
        BYTE bit = msg == TB_ENABLEBUTTON  ? TBSTATE_ENABLED
                   : msg == TB_CHECKBUTTON ? TBSTATE_CHECKED
                                           : TBSTATE_PRESSED;
        BYTE& s = t.buttons[(size_t)i].fsState;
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
        // -1 tells an unknown command apart from a state of 0.
        return i < 0 ? -1 : t.buttons[(size_t)i].fsState;
    }
    case TB_SETSTATE: {
        int i = indexOf(t, (int)wp);
        if (i < 0)
            return FALSE;
        t.buttons[(size_t)i].fsState = (BYTE)LOWORD(lp);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case TB_GETBUTTONINFOA:
    case TB_SETBUTTONINFOA: {
        auto* info = reinterpret_cast<TBBUTTONINFOA*>(lp);
        if (!info)
            return -1;
        // wp is a command unless the mask says it is an index; an index has not been checked yet,
        // hence the range test below.
        int i = (info->dwMask & TBIF_BYINDEX) ? (int)wp : indexOf(t, (int)wp);
        if (i < 0 || i >= (int)t.buttons.size())
            return -1;
        TBBUTTON& b = t.buttons[(size_t)i];
        // Reading and writing touch just the fields named in dwMask. Reading returns the button's
        // index, writing returns TRUE, and both give -1 on failure.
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
            // The width as laid out, so a separator reports its gap and a hidden button 0.
            if (info->dwMask & TBIF_SIZE)
                info->cx = (WORD)itemRect(t, i).width();
            return i;
        }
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
        // The style lives in the window itself, with no copy in Toolbar to keep in step.
        SetWindowLongA(h, GWL_STYLE, (LONG)lp);
        return 0;
    case TB_GETSTYLE:
        return GetWindowLongA(h, GWL_STYLE);
    case TB_AUTOSIZE:
        return 0;
    case WM_MOUSEMOVE: {
        relay(t, h, msg, wp, lp);
        if (t.pressed >= 0) {
            // During capture the pointer may be left of or above the window; these macros keep the
            // sign, so such points count as outside.
            bool inside = itemRect(t, t.pressed).contains(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
            // Repaints only when the pointer crosses the button's edge, not on each move.
            if (inside != t.pressedInside) {
                t.pressedInside = inside;
                InvalidateRect(h, nullptr, TRUE);
            }
        }
        return 0;
    }
    case WM_MOUSELEAVE:
        relay(t, h, msg, wp, lp);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The second press of a double click counts as an ordinary one, so quick clicks are not
        // lost. It is relayed as WM_LBUTTONDOWN, the message that hides the tip.
        relay(t, h, WM_LBUTTONDOWN, wp, lp);
        int i = hit(t, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        if (i < 0 || !(t.buttons[(size_t)i].fsState & TBSTATE_ENABLED))
            return 0;
        t.pressed = i;
        t.pressedInside = true;
        t.buttons[(size_t)i].fsState |= TBSTATE_PRESSED;
        SetCapture(h);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_LBUTTONUP: {
        relay(t, h, msg, wp, lp);
        int i = t.pressed;
        if (i < 0)
            return 0;
        // Cleared before the capture is released: that brings WM_CAPTURECHANGED, which would
        // otherwise treat the finished click as a cancelled one.
        t.pressed = -1;
        if (GetCapture() == h)
            ReleaseCapture();
        // The button may have been deleted while it was held.
        if (i >= (int)t.buttons.size())
            return 0;
        TBBUTTON& b = t.buttons[(size_t)i];
        b.fsState &= (BYTE)~TBSTATE_PRESSED;
        bool inside = itemRect(t, i).contains(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        InvalidateRect(h, nullptr, TRUE);
        // Letting go outside the button, or after it was disabled, sends no command.
        if (inside && (b.fsState & TBSTATE_ENABLED)) {
            // Toggled before the parent hears of the click, so TB_ISBUTTONCHECKED in its handler
            // gives the new state.
            if (b.fsStyle & TBSTYLE_CHECK)
                b.fsState ^= TBSTATE_CHECKED;
            int id = b.idCommand;
            // The parent may change the buttons or destroy the toolbar in its handler, so neither
            // b nor t is used after this call.
            if (HWND parent = GetParent(h))
                SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)h);
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the capture: the press ends without a command. Capture passing to
        // the toolbar itself is no reason to cancel.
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
// text is the tool's own copy, and info.lpszText stays null so that no pointer into the caller's
// memory is kept.
struct Tool {
    TOOLINFOA info{};
    std::string text;
};
// current is the index of the tool under the pointer, or -1. It is separate from shown: a click
// hides the tip but leaves current, so the tip does not return while the pointer stays on that
// tool.
struct Tips {
    std::vector<Tool> tools;
    int current = -1;
    bool active = true;
    UINT initialDelay = 500;
    bool shown = false;
};
std::map<HWND, Tips> g_tips;

// A tool is known by its window and id together, as ids may repeat between windows.
int findTool(const Tips& t, HWND hwnd, UINT_PTR id) {
    for (size_t i = 0; i < t.tools.size(); ++i)
        if (t.tools[i].info.hwnd == hwnd && t.tools[i].info.uId == id)
            return (int)i;
    return -1;
}

// Also stops a tip still waiting for its delay. Qt has one tooltip for the whole application, so
// it is hidden only if this control showed it.
void hideTip(HWND h, Tips& t) {
    KillTimer(h, 1);
    if (t.shown)
        QToolTip::hideText();
    t.shown = false;
}
} // namespace

LRESULT tooltipProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Tips& t = g_tips[h];
    switch (msg) {
    case WM_NCDESTROY:
        // Must come before the erase, as t lives in the map.
        hideTip(h, t);
        g_tips.erase(h);
        return DefWindowProcA(h, msg, wp, lp);
    case TTM_ADDTOOLA: {
        auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
        if (!ti)
            return FALSE;
        Tool tool;
        tool.info = *ti;
        // A string resource id is not a pointer and can't be copied; such a tool keeps an empty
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
            t.tools.erase(t.tools.begin() + i);
            // Removal shifts the later indices, so the old one could name another tool. The next
            // mouse move finds it anew.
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
        // Saved first, because copying the stored info over the caller's struct would lose its
        // buffer and size.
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
            buf[n] = '\0';
        }
        return TRUE;
    }
    case TTM_ACTIVATE:
        t.active = wp != 0;
        if (!t.active)
            hideTip(h, t);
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
            // In client coordinates of the window that got the message, so only that window's
            // tools are compared.
            POINT p{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
            int found = -1;
            for (size_t i = 0; i < t.tools.size(); ++i) {
                const TOOLINFOA& ti = t.tools[i].info;
                // With this flag uId is itself the tool's window, and its whole client area is the
                // tool.
                bool isWnd = ti.uFlags & TTF_IDISHWND;
                HWND toolWnd = isWnd ? (HWND)ti.uId : ti.hwnd;
                if (toolWnd != m->hwnd)
                    continue;
                RECT r = ti.rect;
                if (isWnd)
                    GetClientRect(toolWnd, &r);
                if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
                    found = (int)i;
                    break;
                }
            }
            // Only a change of tool restarts the delay, so moving about within one tool does not
            // put its tip off.
            if (found != t.current) {
                hideTip(h, t);
                t.current = found;
                if (found >= 0)
                    SetTimer(h, 1, t.initialDelay, nullptr);
            }
        } else if (m->message == WM_MOUSELEAVE || m->message == WM_LBUTTONDOWN ||
                   m->message == WM_RBUTTONDOWN) {
            hideTip(h, t);
            // After leaving, coming back to the same tool counts as a change and starts the delay
            // again.
            if (m->message == WM_MOUSELEAVE)
                t.current = -1;
        }
        return 0;
    }
    case WM_TIMER:
        if (wp == 1) {
            // Timers repeat until killed, and the tip is to be shown once.
            KillTimer(h, 1);
            // The tool may have gone since the timer was set, or have no text.
            if (t.current >= 0 && t.current < (int)t.tools.size() &&
                !t.tools[(size_t)t.current].text.empty()) {
                POINT p;
                GetCursorPos(&p);
                const TOOLINFOA& ti = t.tools[(size_t)t.current].info;
                // The tip opens 2 pixels under the tool's lower left corner, whatever the
                // pointer's position.
                POINT below{ti.rect.left, ti.rect.bottom};
                ClientToScreen(ti.hwnd, &below);
                QToolTip::showText(QPoint(below.x, below.y + 2),
                                   QString::fromUtf8(t.tools[(size_t)t.current].text.c_str()));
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

// The flags and the initial and growth counts are ignored, since the list grows as images are
// added.
VP_API HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int) {
    if (cx <= 0 || cy <= 0)
        return nullptr;
    ensureInitialized();
    auto il = std::make_shared<ImageList>();
    il->cx = cx;
    il->cy = cy;
    return static_cast<HIMAGELIST>(handles().add(il));
}

VP_API HIMAGELIST ImageList_LoadImageA(HINSTANCE hi, LPCSTR name, int cx, int, COLORREF mask,
                                       UINT type, UINT) {
    if (type != IMAGE_BITMAP)
        return nullptr;
    HBITMAP bmp = LoadBitmapA(hi, name);
    if (!bmp)
        return nullptr;
    auto b = handles().get<Bitmap>(bmp, Kind::Bitmap);
    // cx is one picture's width; the height is the bitmap's own.
    HIMAGELIST h = ImageList_Create(cx, b->image.height(), ILC_MASK, 0, 0);
    if (h) {
        // On a screen scaled by 2 or more, the bitmap's double-resolution variant, when there
        // is one of exactly twice the size, is what the list shows.
        QImage sharp;
        // The variant is looked up by number, so a resource named by a string uses the ordinary
        // bitmap.
        if (deviceScale() >= 2 && IS_INTRESOURCE(name))
            if (const VP_RAWRESOURCE* r = findRawResource(VP_RT_BITMAP_2X, (UINT)(ULONG_PTR)name))
                sharp = QImage::fromData(r->data, (int)r->size, "BMP");
        // A 64 x 16 strip needs a variant of exactly 128 x 32, which addStrip cuts into pieces 32
        // wide. With any other size the pictures would no longer match their indices.
        if (!sharp.isNull() && sharp.size() == b->image.size() * 2)
            addStrip(*imageList(h), sharp, mask, 2);
        else
            addStrip(*imageList(h), b->image, mask);
    }
    // The list holds its own copies of the pixels by now.
    DeleteObject(bmp);
    return h;
}

// Returns the index of the first image added, or -1 when either handle is wrong or nothing can be
// cut.
VP_API int ImageList_AddMasked(HIMAGELIST h, HBITMAP bmp, COLORREF mask) {
    auto il = imageList(h);
    auto b = handles().get<Bitmap>(bmp, Kind::Bitmap);
    if (!il || !b)
        return -1;
    return addStrip(*il, b->image, mask);
}

// Toolbars using the list are not told; they look its handle up each time they paint.
VP_API BOOL ImageList_Destroy(HIMAGELIST h) {
    return handles().remove(h) ? TRUE : FALSE;
}
VP_API int ImageList_GetImageCount(HIMAGELIST h) {
    auto il = imageList(h);
    return il ? (int)il->images.size() : 0;
}
VP_API BOOL ImageList_Draw(HIMAGELIST h, int i, HDC hdc, int x, int y, UINT) {
    auto il = imageList(h);
    auto dc = handles().get<DC>(hdc, Kind::DC);
    if (!il || !dc || i < 0 || i >= (int)il->images.size())
        return FALSE;
    withTarget(*dc, [&](QImage& img, QPoint o, QRect clip) {
        QPainter p(&img);
        p.setClipRect(clip);
        // The target's origin is added to the point here, in place of a translation. The draw
        // style is ignored.
        p.drawImage(QPoint(x, y) + o, il->images[(size_t)i]);
    });
    return TRUE;
}
