// The Qt part of a window: its widgets (a top-level window's frame, a child's widget), their
// geometry, visibility and input, and the backing surface other threads draw into.
#include "backend.h"
#include "widgets.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstring>

namespace vp {

namespace {
// The largest backing surface kept, in device pixels (8192 x 8192, 256 MiB): twice an 8K
// screen. A window beyond it has none, and drawing into it fails, rather than the program
// spending gigabytes and seconds on each resize.
constexpr qint64 kMaxSurfacePixels = qint64(8192) * 8192;

Window& qtPart(WindowRecord& w) {
    return static_cast<Window&>(w);
}
const Window& qtPart(const WindowRecord& w) {
    return static_cast<const Window&>(w);
}

} // namespace

Window::~Window() = default;

std::shared_ptr<Window> wnd(HWND h) {
    return handles().get<Window>(h, Kind::Window);
}
std::shared_ptr<Window> uiWindow(HWND h) {
    if (!isUiThread())
        return nullptr;
    return wnd(h);
}

std::shared_ptr<WindowRecord> toolkit::newWindow() {
    return std::make_shared<Window>();
}

void toolkit::createNative(WindowRecord& record) {
    Window& w = qtPart(record);
    if (!w.isTopLevel()) {
        auto parent = wnd(w.parent);
        w.widget = new VpWidget(w.hwnd, parent ? parent->widget : nullptr);
        return;
    }
    w.frame = new VpFrame(w.hwnd);
    w.widget = w.frame->client();
    showTitle(w);
}

void toolkit::showTitle(WindowRecord& record) {
    Window& w = qtPart(record);
    if (w.frame)
        w.frame->setWindowTitle(QString::fromUtf8(w.text.c_str()));
}

void toolkit::showIcon(WindowRecord& record, HICON h) {
    Window& w = qtPart(record);
    if (!w.frame)
        return;
    if (auto icon = handles().get<Icon>(h, Kind::Icon))
        w.frame->setWindowIcon(QIcon(QPixmap::fromImage(icon->image)));
}

void toolkit::dropNative(WindowRecord& record) {
    Window& w = qtPart(record);
    if (w.frame) {
        w.frame->detach();
        w.frame->deleteLater();
    } else if (w.widget) {
        w.widget->detach();
        w.widget->setParent(nullptr);
        w.widget->deleteLater();
    }
}

void toolkit::showNative(WindowRecord& record, bool show) {
    Window& w = qtPart(record);
    if (w.frame) {
        if (!show)
            w.frame->hide();
    } else if (w.widget) {
        w.widget->setVisible(show);
    }
}

void toolkit::applyShowState(WindowRecord& record, ShowState before) {
    Window& w = qtPart(record);
    if (w.frame)
        w.frame->applyShowState(w.showState, before);
}

bool toolkit::wasMaximizedBeforeMinimize(const WindowRecord& record) {
    const Window& w = qtPart(record);
    return w.frame && w.frame->wasMaximizedBeforeMinimize();
}

void toolkit::enableInput(WindowRecord& record, bool enabled) {
    Window& w = qtPart(record);
    if (w.frame)
        w.frame->setInputEnabled(enabled);
}

void toolkit::acceptDrops(WindowRecord& record, bool accept) {
    Window& w = qtPart(record);
    if (w.widget)
        w.widget->setAcceptDrops(accept);
}

void toolkit::focusNative(WindowRecord& record) {
    Window& w = qtPart(record);
    if (w.widget)
        w.widget->setFocus(Qt::OtherFocusReason);
}

void toolkit::grabPointer(WindowRecord& record, bool grab) {
    Window& w = qtPart(record);
    if (!w.widget)
        return;
    if (grab)
        w.widget->grabMouse();
    else
        w.widget->releaseMouse();
}

void toolkit::setFrameRect(WindowRecord& record, const RECT& r) {
    Window& w = qtPart(record);
    if (w.frame)
        w.frame->setFrameRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

bool toolkit::frameGeometry(const WindowRecord& record, RECT& window, RECT& client) {
    const Window& w = qtPart(record);
    if (!w.frame || !w.widget)
        return false;
    QRect fg = w.frame->frameGeometry();
    QPoint clientGlobal = w.widget->mapToGlobal(QPoint(0, 0));
    window = RECT{fg.left(), fg.top(), fg.left() + fg.width(), fg.top() + fg.height()};
    client = RECT{clientGlobal.x() - fg.left(), clientGlobal.y() - fg.top(),
                  clientGlobal.x() - fg.left() + w.widget->width(),
                  clientGlobal.y() - fg.top() + w.widget->height()};
    return true;
}

RECT toolkit::frameMargins() {
    QMargins m = VpFrame::decorationMargins();
    return RECT{m.left(), m.top(), m.right(), m.bottom()};
}

int toolkit::menuBarHeight() {
    return VpFrame::menuBarHeight();
}

void toolkit::restack(WindowRecord& record, Stack where, const WindowRecord* below) {
    Window& w = qtPart(record);
    if (!w.widget)
        return;
    switch (where) {
    case Stack::Top:
        w.widget->raise();
        break;
    case Stack::Bottom:
        w.widget->lower();
        break;
    case Stack::Below:
        if (below && qtPart(*below).widget)
            w.widget->stackUnder(qtPart(*below).widget);
        break;
    }
}

void toolkit::resizeSurface(WindowRecord& record) {
    Window& w = static_cast<Window&>(record);
    int cw = std::max<LONG>(0, w.rcClient.right - w.rcClient.left);
    int ch = std::max<LONG>(0, w.rcClient.bottom - w.rcClient.top);
    QSize size = w.isTopLevel() ? QSize(cw, ch)
                                : QSize(std::max<LONG>(0, w.rcWindow.right - w.rcWindow.left),
                                        std::max<LONG>(0, w.rcWindow.bottom - w.rcWindow.top));
    // The surface holds device pixels, scale x scale per logical one, so that text, lines and
    // images are drawn at the screen's resolution while GDI coordinates stay logical.
    const int scale = deviceScale();
    const QSize device = size * scale;
    std::lock_guard lock(w.lock);
    // The client area drawn so far, in the old surface's device pixels.
    const QRect oldClient(w.clientOrigin * scale,
                          QSize(w.clientCache.right, w.clientCache.bottom) * scale);
    w.clientCache = RECT{0, 0, cw, ch};
    w.clientOrigin = w.isTopLevel() ? QPoint(0, 0) : QPoint(w.rcClient.left, w.rcClient.top);
    if (qint64(device.width()) * device.height() > kMaxSurfacePixels) {
        w.surface = QImage();
        w.overlay = QImage();
    } else if (w.surface.size() != device) {
        QImage next(device, QImage::Format_RGB32);
        next.setDevicePixelRatio(scale);
        next.fill(toQColor(sysColor(COLOR_BTNFACE)));
        if (!w.surface.isNull() && !next.isNull()) {
            // Keep what the client area drew where it still fits, the window is repainted
            // anyway; not the old frame, whose edges would stay as lines inside a larger one.
            const QRect keep =
                oldClient.intersected(QRect(QPoint(0, 0), device)).intersected(w.surface.rect());
            for (int y = keep.top(); y <= keep.bottom(); ++y)
                memcpy(next.scanLine(y) + (size_t)keep.left() * 4,
                       w.surface.constScanLine(y) + (size_t)keep.left() * 4,
                       (size_t)keep.width() * 4);
        }
        w.surface = std::move(next);
        if (w.isTopLevel()) {
            w.overlay = QImage(device, QImage::Format_ARGB32_Premultiplied);
            w.overlay.setDevicePixelRatio(scale);
            w.overlay.fill(Qt::transparent);
        }
    }
}

void toolkit::placeNative(WindowRecord& record) {
    Window& w = static_cast<Window&>(record);
    if (w.isTopLevel() || !w.widget)
        return;
    auto parent = wnd(w.parent);
    QPoint origin = parent ? parent->clientOrigin : QPoint();
    if (parent && parent->isTopLevel())
        origin = QPoint(0, 0);
    w.widget->setGeometry(origin.x() + w.rcWindow.left, origin.y() + w.rcWindow.top,
                          w.rcWindow.right - w.rcWindow.left, w.rcWindow.bottom - w.rcWindow.top);
}

} // namespace vp

using namespace vp;

// Any thread, as GetClientRect: the scale of the window's surface, read under its lock.
VP_API UINT GetDpiForWindow(HWND h) {
    auto w = wnd(h);
    if (!w)
        return 0;
    std::lock_guard lock(w->lock);
    const int scale = w->surface.isNull() ? deviceScale() : (int)w->surface.devicePixelRatio();
    return (UINT)(kLogicalDpi * scale);
}
