// Pattern brushes and bitmaps from bits for the classes, the halftone brush, and the drag
// figure (CDC::DrawDragRect) that a splitter draws while its bar is dragged.
#include "afx.h"

#include <algorithm>
#include <vector>

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
    return pBitmap && Attach(::CreatePatternBrush((HBITMAP)pBitmap->m_hObject));
}

BOOL CBitmap::CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits) {
    return Attach(::CreateBitmap(w, h, planes, bpp, bits));
}

CBrush* CDC::GetHalftoneBrush() {
    // Made once and kept for the process, as the drag figures of every window share it.
    static CBrush* brush = [] {
        static const WORD rows[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA,
                                     0x5555, 0xAAAA, 0x5555, 0xAAAA};
        CBitmap bits;
        auto* b = new CBrush;
        if (bits.CreateBitmap(8, 8, 1, 1, rows))
            b->CreatePatternBrush(&bits);
        return b;
    }();
    return brush;
}

namespace {
// The frame of r, t thick, as up to four rectangles; a frame as thick as the rectangle is the
// whole rectangle.
std::vector<RECT> frameOf(const RECT& r, SIZE t) {
    if (r.right <= r.left || r.bottom <= r.top)
        return {};
    RECT in{r.left + t.cx, r.top + t.cy, r.right - t.cx, r.bottom - t.cy};
    if (t.cx <= 0 && t.cy <= 0)
        return {};
    if (in.right <= in.left || in.bottom <= in.top)
        return {r};
    std::vector<RECT> parts;
    for (RECT p :
         {RECT{r.left, r.top, r.right, in.top}, RECT{r.left, in.bottom, r.right, r.bottom},
          RECT{r.left, in.top, in.left, in.bottom}, RECT{in.right, in.top, r.right, in.bottom}})
        if (p.right > p.left && p.bottom > p.top)
            parts.push_back(p);
    return parts;
}

bool inside(const std::vector<RECT>& parts, LONG x, LONG y) {
    for (const RECT& p : parts)
        if (x >= p.left && x < p.right && y >= p.top && y < p.bottom)
            return true;
    return false;
}

void invert(HDC dc, const std::vector<RECT>& parts) {
    for (const RECT& p : parts)
        ::PatBlt(dc, p.left, p.top, p.right - p.left, p.bottom - p.top, PATINVERT);
}

// The cells, between every edge of both frames, that lie in exactly one of them: inverting
// those moves the figure touching no pixel that stays as it was.
std::vector<RECT> difference(const std::vector<RECT>& a, const std::vector<RECT>& b) {
    std::vector<LONG> xs, ys;
    for (const auto* v : {&a, &b})
        for (const RECT& r : *v) {
            xs.insert(xs.end(), {r.left, r.right});
            ys.insert(ys.end(), {r.top, r.bottom});
        }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<RECT> out;
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            if (inside(a, xs[i], ys[j]) == inside(b, xs[i], ys[j]))
                continue;
            // Runs of cells in a row become one rectangle.
            if (!out.empty() && out.back().top == ys[j] && out.back().right == xs[i])
                out.back().right = xs[i + 1];
            else
                out.push_back(RECT{xs[i], ys[j], xs[i + 1], ys[j + 1]});
        }
    }
    return out;
}
} // namespace

void CDC::DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush* pBrush,
                       CBrush* pBrushLast) {
    if (!m_hDC || !lpRect)
        return;
    CBrush* brush = pBrush ? pBrush : GetHalftoneBrush();
    CBrush* brushLast = pBrushLast ? pBrushLast : brush;
    std::vector<RECT> now = frameOf(*lpRect, size);
    std::vector<RECT> last = lpRectLast ? frameOf(*lpRectLast, sizeLast) : std::vector<RECT>{};
    HGDIOBJ old = ::SelectObject(m_hDC, brush->m_hObject);
    if (brushLast->m_hObject == brush->m_hObject) {
        invert(m_hDC, difference(now, last));
    } else {
        // Two patterns do not cancel where the frames meet: remove the last one, then draw.
        ::SelectObject(m_hDC, brushLast->m_hObject);
        invert(m_hDC, last);
        ::SelectObject(m_hDC, brush->m_hObject);
        invert(m_hDC, now);
    }
    if (old)
        ::SelectObject(m_hDC, old);
}
