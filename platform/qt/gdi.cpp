// GDI over QImage: device contexts of windows (their backing surfaces) and of memory bitmaps,
// brushes, pens, fonts, bitmaps, icons and cursors, and the drawing calls.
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

QColor toQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
COLORREF fromQRgb(QRgb p) {
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

std::vector<HGDIOBJ> g_stock;

namespace {
std::map<int, HBRUSH> g_sysBrushes; // GetSysColorBrush
std::mutex g_stockMutex;

HGDIOBJ makeStock(std::shared_ptr<Object> o) {
    o->permanent = true;
    return handles().add(std::move(o));
}
} // namespace

std::shared_ptr<DC> dcOf(HDC h) {
    return obj<DC>(h, Kind::DC);
}

void makeStockObjects() {
    std::lock_guard lock(g_stockMutex);
    if (!g_stock.empty())
        return;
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
    g_stock[NULL_BRUSH] = brush(0, true);
    g_stock[WHITE_PEN] = pen(RGB(255, 255, 255));
    g_stock[BLACK_PEN] = pen(RGB(0, 0, 0));
    g_stock[NULL_PEN] = pen(0, PS_NULL);
    LOGFONTA lf{};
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
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The brush's fill as a Qt brush (solid colour; a pattern brush would go here).
bool brushColor(HBRUSH h, QColor& out) {
    auto si = (intptr_t)h;
    if (si > 0 && si <= 31) { // (HBRUSH)(COLOR_xxx + 1), as class backgrounds give it
        out = toQColor(sysColor((int)si - 1));
        return true;
    }
    auto b = obj<Brush>(h, Kind::Brush);
    if (!b || b->hollow)
        return false;
    out = toQColor(b->color);
    return true;
}

bool withTarget(DC& dc, const std::function<void(QImage&, QPoint, QRect)>& f) {
    if (dc.window) {
        Window& w = *dc.window;
        std::lock_guard lock(w.lock);
        if (w.surface.isNull())
            return false;
        if (dc.overlay) {
            if (w.overlay.isNull())
                return false;
            w.overlayUsed = true;
            f(w.overlay, QPoint(0, 0), w.overlay.rect());
            return true;
        }
        QRect client(w.clientOrigin, QSize(w.clientCache.right, w.clientCache.bottom));
        QPoint origin = dc.wholeWindow ? QPoint(0, 0) : w.clientOrigin;
        QRect clip = dc.wholeWindow ? w.surface.rect() : client;
        if (dc.paint)
            clip &= dc.paintClip.translated(w.clientOrigin);
        f(w.surface, origin, clip);
        return true;
    }
    if (!dc.bitmap)
        return false;
    f(dc.bitmap->image, QPoint(0, 0), dc.bitmap->image.rect());
    return true;
}

std::shared_ptr<Font> fontObject(HFONT h) {
    return obj<Font>(h, Kind::Font);
}

// Windows face names map to fonts Debian ships with similar metrics, so that fixed label
// rectangles hold their texts: the narrow UI faces to PT Sans, then DejaVu Sans Condensed.
QFont resolveFont(const LOGFONTA& lf) {
    std::string face = lf.lfFaceName;
    std::string lower = face;
    for (char& c : lower)
        c = (char)tolower((unsigned char)c);
    QStringList families;
    if (lower.empty() || lower == "tahoma" || lower == "ms shell dlg" ||
        lower == "ms shell dlg 2" || lower == "microsoft sans serif" || lower == "ms sans serif" ||
        lower == "segoe ui" || lower == "arial" || lower == "verdana")
        families = {"PT Sans", "DejaVu Sans Condensed", "DejaVu Sans"};
    else if (lower == "courier new" || lower == "courier" || lower == "consolas" ||
             lower == "lucida console")
        families = {"DejaVu Sans Mono", "Liberation Mono"};
    else if (lower == "times new roman" || lower == "times")
        families = {"DejaVu Serif", "Liberation Serif"};
    else
        families = {QString::fromUtf8(face.c_str()), "PT Sans", "DejaVu Sans"};
    QFont f;
    f.setFamilies(families);
    f.setWeight(lf.lfWeight >= 600
                    ? QFont::Bold
                    : (lf.lfWeight > 0 && lf.lfWeight < 350 ? QFont::Light : QFont::Normal));
    f.setItalic(lf.lfItalic);
    f.setUnderline(lf.lfUnderline);
    f.setStrikeOut(lf.lfStrikeOut);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    int h = lf.lfHeight;
    if (h == 0)
        h = -MulDiv(8, 96, 72) - 1; // the default: about 8 points
    if (h < 0) {
        f.setPixelSize(-h); // negative: the em height
    } else {
        // positive: the cell height (ascent plus descent)
        QFont probe = f;
        probe.setPixelSize(100);
        QFontMetricsF m(probe);
        double cell = m.ascent() + m.descent();
        int px = cell > 0 ? (int)(h * 100.0 / cell) : h;
        f.setPixelSize(std::max(1, px));
        while (px > 1) {
            QFontMetrics mm(f);
            if (mm.ascent() + mm.descent() <= h)
                break;
            f.setPixelSize(--px);
        }
    }
    if (lf.lfWidth > 0) {
        QFontMetricsF m(f);
        double avg = m.averageCharWidth();
        if (avg > 0)
            f.setStretch(std::clamp((int)(lf.lfWidth * 100.0 / avg), 1, 4000));
    }
    return f;
}

HFONT defaultGuiFont() {
    makeStockObjects();
    return (HFONT)g_stock[DEFAULT_GUI_FONT];
}

void setQtCursor(HCURSOR c, QWidget* w) {
    auto cur = handles().get<Icon>(c, Kind::Cursor);
    if (!w)
        return;
    if (!cur) {
        w->unsetCursor();
        return;
    }
    if (cur->cursorShape >= 0)
        w->setCursor(QCursor((Qt::CursorShape)cur->cursorShape));
    else
        w->setCursor(QCursor(QPixmap::fromImage(cur->image)));
}

} // namespace vp

using namespace vp;

// ---- contexts ----
static HDC makeWindowDC(HWND h, bool whole, bool overlay) {
    auto w = wnd(h);
    if (!w || !w->alive) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    makeStockObjects();
    auto dc = std::make_shared<DC>();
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

VP_API HDC GetDC(HWND h) {
    if (!h)
        return CreateCompatibleDC(nullptr); // the screen: a memory context on this platform
    return makeWindowDC(h, false, false);
}
VP_API HDC GetWindowDC(HWND h) {
    return makeWindowDC(h, true, false);
}

// DCX_PARENTCLIP... on a top-level window: a context that does not clip the children, drawn
// on the window's overlay (inverting operations show over the children).
VP_API HDC GetDCEx(HWND h, HRGN, DWORD flags) {
    if (flags & DCX_WINDOW)
        return GetWindowDC(h);
    auto w = wnd(h);
    bool overlay = w && w->isTopLevel() && !(flags & DCX_CLIPCHILDREN) &&
                   (flags & (DCX_PARENTCLIP | DCX_LOCKWINDOWUPDATE | DCX_CACHE));
    return makeWindowDC(h, false, overlay);
}

VP_API int ReleaseDC(HWND h, HDC hdc) {
    auto dc = dcOf(hdc);
    if (!dc || (dc->window && dc->window->hwnd != h && h))
        return 0;
    std::shared_ptr<Window> w = dc->window;
    handles().remove(hdc);
    if (w && w->alive)
        requestFlush(w->hwnd);
    return 1;
}

VP_API HDC CreateCompatibleDC(HDC) {
    ensureInitialized();
    makeStockObjects();
    auto dc = std::make_shared<DC>();
    // A memory context starts with a 1 x 1 bitmap selected, as on Windows.
    auto bmp = std::make_shared<Bitmap>();
    bmp->image = QImage(1, 1, QImage::Format_RGB32);
    bmp->image.fill(Qt::black);
    bmp->permanent = false;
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
    if (dc->window)
        return ReleaseDC(dc->window->hwnd, hdc);
    if (dc->bitmap && dc->hBitmap != dc->defaultBitmap)
        dc->bitmap->selectedIn--;
    handles().remove(dc->defaultBitmap);
    handles().remove(hdc);
    return TRUE;
}

VP_API HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy) {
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
        if (dc->window)
            return nullptr;
        auto b = std::static_pointer_cast<Bitmap>(o);
        old = dc->hBitmap;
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
    if (o->permanent)
        return TRUE;
    switch (o->kind) {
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
    ensureInitialized();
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
        if (!pv)
            return sizeof(BITMAP);
        if (c < (int)sizeof(BITMAP))
            return 0;
        BITMAP bm{0,  b->image.width(), b->image.height(), (LONG)b->image.bytesPerLine(), 1,
                  32, nullptr};
        memcpy(pv, &bm, sizeof bm);
        return sizeof bm;
    }
    case Kind::Font: {
        auto f = std::static_pointer_cast<Font>(o);
        if (!pv)
            return sizeof(LOGFONTA);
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
    b->color = c & 0xffffff;
    return static_cast<HBRUSH>(handles().add(b));
}

VP_API HPEN CreatePen(int style, int width, COLORREF c) {
    auto p = std::make_shared<Pen>();
    p->style = style;
    p->width = std::max(1, width);
    p->color = c & 0xffffff;
    return static_cast<HPEN>(handles().add(p));
}

VP_API HFONT CreateFontIndirectA(const LOGFONTA* lf) {
    if (!lf)
        return nullptr;
    ensureInitialized();
    auto f = std::make_shared<Font>();
    f->lf = *lf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    f->qfont = resolveFont(f->lf);
    return static_cast<HFONT>(handles().add(f));
}

VP_API HFONT CreateFontA(int h, int w, int esc, int orient, int weight, DWORD italic,
                         DWORD underline, DWORD strike, DWORD charset, DWORD outPrec,
                         DWORD clipPrec, DWORD quality, DWORD pitch, LPCSTR face) {
    LOGFONTA lf{};
    lf.lfHeight = h;
    lf.lfWidth = w;
    lf.lfEscapement = esc;
    lf.lfOrientation = orient;
    lf.lfWeight = weight;
    lf.lfItalic = (BYTE)italic;
    lf.lfUnderline = (BYTE)underline;
    lf.lfStrikeOut = (BYTE)strike;
    lf.lfCharSet = (BYTE)charset;
    lf.lfOutPrecision = (BYTE)outPrec;
    lf.lfClipPrecision = (BYTE)clipPrec;
    lf.lfQuality = (BYTE)quality;
    lf.lfPitchAndFamily = (BYTE)pitch;
    if (face)
        strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

VP_API COLORREF GetSysColor(int i) {
    return sysColor(i);
}

VP_API HBRUSH GetSysColorBrush(int i) {
    ensureInitialized();
    std::lock_guard lock(g_stockMutex);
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
    QRect g = s ? s->geometry() : QRect(0, 0, 1024, 768);
    switch (i) {
    case SM_CXSCREEN:
        return g.width();
    case SM_CYSCREEN:
        return g.height();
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

VP_API int GetDeviceCaps(HDC, int index) {
    ensureInitialized();
    QScreen* s = QGuiApplication::primaryScreen();
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return s ? (int)(s->logicalDotsPerInch() + 0.5) : 96;
    case HORZRES:
        return s ? s->geometry().width() : 1024;
    case VERTRES:
        return s ? s->geometry().height() : 768;
    case BITSPIXEL:
        return 32;
    default:
        return 0;
    }
}

// ---- drawing ----
static QPainter::CompositionMode ropMode(int rop2) {
    switch (rop2) {
    case R2_XORPEN:
        return QPainter::RasterOp_SourceXorDestination;
    case R2_NOT:
        return QPainter::RasterOp_NotDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

VP_API int FillRect(HDC hdc, const RECT* rc, HBRUSH hbr) {
    auto dc = dcOf(hdc);
    QColor c;
    if (!dc || !rc || !brushColor(hbr, c))
        return 0;
    QRect r = qrect(*rc);
    withTarget(*dc, [&](QImage& img, QPoint o, QRect clip) {
        QRect t = r.translated(o) & clip;
        if (t.isEmpty())
            return;
        QPainter p(&img);
        p.fillRect(t, c);
    });
    return 1;
}

VP_API int FrameRect(HDC hdc, const RECT* rc, HBRUSH hbr) {
    if (!rc)
        return 0;
    RECT a{rc->left, rc->top, rc->right, rc->top + 1},
        b{rc->left, rc->bottom - 1, rc->right, rc->bottom},
        l{rc->left, rc->top, rc->left + 1, rc->bottom},
        r{rc->right - 1, rc->top, rc->right, rc->bottom};
    return FillRect(hdc, &a, hbr) && FillRect(hdc, &b, hbr) && FillRect(hdc, &l, hbr) &&
           FillRect(hdc, &r, hbr);
}

VP_API BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
    auto dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    QColor fill;
    bool hasFill = brushColor(dc->brush, fill);
    auto pen = obj<Pen>(dc->pen, Kind::Pen);
    withTarget(*dc, [&](QImage& img, QPoint o, QRect clip) {
        QPainter p(&img);
        p.setClipRect(clip);
        p.setCompositionMode(ropMode(dc->rop2));
        QRect rr = QRect(QPoint(l, t), QPoint(r - 1, b - 1)).translated(o);
        if (hasFill)
            p.fillRect(rr, fill);
        if (pen && pen->style != PS_NULL) {
            p.setPen(QPen(toQColor(pen->color), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(rr.adjusted(0, 0, -1, -1));
        }
    });
    return TRUE;
}

VP_API BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
    auto dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->pos;
    dc->pos = POINT{x, y};
    return TRUE;
}

VP_API BOOL LineTo(HDC hdc, int x, int y) {
    auto dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    auto pen = obj<Pen>(dc->pen, Kind::Pen);
    POINT from = dc->pos;
    dc->pos = POINT{x, y};
    if (!pen || pen->style == PS_NULL)
        return TRUE;
    withTarget(*dc, [&](QImage& img, QPoint o, QRect clip) {
        QPainter p(&img);
        p.setClipRect(clip);
        p.setCompositionMode(ropMode(dc->rop2));
        Qt::PenStyle ps = pen->style == PS_DASH  ? Qt::DashLine
                          : pen->style == PS_DOT ? Qt::DotLine
                                                 : Qt::SolidLine;
        p.setPen(QPen(dc->rop2 == R2_NOT ? QColor(Qt::white) : toQColor(pen->color), pen->width, ps,
                      Qt::FlatCap));
        // GDI lines leave out their last point.
        QPointF a(from.x + o.x() + 0.5, from.y + o.y() + 0.5), b(x + o.x() + 0.5, y + o.y() + 0.5);
        QPointF d = b - a;
        double len = std::hypot(d.x(), d.y());
        if (len >= 1.0)
            p.drawLine(a, b - d / len);
    });
    return TRUE;
}

// PATINVERT with the halftone of drag figures and DSTINVERT invert; on a top-level window's
// overlay context they toggle the overlay's mask, which shows over the children.
VP_API BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    auto dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    QRect r(x, y, w, h);
    r = r.normalized();
    QColor brush;
    bool hasBrush = brushColor(dc->brush, brush);
    // A parent's context that does not clip its children inverts over them too: on the
    // window's overlay, which is XOR-ed over the composed picture.
    bool inverting = rop == PATINVERT || rop == DSTINVERT;
    bool toOverlay = inverting && dc->unclippedParent && !dc->paint;
    bool wasOverlay = dc->overlay;
    if (toOverlay)
        dc->overlay = true;
    withTarget(*dc, [&](QImage& img, QPoint o, QRect clip) {
        QRect t = r.translated(o) & clip;
        if (t.isEmpty())
            return;
        QPainter p(&img);
        switch (rop) {
        case PATCOPY:
            if (hasBrush)
                p.fillRect(t, brush);
            break;
        case BLACKNESS:
            p.fillRect(t, Qt::black);
            break;
        case WHITENESS:
            p.fillRect(t, Qt::white);
            break;
        case DSTINVERT:
        case PATINVERT:
            if (dc->overlay) {
                p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                p.fillRect(t, QColor(255, 255, 255, 255));
            } else {
                p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                QColor x =
                    rop == DSTINVERT ? QColor(Qt::white) : (hasBrush ? brush : QColor(Qt::white));
                p.fillRect(t, x);
            }
            break;
        default:
            break;
        }
    });
    dc->overlay = wasOverlay;
    return TRUE;
}

VP_API COLORREF SetPixel(HDC hdc, int x, int y, COLORREF c) {
    auto dc = dcOf(hdc);
    if (!dc)
        return (COLORREF)-1;
    COLORREF r = (COLORREF)-1;
    withTarget(*dc, [&](QImage& img, QPoint o, QRect clip) {
        QPoint p(x + o.x(), y + o.y());
        if (!clip.contains(p))
            return;
        img.setPixel(p, toQColor(c).rgb());
        r = c & 0xffffff;
    });
    return r;
}

VP_API COLORREF GetPixel(HDC hdc, int x, int y) {
    auto dc = dcOf(hdc);
    if (!dc)
        return (COLORREF)-1;
    COLORREF r = (COLORREF)-1; // CLR_INVALID outside the clip
    withTarget(*dc, [&](QImage& img, QPoint o, QRect clip) {
        QPoint p(x + o.x(), y + o.y());
        if (clip.contains(p))
            r = fromQRgb(img.pixel(p));
    });
    return r;
}

VP_API int SetROP2(HDC hdc, int rop2) {
    auto dc = dcOf(hdc);
    if (!dc)
        return 0;
    int old = dc->rop2;
    dc->rop2 = rop2;
    return old;
}
VP_API COLORREF SetTextColor(HDC hdc, COLORREF c) {
    auto dc = dcOf(hdc);
    if (!dc)
        return (COLORREF)-1;
    COLORREF old = dc->textColor;
    dc->textColor = c & 0xffffff;
    return old;
}
VP_API COLORREF SetBkColor(HDC hdc, COLORREF c) {
    auto dc = dcOf(hdc);
    if (!dc)
        return (COLORREF)-1;
    COLORREF old = dc->bkColor;
    dc->bkColor = c & 0xffffff;
    return old;
}
VP_API int SetBkMode(HDC hdc, int mode) {
    auto dc = dcOf(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}

static QFont dcFont(const DC& dc) {
    if (auto f = fontObject(dc.font))
        return f->qfont;
    return resolveFont(LOGFONTA{});
}

// The text without '&' prefixes (unless DT_NOPREFIX); "&&" is one '&'.
static QString stripPrefix(const QString& s, bool keep) {
    if (keep)
        return s;
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
        } else if (s[i] == '&') {
            continue;
        }
        out += s[i];
    }
    return out;
}

// Lines of a DT_WORDBREAK text: break between words; a word wider than the rectangle stays
// whole on its own line (and is clipped), it is never split.
static QStringList breakLines(const QString& text, const QFontMetrics& fm, int width, bool wrap) {
    QStringList lines;
    const QStringList paragraphs = text.split('\n');
    for (QString para : paragraphs) {
        para.remove('\r');
        if (!wrap) {
            lines << para;
            continue;
        }
        QString line;
        int i = 0;
        const int n = para.size();
        if (n == 0) {
            lines << QString();
            continue;
        }
        while (i < n) {
            int j = i;
            while (j < n && para[j] != ' ')
                ++j;
            QString word = para.mid(i, j - i);
            QString candidate = line.isEmpty() ? word : line + ' ' + word;
            if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
                lines << line;
                line = word;
            } else {
                line = candidate;
            }
            i = j;
            while (i < n && para[i] == ' ')
                ++i;
        }
        lines << line;
    }
    return lines;
}

VP_API int DrawTextA(HDC hdc, LPCSTR str, int n, LPRECT rc, UINT fmt) {
    auto dc = dcOf(hdc);
    if (!dc || !str || !rc)
        return 0;
    QString text = QString::fromUtf8(str, n < 0 ? (int)strlen(str) : n);
    if (fmt & DT_EXPANDTABS)
        text.replace('\t', "        ");
    text = stripPrefix(text, fmt & DT_NOPREFIX);
    QFont font = dcFont(*dc);
    QFontMetrics fm(font);
    int width = rc->right - rc->left;
    bool single = fmt & DT_SINGLELINE;
    QStringList lines = single ? QStringList{QString(text).replace('\n', ' ').remove('\r')}
                               : breakLines(text, fm, width, fmt & DT_WORDBREAK);
    int lineH = fm.height();
    int total = lineH * (int)lines.size();
    if (fmt & DT_CALCRECT) {
        int w = 0;
        for (const QString& l : lines)
            w = std::max(w, fm.horizontalAdvance(l));
        if (!(fmt & DT_WORDBREAK) || single)
            rc->right = rc->left + w;
        else
            rc->right = rc->left + std::max(w, 0);
        rc->bottom = rc->top + total;
        return total;
    }
    int top = rc->top;
    if (single && (fmt & DT_VCENTER))
        top = rc->top + ((rc->bottom - rc->top) - lineH) / 2;
    else if (single && (fmt & DT_BOTTOM))
        top = rc->bottom - lineH;
    QRect box(rc->left, rc->top, width, rc->bottom - rc->top);
    withTarget(*dc, [&](QImage& img, QPoint o, QRect clip) {
        QPainter p(&img);
        QRect c = clip;
        if (!(fmt & DT_NOCLIP))
            c &= box.translated(o);
        if (c.isEmpty())
            return;
        p.setClipRect(c);
        p.setFont(font);
        int y = top;
        for (const QString& l : lines) {
            int w = fm.horizontalAdvance(l);
            int x = rc->left;
            if (fmt & DT_CENTER)
                x = rc->left + (width - w) / 2;
            else if (fmt & DT_RIGHT)
                x = rc->right - w;
            if (dc->bkMode == OPAQUE)
                p.fillRect(QRect(x + o.x(), y + o.y(), w, lineH), toQColor(dc->bkColor));
            p.setPen(toQColor(dc->textColor));
            p.drawText(QPoint(x + o.x(), y + o.y() + fm.ascent()), l);
            y += lineH;
        }
    });
    return total;
}

VP_API BOOL TextOutA(HDC hdc, int x, int y, LPCSTR str, int n) {
    auto dc = dcOf(hdc);
    if (!dc || !str)
        return FALSE;
    QString text = QString::fromUtf8(str, n < 0 ? (int)strlen(str) : n);
    QFont font = dcFont(*dc);
    QFontMetrics fm(font);
    withTarget(*dc, [&](QImage& img, QPoint o, QRect clip) {
        QPainter p(&img);
        p.setClipRect(clip);
        p.setFont(font);
        if (dc->bkMode == OPAQUE)
            p.fillRect(QRect(x + o.x(), y + o.y(), fm.horizontalAdvance(text), fm.height()),
                       toQColor(dc->bkColor));
        p.setPen(toQColor(dc->textColor));
        p.drawText(QPoint(x + o.x(), y + o.y() + fm.ascent()), text);
    });
    return TRUE;
}

VP_API BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR str, int n, LPSIZE sz) {
    auto dc = dcOf(hdc);
    if (!dc || !str || !sz)
        return FALSE;
    QFontMetrics fm(dcFont(*dc));
    QString text = QString::fromUtf8(str, n < 0 ? (int)strlen(str) : n);
    sz->cx = fm.horizontalAdvance(text);
    sz->cy = fm.height();
    return TRUE;
}

static bool copyImage(DC& dst, int x, int y, int w, int h, const QImage& src, QRect srcRect,
                      DWORD rop) {
    return withTarget(dst, [&](QImage& img, QPoint o, QRect clip) {
        QPainter p(&img);
        p.setClipRect(clip);
        if (rop == SRCINVERT)
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        else if (rop == SRCAND)
            p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        else if (rop == SRCPAINT)
            p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        else
            p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QRect(x + o.x(), y + o.y(), w, h), src, srcRect);
    });
}

VP_API BOOL StretchBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int xs, int ys, int ws,
                       int hs, DWORD rop) {
    auto dst = dcOf(hdst);
    auto src = dcOf(hsrc);
    if (!dst || !src || hdst == hsrc)
        return FALSE;
    QImage copy;
    QRect srcRect(xs, ys, ws, hs);
    withTarget(*src, [&](QImage& img, QPoint o, QRect) { copy = img.copy(srcRect.translated(o)); });
    if (copy.isNull())
        return FALSE;
    return copyImage(*dst, x, y, w, h, copy, copy.rect(), rop);
}

VP_API BOOL BitBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int xs, int ys, DWORD rop) {
    if (!hsrc || rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY || rop == DSTINVERT ||
        rop == PATINVERT)
        return PatBlt(hdst, x, y, w, h, rop);
    return StretchBlt(hdst, x, y, w, h, hsrc, xs, ys, w, h, rop);
}

// The plug-ins' way to draw frames, from their own threads. 24- and 32-bit rows, bottom-up
// (positive height) or top-down; an unscaled copy is a plain row conversion.
VP_API int StretchDIBits(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs,
                         const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop) {
    auto dc = dcOf(hdc);
    if (!dc || !bits || !bmi || usage != DIB_RGB_COLORS || rop != SRCCOPY)
        return 0;
    const BITMAPINFOHEADER& bh = bmi->bmiHeader;
    int bpp = bh.biBitCount;
    if ((bpp != 24 && bpp != 32) || bh.biCompression != BI_RGB || bh.biWidth <= 0 ||
        bh.biHeight == 0)
        return 0;
    int sw = bh.biWidth;
    int sh = bh.biHeight < 0 ? -bh.biHeight : bh.biHeight;
    bool bottomUp = bh.biHeight > 0;
    int stride = ((sw * bpp + 31) / 32) * 4;
    QRect srcRect = QRect(xs, ys, ws, hs) & QRect(0, 0, sw, sh);
    if (srcRect.isEmpty() || wd == 0 || hd == 0)
        return 0;
    auto* base = static_cast<const uint8_t*>(bits);
    // Source rows counted from the top of the picture, as a top-down image.
    auto row = [&](int y) { return base + (size_t)(bottomUp ? (sh - 1 - y) : y) * (size_t)stride; };
    int drawn = 0;
    withTarget(*dc, [&](QImage& img, QPoint o, QRect clip) {
        if (wd == ws && hd == hs && wd > 0 && hd > 0) {
            QRect dst = QRect(xd + o.x(), yd + o.y(), wd, hd) & clip;
            for (int dy = dst.top(); dy <= dst.bottom(); ++dy) {
                int sy = ys + (dy - (yd + o.y()));
                if (sy < 0 || sy >= sh)
                    continue;
                const uint8_t* s = row(sy);
                auto* d = reinterpret_cast<uint32_t*>(img.scanLine(dy));
                int sx0 = xs + (dst.left() - (xd + o.x()));
                int count = dst.width();
                if (sx0 < 0 || sx0 + count > sw)
                    count = std::max(0, std::min(count, sw - std::max(0, sx0)));
                if (bpp == 32) {
                    const auto* s32 = reinterpret_cast<const uint32_t*>(s) + sx0;
                    for (int i = 0; i < count; ++i)
                        d[dst.left() + i] = s32[i] | 0xff000000u;
                } else {
                    const uint8_t* s24 = s + (size_t)sx0 * 3;
                    for (int i = 0; i < count; ++i, s24 += 3)
                        d[dst.left() + i] = 0xff000000u | ((uint32_t)s24[2] << 16) |
                                            ((uint32_t)s24[1] << 8) | s24[0];
                }
            }
            drawn = hd;
            return;
        }
        // Scaled: wrap the rows as an image and let Qt scale it.
        QImage src(sw, sh, bpp == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888);
        for (int y = 0; y < sh; ++y)
            memcpy(src.scanLine(y), row(y), (size_t)sw * (size_t)(bpp / 8));
        if (bpp == 24)
            src = src.convertToFormat(QImage::Format_RGB32);
        QPainter p(&img);
        p.setClipRect(clip);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QRect target(xd + o.x(), yd + o.y(), wd, hd);
        QImage part = src.copy(srcRect);
        p.drawImage(target.normalized(), part.mirrored(wd < 0, hd < 0));
        drawn = std::abs(hd);
    });
    return drawn;
}

// ---- icons, cursors, bitmaps ----
static HICON iconFromImage(const QImage& img, Kind k, bool shared) {
    auto ic = std::make_shared<Icon>(k);
    ic->image = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ic->shared = shared;
    ic->permanent = shared;
    return static_cast<HICON>(handles().add(ic));
}

VP_API BOOL DrawIcon(HDC hdc, int x, int y, HICON h) {
    auto dc = dcOf(hdc);
    auto ic = handles().get<Icon>(h, Kind::Icon);
    if (!dc || !ic)
        return FALSE;
    withTarget(*dc, [&](QImage& img, QPoint o, QRect clip) {
        QPainter p(&img);
        p.setClipRect(clip);
        p.drawImage(QRect(x + o.x(), y + o.y(), 32, 32), ic->image);
    });
    return TRUE;
}

VP_API HICON LoadIconA(HINSTANCE, LPCSTR name) {
    ensureInitialized();
    if (!IS_INTRESOURCE(name))
        return nullptr;
    UINT id = (UINT)(ULONG_PTR)name;
    static std::map<UINT, HICON> cache; // icons from resources are shared, as on Windows
    if (auto it = cache.find(id); it != cache.end() && handles().get(it->second))
        return it->second;
    QImage img;
    if (const VP_RAWRESOURCE* r = findRawResource(3, id)) {
        // Take the 32 x 32 picture of the icon file (the first one if there is none).
        QImage best;
        QImage all = QImage::fromData(r->data, (int)r->size, "ICO");
        best = all;
        img = best;
        if (!img.isNull() && img.size() != QSize(32, 32))
            img = img.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else if (id == 32512 || (id >= 32513 && id <= 32518)) {
        QStyle* s = QApplication::style();
        QIcon i = s->standardIcon(id == 32513   ? QStyle::SP_MessageBoxCritical
                                  : id == 32514 ? QStyle::SP_MessageBoxQuestion
                                  : id == 32515 ? QStyle::SP_MessageBoxWarning
                                  : id == 32516 ? QStyle::SP_MessageBoxInformation
                                                : QStyle::SP_DesktopIcon);
        img = i.pixmap(32, 32).toImage();
    }
    if (img.isNull()) {
        setLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    HICON h = iconFromImage(img, Kind::Icon, true);
    cache[id] = h;
    return h;
}

VP_API BOOL DestroyIcon(HICON h) {
    auto ic = handles().get<Icon>(h, Kind::Icon);
    if (!ic)
        return FALSE;
    if (!ic->shared)
        handles().remove(h);
    return TRUE;
}

VP_API HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
    if (!IS_INTRESOURCE(name))
        return nullptr;
    static std::mutex m;
    static std::map<UINT, HCURSOR> cache;
    std::lock_guard lock(m);
    UINT id = (UINT)(ULONG_PTR)name;
    if (auto it = cache.find(id); it != cache.end())
        return it->second;
    Qt::CursorShape shape;
    switch (id) {
    case 32512:
        shape = Qt::ArrowCursor;
        break;
    case 32513:
        shape = Qt::IBeamCursor;
        break;
    case 32514:
        shape = Qt::WaitCursor;
        break;
    case 32515:
        shape = Qt::CrossCursor;
        break;
    case 32642:
        shape = Qt::SizeFDiagCursor;
        break;
    case 32643:
        shape = Qt::SizeBDiagCursor;
        break;
    case 32644:
        shape = Qt::SizeHorCursor;
        break;
    case 32645:
        shape = Qt::SizeVerCursor;
        break;
    case 32646:
        shape = Qt::SizeAllCursor;
        break;
    case 32648:
        shape = Qt::ForbiddenCursor;
        break;
    case 32649:
        shape = Qt::PointingHandCursor;
        break;
    default:
        return nullptr;
    }
    auto c = std::make_shared<Icon>(Kind::Cursor);
    c->cursorShape = shape;
    c->shared = true;
    c->permanent = true;
    HCURSOR h = static_cast<HCURSOR>(handles().add(c));
    cache[id] = h;
    return h;
}

VP_API BOOL DestroyCursor(HCURSOR) {
    return TRUE;
}

namespace {
HCURSOR g_cursor = nullptr;
}
VP_API HCURSOR SetCursor(HCURSOR c) {
    HCURSOR old = g_cursor;
    g_cursor = c;
    if (isUiThread()) {
        // The cursor shows over every window of the program.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<VpFrame*>(w))
                setQtCursor(c, w);
    }
    return old;
}
VP_API HCURSOR GetCursor(void) {
    return g_cursor;
}

VP_API BOOL GetCursorPos(LPPOINT pt) {
    if (!pt)
        return FALSE;
    QPoint p = QCursor::pos();
    pt->x = p.x();
    pt->y = p.y();
    return TRUE;
}

VP_API HBITMAP LoadBitmapA(HINSTANCE, LPCSTR name) {
    ensureInitialized();
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const VP_RAWRESOURCE* r = findRawResource(2, (UINT)(ULONG_PTR)name);
    if (!r) {
        setLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    QImage img = QImage::fromData(r->data, (int)r->size, "BMP");
    if (img.isNull())
        return nullptr;
    auto b = std::make_shared<Bitmap>();
    b->image = img.convertToFormat(QImage::Format_RGB32);
    return static_cast<HBITMAP>(handles().add(b));
}

VP_API HANDLE LoadImageA(HINSTANCE inst, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    ensureInitialized();
    if (flags & LR_LOADFROMFILE) {
        QImage img(QString::fromUtf8(name ? name : ""));
        if (img.isNull())
            return nullptr;
        if (cx > 0 && cy > 0)
            img = img.scaled(cx, cy);
        if (type == IMAGE_BITMAP) {
            auto b = std::make_shared<Bitmap>();
            b->image = img.convertToFormat(QImage::Format_RGB32);
            return handles().add(b);
        }
        return iconFromImage(img, type == IMAGE_CURSOR ? Kind::Cursor : Kind::Icon, false);
    }
    switch (type) {
    case IMAGE_BITMAP:
        return LoadBitmapA(inst, name);
    case IMAGE_ICON:
        return LoadIconA(inst, name);
    case IMAGE_CURSOR:
        return LoadCursorA(inst, name);
    default:
        return nullptr;
    }
}

// ---- raw resources ----
struct RawHandle : Object {
    RawHandle() : Object(Kind::Resource) {}
    const VP_RAWRESOURCE* res = nullptr;
};

VP_API HRSRC FindResourceA(HMODULE, LPCSTR name, LPCSTR type) {
    if (!IS_INTRESOURCE(name) || !IS_INTRESOURCE(type))
        return nullptr;
    const VP_RAWRESOURCE* r = findRawResource((UINT)(ULONG_PTR)type, (UINT)(ULONG_PTR)name);
    if (!r) {
        setLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    static std::mutex m;
    static std::map<const VP_RAWRESOURCE*, HRSRC> known;
    std::lock_guard lock(m);
    if (auto it = known.find(r); it != known.end())
        return it->second;
    auto h = std::make_shared<RawHandle>();
    h->res = r;
    h->permanent = true;
    HRSRC out = static_cast<HRSRC>(handles().add(h));
    known[r] = out;
    return out;
}
VP_API HGLOBAL LoadResource(HMODULE, HRSRC h) {
    auto r = handles().get<RawHandle>(h, Kind::Resource);
    return r ? (HGLOBAL)r->res->data : nullptr;
}
VP_API LPVOID LockResource(HGLOBAL g) {
    return g;
}
VP_API DWORD SizeofResource(HMODULE, HRSRC h) {
    auto r = handles().get<RawHandle>(h, Kind::Resource);
    return r ? r->res->size : 0;
}

// ---- painting ----
VP_API BOOL InvalidateRect(HWND h, const RECT* rc, BOOL erase) {
    if (!isUiThread()) {
        RECT copy{};
        bool has = rc != nullptr;
        if (has)
            copy = *rc;
        runOnUiThread([=] { InvalidateRect(h, has ? &copy : nullptr, erase); });
        return IsWindow(h);
    }
    if (!h) {
        for (HWND x : allWindows())
            if (auto w = wnd(x))
                invalidateWindow(*w, nullptr, erase);
        wake();
        return TRUE;
    }
    auto w = wnd(h);
    if (!w)
        return FALSE;
    invalidateWindow(*w, rc, erase);
    wake();
    return TRUE;
}

VP_API BOOL ValidateRect(HWND h, const RECT* rc) {
    auto w = uiWindow(h);
    if (!w)
        return FALSE;
    // The invalid area is kept as one rectangle: validating part of it keeps the rest whole.
    if (!rc || (rc->left <= w->invalid.left && rc->top <= w->invalid.top &&
                rc->right >= w->invalid.right && rc->bottom >= w->invalid.bottom)) {
        w->invalid = RECT{};
        w->erasePending = false;
    }
    return TRUE;
}

VP_API BOOL GetUpdateRect(HWND h, LPRECT rc, BOOL erase) {
    auto w = uiWindow(h);
    if (!w)
        return FALSE;
    bool any = w->invalid.right > w->invalid.left && w->invalid.bottom > w->invalid.top;
    if (rc)
        *rc = any ? w->invalid : RECT{};
    if (any && erase && w->erasePending) {
        HDC dc = GetDC(h);
        if (SendMessageA(h, WM_ERASEBKGND, (WPARAM)dc, 0))
            w->erasePending = false;
        ReleaseDC(h, dc);
    }
    return any ? TRUE : FALSE;
}

VP_API HDC BeginPaint(HWND h, LPPAINTSTRUCT ps) {
    auto w = uiWindow(h);
    if (!w || !ps)
        return nullptr;
    sendNcPaintIfNeeded(*w);
    HDC hdc = makeWindowDC(h, false, false);
    auto dc = dcOf(hdc);
    RECT inv = w->invalid;
    bool erase = w->erasePending;
    w->invalid = RECT{};
    w->erasePending = false;
    dc->paint = true;
    dc->paintClip = QRect(inv.left, inv.top, inv.right - inv.left, inv.bottom - inv.top);
    memset(ps, 0, sizeof *ps);
    ps->hdc = hdc;
    ps->rcPaint = inv;
    ps->fErase = TRUE;
    if (erase && !dc->paintClip.isEmpty())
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
    auto w = uiWindow(h);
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

VP_API BOOL RedrawWindow(HWND h, const RECT* rc, HRGN, UINT flags) {
    auto w = uiWindow(h);
    if (!w)
        return FALSE;
    if (flags & RDW_INVALIDATE)
        invalidateWindow(*w, rc, flags & RDW_ERASE);
    if (flags & RDW_FRAME)
        w->ncPaintPending = true;
    if (flags & RDW_VALIDATE)
        ValidateRect(h, rc);
    if (flags & RDW_ALLCHILDREN)
        for (HWND c : std::vector<HWND>(w->children))
            RedrawWindow(c, nullptr, nullptr, flags & ~RDW_UPDATENOW);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        UpdateWindow(h);
        if (flags & RDW_ALLCHILDREN)
            for (HWND c : allWindows())
                if (IsChild(h, c))
                    UpdateWindow(c);
    }
    wake();
    return TRUE;
}
