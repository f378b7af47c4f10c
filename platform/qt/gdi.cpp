// GDI over QImage: device contexts of windows (their backing surfaces) and of memory bitmaps,
// the stock and created objects, system colours and metrics, the context BeginPaint paints
// with. Drawing: drawing.cpp; fonts and text: fonts.cpp; icons, cursors and
// bitmaps: images.cpp.
#include "gdi.h"
#include "widgets.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cstring>

namespace vp {

// GDI objects live as shared C++ objects behind handles. A context stores the handles of its
// brush, pen and font, but a memory context also holds its bitmap directly. Drawing goes through
// withTarget, which picks the window's surface, its overlay or the selected bitmap and passes the
// callback an image, an origin and a clip. Stock objects and system colour brushes are made on
// first use and marked permanent, so DeleteObject leaves them in place. A window context ends in
// ReleaseDC, which asks for the window to be shown; a memory context ends in DeleteDC, which also
// drops its initial bitmap.
QColor toQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
// The two layouts order the channels differently: the QRgb 0xff102030 becomes the COLORREF
// 0x00302010, with the alpha dropped.
COLORREF fromQRgb(QRgb p) {
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// Empty means not made yet. It is filled under g_stockMutex but indexed without it, so a reader
// has to call makeStockObjects first.
std::vector<HGDIOBJ> g_stock;

namespace {
std::map<int, HBRUSH> g_sysBrushes; // GetSysColorBrush
// Guards both tables. It is not recursive, so code run while it is held, such as makeStock or
// resolveFont, must not call makeStockObjects or GetSysColorBrush.
std::mutex g_stockMutex;

HGDIOBJ makeStock(std::shared_ptr<Object> o) {
    // Set before the handle exists, so the object cannot be reached through its handle while still
    // deletable.
    o->permanent = true;
    return handles().add(std::move(o));
}
} // namespace

std::shared_ptr<DC> dcOf(HDC h) {
    return obj<DC>(h, Kind::DC);
}

void makeStockObjects() {
    std::lock_guard lock(g_stockMutex);
    // Tested under the lock: a second thread arriving during the first call waits and then finds
    // the table complete.
    if (!g_stock.empty())
        return;
    // Numbers not filled in below stay null, and GetStockObject returns them as such.
    g_stock.assign(20, nullptr);
    auto brush = [](COLORREF c, bool hollow = false) {
        auto b = std::make_shared<Brush>();
        b->color = c;
        b->hollow = hollow;
        return makeStock(b);
    };
    auto pen = [](COLORREF c, int style = PS_SOLID) {
        auto p = std::make_shared<Pen>();
        p->color = c;
        p->style = style;
        return makeStock(p);
    };
    g_stock[WHITE_BRUSH] = brush(RGB(255, 255, 255));
    g_stock[LTGRAY_BRUSH] = brush(RGB(192, 192, 192));
    g_stock[GRAY_BRUSH] = brush(RGB(128, 128, 128));
    g_stock[DKGRAY_BRUSH] = brush(RGB(64, 64, 64));
    g_stock[BLACK_BRUSH] = brush(RGB(0, 0, 0));
    // The hollow flag, not the colour, is what counts here: brushColor reports no fill for it.
    g_stock[NULL_BRUSH] = brush(0, true);
    g_stock[WHITE_PEN] = pen(RGB(255, 255, 255));
    g_stock[BLACK_PEN] = pen(RGB(0, 0, 0));
    g_stock[NULL_PEN] = pen(0, PS_NULL);
    LOGFONTA lf{};
    // Negative, so resolveFont takes it as an em height of 11 pixels.
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    strcpy(lf.lfFaceName, "MS Shell Dlg");
    for (int i : {ANSI_VAR_FONT, SYSTEM_FONT, DEFAULT_GUI_FONT}) {
        auto f = std::make_shared<Font>();
        f->lf = lf;
        f->qfont = resolveFont(lf);
        g_stock[(size_t)i] = makeStock(f);
    }
}

QRect qrect(const RECT& r) {
    // RECT's right and bottom lie just outside the area, so width and height are plain
    // differences: 10, 10, 30, 20 gives 20 x 10 at (10, 10).
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The brush's fill as a Qt brush (solid colour; a pattern brush would go here).
bool brushColor(HBRUSH h, QColor& out) {
    // Small values are taken as a colour index plus one before the handle table is asked: 6 gives
    // sysColor(5), the window colour. A real brush handle must therefore lie outside 1 to 31.
    auto si = (intptr_t)h;
    if (si > 0 && si <= 31) { // (HBRUSH)(COLOR_xxx + 1), as class backgrounds give it
        out = toQColor(sysColor((int)si - 1));
        return true;
    }
    auto b = obj<Brush>(h, Kind::Brush);
    // The caller's colour is left untouched when there is nothing to fill with.
    if (!b || b->hollow)
        return false;
    out = toQColor(b->color);
    return true;
}

// Returns false without calling f when there is nothing to draw on. For a window, f runs with the
// window's lock held, so it should draw and return.
bool withTarget(DC& dc, const std::function<void(QImage&, QPoint, QRect)>& f) {
    if (dc.window) {
        Window& w = *dc.window;
        {
            // The inner scope releases this lock before the flush is requested further down.
            std::lock_guard lock(w.lock);
            if (w.surface.isNull())
                return false;
            // The overlay is drawn in its own coordinates and over its full extent; the client
            // origin and the paint clip do not apply to it.
            if (dc.overlay) {
                if (w.overlay.isNull())
                    return false;
                w.overlayUsed = true;
                f(w.overlay, QPoint(0, 0), logicalRect(w.overlay));
            } else {
                // The client area in surface coordinates. With a client origin of (4, 27), a
                // client context's point (10, 10) lands at (14, 37) on the surface; a whole-window
                // context has no offset and may draw on the frame too.
                QRect client(w.clientOrigin, QSize(w.clientCache.right, w.clientCache.bottom));
                QPoint origin = dc.wholeWindow ? QPoint(0, 0) : w.clientOrigin;
                QRect clip = dc.wholeWindow ? logicalRect(w.surface) : client;
                // paintClip is kept in client coordinates, so it is shifted to the surface before
                // it narrows the clip.
                if (dc.paint)
                    clip &= dc.paintClip.translated(w.clientOrigin);
                f(w.surface, origin, clip);
            }
        }
        // A context held across a nested loop (a drag figure drawn as the mouse goes) shows
        // each drawing as it is made, as on Windows, not only when it is released. Painting
        // shows at EndPaint, and other threads' drawing at ReleaseDC, as before.
        if (!dc.paint && isUiThread())
            requestFlush(w.hwnd);
        return true;
    }
    // A context with neither window nor bitmap has no image to offer.
    if (!dc.bitmap)
        return false;
    f(dc.bitmap->image, QPoint(0, 0), dc.bitmap->image.rect());
    return true;
}

} // namespace vp

using namespace vp;

// ---- contexts ----
static HDC makeWindowDC(HWND h, bool whole, bool overlay) {
    auto w = wnd(h);
    if (!w || !w->alive)
        return nullptr;
    makeStockObjects();
    auto dc = std::make_shared<DC>();
    // Shared ownership keeps the Window object valid for as long as the context exists, even if
    // the window is destroyed meanwhile.
    dc->window = w;
    dc->wholeWindow = whole;
    dc->overlay = overlay;
    dc->brush = (HBRUSH)g_stock[WHITE_BRUSH];
    dc->pen = (HPEN)g_stock[BLACK_PEN];
    // Off the UI thread only what is fixed or locked is read: the window's font and style are
    // the UI thread's (a plug-in draws its pictures, not text, into a child window).
    bool ui = isUiThread();
    dc->font = ui && w->font ? w->font : (HFONT)g_stock[SYSTEM_FONT];
    dc->unclippedParent = ui && !whole && w->isTopLevel() && !(w->style & WS_CLIPCHILDREN);
    return static_cast<HDC>(handles().add(dc));
}

HDC vp::toolkit::paintDC(HWND h, const RECT& clip) {
    HDC hdc = makeWindowDC(h, false, false);
    if (auto dc = dcOf(hdc)) {
        // Makes withTarget narrow its clip to the rectangle stored here and stop requesting a
        // flush after each drawing.
        dc->paint = true;
        dc->paintClip = QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    }
    return hdc;
}

// Drawing on the null window's context ends in a private 1 x 1 bitmap, so it serves for measuring
// text and asking capabilities, not for showing anything.
VP_API HDC GetDC(HWND h) {
    if (!h)
        return CreateCompatibleDC(nullptr); // the screen: a memory context on this platform
    return makeWindowDC(h, false, false);
}
VP_API HDC GetWindowDC(HWND h) {
    return makeWindowDC(h, true, false);
}

VP_API int ReleaseDC(HWND h, HDC hdc) {
    auto dc = dcOf(hdc);
    // A context is refused when it belongs to another window than the one named; a null window is
    // accepted for any context.
    if (!dc || (dc->window && dc->window->hwnd != h && h))
        return 0;
    std::shared_ptr<Window> w = dc->window;
    handles().remove(hdc);
    if (w && w->alive)
        requestFlush(w->hwnd);
    return 1;
}

VP_API HDC CreateCompatibleDC(HDC) {
    if (!ensureInitialized())
        return nullptr;
    makeStockObjects();
    auto dc = std::make_shared<DC>();
    // A memory context starts with a 1 x 1 bitmap selected, as on Windows.
    auto bmp = std::make_shared<Bitmap>();
    bmp->image = QImage(1, 1, QImage::Format_RGB32);
    bmp->image.fill(Qt::black);
    bmp->permanent = false;
    // The initial bitmap has a handle of its own, so SelectObject can return it as the old one and
    // the program can select it back. It is not counted in selectedIn.
    dc->defaultBitmap = static_cast<HBITMAP>(handles().add(bmp));
    dc->bitmap = bmp;
    dc->hBitmap = dc->defaultBitmap;
    dc->brush = (HBRUSH)g_stock[WHITE_BRUSH];
    dc->pen = (HPEN)g_stock[BLACK_PEN];
    dc->font = (HFONT)g_stock[SYSTEM_FONT];
    return static_cast<HDC>(handles().add(dc));
}

VP_API BOOL DeleteDC(HDC hdc) {
    auto dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    // Passing the context's own window satisfies ReleaseDC's owner check and gives the window its
    // flush.
    if (dc->window)
        return ReleaseDC(dc->window->hwnd, hdc);
    if (dc->printer) {
        endPrinterDC(*dc);
        handles().remove(hdc);
        return TRUE;
    }
    // Gives up this context's claim on the program's bitmap, which DeleteObject would otherwise go
    // on refusing to delete.
    if (dc->bitmap && dc->hBitmap != dc->defaultBitmap)
        dc->bitmap->selectedIn--;
    handles().remove(dc->defaultBitmap);
    handles().remove(hdc);
    return TRUE;
}

VP_API HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy) {
    // The product is formed in 64 bits because 65536 x 65536 would wrap to 0 in 32. The limit of
    // 2^28 pixels, at 4 bytes each, is 1 GiB; 16384 x 16384 just passes.
    if (cx <= 0 || cy <= 0 || (long long)cx * cy > (1LL << 28))
        return nullptr;
    auto b = std::make_shared<Bitmap>();
    b->image = QImage(cx, cy, QImage::Format_RGB32);
    b->image.fill(Qt::black);
    return static_cast<HBITMAP>(handles().add(b));
}

VP_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    auto dc = dcOf(hdc);
    auto o = handles().get(h);
    if (!dc || !o)
        return nullptr;
    HGDIOBJ old = nullptr;
    // The object's own kind decides which slot is replaced, since the handle's static type says
    // nothing here.
    switch (o->kind) {
    case Kind::Brush:
        old = dc->brush;
        dc->brush = (HBRUSH)h;
        break;
    case Kind::Pen:
        old = dc->pen;
        dc->pen = (HPEN)h;
        break;
    case Kind::Font:
        old = dc->font;
        dc->font = (HFONT)h;
        break;
    case Kind::Bitmap: {
        // A window context draws on the window's surface, so no bitmap can take its place.
        if (dc->window)
            return nullptr;
        auto b = std::static_pointer_cast<Bitmap>(o);
        old = dc->hBitmap;
        // selectedIn counts the contexts holding a bitmap. Selecting A over the initial bitmap
        // raises A to 1, and selecting the initial one back lowers it to 0; selecting A twice
        // lowers and raises it, leaving 1.
        if (dc->bitmap && dc->hBitmap != dc->defaultBitmap)
            dc->bitmap->selectedIn--;
        dc->bitmap = b;
        dc->hBitmap = (HBITMAP)h;
        if ((HBITMAP)h != dc->defaultBitmap)
            b->selectedIn++;
        break;
    }
    default:
        return nullptr;
    }
    return old;
}

VP_API BOOL DeleteObject(HGDIOBJ h) {
    auto o = handles().get(h);
    if (!o)
        return FALSE;
    // Reports success but keeps the object, so a program may delete stock objects and system
    // brushes without harm to other users.
    if (o->permanent)
        return TRUE;
    switch (o->kind) {
    // Contexts keep just the handles of these, so being selected does not hold back their removal;
    // a later look-up finds nothing.
    case Kind::Brush:
    case Kind::Pen:
    case Kind::Font:
        break;
    case Kind::Bitmap:
        if (std::static_pointer_cast<Bitmap>(o)->selectedIn > 0)
            return FALSE; // still selected into a context
        break;
    default:
        return FALSE;
    }
    handles().remove(h);
    return TRUE;
}

VP_API HGDIOBJ GetStockObject(int i) {
    if (!ensureInitialized())
        return nullptr;
    makeStockObjects();
    if (i < 0 || (size_t)i >= g_stock.size())
        return nullptr;
    return g_stock[(size_t)i];
}

VP_API int GetObjectA(HGDIOBJ h, int c, LPVOID pv) {
    auto o = handles().get(h);
    if (!o)
        return 0;
    switch (o->kind) {
    case Kind::Bitmap: {
        auto b = std::static_pointer_cast<Bitmap>(o);
        // A null buffer asks for the size needed.
        if (!pv)
            return sizeof(BITMAP);
        if (c < (int)sizeof(BITMAP))
            return 0;
        // Monochrome rows are reported as one bit per pixel, rounded up to 16 bits: 17 pixels give
        // (17 + 15) / 16 * 2 = 4 bytes. Other bitmaps report the image's real row length.
        LONG widthBytes =
            b->mono ? (LONG)((b->image.width() + 15) / 16 * 2) : (LONG)b->image.bytesPerLine();
        // The pixel pointer is null: the bits are not exposed through this call.
        BITMAP bm{
            0,      b->image.width(), b->image.height(), widthBytes, 1, (WORD)(b->mono ? 1 : 32),
            nullptr};
        memcpy(pv, &bm, sizeof bm);
        return sizeof bm;
    }
    case Kind::Font: {
        auto f = std::static_pointer_cast<Font>(o);
        if (!pv)
            return sizeof(LOGFONTA);
        // Unlike a bitmap, a font may be read in part: a short buffer gets the leading bytes, and
        // their number is returned.
        int n = std::min<int>(c, sizeof(LOGFONTA));
        memcpy(pv, &f->lf, (size_t)n);
        return n;
    }
    default:
        return 0;
    }
}

VP_API HBRUSH CreateSolidBrush(COLORREF c) {
    ensureInitialized();
    auto b = std::make_shared<Brush>();
    // The top byte of a COLORREF can hold a flag rather than colour, so it is cut off.
    b->color = c & 0xffffff;
    return static_cast<HBRUSH>(handles().add(b));
}

VP_API HPEN CreatePen(int style, int width, COLORREF c) {
    auto p = std::make_shared<Pen>();
    p->style = style;
    // Width 0 asks for the thinnest pen, which is one pixel.
    p->width = std::max(1, width);
    p->color = c & 0xffffff;
    return static_cast<HPEN>(handles().add(p));
}

VP_API COLORREF GetSysColor(int i) {
    return sysColor(i);
}

VP_API HBRUSH GetSysColorBrush(int i) {
    ensureInitialized();
    std::lock_guard lock(g_stockMutex);
    // The lock is held from this look-up to the insertion, so two threads asking for one index get
    // the same handle.
    auto it = g_sysBrushes.find(i);
    if (it != g_sysBrushes.end())
        return it->second;
    auto b = std::make_shared<Brush>();
    b->color = sysColor(i);
    b->sysColor = i;
    HBRUSH h = static_cast<HBRUSH>(makeStock(b));
    g_sysBrushes[i] = h;
    return h;
}

VP_API int GetSystemMetrics(int i) {
    ensureInitialized();
    QScreen* s = QGuiApplication::primaryScreen();
    // With no screen, a size of 1024 x 768 is assumed, as in GetDeviceCaps.
    QRect g = s ? s->geometry() : QRect(0, 0, 1024, 768);
    switch (i) {
    case SM_CXSCREEN:
        return g.width();
    case SM_CYSCREEN:
        return g.height();
    // Matches the 32 x 32 size that LoadIconA produces and DrawIcon draws.
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 17;
    case SM_CYCAPTION:
        return 23;
    case SM_CYMENU:
        return VpFrame::menuBarHeight();
    default:
        return 0;
    }
}

VP_API int GetDeviceCaps(HDC hdc, int index) {
    ensureInitialized();
    // A printer context answers for its own device; all other handles, even invalid ones, get the
    // screen's values.
    if (auto dc = dcOf(hdc); dc && dc->printer)
        return printerCaps(*dc, index);
    QScreen* s = QGuiApplication::primaryScreen();
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return kLogicalDpi; // the context's units are logical pixels
    case HORZRES:
        return s ? s->geometry().width() : 1024;
    case VERTRES:
        return s ? s->geometry().height() : 768;
    // Agrees with the 32-bit images that CreateCompatibleBitmap makes.
    case BITSPIXEL:
        return 32;
    default:
        return 0;
    }
}
