// Windows: classes, creation and destruction, procedures, styles, text, visibility, geometry.
#include "backend.h"
#include "widgets.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstring>

namespace vp {

// Keeps a tree of windows behind Win32-style calls and mirrors each window in a Qt widget.
// Creation looks up a registered class, adds the window to the handle table, gives it a frame
// (top-level) or a plain widget (child), then runs the creation messages through its procedure.
// Geometry changes update the stored rectangles first, then the backing surface and widget, and
// end in WM_WINDOWPOSCHANGED, from which WM_SIZE and WM_MOVE are derived. The list here holds the
// top-level windows in creation order; children hang off their parents. Most changes need the UI
// thread, and since a message may destroy its window, callers check the handle again after
// sending.
std::vector<HWND> g_topLevels;

namespace {
// Guards the class map. The mutex is not recursive and findClass and addClass lock it themselves,
// so a caller must not hold it when calling them.
std::mutex g_classMutex;
std::map<std::string, std::shared_ptr<WindowClass>>& classes() {
    static std::map<std::string, std::shared_ptr<WindowClass>> c;
    return c;
}
// Class names are compared without regard to case, so map keys go through here while
// WindowClass::name keeps the spelling it was registered with. The cast to unsigned char matters:
// tolower is undefined for a negative char.
std::string lower(std::string s) {
    for (char& c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}
// A class name may be a small integer in place of a pointer. Such a value becomes '#' and its
// decimal digits, so 0x8002 (32770) finds the dialog class registered as "#32770". The integer
// test must come first, since reading the value as a string would dereference a bogus address.
std::string className(LPCSTR name) {
    if (IS_INTRESOURCE(name)) {
        if ((ULONG_PTR)name == 0x8002)
            return "#32770";
        std::string s(1, '#');
        s.append(std::to_string((unsigned)(ULONG_PTR)name));
        return s;
    }
    return name;
}
// The hook is per thread and good for one window: CreateWindowExA takes it and clears it.
thread_local CreateHook t_createHook = nullptr;
thread_local void* t_createCtx = nullptr;
HWND g_focus = nullptr;
HWND g_capture = nullptr;

// Extra WINDOWPOS flags saying that the client area kept its size or its place. The geometry code
// sets them, and defWindowPosChanged reads them to decide whether WM_SIZE and WM_MOVE are due.
constexpr UINT SWP_NOCLIENTSIZE = 0x0800;
constexpr UINT SWP_NOCLIENTMOVE = 0x1000;
} // namespace

Window::~Window() = default;

// Arms the hook for the next CreateWindowExA on this thread. The context pointer is only stored,
// so it must stay valid until that call has run the hook.
void setCreateHook(CreateHook hook, void* ctx) {
    t_createHook = hook;
    t_createCtx = ctx;
}
// Returns a reference, so a caller can overwrite the focus directly. Doing so sends no
// WM_KILLFOCUS or WM_SETFOCUS; SetFocus is the path that does.
HWND& focusWindow() {
    return g_focus;
}
HWND& captureWindow() {
    return g_capture;
}

// The shared pointer keeps the Window object alive while the caller holds it, even if a message
// handler destroys the window meanwhile. The object is then still readable, but its handle is
// gone, which is what the later IsWindow checks detect.
std::shared_ptr<Window> wnd(HWND h) {
    return handles().get<Window>(h, Kind::Window);
}
// Off the UI thread this gives null, so functions built on it fail there just as they do for a bad
// handle.
std::shared_ptr<Window> uiWindow(HWND h) {
    if (!isUiThread())
        return nullptr;
    return wnd(h);
}

// Lists each window before its children, depth first. The result is a snapshot of handles, so a
// caller that sends messages while walking it must expect some of them to have died.
std::vector<HWND> allWindows() {
    std::vector<HWND> out;
    std::function<void(HWND)> add = [&](HWND h) {
        auto w = wnd(h);
        if (!w)
            return;
        out.push_back(h);
        for (HWND c : w->children)
            add(c);
    };
    for (HWND t : g_topLevels)
        add(t);
    return out;
}

// Climbs the parent chain and returns h itself when it is already top-level. A broken chain, where
// some parent no longer resolves, gives null.
HWND topLevelOf(HWND h) {
    auto w = wnd(h);
    while (w && !w->isTopLevel()) {
        h = w->parent;
        w = wnd(h);
    }
    return w ? h : nullptr;
}

// Rectangles are nested: a child's rcWindow is relative to its parent's client area, and rcClient
// is relative to the window's own corner. With a top-level window at (100,100) whose client starts
// at (8,30), a child at (10,20) with 2-pixel edges has its client origin at x = 100+8+10+2 = 120
// and y = 100+30+20+2 = 152.
void clientOriginInScreen(const Window& w, POINT& pt) {
    if (w.isTopLevel()) {
        pt.x = w.rcWindow.left + w.rcClient.left;
        pt.y = w.rcWindow.top + w.rcClient.top;
        return;
    }
    POINT p{0, 0};
    if (auto parent = wnd(w.parent))
        clientOriginInScreen(*parent, p);
    pt.x = p.x + w.rcWindow.left + w.rcClient.left;
    pt.y = p.y + w.rcWindow.top + w.rcClient.top;
}

// Brings the backing image in line with the rectangles, so it must run after rcWindow and rcClient
// are set. A top-level surface covers only the client area, since the frame is not drawn here; a
// child's surface covers the whole window, edges included, and clientOrigin says where the client
// part begins in it.
void updateSurfaceSize(Window& w) {
    int cw = std::max<LONG>(0, w.rcClient.right - w.rcClient.left);
    int ch = std::max<LONG>(0, w.rcClient.bottom - w.rcClient.top);
    QSize size = w.isTopLevel() ? QSize(cw, ch)
                                : QSize(std::max<LONG>(0, w.rcWindow.right - w.rcWindow.left),
                                        std::max<LONG>(0, w.rcWindow.bottom - w.rcWindow.top));
    // GetClientRect reads clientCache under this same lock and may do so from another thread, so
    // the cache, the origin and the image change together.
    std::lock_guard lock(w.lock);
    w.clientCache = RECT{0, 0, cw, ch};
    w.clientOrigin = w.isTopLevel() ? QPoint(0, 0) : QPoint(w.rcClient.left, w.rcClient.top);
    if (w.surface.size() != size) {
        QImage next(size, QImage::Format_RGB32);
        next.fill(toQColor(sysColor(COLOR_BTNFACE)));
        // An image with a zero width or height is null and has no scan lines to copy into. The
        // copy takes the smaller of both sizes, at 4 bytes a pixel for the 32-bit format.
        if (!w.surface.isNull() && !next.isNull()) {
            // Keep what was drawn where it still fits; the window is repainted anyway.
            for (int y = 0; y < std::min(size.height(), w.surface.height()); ++y)
                memcpy(next.scanLine(y), w.surface.constScanLine(y),
                       (size_t)std::min(size.width(), w.surface.width()) * 4);
        }
        w.surface = std::move(next);
        // The overlay has to match the surface in size. Its old content is not carried over; it
        // starts fully transparent.
        if (w.isTopLevel()) {
            w.overlay = QImage(size, QImage::Format_ARGB32_Premultiplied);
            w.overlay.fill(Qt::transparent);
        }
    }
}

// A child's widget sits inside its parent's widget, which for a child parent also shows that
// parent's edges. The parent's clientOrigin is therefore added: a child at (10,20) in a parent
// with 2-pixel edges goes to (12,22). The parent's updateSurfaceSize must have run before, as it
// sets that origin.
void syncWidgetGeometry(Window& w) {
    if (w.isTopLevel() || !w.widget)
        return;
    auto parent = wnd(w.parent);
    QPoint origin = parent ? parent->clientOrigin : QPoint();
    if (parent && parent->isTopLevel())
        origin = QPoint(0, 0);
    w.widget->setGeometry(origin.x() + w.rcWindow.left, origin.y() + w.rcWindow.top,
                          w.rcWindow.right - w.rcWindow.left, w.rcWindow.bottom - w.rcWindow.top);
}

// Clips the rectangle (null means the whole client area) and merges it into one pending bounding
// box, so adding (50,50,60,60) to (0,0,10,10) leaves (0,0,60,60) to repaint. An empty result
// changes nothing, not even the erase flag. It sends no message and does not wake the loop; that
// is up to the caller.
void invalidateWindow(Window& w, const RECT* rc, bool erase) {
    RECT client{0, 0, w.rcClient.right - w.rcClient.left, w.rcClient.bottom - w.rcClient.top};
    RECT r = rc ? *rc : client;
    r.left = std::max(r.left, client.left);
    r.top = std::max(r.top, client.top);
    r.right = std::min(r.right, client.right);
    r.bottom = std::min(r.bottom, client.bottom);
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    RECT& inv = w.invalid;
    if (inv.right <= inv.left || inv.bottom <= inv.top)
        inv = r;
    else {
        inv.left = std::min(inv.left, r.left);
        inv.top = std::min(inv.top, r.top);
        inv.right = std::max(inv.right, r.right);
        inv.bottom = std::max(inv.bottom, r.bottom);
    }
    // An erase request sticks: a later call with erase false does not take it back.
    if (erase)
        w.erasePending = true;
}

// The client area of a child after WM_NCCALCSIZE (the window procedure may shrink it).
void recalcClient(Window& w, bool calcValidRects) {
    if (w.isTopLevel())
        return;
    NCCALCSIZE_PARAMS p{};
    p.rgrc[0] = w.rcWindow;
    p.rgrc[1] = w.rcWindow;
    p.rgrc[2] = w.rcWindow;
    WINDOWPOS pos{w.hwnd,
                  nullptr,
                  (int)w.rcWindow.left,
                  (int)w.rcWindow.top,
                  (int)(w.rcWindow.right - w.rcWindow.left),
                  (int)(w.rcWindow.bottom - w.rcWindow.top),
                  0};
    p.lppos = &pos;
    SendMessageA(w.hwnd, WM_NCCALCSIZE, calcValidRects, (LPARAM)&p);
    RECT c = p.rgrc[0];
    // The procedure may return an inverted rectangle; it is flattened to an empty one so that
    // widths and heights are not negative.
    c.right = std::max(c.right, c.left);
    c.bottom = std::max(c.bottom, c.top);
    w.rcClient = RECT{c.left - w.rcWindow.left, c.top - w.rcWindow.top, c.right - w.rcWindow.left,
                      c.bottom - w.rcWindow.top};
}

// Takes over the geometry that Qt reports for the frame and client widget. When nothing differs
// from the stored rectangles it returns early, so repeated calls do not repeat the message.
void notifyTopLevelGeometry(Window& w, bool notify) {
    if (!w.frame || !w.widget)
        return;
    QRect fg = w.frame->frameGeometry();
    QPoint clientGlobal = w.widget->mapToGlobal(QPoint(0, 0));
    // Right and bottom are built from the width and height because QRect::right() is the last
    // pixel inside, while a RECT ends one past it.
    RECT win{fg.left(), fg.top(), fg.left() + fg.width(), fg.top() + fg.height()};
    RECT client{clientGlobal.x() - fg.left(), clientGlobal.y() - fg.top(),
                clientGlobal.x() - fg.left() + w.widget->width(),
                clientGlobal.y() - fg.top() + w.widget->height()};
    bool moved = win.left != w.rcWindow.left || win.top != w.rcWindow.top;
    bool sized = (win.right - win.left) != (w.rcWindow.right - w.rcWindow.left) ||
                 (win.bottom - win.top) != (w.rcWindow.bottom - w.rcWindow.top);
    bool clientSized = (client.right - client.left) != (w.rcClient.right - w.rcClient.left) ||
                       (client.bottom - client.top) != (w.rcClient.bottom - w.rcClient.top);
    bool clientMoved = client.left != w.rcClient.left || client.top != w.rcClient.top;
    if (!moved && !sized && !clientSized && !clientMoved)
        return;
    w.rcWindow = win;
    w.rcClient = client;
    // rcNormal is what a maximised or minimised window goes back to, so it follows the window only
    // while the state is normal.
    if (w.showState == ShowState::Normal)
        w.rcNormal = win;
    updateSurfaceSize(w);
    if (clientSized)
        invalidateWindow(w, nullptr, true);
    WINDOWPOS pos{w.hwnd,
                  nullptr,
                  (int)win.left,
                  (int)win.top,
                  (int)(win.right - win.left),
                  (int)(win.bottom - win.top),
                  SWP_NOZORDER | SWP_NOACTIVATE};
    // When the frame moves, the client's offset inside it usually stays the same, yet the client
    // has moved on the screen. The flags are therefore set only if neither changed, and a plain
    // move still leads to WM_MOVE.
    if (!moved && !clientMoved)
        pos.flags |= SWP_NOMOVE | SWP_NOCLIENTMOVE;
    if (!sized && !clientSized)
        pos.flags |= SWP_NOSIZE | SWP_NOCLIENTSIZE;
    // Until creation has finished the rectangles are updated silently; CreateWindowExA sends the
    // first WM_SIZE and WM_MOVE itself.
    if (notify && w.created)
        SendMessageA(w.hwnd, WM_WINDOWPOSCHANGED, 0, (LPARAM)&pos);
    wake();
}

// Returns a shared pointer, which each window keeps in cls, so unregistering a class leaves the
// windows made from it intact.
static std::shared_ptr<WindowClass> findClass(LPCSTR name) {
    std::lock_guard lock(g_classMutex);
    auto it = classes().find(lower(className(name)));
    return it == classes().end() ? nullptr : it->second;
}

// Refuses a name that is already taken, in whatever case, and leaves the earlier class as it was.
// Zero tells the caller that it failed.
static ATOM addClass(const WindowClass& c) {
    std::lock_guard lock(g_classMutex);
    std::string key = lower(c.name);
    if (classes().count(key)) {
        setLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    classes()[key] = std::make_shared<WindowClass>(c);
    return (ATOM)(0xC000 + classes().size());
}

// Adds the classes through addClass directly, as RegisterClassExA would first call
// ensureInitialized.
void registerBuiltinClasses() {
    WindowClass dlg;
    dlg.name = "#32770";
    dlg.proc = DefDlgProcA;
    dlg.cbWndExtra = 0;
    dlg.cursor = LoadCursorA(nullptr, IDC_ARROW);
    // A class background may be a system colour index plus one in place of a brush handle; the one
    // keeps colour 0 apart from "no brush".
    dlg.background = (HBRUSH)(intptr_t)(COLOR_BTNFACE + 1);
    addClass(dlg);
    WindowClass st;
    st.name = "Static";
    st.proc = staticProc;
    st.style = CS_DBLCLKS | CS_PARENTDC;
    st.cursor = dlg.cursor;
    addClass(st);
    WindowClass tb;
    tb.name = TRACKBAR_CLASSA;
    tb.proc = trackbarProc;
    tb.cursor = dlg.cursor;
    addClass(tb);
    WindowClass bar;
    bar.name = TOOLBARCLASSNAMEA;
    bar.proc = toolbarProc;
    bar.style = CS_DBLCLKS;
    bar.cursor = dlg.cursor;
    addClass(bar);
    WindowClass tip;
    tip.name = TOOLTIPS_CLASSA;
    tip.proc = tooltipProc;
    addClass(tip);
}

void destroyWindowsOnExit() {
    // Works on a copy because DestroyWindow removes entries from the list. An owned window may
    // already have gone with its owner; its handle then no longer resolves and the call just
    // returns FALSE.
    auto tops = g_topLevels;
    for (HWND h : tops)
        DestroyWindow(h);
}

} // namespace vp

using namespace vp;

// ---- classes ----
VP_API ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) {
        setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ensureInitialized();
    WindowClass c;
    c.name = className(wc->lpszClassName);
    c.style = wc->style;
    c.proc = wc->lpfnWndProc;
    c.cbWndExtra = wc->cbWndExtra;
    c.background = wc->hbrBackground;
    c.cursor = wc->hCursor;
    c.icon = wc->hIcon;
    return addClass(c);
}

// Widens the structure and hands over to RegisterClassExA, so the checks on name and procedure
// exist once. Only the null pointer has to be caught here, before the fields are read.
VP_API ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (!wc) {
        setLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXA ex{sizeof ex,         wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                   wc->cbWndExtra,    wc->hInstance,    wc->hIcon,         wc->hCursor,
                   wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
    return RegisterClassExA(&ex);
}

VP_API BOOL UnregisterClassA(LPCSTR name, HINSTANCE) {
    if (!name)
        return FALSE;
    std::lock_guard lock(g_classMutex);
    return classes().erase(lower(className(name))) ? TRUE : FALSE;
}

VP_API BOOL GetClassInfoA(HINSTANCE hInst, LPCSTR name, LPWNDCLASSA out) {
    ensureInitialized();
    auto c = findClass(name);
    if (!c || !out) {
        setLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *out = WNDCLASSA{c->style,  c->proc,       0,       c->cbWndExtra, hInst, c->icon,
                     c->cursor, c->background, nullptr, name};
    return TRUE;
}

// Copies the name as registered, cut to fit with its terminator: "Static" into a buffer of 4 gives
// "Sta" and returns 3.
VP_API int GetClassNameA(HWND h, LPSTR buf, int n) {
    auto w = wnd(h);
    if (!w || !buf || n <= 0)
        return 0;
    std::string s = w->cls->name;
    int len = std::min<int>((int)s.size(), n - 1);
    memcpy(buf, s.data(), (size_t)len);
    buf[len] = '\0';
    return len;
}

// ---- creation ----
VP_API HWND CreateWindowExA(DWORD exStyle, LPCSTR clsName, LPCSTR title, DWORD style, int x, int y,
                            int cx, int cy, HWND hParent, HMENU hMenu, HINSTANCE hInst,
                            LPVOID param) {
    ensureInitialized();
    // Widgets can only be made on the UI thread, so a call from elsewhere is run there. The lambda
    // writes to a local of this frame, which relies on runOnUiThread returning only once the
    // lambda has finished.
    if (!isUiThread()) {
        HWND r = nullptr;
        runOnUiThread([&] {
            r = CreateWindowExA(exStyle, clsName, title, style, x, y, cx, cy, hParent, hMenu, hInst,
                                param);
        });
        return r;
    }
    // The hook is taken and cleared before anything can send a message. Otherwise a window created
    // from within the hook or from WM_CREATE would pick up a hook meant for this one.
    CreateHook hook = t_createHook;
    void* hookCtx = t_createCtx;
    t_createHook = nullptr;
    t_createCtx = nullptr;
    auto cls = findClass(clsName ? clsName : "");
    if (!cls) {
        setLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return nullptr;
    }
    bool child = style & WS_CHILD;
    std::shared_ptr<Window> parent;
    if (child) {
        parent = wnd(hParent);
        if (!parent) {
            setLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }
    auto w = std::make_shared<Window>();
    w->cls = cls;
    w->proc = cls->proc;
    // The window starts hidden whatever style was asked for. ShowWindow at the end then sees a
    // real change and sends WM_SHOWWINDOW; with the bit already set, a child would return early
    // and its widget would not be shown.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->isDialog = cls->name == "#32770";
    // Extra bytes are kept in 8-byte slots, rounded up: 12 bytes give (12+7)/8 = 2 slots, and zero
    // or a negative count gives none.
    w->extra.assign((size_t)(std::max(0, cls->cbWndExtra) + 7) / 8, 0);
    if (child) {
        w->parent = hParent;
        // For a child the menu argument carries its control id, which GetDlgItem searches for.
        w->id = (UINT)(UINT_PTR)hMenu;
    } else {
        // An owner is raised to its top-level window, so passing a control as hParent makes the
        // window around that control the owner.
        w->owner = wnd(hParent) ? topLevelOf(hParent) : nullptr;
    }
    if (title && !IS_INTRESOURCE(title))
        w->text = title;
    // The default applies to the pair: when x is CW_USEDEFAULT the given y is dropped too, and
    // likewise cy when cx is the default.
    if (x == CW_USEDEFAULT) {
        x = child ? 0 : 100;
        y = child ? 0 : 100;
    }
    if (cx == CW_USEDEFAULT) {
        cx = child ? 0 : 640;
        cy = child ? 0 : 480;
    }
    w->rcWindow = RECT{x, y, x + std::max(0, cx), y + std::max(0, cy)};
    // The handle must exist before the widget and the first message, since both are given it. From
    // here on a failure has to go through DestroyWindow to undo the registration.
    HWND h = static_cast<HWND>(handles().add(w));
    w->hwnd = h;
    if (child) {
        parent->children.push_back(h);
        w->widget = new VpWidget(h, parent->widget);
    } else {
        g_topLevels.push_back(h);
        w->frame = new VpFrame(h);
        w->widget = w->frame->client();
        w->frame->setWindowTitle(QString::fromUtf8(w->text.c_str()));
    }
    // The hook runs before WM_NCCREATE, so whatever it sets up on the window is in place for the
    // very first message.
    if (hook)
        hook(h, hookCtx);

    CREATESTRUCTA cs{param, hInst, hMenu,       hParent, cy,      cx,
                     y,     x,     (LONG)style, title,   clsName, exStyle};
    // A procedure that returns 0 here vetoes the window. DestroyWindow then takes it out of the
    // lists, and WM_CREATE is not sent.
    if (!SendMessageA(h, WM_NCCREATE, 0, (LPARAM)&cs)) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!child) {
        // The menu goes on before the frame is sized, so that the client area read back below
        // already allows for the bar.
        if (hMenu && IsMenu(hMenu))
            SetMenu(h, hMenu);
        // The frame is the window rectangle; its client area is below the menu bar.
        w->frame->setFrameRect(QRect(x, y, std::max(0, cx), std::max(0, cy)));
        notifyTopLevelGeometry(*w, false);
        // Qt may report another rectangle while the frame is not yet on screen; the one asked for
        // is kept as the window's and as the one to restore. rcClient stays as read from Qt.
        w->rcWindow = RECT{x, y, x + std::max(0, cx), y + std::max(0, cy)};
        w->rcNormal = w->rcWindow;
    } else {
        recalcClient(*w, false);
        syncWidgetGeometry(*w);
    }
    updateSurfaceSize(*w);
    w->ncPaintPending = true;
    if (SendMessageA(h, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    // The WM_CREATE handler may have destroyed the window itself. The local shared pointer is
    // still valid then, but the handle is not.
    if (!IsWindow(h))
        return nullptr;
    w->created = true;
    // Geometry changes so far were silent, so the first size and position are sent explicitly,
    // after WM_CREATE has let the procedure set up its data.
    SendMessageA(
        h, WM_SIZE, SIZE_RESTORED,
        MAKELPARAM(w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top));
    SendMessageA(
        h, WM_MOVE, 0,
        MAKELPARAM(w->rcWindow.left + w->rcClient.left, w->rcWindow.top + w->rcClient.top));
    if (style & WS_VISIBLE) {
        if (!child && (style & WS_MAXIMIZE))
            ShowWindow(h, SW_SHOWMAXIMIZED);
        else if (!child && (style & WS_MINIMIZE))
            ShowWindow(h, SW_SHOWMINIMIZED);
        else
            ShowWindow(h, SW_SHOW);
    }
    // The messages sent while showing can destroy the window too, hence one more check before the
    // handle is given out.
    return IsWindow(h) ? h : nullptr;
}

// Sends WM_DESTROY to the parent before its children and WM_NCDESTROY only after they are gone.
// The handle stays valid through both messages, so the procedure can still use its window and free
// its data in the last one. The destroying flag, set first, keeps a nested DestroyWindow from
// starting over.
static void destroyTree(const std::shared_ptr<Window>& w) {
    w->destroying = true;
    HWND h = w->hwnd;
    SendMessageA(h, WM_DESTROY, 0, 0);
    // A copy, because a handler may destroy children and so change the list during the walk. Those
    // already gone no longer resolve and are skipped.
    auto children = w->children;
    for (HWND c : children)
        if (auto cw = wnd(c))
            if (!cw->destroying)
                destroyTree(cw);
    SendMessageA(h, WM_NCDESTROY, 0, 0);
    // A dying window loses focus and capture without WM_KILLFOCUS or WM_CAPTURECHANGED. The mouse
    // grab must be released as well, or Qt would go on sending the mouse to this widget.
    if (g_focus == h)
        g_focus = nullptr;
    if (g_capture == h) {
        g_capture = nullptr;
        if (w->widget)
            w->widget->releaseMouse();
    }
    w->alive = false;
    handles().remove(h);
}

VP_API BOOL DestroyWindow(HWND h) {
    auto w = uiWindow(h);
    if (!w) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A second call from within WM_DESTROY or WM_NCDESTROY counts as success and leaves the work
    // to the outer call.
    if (w->destroying)
        return TRUE;
    if (w->isTopLevel()) {
        // Owned windows go first, as on Windows.
        auto tops = g_topLevels;
        for (HWND t : tops)
            if (auto tw = wnd(t); tw && tw->owner == h)
                DestroyWindow(t);
    }
    // The handlers run below may delete these widgets; a QPointer turns null then, where a plain
    // pointer would dangle.
    QPointer<VpWidget> widget = w->widget;
    QPointer<VpFrame> frame = w->frame;
    if (frame)
        frame->hide();
    else if (widget)
        widget->hide();
    destroyTree(w);
    if (auto parent = wnd(w->parent)) {
        auto& v = parent->children;
        v.erase(std::remove(v.begin(), v.end(), h), v.end());
    }
    g_topLevels.erase(std::remove(g_topLevels.begin(), g_topLevels.end(), h), g_topLevels.end());
    purgeWindowFromQueue(h);
    if (frame) {
        // The frame forgets its handle at once but is deleted later from the event loop, as this
        // call may come from inside one of its own event handlers.
        frame->detach();
        frame->deleteLater();
    } else if (widget) {
        widget->detach();
        // Leaving the parent widget now keeps the widget from being deleted a second way, with its
        // parent, while its own deletion is pending.
        widget->setParent(nullptr);
        widget->deleteLater();
    }
    return TRUE;
}

// ---- procedures ----
VP_API LRESULT CallWindowProcA(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!proc)
        return 0;
    return proc(h, msg, wp, lp);
}

VP_API LONG_PTR GetWindowLongPtrA(HWND h, int index) {
    auto w = wnd(h);
    if (!w) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC:
        return (LONG_PTR)w->proc;
    case GWLP_HINSTANCE:
        return (LONG_PTR)GetModuleHandleA(nullptr);
    case GWLP_HWNDPARENT:
        return (LONG_PTR)(w->isTopLevel() ? w->owner : w->parent);
    case GWL_STYLE:
        return (LONG_PTR)(LONG)w->style;
    case GWL_EXSTYLE:
        return (LONG_PTR)w->exStyle;
    case GWLP_USERDATA:
        return w->userData;
    case GWLP_ID:
        return (LONG_PTR)w->id;
    default:
        break;
    }
    // In a dialog the low offsets belong to the message result, the dialog procedure and the user
    // value, and they hide the class's extra bytes at the same offsets. An offset in this range
    // that is neither of the first two reads dlgUser.
    if (w->isDialog && index >= 0 && index <= (int)DWLP_USER) {
        if (index == DWLP_MSGRESULT)
            return w->msgResult;
        if (index == (int)DWLP_DLGPROC)
            return (LONG_PTR)w->dlgProc;
        return w->dlgUser;
    }
    // The index is a byte offset into 8-byte slots, so offset 8 is slot 1. Offsets past the
    // allocated slots fall through to the error.
    if (index >= 0 && (size_t)index / 8 < w->extra.size())
        return w->extra[(size_t)index / 8];
    setLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

VP_API LONG_PTR SetWindowLongPtrA(HWND h, int index, LONG_PTR v) {
    auto w = uiWindow(h);
    if (!w) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The previous value is read through the getter, so both functions must map an index to the
    // same field.
    LONG_PTR old = GetWindowLongPtrA(h, index);
    switch (index) {
    case GWLP_WNDPROC:
        w->proc = (WNDPROC)v;
        return old;
    case GWLP_USERDATA:
        w->userData = v;
        return old;
    case GWLP_ID:
        w->id = (UINT)v;
        return old;
    case GWL_STYLE: {
        // Visibility cannot be changed through the style: the bit has to agree with the Qt widget,
        // and ShowWindow changes both together.
        DWORD keepVisible = w->style & WS_VISIBLE;
        w->style = ((DWORD)v & ~WS_VISIBLE) | keepVisible;
        return old;
    }
    case GWL_EXSTYLE:
        w->exStyle = (DWORD)v;
        return old;
    case GWLP_HWNDPARENT:
        if (w->isTopLevel())
            w->owner = (HWND)v;
        return old;
    default:
        break;
    }
    if (w->isDialog && index >= 0 && index <= (int)DWLP_USER) {
        if (index == DWLP_MSGRESULT)
            w->msgResult = v;
        else if (index == (int)DWLP_DLGPROC)
            w->dlgProc = (DLGPROC)v;
        else
            w->dlgUser = v;
        return old;
    }
    if (index >= 0 && (size_t)index / 8 < w->extra.size()) {
        w->extra[(size_t)index / 8] = v;
        return old;
    }
    setLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

// Keeps only the low 32 bits. Pointers such as a window procedure need the Ptr form on a 64-bit
// platform.
VP_API LONG GetWindowLongA(HWND h, int index) {
    return (LONG)GetWindowLongPtrA(h, index);
}
VP_API LONG SetWindowLongA(HWND h, int index, LONG v) {
    return (LONG)SetWindowLongPtrA(h, index, (LONG_PTR)v);
}

// ---- relations ----
VP_API BOOL IsWindow(HWND h) {
    auto w = wnd(h);
    return w && w->alive ? TRUE : FALSE;
}
// For a top-level window the answer is its owner, which may be null; for a child it is the real
// parent.
VP_API HWND GetParent(HWND h) {
    auto w = wnd(h);
    if (!w)
        return nullptr;
    return w->isTopLevel() ? w->owner : w->parent;
}
VP_API HWND GetDesktopWindow(void) {
    return nullptr;
}
// Finds descendants at any depth but stops at the first top-level window, so an owned window is
// not a child of its owner. A window is not its own child.
VP_API BOOL IsChild(HWND parent, HWND h) {
    auto w = wnd(h);
    while (w && !w->isTopLevel()) {
        if (w->parent == parent)
            return TRUE;
        w = wnd(w->parent);
    }
    return FALSE;
}
VP_API HWND GetWindow(HWND h, UINT cmd) {
    auto w = wnd(h);
    if (!w)
        return nullptr;
    if (cmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (cmd == GW_OWNER)
        return w->isTopLevel() ? w->owner : nullptr;
    const std::vector<HWND>* siblings = &g_topLevels;
    // Declared outside the branch so that it keeps the parent alive while siblings points into its
    // list.
    std::shared_ptr<Window> parent;
    if (!w->isTopLevel()) {
        parent = wnd(w->parent);
        if (!parent)
            return nullptr;
        siblings = &parent->children;
    }
    if (siblings->empty())
        return nullptr;
    auto it = std::find(siblings->begin(), siblings->end(), h);
    switch (cmd) {
    case GW_HWNDFIRST:
        return siblings->front();
    case GW_HWNDLAST:
        return siblings->back();
    case GW_HWNDNEXT:
        return (it == siblings->end() || it + 1 == siblings->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return (it == siblings->end() || it == siblings->begin()) ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}
// Looks at direct children only and returns the first match, so of two controls with the same id
// the later one is out of reach here.
VP_API HWND GetDlgItem(HWND h, int id) {
    auto w = wnd(h);
    if (!w)
        return nullptr;
    for (HWND c : w->children)
        if (auto cw = wnd(c); cw && cw->id == (UINT)id)
            return c;
    return nullptr;
}
VP_API int GetDlgCtrlID(HWND h) {
    auto w = wnd(h);
    return w && !w->isTopLevel() ? (int)w->id : 0;
}

// ---- text ----
VP_API BOOL SetWindowTextA(HWND h, LPCSTR s) {
    return IsWindow(h) ? (BOOL)SendMessageA(h, WM_SETTEXT, 0, (LPARAM)(s ? s : "")) : FALSE;
}
VP_API int GetWindowTextA(HWND h, LPSTR buf, int n) {
    if (!buf || n <= 0)
        return 0;
    // The buffer is ended first, so the caller has a valid empty string even if the window is gone
    // or its procedure writes nothing.
    buf[0] = '\0';
    return IsWindow(h) ? (int)SendMessageA(h, WM_GETTEXT, (WPARAM)n, (LPARAM)buf) : 0;
}
VP_API int GetWindowTextLengthA(HWND h) {
    return IsWindow(h) ? (int)SendMessageA(h, WM_GETTEXTLENGTH, 0, 0) : 0;
}
VP_API BOOL SetDlgItemTextA(HWND h, int id, LPCSTR s) {
    return SetWindowTextA(GetDlgItem(h, id), s);
}
VP_API UINT GetDlgItemTextA(HWND h, int id, LPSTR s, int n) {
    return (UINT)GetWindowTextA(GetDlgItem(h, id), s, n);
}

// ---- visibility, enabling, focus ----
VP_API BOOL IsWindowVisible(HWND h) {
    auto w = wnd(h);
    while (w) {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (w->isTopLevel())
            return TRUE;
        w = wnd(w->parent);
    }
    return FALSE;
}
VP_API BOOL IsWindowEnabled(HWND h) {
    auto w = wnd(h);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}
VP_API BOOL EnableWindow(HWND h, BOOL enable) {
    auto w = uiWindow(h);
    if (!w)
        return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    // Nothing happens if the state is already right: with enable 1 on an enabled window,
    // wasDisabled is 0 and !0 equals 1. The return value is the state before the call, TRUE
    // meaning it was disabled.
    if (enable == !wasDisabled)
        return wasDisabled;
    if (enable)
        w->style &= ~WS_DISABLED;
    else {
        w->style |= WS_DISABLED;
        // A disabled window must not go on receiving keys, and the focus may sit in one of its
        // descendants, so both cases drop it.
        if (g_focus == h || IsChild(h, g_focus))
            SetFocus(nullptr);
    }
    if (w->frame)
        w->frame->setInputEnabled(enable);
    SendMessageA(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
    InvalidateRect(h, nullptr, TRUE);
    return wasDisabled;
}

// Returns whether the window was visible before, not whether the call worked. A child knows only
// shown and hidden; the other commands matter for top-level windows, which also have a normal,
// maximised or minimised state.
VP_API BOOL ShowWindow(HWND h, int cmd) {
    auto w = uiWindow(h);
    if (!w)
        return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    bool show = cmd != SW_HIDE;
    if (!w->isTopLevel()) {
        if (show == (bool)wasVisible)
            return wasVisible;
        // The message goes out before the bit and the widget change, so the procedure still sees
        // the old state while handling it.
        SendMessageA(h, WM_SHOWWINDOW, show, 0);
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
        if (w->widget)
            w->widget->setVisible(show);
        if (show) {
            // The surface may be out of date after the time hidden, so the edges and the client
            // area are both marked for painting.
            w->ncPaintPending = true;
            invalidateWindow(*w, nullptr, true);
        }
        if (!show && (g_focus == h || IsChild(h, g_focus)))
            SetFocus(nullptr);
        wake();
        return wasVisible;
    }
    if (!show) {
        if (wasVisible) {
            SendMessageA(h, WM_SHOWWINDOW, FALSE, 0);
            w->style &= ~WS_VISIBLE;
            if (w->frame)
                w->frame->hide();
        }
        return wasVisible;
    }
    // Sent only when the window really goes from hidden to shown; a change between maximised and
    // normal while visible does not repeat it.
    if (!wasVisible)
        SendMessageA(h, WM_SHOWWINDOW, TRUE, 0);
    w->style |= WS_VISIBLE;
    ShowState before = w->showState;
    switch (cmd) {
    case SW_SHOWMAXIMIZED:
        w->showState = ShowState::Maximized;
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        w->showState = ShowState::Minimized;
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        // Restoring a window minimised from maximised gives it back maximised.
        w->showState = (cmd == SW_RESTORE && before == ShowState::Minimized && w->frame &&
                        w->frame->wasMaximizedBeforeMinimize())
                           ? ShowState::Maximized
                           : ShowState::Normal;
        break;
    default:
        break; // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE: the state stays
    }
    if (w->frame) {
        // The frame is put into its new state first, and only then is its geometry read back, so
        // the rectangles used for WM_SIZE below are the new ones.
        w->frame->applyShowState(w->showState, before);
        notifyTopLevelGeometry(*w);
    }
    // A change of state is announced with its own type even if the rectangles came out the same,
    // as may happen on minimising.
    if (w->showState != before) {
        UINT type = w->showState == ShowState::Maximized   ? SIZE_MAXIMIZED
                    : w->showState == ShowState::Minimized ? SIZE_MINIMIZED
                                                           : SIZE_RESTORED;
        SendMessageA(
            h, WM_SIZE, type,
            MAKELPARAM(w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top));
    }
    invalidateWindow(*w, nullptr, true);
    wake();
    return wasVisible;
}

VP_API BOOL IsIconic(HWND h) {
    auto w = wnd(h);
    return w && w->isTopLevel() && w->showState == ShowState::Minimized ? TRUE : FALSE;
}
VP_API BOOL IsZoomed(HWND h) {
    auto w = wnd(h);
    return w && w->isTopLevel() && w->showState == ShowState::Maximized ? TRUE : FALSE;
}

// Returns the window that had the focus. Null also stands for a refused call (wrong thread or dead
// handle), in which case the focus stays put. Passing null takes the focus away from all windows.
VP_API HWND SetFocus(HWND h) {
    if (!isUiThread())
        return nullptr;
    HWND old = g_focus;
    if (h && !IsWindow(h))
        return nullptr;
    if (old == h)
        return old;
    if (old && IsWindow(old))
        SendMessageA(old, WM_KILLFOCUS, (WPARAM)h, 0);
    // Set between the two messages, so the WM_SETFOCUS handler already finds itself in GetFocus.
    g_focus = h;
    if (h) {
        SendMessageA(h, WM_SETFOCUS, (WPARAM)old, 0);
        // The window is looked up again because its WM_SETFOCUS handler may have destroyed it.
        if (auto w = wnd(h); w && w->widget)
            w->widget->setFocus(Qt::OtherFocusReason);
    }
    return old;
}
VP_API HWND GetFocus(void) {
    return IsWindow(g_focus) ? g_focus : nullptr;
}
// Tries the window around the focus first, then Qt's active window if it is one of our frames, and
// last the newest top-level window. Null is left for when there are no top-level windows at all.
VP_API HWND GetActiveWindow(void) {
    if (g_focus && IsWindow(g_focus))
        return topLevelOf(g_focus);
    QWidget* a = QApplication::activeWindow();
    if (auto* f = dynamic_cast<VpFrame*>(a))
        return f->hwnd();
    return g_topLevels.empty() ? nullptr : g_topLevels.back();
}
VP_API HWND SetActiveWindow(HWND h) {
    HWND old = GetActiveWindow();
    if (auto w = uiWindow(h); w && w->frame)
        w->frame->activateWindow();
    return old;
}
VP_API BOOL SetForegroundWindow(HWND h) {
    return SetActiveWindow(h) != nullptr || IsWindow(h);
}

// An invalid handle leaves the current capture alone. The old holder is told before g_capture
// changes and gets the new holder in lParam; setting the same window again sends nothing.
VP_API HWND SetCapture(HWND h) {
    HWND old = g_capture;
    auto w = uiWindow(h);
    if (!w)
        return old;
    if (old && old != h && IsWindow(old))
        SendMessageA(old, WM_CAPTURECHANGED, 0, (LPARAM)h);
    g_capture = h;
    if (w->widget)
        w->widget->grabMouse();
    return old;
}
VP_API BOOL ReleaseCapture(void) {
    HWND old = g_capture;
    // Cleared before the message, so a handler that calls ReleaseCapture again finds nothing to
    // release and the two do not recurse.
    g_capture = nullptr;
    if (auto w = wnd(old)) {
        if (w->widget)
            w->widget->releaseMouse();
        SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}
VP_API HWND GetCapture(void) {
    return IsWindow(g_capture) ? g_capture : nullptr;
}

// ---- geometry ----
VP_API BOOL GetClientRect(HWND h, LPRECT rc) {
    auto w = wnd(h);
    if (!w || !rc) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::lock_guard lock(w->lock);
    *rc = w->clientCache;
    return TRUE;
}

VP_API BOOL GetWindowRect(HWND h, LPRECT rc) {
    auto w = uiWindow(h);
    if (!w || !rc)
        return FALSE;
    if (w->isTopLevel()) {
        *rc = w->rcWindow;
        return TRUE;
    }
    // A child's rectangle is kept relative to its parent's client area, so the parent's client
    // origin on screen is added to all four sides.
    POINT p{0, 0};
    if (auto parent = wnd(w->parent))
        clientOriginInScreen(*parent, p);
    *rc = RECT{p.x + w->rcWindow.left, p.y + w->rcWindow.top, p.x + w->rcWindow.right,
               p.y + w->rcWindow.bottom};
    return TRUE;
}

VP_API BOOL ClientToScreen(HWND h, LPPOINT pt) {
    auto w = uiWindow(h);
    if (!w || !pt)
        return FALSE;
    POINT o;
    clientOriginInScreen(*w, o);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}
VP_API BOOL ScreenToClient(HWND h, LPPOINT pt) {
    auto w = uiWindow(h);
    if (!w || !pt)
        return FALSE;
    POINT o;
    clientOriginInScreen(*w, o);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}
// A null window stands for the screen, with its origin at (0,0). From a client area at (120,152)
// to one at (108,130) each point is shifted by (12,22). If either handle is bad the points stay
// untouched.
VP_API int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT n) {
    POINT a{0, 0}, b{0, 0};
    if (from) {
        auto w = uiWindow(from);
        if (!w)
            return 0;
        clientOriginInScreen(*w, a);
    }
    if (to) {
        auto w = uiWindow(to);
        if (!w)
            return 0;
        clientOriginInScreen(*w, b);
    }
    LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; i < n; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    // Packs the shift with x in the low word and y in the high one. Negative shifts keep their
    // 16-bit pattern, so -5 is stored as 0xFFFB.
    return MAKELONG((WORD)(short)dx, (WORD)(short)dy);
}

// Non-client edges a child window's default frame calculation takes off.
static RECT edgesOf(DWORD style, DWORD exStyle) {
    int e = 0;
    if (exStyle & WS_EX_CLIENTEDGE)
        e += 2;
    if (exStyle & WS_EX_STATICEDGE)
        e += 1;
    if (style & WS_BORDER)
        e += 1;
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        e += 3;
    return RECT{e, e, e, e};
}

// Turns a wanted client rectangle into the window rectangle around it. A child grows by its edges
// and ignores bMenu; only a top-level window has a menu bar.
VP_API BOOL AdjustWindowRectEx(LPRECT rc, DWORD style, BOOL bMenu, DWORD exStyle) {
    if (!rc)
        return FALSE;
    if (style & WS_CHILD) {
        RECT e = edgesOf(style, exStyle);
        rc->left -= e.left;
        rc->top -= e.top;
        rc->right += e.right;
        rc->bottom += e.bottom;
        return TRUE;
    }
    // Top-level: the frame is the window manager's; the menu bar is ours.
    QMargins m = VpFrame::decorationMargins();
    rc->left -= m.left();
    rc->top -= m.top();
    rc->right += m.right();
    rc->bottom += m.bottom();
    if (bMenu)
        rc->top -= VpFrame::menuBarHeight();
    return TRUE;
}

// Shrinks rgrc[0] in place. WPARAM can be ignored because that rectangle is the first member of
// the structure, so the same address works when lParam points to a single RECT.
LRESULT vp::defNcCalcSize(HWND h, WPARAM, LPARAM lp) {
    auto w = wnd(h);
    auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lp);
    if (!w || !p || w->isTopLevel())
        return 0;
    RECT e = edgesOf(w->style, w->exStyle);
    RECT& r = p->rgrc[0];
    r.left += e.left;
    r.top += e.top;
    r.right -= e.right;
    r.bottom -= e.bottom;
    // A window narrower than its edges ends up with an empty client area: 3 pixels wide with
    // 2-pixel edges gives left 2 and right 1, and right is raised to 2.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return 0;
}

VP_API BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
    auto w = uiWindow(h);
    if (!w) {
        setLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    cx = std::max(0, cx);
    cy = std::max(0, cy);
    // The procedure is shown real numbers: where the flags say to keep place or size, the current
    // values replace the arguments, which the caller may have left meaningless.
    WINDOWPOS pos{h, after, x, y, cx, cy, flags};
    if (flags & SWP_NOMOVE) {
        pos.x = w->rcWindow.left;
        pos.y = w->rcWindow.top;
    }
    if (flags & SWP_NOSIZE) {
        pos.cx = w->rcWindow.right - w->rcWindow.left;
        pos.cy = w->rcWindow.bottom - w->rcWindow.top;
    }
    // The handler may edit pos, to enforce a minimum size for example. From here on the code uses
    // pos and not the arguments, or such edits would be lost.
    if (!(flags & SWP_NOSENDCHANGING))
        SendMessageA(h, WM_WINDOWPOSCHANGING, 0, (LPARAM)&pos);
    if (!IsWindow(h))
        return FALSE;
    RECT oldWindow = w->rcWindow, oldClient = w->rcClient;
    RECT next{pos.x, pos.y, pos.x + std::max(0, pos.cx), pos.y + std::max(0, pos.cy)};
    bool moved = next.left != oldWindow.left || next.top != oldWindow.top;
    bool sized = (next.right - next.left) != (oldWindow.right - oldWindow.left) ||
                 (next.bottom - next.top) != (oldWindow.bottom - oldWindow.top);

    if (w->isTopLevel()) {
        if ((moved || sized) && w->frame) {
            if (w->showState != ShowState::Normal) {
                // A maximised or minimised window keeps its place; the new rectangle becomes
                // the restored one.
                w->rcNormal = next;
            } else {
                w->frame->setFrameRect(
                    QRect(next.left, next.top, next.right - next.left, next.bottom - next.top));
                notifyTopLevelGeometry(*w);
                // The window manager may not have moved it yet: ours is the rectangle asked for.
                if (w->rcWindow.left != next.left || w->rcWindow.top != next.top ||
                    w->rcWindow.right != next.right || w->rcWindow.bottom != next.bottom) {
                    RECT c = w->rcClient;
                    // The client area takes up the same difference as the frame. If 640 wide was
                    // asked for and Qt still reports 600, dw is 40 and the client's right edge
                    // moves out by 40.
                    LONG dw = (next.right - next.left) - (w->rcWindow.right - w->rcWindow.left);
                    LONG dh = (next.bottom - next.top) - (w->rcWindow.bottom - w->rcWindow.top);
                    w->rcWindow = next;
                    w->rcClient = RECT{c.left, c.top, c.right + dw, c.bottom + dh};
                    w->rcNormal = next;
                    updateSurfaceSize(*w);
                }
            }
        }
    } else {
        w->rcWindow = next;
        // rcClient is relative to the window, so a plain move leaves it valid and the procedure is
        // not asked. SWP_FRAMECHANGED forces the question, since new border styles change the
        // edges at the same size.
        if (sized || (flags & SWP_FRAMECHANGED))
            recalcClient(*w, TRUE);
        updateSurfaceSize(*w);
        syncWidgetGeometry(*w);
    }
    bool clientSized =
        (w->rcClient.right - w->rcClient.left) != (oldClient.right - oldClient.left) ||
        (w->rcClient.bottom - w->rcClient.top) != (oldClient.bottom - oldClient.top);
    // rcClient alone would miss a plain move, as it does not change with the window's position;
    // moved covers that case.
    bool clientMoved =
        moved || w->rcClient.left != oldClient.left || w->rcClient.top != oldClient.top;

    if (!(flags & SWP_NOZORDER) && !w->isTopLevel()) {
        if (auto parent = wnd(w->parent)) {
            auto& v = parent->children;
            v.erase(std::remove(v.begin(), v.end(), h), v.end());
            if (after == HWND_BOTTOM) {
                v.push_back(h);
                if (w->widget)
                    w->widget->lower();
            } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
                v.insert(v.begin(), h);
                if (w->widget)
                    w->widget->raise();
            } else {
                auto it = std::find(v.begin(), v.end(), after);
                v.insert(it == v.end() ? v.end() : it + 1, h);
                auto aw = wnd(after);
                if (w->widget && aw && aw->widget)
                    w->widget->stackUnder(aw->widget);
            }
        }
    }
    // SW_SHOWNA leaves the show state alone, so a maximised window shown this way stays maximised.
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(h, SW_SHOWNA);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(h, SW_HIDE);
    if (!(flags & SWP_NOREDRAW) && (clientSized || (flags & SWP_FRAMECHANGED))) {
        w->ncPaintPending = true;
        invalidateWindow(*w, nullptr, true);
    } else if (!(flags & SWP_NOREDRAW) && sized) {
        w->ncPaintPending = true;
    }
    // WM_WINDOWPOSCHANGED reports where the window ended up, which may differ from the request,
    // for example when it is maximised and only rcNormal was changed.
    pos.x = w->rcWindow.left;
    pos.y = w->rcWindow.top;
    pos.cx = w->rcWindow.right - w->rcWindow.left;
    pos.cy = w->rcWindow.bottom - w->rcWindow.top;
    pos.flags = flags;
    if (!moved && !clientMoved)
        pos.flags |= SWP_NOMOVE | SWP_NOCLIENTMOVE;
    if (!sized && !clientSized)
        pos.flags |= SWP_NOSIZE | SWP_NOCLIENTSIZE;
    // The client flags are also set on their own, so a window whose outer size changed around an
    // unchanged client area gets no WM_SIZE.
    if (!clientSized)
        pos.flags |= SWP_NOCLIENTSIZE;
    if (!clientMoved)
        pos.flags |= SWP_NOCLIENTMOVE;
    if (moved || sized || clientSized || clientMoved ||
        (flags & (SWP_FRAMECHANGED | SWP_SHOWWINDOW | SWP_HIDEWINDOW)))
        SendMessageA(h, WM_WINDOWPOSCHANGED, 0, (LPARAM)&pos);
    wake();
    return TRUE;
}

// WM_SIZE and WM_MOVE come from this default handling, so a procedure that answers
// WM_WINDOWPOSCHANGED without passing it on does not get them after a SetWindowPos. Both carry the
// window's current rectangles and not the numbers in pos.
LRESULT vp::defWindowPosChanged(HWND h, LPARAM lp) {
    auto w = wnd(h);
    auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
    if (!w || !pos)
        return 0;
    if (!(pos->flags & SWP_NOCLIENTSIZE)) {
        UINT type = w->showState == ShowState::Maximized   ? SIZE_MAXIMIZED
                    : w->showState == ShowState::Minimized ? SIZE_MINIMIZED
                                                           : SIZE_RESTORED;
        SendMessageA(
            h, WM_SIZE, type,
            MAKELPARAM(w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top));
    }
    // The position sent is that of the client area: on the screen for a top-level window, within
    // the parent's client area for a child.
    if (!(pos->flags & SWP_NOCLIENTMOVE))
        SendMessageA(
            h, WM_MOVE, 0,
            MAKELPARAM(w->rcWindow.left + w->rcClient.left, w->rcWindow.top + w->rcClient.top));
    return 0;
}

VP_API BOOL MoveWindow(HWND h, int x, int y, int cx, int cy, BOOL repaint) {
    return SetWindowPos(h, nullptr, x, y, cx, cy,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

VP_API BOOL GetWindowPlacement(HWND h, WINDOWPLACEMENT* wp) {
    auto w = uiWindow(h);
    if (!w || !wp)
        return FALSE;
    wp->length = sizeof *wp;
    wp->flags = 0;
    if (!w->isTopLevel()) {
        wp->showCmd = (w->style & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
        wp->rcNormalPosition = w->rcWindow;
    } else {
        wp->showCmd = w->showState == ShowState::Maximized   ? SW_SHOWMAXIMIZED
                      : w->showState == ShowState::Minimized ? SW_SHOWMINIMIZED
                                                             : SW_SHOWNORMAL;
        if (w->showState == ShowState::Minimized && w->frame &&
            w->frame->wasMaximizedBeforeMinimize())
            wp->flags |= WPF_RESTORETOMAXIMIZED;
        // In the normal state the current rectangle is the answer; otherwise it is the remembered
        // one, so a saved placement does not take the maximised size for the normal one.
        wp->rcNormalPosition = w->showState == ShowState::Normal ? w->rcWindow : w->rcNormal;
    }
    wp->ptMinPosition = POINT{-1, -1};
    wp->ptMaxPosition = POINT{-1, -1};
    return TRUE;
}

VP_API BOOL SetWindowPlacement(HWND h, const WINDOWPLACEMENT* wp) {
    auto w = uiWindow(h);
    if (!w || !wp)
        return FALSE;
    const RECT& r = wp->rcNormalPosition;
    // A maximised or minimised window is not moved now; only the rectangle to restore is replaced.
    // The show command is applied after that.
    if (w->isTopLevel() && w->showState != ShowState::Normal) {
        w->rcNormal = r;
    } else {
        SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        w->rcNormal = r;
    }
    if (wp->showCmd != SW_HIDE || (w->style & WS_VISIBLE))
        ShowWindow(h, (int)wp->showCmd);
    return TRUE;
}

// Checks top-level windows from the newest to the oldest, then goes down level by level to the
// deepest visible child. Right and bottom are exclusive, so a point on a shared border belongs to
// one window only.
VP_API HWND WindowFromPoint(POINT pt) {
    for (auto it = g_topLevels.rbegin(); it != g_topLevels.rend(); ++it) {
        auto w = wnd(*it);
        if (!w || !(w->style & WS_VISIBLE))
            continue;
        const RECT& r = w->rcWindow;
        if (pt.x < r.left || pt.x >= r.right || pt.y < r.top || pt.y >= r.bottom)
            continue;
        HWND cur = *it;
        for (;;) {
            POINT local = pt;
            ScreenToClient(cur, &local);
            HWND c = ChildWindowFromPoint(cur, local);
            // Null means that the point lies on the window's edges, outside its client area; the
            // window itself means that no child is there. Both end the descent at this window.
            if (!c || c == cur)
                return cur;
            cur = c;
        }
    }
    return nullptr;
}

// The point is in the parent's client coordinates, the same system as the children's rcWindow, so
// they compare directly. Only direct children are checked: a point outside the client area gives
// null, and one that hits no visible child gives the parent.
VP_API HWND ChildWindowFromPoint(HWND parent, POINT pt) {
    auto w = uiWindow(parent);
    if (!w)
        return nullptr;
    RECT client{0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
    if (pt.x < client.left || pt.x >= client.right || pt.y < client.top || pt.y >= client.bottom)
        return nullptr;
    // Later children are drawn over the earlier ones.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        auto c = wnd(*it);
        if (!c || !(c->style & WS_VISIBLE))
            continue;
        const RECT& r = c->rcWindow;
        if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom)
            return *it;
    }
    return parent;
}
