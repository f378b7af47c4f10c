// Bitmaps from bits (CreateBitmap) and pattern brushes (CreatePatternBrush): the halftone of
// drag figures is an 8 x 8 monochrome pattern tiled from the context's origin.
#include "gdi.h"

#include <QBrush>

#include <cstring>

namespace vp {

bool brushFill(HBRUSH h, const DC& dc, QBrush& out) {
    auto b = obj<Brush>(h, Kind::Brush);
    if (b && !b->pattern.isNull()) {
        QImage tile = b->pattern;
        if (b->monoPattern) {
            // A monochrome pattern takes the context's colours: 0 bits the text colour, 1 bits
            // the background colour, as a monochrome bitmap does when it is copied.
            QRgb fg = toQColor(dc.textColor).rgb(), bg = toQColor(dc.bkColor).rgb();
            for (int y = 0; y < tile.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(tile.scanLine(y));
                for (int x = 0; x < tile.width(); ++x)
                    row[x] = (row[x] & 0xffffff) ? bg : fg;
            }
        }
        out = QBrush(tile);
        return true;
    }
    QColor c;
    if (!brushColor(h, c))
        return false;
    out = QBrush(c);
    return true;
}

} // namespace vp

using namespace vp;

VP_API HBITMAP CreateBitmap(int cx, int cy, UINT planes, UINT bpp, const void* bits) {
    if (cx <= 0 || cy <= 0 || planes != 1 || (bpp != 1 && bpp != 32) ||
        (long long)cx * cy > (1LL << 28))
        return nullptr;
    ensureInitialized();
    auto b = std::make_shared<Bitmap>();
    b->image = QImage(cx, cy, QImage::Format_RGB32);
    b->image.fill(Qt::black);
    if (bits) {
        auto* src = static_cast<const BYTE*>(bits);
        // Rows of the bits are padded to 16 bits, as on Windows; the first pixel is the top
        // left one, the highest bit of a byte the leftmost pixel.
        size_t stride = bpp == 1 ? (size_t)((cx + 15) / 16) * 2 : (size_t)cx * 4;
        for (int y = 0; y < cy; ++y) {
            auto* row = reinterpret_cast<QRgb*>(b->image.scanLine(y));
            const BYTE* s = src + stride * (size_t)y;
            for (int x = 0; x < cx; ++x) {
                if (bpp == 1) {
                    row[x] = (s[x / 8] & (0x80 >> (x % 8))) ? 0xffffffffu : 0xff000000u;
                } else {
                    DWORD v;
                    memcpy(&v, s + 4 * x, 4); // B, G, R, unused
                    row[x] = 0xff000000u | (v & 0xffffff);
                }
            }
        }
    }
    b->mono = bpp == 1;
    return static_cast<HBITMAP>(handles().add(b));
}

VP_API HBRUSH CreatePatternBrush(HBITMAP hbm) {
    auto bm = obj<Bitmap>(hbm, Kind::Bitmap);
    if (!bm || bm->image.isNull())
        return nullptr;
    auto b = std::make_shared<Brush>();
    // The brush keeps a copy: the bitmap may be deleted while the brush lives, as on Windows.
    b->pattern = bm->image.copy();
    b->monoPattern = bm->mono;
    return static_cast<HBRUSH>(handles().add(b));
}
