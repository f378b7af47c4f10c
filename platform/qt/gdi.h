// What the backend's GDI files share: the stock objects, handle look-ups and the conversions
// between GDI and Qt values. gdi.cpp (contexts, objects), drawing.cpp, fonts.cpp
// (fonts and text) and images.cpp (icons, cursors, bitmaps, resources).
#pragma once

#include "backend.h"

#include <QBrush>
#include <QColor>
#include <QRect>

#include <memory>
#include <vector>

namespace vp {

extern std::vector<HGDIOBJ> g_stock; // indexed by the stock object number
void makeStockObjects();             // creates them on first use

template <class T> std::shared_ptr<T> obj(HGDIOBJ h, Kind k) {
    return handles().get<T>(h, k);
}
std::shared_ptr<DC> dcOf(HDC h);

QRect qrect(const RECT& r);
COLORREF fromQRgb(QRgb p);
// The brush's fill as a Qt colour; false for a hollow or unknown brush.
bool brushColor(HBRUSH h, QColor& out);
// The brush's fill for a context: a colour, or a pattern tile (in the context's colours when
// it is monochrome) to be drawn with the brush origin at the context's origin.
bool brushFill(HBRUSH h, const DC& dc, QBrush& out);

// Printer contexts (printing.cpp): their device capabilities, a picture drawn on the page at
// target (device units), and the end of a context whose document was never ended.
int printerCaps(const DC& dc, int index);
bool printImage(DC& dc, const QRect& target, const QImage& image);
void endPrinterDC(DC& dc);

} // namespace vp
