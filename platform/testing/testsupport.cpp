// Test support (vp_test.h): input through Qt's event path, what a window shows, live handles.
#include "layer.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cstring>

using namespace vptesting;

namespace {
// The Qt widget under a point of the window's client area, and the point in its coordinates.
QWidget* widgetAt(HWND h, int x, int y, QPoint& local, QPoint& global) {
    auto w = uiWindow(h);
    if (!w)
        return nullptr;
    POINT p{x, y};
    ClientToScreen(h, &p);
    global = QPoint(p.x, p.y);
    HWND top = topLevelOf(h);
    auto tw = wnd(top);
    if (!tw || !tw->frame)
        return nullptr;
    QWidget* frame = tw->frame;
    QPoint inFrame = frame->mapFromGlobal(global);
    QWidget* target = frame->childAt(inFrame);
    if (!target || target == tw->frame->overlay())
        target = tw->widget ? static_cast<QWidget*>(tw->widget) : frame;
    local = target->mapFromGlobal(global);
    return target;
}

Qt::MouseButton qtButton(UINT b) {
    return b == VP_BUTTON_RIGHT ? Qt::RightButton : Qt::LeftButton;
}

Qt::KeyboardModifiers qtModifiers(UINT m) {
    Qt::KeyboardModifiers q;
    if (m & VP_MOD_SHIFT)
        q |= Qt::ShiftModifier;
    if (m & VP_MOD_CTRL)
        q |= Qt::ControlModifier;
    if (m & VP_MOD_ALT)
        q |= Qt::AltModifier;
    return q;
}

BOOL sendMouse(HWND h, int x, int y, QEvent::Type type, Qt::MouseButton button,
               Qt::MouseButtons held, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QPoint local, global;
    QWidget* target = widgetAt(h, x, y, local, global);
    if (!target)
        return FALSE;
    // A window holding the capture gets the events wherever they are (Qt's grab).
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        target = grabber;
        local = target->mapFromGlobal(global);
    }
    QMouseEvent e(type, QPointF(local), QPointF(local), QPointF(global), button, held, mods);
    QCoreApplication::sendEvent(target, &e);
    return TRUE;
}
} // namespace

VP_API BOOL VpMouseMove(HWND h, int x, int y, UINT held) {
    Qt::MouseButtons b;
    if (held & VP_BUTTON_LEFT)
        b |= Qt::LeftButton;
    if (held & VP_BUTTON_RIGHT)
        b |= Qt::RightButton;
    return sendMouse(h, x, y, QEvent::MouseMove, Qt::NoButton, b);
}
VP_API BOOL VpMouseDown(HWND h, int x, int y, UINT button) {
    return sendMouse(h, x, y, QEvent::MouseButtonPress, qtButton(button), qtButton(button));
}
VP_API BOOL VpMouseUp(HWND h, int x, int y, UINT button) {
    return sendMouse(h, x, y, QEvent::MouseButtonRelease, qtButton(button), Qt::NoButton);
}
VP_API BOOL VpMouseClick(HWND h, int x, int y, UINT button) {
    return VpMouseDown(h, x, y, button) && VpMouseUp(h, x, y, button);
}
VP_API BOOL VpMouseDoubleClick(HWND h, int x, int y, UINT button) {
    return VpMouseClick(h, x, y, button) &&
           sendMouse(h, x, y, QEvent::MouseButtonDblClick, qtButton(button), qtButton(button)) &&
           VpMouseUp(h, x, y, button);
}

// Through the top-level window's QWindow, as the window system delivers a wheel: Qt gives it to
// the widget under the pointer.
VP_API BOOL VpMouseWheel(HWND h, int x, int y, int delta, UINT modifiers) {
    if (!uiWindow(h))
        return FALSE;
    auto tw = wnd(topLevelOf(h));
    QWindow* window = tw && tw->frame ? tw->frame->windowHandle() : nullptr;
    if (!window)
        return FALSE;
    POINT p{x, y};
    ClientToScreen(h, &p);
    const QPointF global(p.x, p.y);
    const QPointF local = global - QPointF(window->mapToGlobal(QPoint(0, 0)));
    QWheelEvent e(local, global, QPoint(), QPoint(0, delta), Qt::NoButton, qtModifiers(modifiers),
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &e);
    return TRUE;
}

// Through the top-level window's QWindow, as the window system delivers it: there the
// position may lie between logical pixels.
VP_API BOOL VpMouseClickAtDevicePixel(HWND h, int x, int y, UINT button) {
    if (!uiWindow(h) || x < 0 || y < 0)
        return FALSE;
    auto tw = wnd(topLevelOf(h));
    QWindow* window = tw && tw->frame ? tw->frame->windowHandle() : nullptr;
    if (!window)
        return FALSE;
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    const double scale = deviceScale();
    const QPointF global(origin.x + x / scale, origin.y + y / scale);
    const QPointF local = global - QPointF(window->mapToGlobal(QPoint(0, 0)));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, local, local, global, qtButton(button),
                      type == QEvent::MouseButtonPress ? qtButton(button) : Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(window, &e);
    }
    return TRUE;
}

VP_API BOOL VpMouseClickEx(HWND h, int x, int y, UINT button, UINT modifiers) {
    Qt::KeyboardModifiers m = qtModifiers(modifiers);
    return sendMouse(h, x, y, QEvent::MouseButtonPress, qtButton(button), qtButton(button), m) &&
           sendMouse(h, x, y, QEvent::MouseButtonRelease, qtButton(button), Qt::NoButton, m);
}

// Qt's own entry for a key from the window system (exported by QtGui, declared for its test
// library): the key goes the whole way a real one goes, shortcuts and their override query
// first, then to the focus widget of the window.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);

namespace {
// The window the window system gives a key to: the open popup menu, which grabs the keyboard,
// else the top-level window.
QWindow* keyWindow(HWND h) {
    auto tw = uiWindow(topLevelOf(h));
    if (!tw || !tw->frame)
        return nullptr;
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->windowHandle();
    return tw->frame->windowHandle();
}

// What the key types on a US layout, unshifted.
QString vkText(UINT vk) {
    static const std::pair<UINT, char> punctuation[] = {
        {VK_OEM_COMMA, ','}, {VK_OEM_PERIOD, '.'}, {VK_OEM_PLUS, '='}, {VK_OEM_MINUS, '-'},
        {VK_OEM_4, '['},     {VK_OEM_6, ']'},      {VK_OEM_1, ';'},    {VK_OEM_2, '/'},
        {VK_OEM_3, '`'},     {VK_OEM_5, '\\'},     {VK_OEM_7, '\''},   {VK_ADD, '+'},
        {VK_SUBTRACT, '-'},  {VK_MULTIPLY, '*'},   {VK_DIVIDE, '/'},   {VK_DECIMAL, '.'},
    };
    for (auto [v, c] : punctuation)
        if (v == vk)
            return QString(QChar(c));
    return (vk >= 'A' && vk <= 'Z')                 ? QString(QChar((char)(vk - 'A' + 'a')))
           : (vk >= '0' && vk <= '9')               ? QString(QChar((char)vk))
           : (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) ? QString(QChar((char)('0' + vk - VK_NUMPAD0)))
           : vk == VK_RETURN                        ? QString("\r")
           : vk == VK_ESCAPE                        ? QString(QChar(0x1b))
           : vk == VK_SPACE                         ? QString(" ")
                                                    : QString();
}

// The keypad's keys are Qt's keys with the keypad modifier.
int keypadKey(UINT vk) {
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return Qt::Key_0 + (int)(vk - VK_NUMPAD0);
    switch (vk) {
    case VK_ADD:
        return Qt::Key_Plus;
    case VK_SUBTRACT:
        return Qt::Key_Minus;
    case VK_MULTIPLY:
        return Qt::Key_Asterisk;
    case VK_DIVIDE:
        return Qt::Key_Slash;
    case VK_DECIMAL:
        return Qt::Key_Period;
    default:
        return 0;
    }
}

// The window is looked up again for the release: the press may have opened or closed a popup,
// and the release goes where the keyboard is then.
BOOL sendKey(HWND h, QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text) {
    QWindow* target = keyWindow(h);
    if (!target || !key)
        return FALSE;
    qt_handleKeyEvent(target, type, key, mods, text, false, 1);
    return TRUE;
}
} // namespace

VP_API BOOL VpKeyPress(HWND h, UINT vk) {
    return VpKeyPressEx(h, vk, 0);
}

VP_API BOOL VpKeyPressEx(HWND h, UINT vk, UINT modifiers) {
    int key = qtKeyFromVk(vk);
    Qt::KeyboardModifiers m = qtModifiers(modifiers);
    if (int k = keypadKey(vk)) {
        key = k;
        m |= Qt::KeypadModifier;
    }
    QString text = modifiers & (VP_MOD_CTRL | VP_MOD_ALT) ? QString() : vkText(vk);
    return sendKey(h, QEvent::KeyPress, key, m, text) &&
           sendKey(h, QEvent::KeyRelease, key, m, text);
}

// A modifier key's own events carry the state before them, as X11 reports it (Qt's modifiers()
// then shows the key itself held on its press): the press without it, the release with it.
VP_API BOOL VpKeyDown(HWND h, UINT vk, UINT mods) {
    Qt::KeyboardModifiers m = qtModifiers(mods);
    if (vk == VK_MENU)
        m &= ~Qt::AltModifier;
    return sendKey(h, QEvent::KeyPress, qtKeyFromVk(vk), m,
                   mods & (VP_MOD_CTRL | VP_MOD_ALT) ? QString() : vkText(vk));
}

VP_API BOOL VpKeyUp(HWND h, UINT vk, UINT mods) {
    Qt::KeyboardModifiers m = qtModifiers(mods);
    if (vk == VK_MENU)
        m |= Qt::AltModifier;
    return sendKey(h, QEvent::KeyRelease, qtKeyFromVk(vk), m,
                   mods & (VP_MOD_CTRL | VP_MOD_ALT) ? QString() : vkText(vk));
}

VP_API BOOL VpKeyPressChar(HWND h, LPCSTR utf8, UINT mods) {
    QString text = QString::fromUtf8(utf8 ? utf8 : "");
    if (text.size() != 1)
        return FALSE;
    // The key symbol of a letter is its capital, as Qt names keys (Qt::Key_A, 0x424 for Ф).
    int key = (int)text.at(0).toUpper().unicode();
    Qt::KeyboardModifiers m = qtModifiers(mods);
    return sendKey(h, QEvent::KeyPress, key, m, text) &&
           sendKey(h, QEvent::KeyRelease, key, m, text);
}

VP_API BOOL VpKeyPressKeycode(HWND h, UINT keycode, LPCSTR utf8, UINT mods) {
    QWindow* target = keyWindow(h);
    QString text = QString::fromUtf8(utf8 ? utf8 : "");
    if (!target || keycode == 0 || keycode > 255)
        return FALSE;
    // The key symbol a layout gives it: its character's capital, as Qt names keys.
    int key = text.isEmpty() ? Qt::Key_unknown : (int)text.at(0).toUpper().unicode();
    Qt::KeyboardModifiers m = qtModifiers(mods);
    for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(t, key, m, keycode, 0, 0, text);
        QCoreApplication::sendEvent(target, &e);
    }
    return TRUE;
}

VP_API BOOL VpKeyPressToModal(UINT vk) {
    QWidget* target = QApplication::activeModalWidget();
    int key = qtKeyFromVk(vk);
    if (!target || !key)
        return FALSE;
    if (QWidget* f = target->focusWidget())
        target = f;
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &up);
    return TRUE;
}

VP_API int VpGetFileDialogFilters(LPSTR buf, int n) {
    auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dlg)
        return -1;
    // What the user sees is the file type list, not the strings the dialog was given.
    QStringList shown;
    if (auto* combo = dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
    QByteArray text;
    for (const QString& s : shown)
        text += s.toUtf8() + '\n';
    if (buf && n > 0) {
        int len = std::min(n - 1, (int)text.size());
        memcpy(buf, text.constData(), (size_t)len);
        buf[len] = '\0';
    }
    return (int)text.size();
}

static void copyText(const QString& s, LPSTR buf, int n) {
    if (!buf || n <= 0)
        return;
    QByteArray b = s.toUtf8();
    int len = std::min(n - 1, (int)b.size());
    memcpy(buf, b.constData(), (size_t)len);
    buf[len] = '\0';
}

VP_API BOOL VpGetMenuSelection(HWND h, LPSTR bar, int cbBar, LPSTR item, int cbItem) {
    copyText(QString(), bar, cbBar);
    copyText(QString(), item, cbItem);
    auto w = uiWindow(topLevelOf(h));
    if (!w || !w->frame)
        return FALSE;
    if (QMenuBar* mb = w->frame->menuBar())
        if (QAction* a = mb->activeAction())
            copyText(a->text(), bar, cbBar);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!popup)
        return FALSE;
    if (QAction* a = popup->activeAction())
        copyText(a->text(), item, cbItem);
    return TRUE;
}

VP_API BOOL VpCloseBox(HWND h) {
    auto w = uiWindow(topLevelOf(h));
    if (!w || !w->frame)
        return FALSE;
    // What the window manager does: ask the Qt window to close.
    w->frame->close();
    return TRUE;
}

VP_API BOOL VpClickMenuItem(HWND h, UINT id) {
    auto w = uiWindow(topLevelOf(h));
    if (!w || !w->frame || !w->frame->menuBar() || !w->menu)
        return FALSE;
    auto actions = w->frame->menuBar()->actions();
    // Find the bar's popup holding the command, by our own menu model.
    auto bar = menuOf(w->menu);
    if (!bar)
        return FALSE;
    int ai = 0;
    for (auto& item : bar->items) {
        if (item.flags & MF_SEPARATOR)
            continue;
        QAction* barAction = ai < actions.size() ? actions[ai] : nullptr;
        ++ai;
        if (!barAction || !item.sub || !barAction->menu())
            continue;
        auto sub = menuOf(item.sub);
        if (!sub)
            continue;
        for (size_t i = 0; i < sub->items.size(); ++i) {
            if (sub->items[i].id != id || (sub->items[i].flags & (MF_POPUP | MF_SEPARATOR)))
                continue;
            QMenu* qm = barAction->menu();
            emit qm->aboutToShow(); // what opening the popup does: WM_INITMENUPOPUP first
            QAction* a = qm->actions().value((int)i);
            if (!a || !a->isEnabled()) {
                emit qm->aboutToHide();
                return FALSE;
            }
            a->trigger();
            emit qm->aboutToHide();
            return TRUE;
        }
    }
    return FALSE;
}

static void compose(HWND h, QPainter& p, QPoint at) {
    auto w = wnd(h);
    if (!w || !(w->style & WS_VISIBLE))
        return;
    {
        std::lock_guard lock(w->lock);
        p.drawImage(at, w->surface);
    }
    QPoint client = at + w->clientOrigin;
    for (HWND c : w->children) {
        auto cw = wnd(c);
        if (cw)
            compose(c, p, client + QPoint(cw->rcWindow.left, cw->rcWindow.top));
    }
}

static QImage shown(HWND h) {
    auto w = uiWindow(h);
    if (!w)
        return {};
    QSize size;
    qreal ratio = 1;
    {
        std::lock_guard lock(w->lock);
        size = w->surface.size();
        ratio = w->surface.devicePixelRatio();
    }
    // Device pixels, as the screen shows them.
    QImage img(size, QImage::Format_RGB32);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::black);
    QPainter p(&img);
    bool visible = w->style & WS_VISIBLE;
    w->style |= WS_VISIBLE;
    compose(h, p, QPoint(0, 0));
    if (!visible)
        w->style &= ~WS_VISIBLE;
    std::lock_guard lock(w->lock);
    if (w->isTopLevel() && w->overlayUsed) {
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.drawImage(0, 0, w->overlay);
    }
    return img;
}

VP_API BOOL VpGetWindowPixels(HWND h, void* bgra, int cb, int* pcx, int* pcy) {
    QImage img = shown(h);
    if (img.isNull())
        return FALSE;
    if (pcx)
        *pcx = img.width();
    if (pcy)
        *pcy = img.height();
    long long need = (long long)img.width() * img.height() * 4;
    if (!bgra || cb < need)
        return FALSE;
    for (int y = 0; y < img.height(); ++y)
        memcpy(static_cast<char*>(bgra) + (size_t)y * (size_t)img.width() * 4, img.constScanLine(y),
               (size_t)img.width() * 4);
    return TRUE;
}

// Read from the top-level window's composed picture, so that siblings above and the overlay
// count, as they do on the screen; a window that is not shown is read on its own.
VP_API COLORREF VpGetClientPixel(HWND h, int x, int y) {
    auto w = uiWindow(h);
    if (!w)
        return (COLORREF)-1;
    HWND top = topLevelOf(h);
    bool composed = top != h && IsWindowVisible(h);
    QImage img = shown(composed ? top : h);
    QPoint p = w->clientOrigin + QPoint(x, y);
    if (composed) {
        POINT a{x, y}, b{0, 0};
        ClientToScreen(h, &a);
        ClientToScreen(top, &b);
        p = QPoint(a.x - b.x, a.y - b.y);
        if (x < 0 || y < 0 || x >= w->clientCache.right || y >= w->clientCache.bottom)
            return (COLORREF)-1;
    }
    if (!logicalRect(img).contains(p))
        return (COLORREF)-1;
    QRgb c = img.pixel(p * (int)img.devicePixelRatio());
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

VP_API int VpLiveHandleCount(void) {
    return layer().liveHandles();
}

// A drop as a file manager makes it: a text/uri-list of file URIs with the paths' bytes
// percent-encoded, given through Qt's drag events to the widget under the point that takes
// drops (Qt passes over widgets that do not to their parents).
VP_API BOOL VpDropFiles(HWND h, int x, int y, const char* const* paths, int count) {
    QPoint local, global;
    QWidget* target = widgetAt(h, x, y, local, global);
    while (target && !target->acceptDrops() && !target->isWindow())
        target = target->parentWidget();
    if (!target || !target->acceptDrops() || !paths || count <= 0)
        return FALSE;
    QByteArray list;
    for (int i = 0; i < count; ++i) {
        if (!paths[i])
            continue;
        list += "file://" + QByteArray(paths[i]).toPercentEncoding("/") + "\r\n";
    }
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), list);
    QPointF at = target->mapFromGlobal(QPointF(global));
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return FALSE;
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}
