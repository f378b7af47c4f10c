// The pointer beyond SetCapture itself (window.cpp): the capture taken away by the system
// while a Qt popup or dialog shows or the program loses activation, and the confinement of
// the pointer to a screen rectangle (ClipCursor), which Qt does not have.
#include "backend.h"
#include "testhooks.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <optional>

namespace vp {

namespace {
std::optional<RECT> g_clip; // UI thread

// Installed while a window holds the capture: whatever takes the mouse away from our windows
// (a popup menu, a message box or file dialog, another program) ends the capture as on
// Windows, with WM_CAPTURECHANGED to the holder.
class CaptureWatch : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Show:
            if (auto* w = qobject_cast<QWidget*>(o);
                w && w->isWindow() && (w->windowType() == Qt::Popup || qobject_cast<QDialog*>(w)))
                lose();
            break;
        case QEvent::ApplicationDeactivate:
            lose();
            break;
        case QEvent::ApplicationStateChange:
            if (QGuiApplication::applicationState() != Qt::ApplicationActive)
                lose();
            break;
        default:
            break;
        }
        return false;
    }

private:
    static void lose() {
        if (GetCapture())
            ReleaseCapture();
    }
};
CaptureWatch* g_watch = nullptr;

bool realPointer() {
    // Only where the pointer can be moved by a program; the offscreen platform has none to
    // move, and Wayland does not let a client move it.
    return QGuiApplication::platformName() == QLatin1String("xcb");
}
} // namespace

void toolkit::watchCapture(bool held) {
    if (held && !g_watch) {
        g_watch = new CaptureWatch;
        qApp->installEventFilter(g_watch);
    } else if (!held && g_watch) {
        qApp->removeEventFilter(g_watch);
        delete g_watch;
        g_watch = nullptr;
    }
}

bool confinePointer(bool move, POINT& screen) {
    // Where the pointer was put back and the window system has not yet echoed it. Echoes may
    // come late, after the next move has put the pointer back elsewhere, so a few are kept.
    static std::deque<POINT> warps;
    if (move) {
        auto echo = std::find_if(warps.begin(), warps.end(), [&](const POINT& p) {
            return p.x == screen.x && p.y == screen.y;
        });
        if (echo != warps.end()) {
            // The move was reported already, when the pointer was put back.
            warps.erase(echo);
            return true;
        }
    }
    if (clampToClipCursor(screen) && move && realPointer()) {
        QCursor::setPos(screen.x, screen.y);
        warps.push_back(screen);
        if (warps.size() > 4)
            warps.pop_front(); // an echo that never came (the pointer was there already)
    }
    return false;
}

bool clampToClipCursor(POINT& pt) {
    if (!g_clip)
        return false;
    POINT was = pt;
    pt.x = std::clamp(pt.x, g_clip->left, std::max(g_clip->left, g_clip->right - 1));
    pt.y = std::clamp(pt.y, g_clip->top, std::max(g_clip->top, g_clip->bottom - 1));
    return pt.x != was.x || pt.y != was.y;
}

} // namespace vp

using namespace vp;

VP_API BOOL ClipCursor(const RECT* rc) {
    if (!isUiThread())
        return FALSE;
    if (!rc) {
        g_clip.reset();
        return TRUE;
    }
    RECT r = *rc;
    if (r.right < r.left)
        std::swap(r.left, r.right);
    if (r.bottom < r.top)
        std::swap(r.top, r.bottom);
    g_clip = r;
    QPoint now = QCursor::pos();
    POINT pt{now.x(), now.y()};
    confinePointer(true, pt); // a pointer outside goes in at once
    return TRUE;
}

const RECT* vp::clipCursorRect() {
    return g_clip ? &*g_clip : nullptr;
}
