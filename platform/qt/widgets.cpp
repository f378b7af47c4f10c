#include "widgets.h"

#include "keys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <cmath>

namespace vp {

namespace {
// The modifiers of the input last delivered, for keyState: a Qt event carries them, so
// synthesised events count as real ones do.
Qt::KeyboardModifiers g_modifiers;

UINT mouseKeyState(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
    UINT s = 0;
    if (b & Qt::LeftButton)
        s |= MK_LBUTTON;
    if (b & Qt::RightButton)
        s |= MK_RBUTTON;
    if (b & Qt::MiddleButton)
        s |= MK_MBUTTON;
    if (m & Qt::ShiftModifier)
        s |= MK_SHIFT;
    if (m & Qt::ControlModifier)
        s |= MK_CONTROL;
    return s;
}

// Where a mouse event at a screen point goes: the capture holder, else the window under it,
// passing over windows that answer HTTRANSPARENT and disabled children to their parents. None
// goes into a disabled top-level window, its children included (the owner of a modal dialog).
HWND mouseTarget(HWND h, POINT screen, LRESULT& hit) {
    if (HWND cap = GetCapture()) {
        hit = HTCLIENT;
        return cap;
    }
    if (!IsWindowEnabled(topLevelOf(h)))
        return nullptr;
    for (;;) {
        auto w = wnd(h);
        if (!w)
            return nullptr;
        if (!w->isTopLevel() && !(w->style & WS_DISABLED)) {
            hit = SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
            if (hit != HTTRANSPARENT)
                return h;
        } else if (!w->isTopLevel()) {
            hit = HTCLIENT;
        } else {
            if (w->style & WS_DISABLED)
                return nullptr;
            hit = SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
            return h;
        }
        h = w->parent;
    }
}
} // namespace

VpWidget::VpWidget(HWND h, QWidget* parent) : QWidget(parent), m_hwnd(h) {
    if (auto w = wnd(h))
        setAcceptDrops(w->exStyle & WS_EX_ACCEPTFILES);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void VpWidget::paintEvent(QPaintEvent* e) {
    auto w = wnd(m_hwnd);
    if (!w)
        return;
    QPainter p(this);
    std::lock_guard lock(w->lock);
    p.setClipRegion(e->region());
    p.drawImage(0, 0, w->surface);
}

void VpWidget::dragEnterEvent(QDragEnterEvent* e) {
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

// Files dropped from the shell arrive as WM_DROPFILES with a drop handle, as on Windows. A file
// manager sends file URIs (text/uri-list): their percent-encoded bytes are the path's bytes,
// whatever their encoding; a folder's trailing '/' goes, as the shell names folders without
// one. The names live until the message has been handled (DispatchMessageA frees them).
void VpWidget::dropEvent(QDropEvent* e) {
    if (!IsWindow(m_hwnd) || !e->mimeData()->hasUrls())
        return;
    auto d = std::make_shared<Drop>();
    for (const QUrl& u : e->mimeData()->urls()) {
        if (!u.isLocalFile() || (!u.host().isEmpty() && u.host() != QLatin1String("localhost")))
            continue;
        QByteArray path = QByteArray::fromPercentEncoding(u.path(QUrl::FullyEncoded).toLatin1());
        while (path.size() > 1 && path.endsWith('/'))
            path.chop(1);
        if (!path.isEmpty())
            d->files.emplace_back(path.constData(), (size_t)path.size());
    }
    if (d->files.empty())
        return;
    QPoint p = e->position().toPoint();
    auto w = wnd(m_hwnd);
    d->pt = POINT{p.x() - (w ? w->clientOrigin.x() : 0), p.y() - (w ? w->clientOrigin.y() : 0)};
    HDROP h = static_cast<HDROP>(handles().add(d));
    e->acceptProposedAction();
    if (!PostMessageA(m_hwnd, WM_DROPFILES, (WPARAM)h, 0))
        dragFinish(h);
}

// The mouse left the window: WM_MOUSELEAVE (on Windows only after TrackMouseEvent; here always,
// which tooltips and hover looks need and other windows ignore).
void VpWidget::leaveEvent(QEvent*) {
    if (IsWindow(m_hwnd) && !GetCapture())
        PostMessageA(m_hwnd, WM_MOUSELEAVE, 0, 0);
}

void VpWidget::resizeEvent(QResizeEvent*) {
    auto w = wnd(m_hwnd);
    if (w && w->isTopLevel())
        notifyTopLevelGeometry(*w);
}
void VpWidget::moveEvent(QMoveEvent*) {
    auto w = wnd(m_hwnd);
    if (w && w->isTopLevel())
        notifyTopLevelGeometry(*w);
}

namespace {
QPointF g_exactPointer{-1e9, -1e9}; // UI thread: the last position a window was given

class PointerTap : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (o->isWindowType())
                g_exactPointer = static_cast<QMouseEvent*>(e)->globalPosition();
            break;
        default:
            break;
        }
        return false;
    }
};
} // namespace

void installPointerTap() {
    qApp->installEventFilter(new PointerTap(qApp));
}

QPoint pointerPosition(const QMouseEvent& e) {
    QPointF g = e.globalPosition();
    // The widget's event is the window's, rounded: the window's says where in the pixel.
    if (g_exactPointer.toPoint() == g.toPoint())
        g = g_exactPointer;
    return QPoint((int)std::floor(g.x()), (int)std::floor(g.y()));
}

void VpWidget::deliverMouse(QMouseEvent* e) {
    e->accept();
    g_modifiers = e->modifiers();
    if (!IsWindow(m_hwnd))
        return;
    QPoint g = pointerPosition(*e);
    POINT screen{g.x(), g.y()};
    if (confinePointer(e->type() == QEvent::MouseMove, screen))
        return;
    // Qt chose the widget by the rounded position; the pixel the pointer is on may be another's.
    HWND from = m_hwnd;
    if (g != e->globalPosition().toPoint())
        if (QWidget* top = window()) {
            QWidget* under = top->childAt(top->mapFromGlobal(QPoint(screen.x, screen.y)));
            while (under && !dynamic_cast<VpWidget*>(under))
                under = under->parentWidget();
            if (auto* vw = dynamic_cast<VpWidget*>(under); vw && IsWindow(vw->hwnd()))
                from = vw->hwnd();
        }
    LRESULT hit = HTNOWHERE;
    HWND target = mouseTarget(from, screen, hit);
    if (!target)
        return;
    auto w = wnd(target);
    UINT msg = 0;
    bool client = hit == HTCLIENT;
    bool dbl = e->type() == QEvent::MouseButtonDblClick && w && (w->cls->style & CS_DBLCLKS);
    switch (e->type()) {
    case QEvent::MouseMove:
        msg = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (e->button() == Qt::LeftButton)
            msg = client ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN)
                         : (dbl ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN);
        else if (e->button() == Qt::RightButton && client)
            msg = dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
        else if (e->button() == Qt::MiddleButton && client)
            msg = WM_MBUTTONDOWN;
        break;
    case QEvent::MouseButtonRelease:
        if (e->button() == Qt::LeftButton)
            msg = client ? WM_LBUTTONUP : WM_NCLBUTTONUP;
        else if (e->button() == Qt::RightButton && client)
            msg = WM_RBUTTONUP;
        else if (e->button() == Qt::MiddleButton && client)
            msg = WM_MBUTTONUP;
        break;
    default:
        break;
    }
    if (!msg)
        return;
    if (!GetCapture() && (msg == WM_MOUSEMOVE || msg == WM_NCMOUSEMOVE || msg == WM_LBUTTONDOWN ||
                          msg == WM_RBUTTONDOWN)) {
        UINT cursorMsg = msg == WM_NCMOUSEMOVE ? WM_MOUSEMOVE : msg;
        SendMessageA(target, WM_SETCURSOR, (WPARAM)target, MAKELPARAM((WORD)(short)hit, cursorMsg));
    }
    MSG m{};
    m.hwnd = target;
    m.message = msg;
    m.pt = screen;
    if (client) {
        POINT p = screen;
        ScreenToClient(target, &p);
        m.wParam = mouseKeyState(e->buttons(), e->modifiers());
        m.lParam = MAKELPARAM((WORD)(short)p.x, (WORD)(short)p.y);
    } else {
        m.wParam = (WPARAM)hit;
        m.lParam = MAKELPARAM((WORD)(short)screen.x, (WORD)(short)screen.y);
    }
    postToQueue(m);
}

// The wheel turns what is under the pointer, as current desktops do (not the focus window, as
// Windows did before), found as a mouse message's window is; a child that does not take it
// passes it up (DefWindowProc).
void VpWidget::wheelEvent(QWheelEvent* e) {
    e->accept();
    g_modifiers = e->modifiers();
    if (!IsWindow(m_hwnd) || e->angleDelta().y() == 0)
        return;
    QPointF gf = e->globalPosition();
    QPoint g((int)std::floor(gf.x()), (int)std::floor(gf.y()));
    LRESULT hit = HTNOWHERE;
    HWND target = mouseTarget(m_hwnd, POINT{g.x(), g.y()}, hit);
    if (!target)
        return;
    MSG m{};
    m.hwnd = target;
    m.message = WM_MOUSEWHEEL;
    m.wParam =
        MAKEWPARAM(mouseKeyState(e->buttons(), e->modifiers()), (WORD)(short)e->angleDelta().y());
    m.lParam = MAKELPARAM((WORD)(short)g.x(), (WORD)(short)g.y());
    m.pt = POINT{g.x(), g.y()};
    postToQueue(m);
}

// F10 selects the menu bar as a lone Alt does (QMenuBar, told that the style navigates by Alt,
// watches its window for that): what it sees of a lone Alt is given to it.
static void selectMenuBar(HWND top) {
    auto w = wnd(top);
    if (!w || !w->frame)
        return;
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(w->frame, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(w->frame, &release);
}

// Keys go to the focus window when it lies in this top-level window, else to the top-level
// window itself. F10 goes to the menu bar, as on Windows.
static void routeKey(HWND from, QKeyEvent* e, bool down) {
    e->accept();
    g_modifiers = e->modifiers();
    HWND top = topLevelOf(from);
    if (!IsWindowEnabled(top)) // a modal window of its own is up
        return;
    auto tw = wnd(top);
    QMenuBar* bar = tw && tw->frame ? tw->frame->menuBar() : nullptr;
    if (e->key() == Qt::Key_F10 && !(e->modifiers() & ~Qt::KeypadModifier) && bar &&
        bar->isVisible()) {
        if (down && !e->isAutoRepeat())
            selectMenuBar(top);
        return;
    }
    // A key the selected menu bar did not take (a letter that is no mnemonic) stays there, as
    // on Windows, instead of reaching the window below.
    if (bar && bar->hasFocus())
        return;
    HWND target = GetFocus();
    if (!target || topLevelOf(target) != top)
        target = top;
    if (!IsWindow(target))
        return;
    UINT vk = vkFromKeyEvent(*e);
    if (!vk)
        return;
    bool alt = e->modifiers() & Qt::AltModifier;
    MSG m{};
    m.hwnd = target;
    m.message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    m.wParam = vk;
    unsigned code = e->nativeScanCode() & 0xFF;
    m.lParam = 1 | (code << 16) | (alt ? (1 << 29) : 0) | (down ? 0 : (3u << 30)) |
               (e->isAutoRepeat() ? (1u << 30) : 0);
    m.time = tickCount();
    if (down) {
        // What the layout typed, for TranslateMessage: the first code point of the text.
        QString text = e->text();
        char32_t ch = text.isEmpty() ? 0 : text.toUcs4().value(0);
        if (ch && ch != 0x7F)
            rememberTyped(vk, m.time, ch);
    }
    postToQueue(m);
}

void VpWidget::deliverKey(QKeyEvent* e, bool down) {
    routeKey(m_hwnd, e, down);
}

// A window takes no key from the shortcuts, so the menu bar's mnemonics (Alt+letter) work. The
// query is shown to the top-level frame too, where the menu bar watches for a lone Alt (Qt
// gives it to the focus widget only).
bool VpWidget::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        if (QWidget* top = window(); top != this)
            QCoreApplication::sendEvent(top, e);
        e->ignore();
        return true;
    }
    return QWidget::event(e);
}

VpOverlay::VpOverlay(HWND h, QWidget* parent) : QWidget(parent), m_hwnd(h) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void VpOverlay::paintEvent(QPaintEvent* e) {
    auto w = wnd(m_hwnd);
    if (!w)
        return;
    QPainter p(this);
    p.setClipRegion(e->region());
    std::lock_guard lock(w->lock);
    if (!w->overlayUsed)
        return;
    // The overlay holds a mask of inverted pixels: XOR-ing it inverts what lies below,
    // children included.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.drawImage(0, 0, w->overlay);
}

VpFrame::VpFrame(HWND h) : QWidget(nullptr), m_hwnd(h) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_client = new VpWidget(h, this);
    m_client->show();
    m_overlay = new VpOverlay(h, m_client);
    setFocusPolicy(Qt::StrongFocus);
}

void VpFrame::detach() {
    m_hwnd = nullptr;
    m_client->detach();
    m_overlay->detach();
}

void VpFrame::setMenuBar(QMenuBar* bar) {
    if (m_menuBar)
        m_menuBar->deleteLater();
    m_menuBar = bar;
    if (bar) {
        bar->setParent(this);
        bar->setEnabled(IsWindowEnabled(m_hwnd));
        bar->show();
    }
    layoutChildren();
}

void VpFrame::layoutChildren() {
    int mh = m_menuBar ? m_menuBar->sizeHint().height() : 0;
    if (m_menuBar)
        m_menuBar->setGeometry(0, 0, width(), mh);
    m_client->setGeometry(0, mh, width(), std::max(0, height() - mh));
    m_overlay->setGeometry(0, 0, m_client->width(), m_client->height());
    m_overlay->raise();
}

QMargins VpFrame::decorationMargins() {
    return QMargins();
}

int VpFrame::menuBarHeight() {
    static int h = [] {
        QMenuBar bar;
        bar.addMenu(QStringLiteral("&X"));
        return bar.sizeHint().height();
    }();
    return h;
}

void VpFrame::setFrameRect(const QRect& r) {
    QMargins m;
    if (isVisible()) {
        QRect fg = frameGeometry(), g = geometry();
        m = QMargins(g.left() - fg.left(), g.top() - fg.top(), fg.right() - g.right(),
                     fg.bottom() - g.bottom());
    }
    setGeometry(r.left() + m.left(), r.top() + m.top(),
                std::max(0, r.width() - m.left() - m.right()),
                std::max(0, r.height() - m.top() - m.bottom()));
    layoutChildren();
}

void VpFrame::applyShowState(ShowState now, ShowState before) {
    m_applyingState = true;
    if (now == ShowState::Minimized && before != ShowState::Minimized)
        m_maxBeforeMin = before == ShowState::Maximized;
    switch (now) {
    case ShowState::Maximized:
        showMaximized();
        break;
    case ShowState::Minimized:
        showMinimized();
        break;
    case ShowState::Normal:
        if (before == ShowState::Normal) {
            show();
        } else {
            showNormal();
            auto w = wnd(m_hwnd);
            if (w && before == ShowState::Maximized)
                setFrameRect(QRect(w->rcNormal.left, w->rcNormal.top,
                                   w->rcNormal.right - w->rcNormal.left,
                                   w->rcNormal.bottom - w->rcNormal.top));
        }
        break;
    }
    layoutChildren();
    m_applyingState = false;
}

void VpFrame::setInputEnabled(bool enabled) {
    // Not QWidget::setEnabled on the frame: Qt would disable the message boxes and file
    // dialogs parented to it too, the very windows that disabled it. Input to our own windows
    // is refused by the input path (WS_DISABLED); only the Qt menu bar needs telling.
    if (m_menuBar)
        m_menuBar->setEnabled(enabled);
}

void VpFrame::closeEvent(QCloseEvent* e) {
    // The close box asks; the window decides (WM_CLOSE, by default DestroyWindow).
    e->ignore();
    if (IsWindowEnabled(m_hwnd))
        PostMessageA(m_hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void VpFrame::resizeEvent(QResizeEvent*) {
    layoutChildren();
    if (auto w = wnd(m_hwnd))
        notifyTopLevelGeometry(*w);
}
void VpFrame::moveEvent(QMoveEvent*) {
    if (auto w = wnd(m_hwnd))
        notifyTopLevelGeometry(*w);
}

void VpFrame::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || m_applyingState)
        return;
    // The user (window manager) changed the state.
    auto w = wnd(m_hwnd);
    if (!w)
        return;
    ShowState s = (windowState() & Qt::WindowMinimized)   ? ShowState::Minimized
                  : (windowState() & Qt::WindowMaximized) ? ShowState::Maximized
                                                          : ShowState::Normal;
    if (s == w->showState)
        return;
    if (s == ShowState::Minimized)
        m_maxBeforeMin = w->showState == ShowState::Maximized;
    w->showState = s;
    sendSize(m_hwnd, *w);
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

void VpFrame::keyPressEvent(QKeyEvent* e) {
    routeKey(m_hwnd, e, true);
}
void VpFrame::keyReleaseEvent(QKeyEvent* e) {
    routeKey(m_hwnd, e, false);
}

namespace {
// Native key codes that are X11's and Wayland's (the Linux input code plus 8); other platforms
// number keys otherwise. Offscreen has none of its own, only those a test gives.
bool keycodesByPlace() {
    static const bool yes = [] {
        QString p = QGuiApplication::platformName();
        return p == QLatin1String("xcb") || p.startsWith(QLatin1String("wayland")) ||
               p == QLatin1String("offscreen");
    }();
    return yes;
}

// The keypad's keys as Num Lock makes them: digits and the decimal key while it is on, the
// movement keys (left to vkFromQtKey) while it is off; the operators either way.
UINT vkFromKeypadKey(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (UINT)(VK_NUMPAD0 + (key - Qt::Key_0));
    switch (key) {
    case Qt::Key_Plus:
        return VK_ADD;
    case Qt::Key_Minus:
        return VK_SUBTRACT;
    case Qt::Key_Asterisk:
        return VK_MULTIPLY;
    case Qt::Key_Slash:
        return VK_DIVIDE;
    case Qt::Key_Period:
    case Qt::Key_Comma: // the decimal key of layouts that write a decimal comma
        return VK_DECIMAL;
    default:
        return 0;
    }
}
} // namespace

UINT vkFromKeyEvent(const QKeyEvent& e) {
    if (e.modifiers() & Qt::KeypadModifier)
        if (UINT vk = vkFromKeypadKey(e.key()))
            return vk;
    if (e.nativeScanCode() && keycodesByPlace())
        if (UINT vk = vkFromKeycode(e.nativeScanCode()))
            return vk;
    return vkFromQtKey(e.key());
}

UINT vkFromQtKey(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return (UINT)('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (UINT)('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return (UINT)(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    // Without a key code (a key made up by a test) the symbol is all there is: the keys that
    // type these on a US layout, shifted or not.
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return VK_OEM_COMMA;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return VK_OEM_PERIOD;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return VK_OEM_PLUS;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return VK_OEM_MINUS;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return VK_OEM_4;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return VK_OEM_6;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return VK_OEM_1;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return VK_OEM_3;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return VK_OEM_5;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return VK_OEM_7;
    default:
        return 0;
    }
}

int qtKeyFromVk(UINT vk) {
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + (int)(vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + (int)(vk - '0');
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + (int)(vk - VK_F1);
    switch (vk) {
    case VK_RETURN:
        return Qt::Key_Return;
    case VK_ESCAPE:
        return Qt::Key_Escape;
    case VK_SPACE:
        return Qt::Key_Space;
    case VK_TAB:
        return Qt::Key_Tab;
    case VK_BACK:
        return Qt::Key_Backspace;
    case VK_DELETE:
        return Qt::Key_Delete;
    case VK_INSERT:
        return Qt::Key_Insert;
    case VK_LEFT:
        return Qt::Key_Left;
    case VK_RIGHT:
        return Qt::Key_Right;
    case VK_UP:
        return Qt::Key_Up;
    case VK_DOWN:
        return Qt::Key_Down;
    case VK_PRIOR:
        return Qt::Key_PageUp;
    case VK_NEXT:
        return Qt::Key_PageDown;
    case VK_HOME:
        return Qt::Key_Home;
    case VK_END:
        return Qt::Key_End;
    case VK_SHIFT:
        return Qt::Key_Shift;
    case VK_CONTROL:
        return Qt::Key_Control;
    case VK_MENU:
        return Qt::Key_Alt;
    case VK_OEM_COMMA:
        return Qt::Key_Comma;
    case VK_OEM_PERIOD:
        return Qt::Key_Period;
    case VK_OEM_PLUS:
        return Qt::Key_Equal;
    case VK_OEM_MINUS:
        return Qt::Key_Minus;
    case VK_OEM_4:
        return Qt::Key_BracketLeft;
    case VK_OEM_6:
        return Qt::Key_BracketRight;
    case VK_OEM_1:
        return Qt::Key_Semicolon;
    case VK_OEM_2:
        return Qt::Key_Slash;
    case VK_OEM_3:
        return Qt::Key_QuoteLeft;
    case VK_OEM_5:
        return Qt::Key_Backslash;
    case VK_OEM_7:
        return Qt::Key_Apostrophe;
    default:
        return 0;
    }
}

void runQtDialogModal(QDialog& dlg, HWND owner) {
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    bool finished = false;
    QObject::connect(&dlg, &QDialog::finished, [&](int) {
        finished = true;
        PostMessageA(nullptr, WM_NULL, 0, 0); // lets the loop below see it
    });
    dlg.setModal(true);
    dlg.show();
    MSG m;
    while (!finished && dlg.isVisible()) {
        if (!GetMessageA(&m, nullptr, 0, 0)) {
            PostQuitMessage((int)m.wParam);
            dlg.reject();
            break;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    if (ownerWasEnabled)
        EnableWindow(owner, TRUE);
}

} // namespace vp

SHORT vp::toolkit::keyState(int vk) {
    using namespace vp;
    Qt::KeyboardModifier m;
    switch (vk) {
    case VK_SHIFT:
    case 0xA0: // VK_LSHIFT
    case 0xA1:
        m = Qt::ShiftModifier;
        break;
    case VK_CONTROL:
    case 0xA2: // VK_LCONTROL
    case 0xA3:
        m = Qt::ControlModifier;
        break;
    case VK_MENU:
    case 0xA4: // VK_LMENU
    case 0xA5:
        m = Qt::AltModifier;
        break;
    default:
        return 0;
    }
    return (g_modifiers & m) ? (SHORT)0x8000 : 0;
}
