// The screens as monitors: which one a rectangle lies on, and each one's area. A screen's
// geometry is in the same device pixels as window rectangles.
#include "backend.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

// A monitor handle is its screen's place in the list plus one; screens come and go, so the
// handle is looked up afresh at each call.
QScreen* screenOf(HMONITOR h) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    const auto i = reinterpret_cast<uintptr_t>(h);
    return i >= 1 && i <= static_cast<uintptr_t>(screens.size()) ? screens[int(i - 1)] : nullptr;
}

HMONITOR handleOf(QScreen* s) {
    const int i = QGuiApplication::screens().indexOf(s);
    return i < 0 ? nullptr : reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(i + 1));
}

} // namespace

VP_API HMONITOR MonitorFromRect(LPCRECT lprc, DWORD dwFlags) {
    vp::ensureInitialized();
    if (!lprc)
        return nullptr;
    const QRect r(QPoint(lprc->left, lprc->top), QPoint(lprc->right - 1, lprc->bottom - 1));
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect common = s->geometry().intersected(r);
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > bestArea) {
            best = s;
            bestArea = area;
        }
    }
    if (best)
        return handleOf(best);
    if (dwFlags == MONITOR_DEFAULTTOPRIMARY)
        return handleOf(QGuiApplication::primaryScreen());
    if (dwFlags != MONITOR_DEFAULTTONEAREST)
        return nullptr;
    // The screen whose area is the fewest pixels away, across and down.
    qint64 bestDistance = -1;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        const qint64 dx = std::max({0, g.left() - r.right(), r.left() - g.right()});
        const qint64 dy = std::max({0, g.top() - r.bottom(), r.top() - g.bottom()});
        const qint64 distance = dx * dx + dy * dy;
        if (bestDistance < 0 || distance < bestDistance) {
            best = s;
            bestDistance = distance;
        }
    }
    return handleOf(best);
}

VP_API BOOL GetMonitorInfoA(HMONITOR hMonitor, LPMONITORINFO lpmi) {
    vp::ensureInitialized();
    QScreen* s = screenOf(hMonitor);
    if (!s || !lpmi || lpmi->cbSize < sizeof(MONITORINFO))
        return FALSE;
    const QRect g = s->geometry();
    const QRect w = s->availableGeometry();
    lpmi->rcMonitor = {g.left(), g.top(), g.right() + 1, g.bottom() + 1};
    lpmi->rcWork = {w.left(), w.top(), w.right() + 1, w.bottom() + 1};
    lpmi->dwFlags = s == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

RECT vp::toolkit::workArea() {
    const QScreen* s = QGuiApplication::primaryScreen();
    const QRect a = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
    return RECT{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
}
