// The Qt backend's shared state: window records, GDI objects, device contexts, the message
// queue. Internal to libvimbra-platform; the only place besides platform/qt/*.cpp that sees Qt.
#pragma once

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "dialogs.h"
#include "handles.h"
#include "internal.h"
#include "routing.h"
#include "toolkit.h"
#include "window.h"
#include "winapi.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace vp {

class VpWidget;
class VpFrame;

// The Qt backend's part of a window.
struct Window : WindowRecord {
    ~Window() override;

    // UI thread. A top-level window has a frame (the Qt top-level widget with the menu bar)
    // and its widget is the client area; a child's widget covers its window rect.
    QPointer<VpWidget> widget;
    QPointer<VpFrame> frame;

    // Under `lock`: the backing surface (window rect; for a top-level window the client area),
    // the client area's origin in the surface, and the overlay (top-level windows).
    QImage surface;
    QPoint clientOrigin;
    QImage overlay;
    bool overlayUsed = false;

    QRect clientInSurface() const {
        return QRect(clientOrigin.x(), clientOrigin.y(), rcClient.right - rcClient.left,
                     rcClient.bottom - rcClient.top);
    }
};

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    COLORREF color = 0;
    bool hollow = false;
    int sysColor = -1;
    QImage pattern;           // pattern brushes: the tile, RGB32
    bool monoPattern = false; // from a monochrome bitmap: drawn in the context's colours
};
struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};
struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONTA lf{};
    QFont qfont;
};
struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    QImage image; // Format_RGB32
    int selectedIn = 0;
    bool mono = false; // made with 1 bit per pixel: black and white
};
struct Icon : Object {
    explicit Icon(Kind k = Kind::Icon) : Object(k) {}
    QImage image;         // ARGB32 premultiplied
    int cursorShape = -1; // cursors: a Qt::CursorShape
    bool shared = false;  // loaded from resources: DestroyIcon keeps it
};
struct PrintJob; // printing.cpp

struct DC : Object {
    DC() : Object(Kind::DC) {}
    std::shared_ptr<Window> window; // a window's context; null for a memory context
    bool overlay = false;           // draws over the children (top-level overlay)
    bool unclippedParent = false;   // a top-level window's GetDC without WS_CLIPCHILDREN
    bool wholeWindow = false;       // GetWindowDC: the non-client area too
    bool paint = false;             // from BeginPaint
    QRect paintClip;                // client coordinates; null: no restriction
    std::shared_ptr<Bitmap> bitmap; // memory contexts: the selected bitmap
    HBITMAP hBitmap = nullptr;
    HBITMAP defaultBitmap = nullptr;
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    HFONT font = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xffffff;
    int bkMode = OPAQUE;
    POINT pos{};
    std::shared_ptr<PrintJob> printer; // a printer context's document
};

// The target of a drawing operation: the image, the origin of the DC's coordinates in it, and
// the clip rectangle in image coordinates. Runs f under the window's lock.
bool withTarget(DC& dc, const std::function<void(QImage&, QPoint, QRect)>& f);

// Device pixels per logical pixel of the windows' surfaces: Qt's device pixel ratio of the
// screens, a whole number, fixed when the layer starts. Any thread.
int deviceScale();
// Logical pixels per inch: 96 whatever the screen, whose DPI is in the device scale instead.
constexpr int kLogicalDpi = 96;
// A surface's size in logical pixels (its device size divided by its pixel ratio).
inline QRect logicalRect(const QImage& img) {
    return QRect(QPoint(0, 0), img.deviceIndependentSize().toSize());
}
// The backend's record of a window: null for a stale or other handle; uiWindow the same, and
// null off the UI thread.
std::shared_ptr<Window> wnd(HWND h);
std::shared_ptr<Window> uiWindow(HWND h);
QColor toQColor(COLORREF c);
std::shared_ptr<Font> fontObject(HFONT h);
QFont resolveFont(const LOGFONTA& lf);
HFONT defaultGuiFont();
void buildMenuBar(Window& w);
void syncMenuBar(HWND hwnd);
void setQtCursor(HCURSOR c, QWidget* w);
bool clampToClipCursor(POINT& screen); // into the ClipCursor rectangle; true when it moved
// A mouse event's screen point, clamped; a move that left the rectangle puts a real pointer
// back. True for the echo of that, which is no new position and is dropped.
bool confinePointer(bool move, POINT& screen);
UINT vkFromQtKey(int key);
int qtKeyFromVk(UINT vk);

} // namespace vp
