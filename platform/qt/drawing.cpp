// The drawing calls: rectangles, patterns, and the copies between contexts and from
// device-independent bitmaps (StretchDIBits, the plug-ins' way to draw).
#include "gdi.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace vp;

namespace {

// A row of 32-bit pixels into the surface, made opaque as its format wants: four pixels an
// instruction (the plug-ins' pictures come this way, one row after another, every picture).
void copyOpaqueRow(uint32_t* __restrict d, const uint32_t* __restrict s, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(d + i),
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), alpha));
#endif
    for (; i < n; ++i)
        d[i] = s[i] | 0xff000000u;
}

} // namespace

// ---- drawing ----
VP_API int FillRect(HDC hdc, const RECT* rc, HBRUSH hbr) {
    auto dc = dcOf(hdc);
    QBrush fill;
    if (!dc || !rc || !brushFill(hbr, *dc, fill))
        return 0;
    QRect r = qrect(*rc);
    withTarget(*dc, [&](QImage& img, QPoint o, QRect clip) {
        QRect t = r.translated(o) & clip;
        if (t.isEmpty())
            return;
        QPainter p(&img);
        p.setBrushOrigin(o);
        p.fillRect(t, fill);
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

VP_API BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
    auto dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->pos;
    dc->pos = POINT{x, y};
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
    QBrush brush;
    bool hasBrush = brushFill(dc->brush, *dc, brush);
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
        p.setBrushOrigin(o); // patterns are aligned to the context's origin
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
            // On the overlay the same XOR builds the mask that is XOR-ed over the picture.
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            if (rop == DSTINVERT || !hasBrush)
                p.fillRect(t, Qt::white);
            else
                p.fillRect(t, brush);
            break;
        default:
            break;
        }
    });
    dc->overlay = wasOverlay;
    return TRUE;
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
    // From a scaled surface the copy keeps its device pixels (and its pixel ratio).
    withTarget(*src, [&](QImage& img, QPoint o, QRect) {
        const int s = (int)img.devicePixelRatio();
        const QRect r = srcRect.translated(o);
        copy = img.copy(QRect(r.topLeft() * s, r.size() * s));
    });
    if (copy.isNull())
        return FALSE;
    if (dst->printer)
        return printImage(*dst, QRect(x, y, w, h), copy);
    return copyImage(*dst, x, y, w, h, copy, copy.rect(), rop);
}

VP_API BOOL BitBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int xs, int ys, DWORD rop) {
    if (!hsrc || rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY || rop == DSTINVERT ||
        rop == PATINVERT)
        return PatBlt(hdst, x, y, w, h, rop);
    return StretchBlt(hdst, x, y, w, h, hsrc, xs, ys, w, h, rop);
}

// The plug-ins' way to draw frames, from their own threads. 24- and 32-bit rows, bottom-up
// (positive height) or top-down; an unscaled copy (source pixels = destination device pixels)
// is a plain row conversion.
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
    // Coordinates as far out as GDI's own (27 bits) are refused, so that no sum below overflows.
    constexpr int kFar = 1 << 26;
    for (int v : {xd, yd, wd, hd, xs, ys, ws, hs})
        if (v <= -kFar || v >= kFar)
            return 0;
    if (bh.biWidth >= kFar || bh.biHeight <= -kFar || bh.biHeight >= kFar)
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
        clip &= logicalRect(img);
        // On a surface of s device pixels per logical one, a source s times the destination's
        // size is copied pixel for pixel (a plug-in that drew at the device size).
        const int s = (int)img.devicePixelRatio();
        if (wd * s == ws && hd * s == hs && wd > 0 && hd > 0) {
            // Only the destination pixels whose source pixel is in the picture: the source
            // rectangle, clipped to the picture, moved to the destination, then clipped there.
            QPoint shift((xd + o.x()) * s - xs, (yd + o.y()) * s - ys); // picture to device
            QRect dst = srcRect.translated(shift) & QRect(clip.topLeft() * s, clip.size() * s);
            int count = dst.width();
            for (int dy = dst.top(); dy <= dst.bottom(); ++dy) {
                const uint8_t* s = row(dy - shift.y());
                auto* d = reinterpret_cast<uint32_t*>(img.scanLine(dy)) + dst.left();
                int sx0 = dst.left() - shift.x();
                if (bpp == 32) {
                    copyOpaqueRow(d, reinterpret_cast<const uint32_t*>(s) + sx0, count);
                } else {
                    const uint8_t* s24 = s + (size_t)sx0 * 3;
                    for (int i = 0; i < count; ++i, s24 += 3)
                        d[i] = 0xff000000u | ((uint32_t)s24[2] << 16) | ((uint32_t)s24[1] << 8) |
                               s24[0];
                }
            }
            drawn = hd;
            return;
        }
        // Scaled: wrap the rows as an image and let Qt scale it. The part of the source inside
        // the picture goes where the whole source rectangle maps it, so that the picture's
        // edges stay where the caller put them.
        QImage src(sw, sh, bpp == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888);
        if (src.isNull())
            return; // no memory for it: nothing drawn
        for (int y = 0; y < sh; ++y)
            memcpy(src.scanLine(y), row(y), (size_t)sw * (size_t)(bpp / 8));
        if (bpp == 24)
            src = src.convertToFormat(QImage::Format_RGB32);
        QPainter p(&img);
        p.setClipRect(clip);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        auto mapX = [&](int x) { return xd + o.x() + (double)(x - xs) * wd / ws; };
        auto mapY = [&](int y) { return yd + o.y() + (double)(y - ys) * hd / hs; };
        QRectF target(QPointF(mapX(srcRect.left()), mapY(srcRect.top())),
                      QPointF(mapX(srcRect.left() + srcRect.width()),
                              mapY(srcRect.top() + srcRect.height())));
        QImage part = src.copy(srcRect);
        p.drawImage(target.normalized(), part.mirrored(target.width() < 0, target.height() < 0));
        drawn = std::abs(hd);
    });
    return drawn;
}
