// Icons, cursors and bitmaps (from resources and files), the cursor shown, and resources as
// raw bytes.
#include "gdi.h"
#include "testhooks.h"
#include "widgets.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cstring>

namespace vp {

// Pictures and cursors come from numbered resources, files or Qt's own style and shapes, and end
// up as Icon or Bitmap objects behind handles. LoadImageA reads files itself and passes resource
// requests on to LoadBitmapA, LoadIconA and LoadCursorA; the last two cache by number and share
// their results, while bitmaps are made anew on each call. SetCursor records the current handle in
// g_cursor and, on the UI thread, applies it to the program's top-level frames through
// setQtCursor.
void setQtCursor(HCURSOR c, QWidget* w) {
    auto cur = handles().get<Icon>(c, Kind::Cursor);
    if (!w)
        return;
    // A null or unknown handle takes the widget's own cursor away, so Qt's default shows rather
    // than none.
    if (!cur) {
        w->unsetCursor();
        return;
    }
    // A standard shape wins over a picture. A picture gets no explicit hot spot, so Qt puts it at
    // the centre.
    if (cur->cursorShape >= 0)
        w->setCursor(QCursor((Qt::CursorShape)cur->cursorShape));
    else
        w->setCursor(QCursor(QPixmap::fromImage(cur->image)));
}

} // namespace vp

using namespace vp;

// ---- icons, cursors, bitmaps ----
static HICON iconFromImage(const QImage& img, Kind k, bool shared) {
    auto ic = std::make_shared<Icon>(k);
    ic->image = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ic->shared = shared;
    // Shared pictures are handed to several callers, so DeleteObject must leave them in place.
    ic->permanent = shared;
    return static_cast<HICON>(handles().add(ic));
}

VP_API BOOL DrawIcon(HDC hdc, int x, int y, HICON h) {
    auto dc = dcOf(hdc);
    // Looked up as an icon, so a cursor's handle is refused although both use the same class.
    auto ic = handles().get<Icon>(h, Kind::Icon);
    if (!dc || !ic)
        return FALSE;
    withTarget(*dc, [&](QImage& img, QPoint o, QRect clip) {
        QPainter p(&img);
        p.setClipRect(clip);
        // Drawn at 32 x 32 whatever the picture's own size, scaling where it differs.
        p.drawImage(QRect(x + o.x(), y + o.y(), 32, 32), ic->image);
    });
    return TRUE;
}

VP_API HICON LoadIconA(HINSTANCE, LPCSTR name) {
    if (!ensureInitialized() || !IS_INTRESOURCE(name))
        return nullptr;
    UINT id = (UINT)(ULONG_PTR)name;
    static std::map<UINT, HICON> cache; // icons from resources are shared, as on Windows
    // A cached handle counts only while it still names an object; otherwise the icon is loaded
    // again and the entry replaced.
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
        // Reached when no resource has this number, so a program's own icon takes precedence over
        // the system one. 32512, 32517 and 32518 fall through to the desktop icon.
        QStyle* s = QApplication::style();
        QIcon i = s->standardIcon(id == 32513   ? QStyle::SP_MessageBoxCritical
                                  : id == 32514 ? QStyle::SP_MessageBoxQuestion
                                  : id == 32515 ? QStyle::SP_MessageBoxWarning
                                  : id == 32516 ? QStyle::SP_MessageBoxInformation
                                                : QStyle::SP_DesktopIcon);
        img = i.pixmap(32, 32).toImage();
    }
    // Failures are not cached, so a later call tries again.
    if (img.isNull())
        return nullptr;
    HICON h = iconFromImage(img, Kind::Icon, true);
    cache[id] = h;
    return h;
}

VP_API HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) {
    if (!IS_INTRESOURCE(name))
        return nullptr;
    static std::mutex m;
    static std::map<UINT, HCURSOR> cache;
    // Held across look-up and creation, so threads asking for the same number get one handle.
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
    // Only the numbers above are known; the program's resources are not searched for cursors.
    default:
        return nullptr;
    }
    auto c = std::make_shared<Icon>(Kind::Cursor);
    // The shape alone describes this cursor and no picture is stored; setQtCursor tests the shape
    // first.
    c->cursorShape = shape;
    c->shared = true;
    c->permanent = true;
    HCURSOR h = static_cast<HCURSOR>(handles().add(c));
    cache[id] = h;
    return h;
}

namespace {
HCURSOR g_cursor = nullptr;
}
VP_API HCURSOR SetCursor(HCURSOR c) {
    // The previous handle is returned so that the caller can put it back later.
    HCURSOR old = g_cursor;
    g_cursor = c;
    // Qt widgets may be touched on the UI thread only. From another thread the handle is just
    // recorded, and the cursor on the screen does not change here.
    if (isUiThread()) {
        // The cursor shows over every window of the program.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<VpFrame*>(w))
                setQtCursor(c, w);
    }
    return old;
}

VP_API BOOL GetCursorPos(LPPOINT pt) {
    if (!pt)
        return FALSE;
    // The call runs itself again on the UI thread, where this test fails and the position is read.
    // The lambda uses the caller's pt, which has to stay valid until the result is back.
    if (!isUiThread()) // Qt's screens and ClipCursor's rectangle are the UI thread's
        return callOnUiThread([&] { return GetCursorPos(pt); });
    QPoint p = QCursor::pos();
    pt->x = p.x();
    pt->y = p.y();
    clampToClipCursor(*pt);
    return TRUE;
}

VP_API HBITMAP LoadBitmapA(HINSTANCE, LPCSTR name) {
    if (!ensureInitialized() || !IS_INTRESOURCE(name))
        return nullptr;
    const VP_RAWRESOURCE* r = findRawResource(2, (UINT)(ULONG_PTR)name);
    if (!r)
        return nullptr;
    QImage img = QImage::fromData(r->data, (int)r->size, "BMP");
    if (img.isNull())
        return nullptr;
    auto b = std::make_shared<Bitmap>();
    // The fixed 32-bit format drops any alpha and gives other code one pixel layout to deal with.
    b->image = img.convertToFormat(QImage::Format_RGB32);
    // Nothing is cached, so each call gives a new bitmap that the caller has to delete, as
    // ImageList_LoadImageA does.
    return static_cast<HBITMAP>(handles().add(b));
}

VP_API HANDLE LoadImageA(HINSTANCE inst, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    if (!ensureInitialized())
        return nullptr;
    if (flags & LR_LOADFROMFILE) {
        // A null name becomes an empty path, which loads nothing and so returns null.
        QImage img(QString::fromUtf8(name ? name : ""));
        if (img.isNull())
            return nullptr;
        // Scales only when both sizes are given, and to exactly that size, without keeping the
        // proportions.
        if (cx > 0 && cy > 0)
            img = img.scaled(cx, cy);
        if (type == IMAGE_BITMAP) {
            auto b = std::make_shared<Bitmap>();
            b->image = img.convertToFormat(QImage::Format_RGB32);
            return handles().add(b);
        }
        return iconFromImage(img, type == IMAGE_CURSOR ? Kind::Cursor : Kind::Icon, false);
    }
    // For resources the wanted size and the remaining flags are ignored: icons come as 32 x 32,
    // bitmaps in their own size.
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

HCURSOR vp::cursorSet() {
    // The handle last given to SetCursor from any thread, whether or not it was applied to the
    // windows.
    return g_cursor;
}
