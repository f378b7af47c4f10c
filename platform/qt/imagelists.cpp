// Image lists (strips of pictures with a mask colour, ImageList_*), and the toolkit's drawing
// of toolbar buttons and its tooltip (toolkit.h).
#include "backend.h"

#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cstring>

namespace vp {

// Pictures are cut from bitmap strips by addStrip, which makes the mask colour transparent and
// appends them to a list kept behind a handle. ImageList_LoadImageA and ImageList_AddMasked feed
// it, and drawButtons and ImageList_Draw later paint single pictures by index through withTarget.
// Sizes are in logical pixels: a picture may hold twice the pixels, with its device pixel ratio
// set so that it still takes up the same room. Pixels are copied into the list, so the source
// bitmap is not needed afterwards.
struct ImageList : Object {
    ImageList() : Object(Kind::ImageList) {}
    int cx = 16, cy = 16;
    std::vector<QImage> images; // ARGB32 premultiplied, the mask colour made transparent
};

static std::shared_ptr<ImageList> imageList(HIMAGELIST h) {
    return handles().get<ImageList>(h, Kind::ImageList);
}

// A strip of images il.cx x il.cy logical pixels, drawn at scale device pixels per logical one
// (a strip of the double-resolution variant of a bitmap resource has scale 2).
static int addStrip(ImageList& il, const QImage& strip, COLORREF mask, int scale = 1) {
    if (strip.isNull() || il.cx <= 0)
        return -1;
    // The new pictures are appended, so the old count is the index of the first one, which callers
    // get back.
    int first = (int)il.images.size();
    // The colour test below needs plain channel values, so premultiplying waits until the mask has
    // been applied.
    QImage src = strip.convertToFormat(QImage::Format_ARGB32);
    QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask));
    const int cx = il.cx * scale, cy = il.cy * scale;
    // Whole pictures are cut and a narrower rest is left out: a strip 50 wide with cx 16 gives
    // pictures at 0, 16 and 32 and drops the last 2 columns.
    for (int x = 0; x + cx <= src.width(); x += cx) {
        // A strip lower than cy gives lower pictures, without padding.
        QImage img = src.copy(x, 0, cx, std::min(cy, src.height()));
        // A 32 x 32 piece at scale 2 thus counts as 16 x 16 when it is drawn.
        img.setDevicePixelRatio(scale);
        if (mask != CLR_NONE)
            for (int y = 0; y < img.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int i = 0; i < img.width(); ++i)
                    if ((row[i] & 0xffffff) == (key & 0xffffff))
                        row[i] = 0;
            }
        il.images.push_back(img.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    return first;
}

} // namespace vp

using namespace vp;

bool vp::toolkit::imageListSize(HIMAGELIST h, SIZE& size) {
    auto il = imageList(h);
    if (!il)
        return false;
    size = SIZE{il->cx, il->cy};
    return true;
}

void vp::toolkit::drawButtons(HDC dc, HIMAGELIST images, const std::vector<ButtonLook>& buttons) {
    // May be null: the buttons then still get their pressed edges, only no pictures.
    auto il = imageList(images);
    auto dcObj = handles().get<DC>(dc, Kind::DC);
    if (!dcObj)
        return;
    withTarget(*dcObj, [&](QImage& img, QPoint o, QRect clip) {
        QPainter p(&img);
        p.setClipRect(clip);
        // Comes after setClipRect because the clip is already in image coordinates; translated
        // first, it would be shifted by the origin twice.
        p.translate(o);
        for (const ButtonLook& b : buttons) {
            // QRect's corner form includes its last pixel, RECT excludes it: a right edge of 24
            // becomes 23, so the edge lines below stay inside the button.
            QRect r(QPoint(b.rect.left, b.rect.top), QPoint(b.rect.right - 1, b.rect.bottom - 1));
            if (b.down) {
                if (b.checked)
                    p.fillRect(r.adjusted(1, 1, -1, -1), toQColor(sysColor(COLOR_3DLIGHT)));
                // Shadow at top and left, highlight at bottom and right, makes the button look
                // sunken. The highlight comes second and so owns the two corners the lines share.
                // A button that is not down has no edge.
                p.setPen(toQColor(sysColor(COLOR_BTNSHADOW)));
                p.drawLine(r.topLeft(), r.topRight());
                p.drawLine(r.topLeft(), r.bottomLeft());
                p.setPen(toQColor(sysColor(COLOR_BTNHIGHLIGHT)));
                p.drawLine(r.bottomLeft(), r.bottomRight());
                p.drawLine(r.topRight(), r.bottomRight());
            }
            if (!il || b.image < 0 || b.image >= (int)il->images.size())
                continue;
            const QImage& image = il->images[(size_t)b.image];
            // The logical size, so a double-resolution picture is centred like an ordinary one.
            const QSize size = image.deviceIndependentSize().toSize();
            // Centred, and moved by one pixel while down: a picture 16 wide in a button 24 wide
            // starts at 4, or at 5 when pressed.
            QPoint at(r.left() + (r.width() - size.width()) / 2 + (b.down ? 1 : 0),
                      r.top() + (r.height() - size.height()) / 2 + (b.down ? 1 : 0));
            if (b.enabled) {
                p.drawImage(at, image);
            } else {
                // Disabled: the picture's shape embossed, highlight below shadow.
                auto tint = [&](QColor c) {
                    // A copy that detaches when painted on, so the list's own picture keeps its
                    // colours.
                    QImage s = image;
                    QPainter sp(&s);
                    // SourceIn keeps the picture's alpha and replaces its colour, leaving a flat
                    // silhouette.
                    sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
                    sp.fillRect(s.rect(), c);
                    return s;
                };
                // The offset highlight goes first so that the shadow covers it where they overlap
                // and just its rim shows.
                p.drawImage(at + QPoint(1, 1), tint(toQColor(sysColor(COLOR_BTNHIGHLIGHT))));
                p.drawImage(at, tint(toQColor(sysColor(COLOR_BTNSHADOW))));
            }
        }
    });
}

void vp::toolkit::showToolTip(POINT screen, LPCSTR text) {
    // Qt hides the tip when the text is empty.
    QToolTip::showText(QPoint(screen.x, screen.y), QString::fromUtf8(text));
}

void vp::toolkit::hideToolTip() {
    QToolTip::hideText();
}

// The flags and the two counts are ignored: the list starts empty and grows as strips are added.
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
    // The picture height is the bitmap's, while the caller gives the width; the number of pictures
    // follows from the strip's width.
    HIMAGELIST h = ImageList_Create(cx, b->image.height(), ILC_MASK, 0, 0);
    if (h) {
        // On a screen scaled by 2 or more, the bitmap's double-resolution variant, when there
        // is one of exactly twice the size, is what the list shows.
        QImage sharp;
        if (deviceScale() >= 2 && IS_INTRESOURCE(name))
            if (const VP_RAWRESOURCE* r = findRawResource(VP_RT_BITMAP_2X, (UINT)(ULONG_PTR)name))
                sharp = QImage::fromData(r->data, (int)r->size, "BMP");
        // A variant of any other size would be cut at the wrong places, as addStrip steps by 2 *
        // cx here; the ordinary bitmap is used then.
        if (!sharp.isNull() && sharp.size() == b->image.size() * 2)
            addStrip(*imageList(h), sharp, mask, 2);
        else
            addStrip(*imageList(h), b->image, mask);
    }
    DeleteObject(bmp);
    return h;
}

VP_API int ImageList_AddMasked(HIMAGELIST h, HBITMAP bmp, COLORREF mask) {
    auto il = imageList(h);
    auto b = handles().get<Bitmap>(bmp, Kind::Bitmap);
    if (!il || !b)
        return -1;
    // Added at scale 1, so one list can hold both ordinary and double-resolution pictures.
    return addStrip(*il, b->image, mask);
}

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
        // Drawn with its top left corner at the point given, at its logical size; masked pixels
        // let the background through.
        p.drawImage(QPoint(x, y) + o, il->images[(size_t)i]);
    });
    return TRUE;
}
