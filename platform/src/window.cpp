// Windows: classes, creation and destruction, procedures, relations, styles, text, visibility,
// focus and capture. Geometry: geometry.cpp. The toolkit's native windows follow the records
// through toolkit.h.
#include "dialogs.h"
#include "internal.h"
#include "routing.h"
#include "toolkit.h"
#include "window.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

namespace vp {

// Handles of the windows without a parent, in creation order: CreateWindowExA appends and
// DestroyWindow erases. GetWindow uses it as the sibling list of a top-level window. No lock
// guards it, so the functions here touch it on the UI thread.
std::vector<HWND> g_topLevels;

namespace {
std::mutex g_classMutex;
// The table is a function-local static, built on first use. It is returned without locking, so
// callers hold g_classMutex for as long as they use the reference or an iterator into it.
std::map<std::string, std::shared_ptr<WindowClass>>& classes() {
    static std::map<std::string, std::shared_ptr<WindowClass>> c;
    return c;
}
std::string lower(std::string s) {
    for (char& c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}
// Turns either form of class name into a string. A real pointer is copied as text, while a small
// integer passed in its place becomes "#" plus its decimal value, so 49153 gives "#49153".
std::string className(LPCSTR name) {
    if (IS_INTRESOURCE(name)) {
        // 0x8002 is 32770 in decimal, so the dialog class asked for by number and by the string
        // "#32770" end at the same key.
        if ((ULONG_PTR)name == 0x8002)
            return "#32770";
        std::string s(1, '#');
        s.append(std::to_string((unsigned)(ULONG_PTR)name));
        return s;
    }
    return name;
}
// A one-shot hook for the next CreateWindowExA on this thread. Being thread-local, it is seen only
// by a creation that runs on the thread that set it.
thread_local CreateHook t_createHook = nullptr;
thread_local void* t_createCtx = nullptr;
// Focus and capture are plain handles that own nothing. destroyTree clears them when their window
// goes, and GetFocus and GetCapture still check with IsWindow before handing them out.
HWND g_focus = nullptr;
HWND g_capture = nullptr;

} // namespace

void setCreateHook(CreateHook hook, void* ctx) {
    t_createHook = hook;
    t_createCtx = ctx;
}
HWND& focusWindow() {
    return g_focus;
}
HWND& captureWindow() {
    return g_capture;
}

// Gives null on any thread but the UI thread, so functions built on it treat a call from elsewhere
// as if the handle were invalid.
std::shared_ptr<WindowRecord> uiWindowRecord(HWND h) {
    if (!isUiThread())
        return nullptr;
    return windowRecord(h);
}

// Walks the tree depth first, so a parent comes before its children in the result. The handles are
// a snapshot: a caller that runs window procedures while looping should look each one up again.
std::vector<HWND> allWindows() {
    std::vector<HWND> out;
    std::function<void(HWND)> add = [&](HWND h) {
        auto w = windowRecord(h);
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

// Climbs parent links and returns h itself when it is already top-level. A broken chain, where
// some ancestor has no record, gives null.
HWND topLevelOf(HWND h) {
    auto w = windowRecord(h);
    while (w && !w->isTopLevel()) {
        h = w->parent;
        w = windowRecord(h);
    }
    return w ? h : nullptr;
}

// Adds a client-coordinate rectangle, or the whole client area when rc is null, to the pending
// paint region. The region is a single bounding box: {0,0,10,10} joined with {50,50,60,60} becomes
// {0,0,60,60}, which also covers the space between.
void invalidateWindow(WindowRecord& w, const RECT* rc, bool erase) {
    RECT client{0, 0, w.rcClient.right - w.rcClient.left, w.rcClient.bottom - w.rcClient.top};
    RECT r = rc ? *rc : client;
    r.left = std::max(r.left, client.left);
    r.top = std::max(r.top, client.top);
    r.right = std::min(r.right, client.right);
    r.bottom = std::min(r.bottom, client.bottom);
    // Nothing is left after clipping, so neither the region nor the erase flag changes.
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    RECT& inv = w.invalid;
    // An empty region must be replaced, not merged, or its stale zero corner would stretch the box
    // to the origin.
    if (inv.right <= inv.left || inv.bottom <= inv.top)
        inv = r;
    else {
        inv.left = std::min(inv.left, r.left);
        inv.top = std::min(inv.top, r.top);
        inv.right = std::max(inv.right, r.right);
        inv.bottom = std::max(inv.bottom, r.bottom);
    }
    // The flag is only ever raised here. A later call with erase false must not cancel an erase
    // that an earlier one asked for.
    if (erase)
        w.erasePending = true;
}

// Lookup ignores case because both sides are lowered. The shared pointer keeps the class usable
// after the lock is released.
static std::shared_ptr<WindowClass> findClass(LPCSTR name) {
    std::lock_guard lock(g_classMutex);
    auto it = classes().find(lower(className(name)));
    return it == classes().end() ? nullptr : it->second;
}

// Stores a copy under the lowered name. The first registration wins: a duplicate, even one
// differing only in case, returns 0 and leaves the stored class alone.
static ATOM addClass(const WindowClass& c) {
    std::lock_guard lock(g_classMutex);
    std::string key = lower(c.name);
    if (classes().count(key))
        return 0;
    classes()[key] = std::make_shared<WindowClass>(c);
    // The size is read after the insertion, so the first class gets 0xC001, the second 0xC002. The
    // values stay distinct because no class is removed here.
    return (ATOM)(0xC000 + classes().size());
}

// Puts the toolkit's own classes in the same table as application classes, so CreateWindowExA
// finds both in one way. Once these are in, an application that registers one of the names gets 0
// from addClass.
void registerBuiltinClasses() {
    WindowClass dlg;
    dlg.name = "#32770";
    dlg.proc = defDlgProc;
    dlg.cbWndExtra = 0;
    dlg.cursor = LoadCursorA(nullptr, IDC_ARROW);
    // A class background may be a system colour index plus one in place of a brush handle. The
    // added one keeps colour index 0 distinct from a null brush.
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
    WindowClass list;
    list.name = WC_LISTVIEWA;
    list.proc = listViewProc;
    list.style = CS_DBLCLKS;
    list.cursor = dlg.cursor;
    addClass(list);
    WindowClass tip;
    tip.name = TOOLTIPS_CLASSA;
    tip.proc = tooltipProc;
    addClass(tip);
    registerDialogControls();
}

void destroyWindowsOnExit() {
    // Iterates over a copy, since DestroyWindow erases from g_topLevels and also takes owned
    // windows with it. A handle that is already gone by its turn just fails the lookup.
    auto tops = g_topLevels;
    for (HWND h : tops)
        DestroyWindow(h);
}

} // namespace vp

using namespace vp;

// ---- classes ----
static ATOM registerClassEx(const WNDCLASSEXA* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    ensureInitialized();
    WindowClass c;
    // The name is resolved to a string here, so the record doesn't depend on the caller's buffer
    // staying alive.
    c.name = className(wc->lpszClassName);
    c.style = wc->style;
    c.proc = wc->lpfnWndProc;
    c.cbWndExtra = wc->cbWndExtra;
    c.background = wc->hbrBackground;
    c.cursor = wc->hCursor;
    c.icon = wc->hIcon;
    return addClass(c);
}

VP_API ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (!wc)
        return 0;
    // Widens the older structure so both share one path. The initialisers are positional and must
    // follow the member order of WNDCLASSEXA; the final null is the small icon, which WNDCLASSA
    // lacks.
    WNDCLASSEXA ex{sizeof ex,         wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                   wc->cbWndExtra,    wc->hInstance,    wc->hIcon,         wc->hCursor,
                   wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
    return registerClassEx(&ex);
}

// ---- creation ----
VP_API HWND CreateWindowExA(DWORD exStyle, LPCSTR clsName, LPCSTR title, DWORD style, int x, int y,
                            int cx, int cy, HWND hParent, HMENU hMenu, HINSTANCE hInst,
                            LPVOID param) {
    ensureInitialized();
    // The whole creation moves to the UI thread, where the window tree lives. Capturing by
    // reference works because this call needs the result and so waits for it.
    if (!isUiThread())
        return callOnUiThread([&] {
            return CreateWindowExA(exStyle, clsName, title, style, x, y, cx, cy, hParent, hMenu,
                                   hInst, param);
        });
    // The hook is taken and cleared before any message goes out. Otherwise a window created inside
    // a handler of this one would run the hook too. It is also used up when creation fails below.
    CreateHook hook = t_createHook;
    void* hookCtx = t_createCtx;
    t_createHook = nullptr;
    t_createCtx = nullptr;
    auto cls = findClass(clsName ? clsName : "");
    if (!cls)
        return nullptr;
    bool child = style & WS_CHILD;
    std::shared_ptr<WindowRecord> parent;
    if (child) {
        parent = windowRecord(hParent);
        if (!parent)
            return nullptr;
    }
    auto w = toolkit::newWindow();
    w->cls = cls;
    w->proc = cls->proc;
    // The window starts hidden whatever the caller asked. ShowWindow at the end then sees a real
    // change from hidden to visible; for a child it would return early if the bit were already
    // set.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->isDialog = cls->name == "#32770";
    // Extra bytes are kept as 8-byte slots, rounded up: 12 bytes give (12 + 7) / 8 = 2 slots. A
    // negative count is treated as zero and gives none.
    w->extra.assign((size_t)(std::max(0, cls->cbWndExtra) + 7) / 8, 0);
    if (child) {
        w->parent = hParent;
        // For a child the menu argument carries the control id, which GetDlgItem later matches.
        w->id = (UINT)(UINT_PTR)hMenu;
    } else {
        // An owner is always a top-level window, so passing a control as hParent makes its
        // enclosing top-level window the owner.
        w->owner = windowRecord(hParent) ? topLevelOf(hParent) : nullptr;
    }
    if (title && !IS_INTRESOURCE(title))
        w->text = title;
    // The default marker in x replaces y as well, and the one in cx replaces cy, whatever was
    // passed for them.
    if (x == CW_USEDEFAULT) {
        x = child ? 0 : 100;
        y = child ? 0 : 100;
    }
    if (cx == CW_USEDEFAULT) {
        cx = child ? 0 : 640;
        cy = child ? 0 : 480;
    }
    w->rcWindow = RECT{x, y, x + std::max(0, cx), y + std::max(0, cy)};
    // The handle must be registered and linked into the tree before the hook and the first
    // message, because the procedures they reach look the record up by handle.
    HWND h = static_cast<HWND>(handles().add(w));
    w->hwnd = h;
    if (child)
        parent->children.push_back(h);
    else
        g_topLevels.push_back(h);
    toolkit::createNative(*w);
    if (hook)
        hook(h, hookCtx);

    // The members of CREATESTRUCTA run in nearly the reverse order of the parameters. Position and
    // size are those after the defaults were filled in, and the style still has WS_VISIBLE as the
    // caller passed it.
    CREATESTRUCTA cs{param, hInst, hMenu,       hParent, cy,      cx,
                     y,     x,     (LONG)style, title,   clsName, exStyle};
    if (!SendMessageA(h, WM_NCCREATE, 0, (LPARAM)&cs)) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!child) {
        // The menu goes on before the frame is sized, since the client area begins below the menu
        // bar.
        if (hMenu && IsMenu(hMenu))
            SetMenu(h, hMenu);
        // The frame is the window rectangle; its client area is below the menu bar.
        toolkit::setFrameRect(*w, RECT{x, y, x + std::max(0, cx), y + std::max(0, cy)});
        notifyTopLevelGeometry(*w, false);
        w->rcWindow = RECT{x, y, x + std::max(0, cx), y + std::max(0, cy)};
        w->rcNormal = w->rcWindow;
    } else {
        recalcClient(*w, false);
        toolkit::placeNative(*w);
    }
    toolkit::resizeSurface(*w);
    w->ncPaintPending = true;
    // Only -1 from WM_CREATE refuses the window, whereas WM_NCCREATE refuses with zero. Both go
    // through DestroyWindow, so the procedure still gets its destroy messages.
    if (SendMessageA(h, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    // The handler may have destroyed its own window. The local shared pointer keeps the record
    // readable, but the handle is dead and must not be returned.
    if (!IsWindow(h))
        return nullptr;
    w->created = true;
    // The first size and move are sent even though nothing changed, so that procedures which lay
    // out their content on WM_SIZE do so before the window is shown.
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
    return IsWindow(h) ? h : nullptr;
}

// Sends WM_DESTROY to a parent before its children and WM_NCDESTROY after them, so a parent's last
// message comes when its children are gone. The destroying flag, set first, makes a nested
// DestroyWindow on the same window return at once.
static void destroyTree(const std::shared_ptr<WindowRecord>& w) {
    w->destroying = true;
    HWND h = w->hwnd;
    SendMessageA(h, WM_DESTROY, 0, 0);
    // A copy is needed because a WM_DESTROY handler can destroy a child itself, which edits the
    // parent's list. The checks in the loop skip children already gone or on their way out.
    auto children = w->children;
    for (HWND c : children)
        if (auto cw = windowRecord(c))
            if (!cw->destroying)
                destroyTree(cw);
    SendMessageA(h, WM_NCDESTROY, 0, 0);
    if (g_focus == h)
        g_focus = nullptr;
    if (g_capture == h) {
        g_capture = nullptr;
        toolkit::watchCapture(false);
        toolkit::grabPointer(*w, false);
    }
    // The handle is valid through WM_NCDESTROY and dies only here. Handlers can therefore still
    // use it in their last message.
    w->alive = false;
    handles().remove(h);
}

// Works from the UI thread only. Owned windows go first, then the subtree, then the links to it,
// and the native window last; the local shared pointer keeps the record alive after its handle is
// removed.
VP_API BOOL DestroyWindow(HWND h) {
    auto w = uiWindowRecord(h);
    if (!w)
        return FALSE;
    if (w->destroying)
        return TRUE;
    if (w->isTopLevel()) {
        // Owned windows go first, as on Windows.
        auto tops = g_topLevels;
        // The list is copied because each nested call shortens g_topLevels. The owner is looked up
        // afresh for each handle, as one call may destroy several windows.
        for (HWND t : tops)
            if (auto tw = windowRecord(t); tw && tw->owner == h)
                DestroyWindow(t);
    }
    toolkit::showNative(*w, false);
    destroyTree(w);
    if (auto parent = windowRecord(w->parent)) {
        auto& v = parent->children;
        v.erase(std::remove(v.begin(), v.end(), h), v.end());
    }
    g_topLevels.erase(std::remove(g_topLevels.begin(), g_topLevels.end(), h), g_topLevels.end());
    // Messages still queued for the handle are dropped once the procedures have finished,
    // including those posted during WM_DESTROY.
    purgeWindowFromQueue(h);
    toolkit::dropNative(*w);
    return TRUE;
}

// ---- procedures ----
VP_API LRESULT CallWindowProcA(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!proc)
        return 0;
    return proc(h, msg, wp, lp);
}

// Negative indexes name fixed fields. From zero up, a dialog's result, procedure and user slots
// are tried first, then the class's extra storage. An unknown index, a bad handle or another
// thread gives 0, which can't be told from a stored 0.
static LONG_PTR getWindowLongPtr(HWND h, int index) {
    auto w = uiWindowRecord(h);
    if (!w)
        return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return (LONG_PTR)w->proc;
    case GWLP_HINSTANCE:
        return (LONG_PTR)GetModuleHandleA(nullptr);
    case GWLP_HWNDPARENT:
        return (LONG_PTR)(w->isTopLevel() ? w->owner : w->parent);
    case GWL_STYLE:
        // Going through LONG sign-extends the style, so one with the top bit set, such as
        // WS_POPUP, comes back as a negative number.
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
    if (w->isDialog && index >= 0 && index <= (int)DWLP_USER) {
        if (index == DWLP_MSGRESULT)
            return w->msgResult;
        if (index == (int)DWLP_DLGPROC)
            return (LONG_PTR)w->dlgProc;
        return w->dlgUser;
    }
    // The index is a byte offset: 8 selects slot 1 of the array allocated at creation.
    if (index >= 0 && (size_t)index / 8 < w->extra.size())
        return w->extra[(size_t)index / 8];
    return 0;
}

VP_API LONG_PTR SetWindowLongPtrA(HWND h, int index, LONG_PTR v) {
    auto w = uiWindowRecord(h);
    if (!w)
        return 0;
    // The old value is read through the getter before anything is written, so both functions must
    // map indexes in the same way.
    LONG_PTR old = getWindowLongPtr(h, index);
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
        // WS_VISIBLE can't be changed through the style. Its current state is carried over,
        // leaving visibility to ShowWindow, which also updates the native window and sends the
        // messages.
        DWORD keepVisible = w->style & WS_VISIBLE;
        w->style = ((DWORD)v & ~WS_VISIBLE) | keepVisible;
        return old;
    }
    case GWL_EXSTYLE:
        w->exStyle = (DWORD)v;
        // WS_EX_ACCEPTFILES is what registers a window for drops
        toolkit::acceptDrops(*w, w->exStyle & WS_EX_ACCEPTFILES);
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
    return 0;
}

// Keeps only the low 32 bits, which suits styles and ids; pointers need the Ptr form.
VP_API LONG GetWindowLongA(HWND h, int index) {
    return (LONG)getWindowLongPtr(h, index);
}
VP_API LONG SetWindowLongA(HWND h, int index, LONG v) {
    return (LONG)SetWindowLongPtrA(h, index, (LONG_PTR)v);
}

// ---- relations ----
VP_API BOOL IsWindow(HWND h) {
    auto w = windowRecord(h);
    return w && w->alive ? TRUE : FALSE;
}
VP_API HWND GetParent(HWND h) {
    auto w = uiWindowRecord(h);
    if (!w)
        return nullptr;
    // A top-level window reports its owner here, so a non-null result doesn't mean the window is a
    // child.
    return w->isTopLevel() ? w->owner : w->parent;
}
// True for descendants at any depth, but not for the window itself. The climb stops at the
// top-level window, so ownership doesn't count.
VP_API BOOL IsChild(HWND parent, HWND h) {
    auto w = uiWindowRecord(h);
    while (w && !w->isTopLevel()) {
        if (w->parent == parent)
            return TRUE;
        w = windowRecord(w->parent);
    }
    return FALSE;
}
VP_API HWND GetWindow(HWND h, UINT cmd) {
    auto w = uiWindowRecord(h);
    if (!w)
        return nullptr;
    if (cmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (cmd == GW_OWNER)
        return w->isTopLevel() ? w->owner : nullptr;
    const std::vector<HWND>* siblings = &g_topLevels;
    std::shared_ptr<WindowRecord> parent;
    if (!w->isTopLevel()) {
        parent = windowRecord(w->parent);
        if (!parent)
            return nullptr;
        // Children and top-level windows are walked alike. Both lists are appended to on creation,
        // so first is the oldest entry here.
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
VP_API HWND GetDlgItem(HWND h, int id) {
    auto w = uiWindowRecord(h);
    if (!w)
        return nullptr;
    // Searches direct children only, and the earliest one wins if ids repeat. The cast lets a
    // negative id such as -1 match, since ids are stored unsigned.
    for (HWND c : w->children)
        if (auto cw = windowRecord(c); cw && cw->id == (UINT)id)
            return c;
    return nullptr;
}
VP_API int GetDlgCtrlID(HWND h) {
    auto w = uiWindowRecord(h);
    return w && !w->isTopLevel() ? (int)w->id : 0;
}

// ---- text ----
VP_API BOOL SetWindowTextA(HWND h, LPCSTR s) {
    // Text goes through messages, so a control's own procedure decides what setting or reading it
    // means. A null string is sent as an empty one.
    return IsWindow(h) ? (BOOL)SendMessageA(h, WM_SETTEXT, 0, (LPARAM)(s ? s : "")) : FALSE;
}
VP_API int GetWindowTextA(HWND h, LPSTR buf, int n) {
    if (!buf || n <= 0)
        return 0;
    // Terminated up front, so the caller has a valid empty string even when the window doesn't
    // exist.
    buf[0] = '\0';
    return IsWindow(h) ? (int)SendMessageA(h, WM_GETTEXT, (WPARAM)n, (LPARAM)buf) : 0;
}
VP_API int GetWindowTextLengthA(HWND h) {
    return IsWindow(h) ? (int)SendMessageA(h, WM_GETTEXTLENGTH, 0, 0) : 0;
}
VP_API BOOL SetDlgItemTextA(HWND h, int id, LPCSTR s) {
    if (!isUiThread()) // the item is found where the window tree lives
        return callOnUiThread([&] { return SetDlgItemTextA(h, id, s); });
    return SetWindowTextA(GetDlgItem(h, id), s);
}
VP_API UINT GetDlgItemTextA(HWND h, int id, LPSTR s, int n) {
    // GetDlgItem finds nothing off the UI thread, so the lookup and the read move there together.
    if (!isUiThread())
        return callOnUiThread([&] { return GetDlgItemTextA(h, id, s, n); });
    return (UINT)GetWindowTextA(GetDlgItem(h, id), s, n);
}

// ---- visibility, enabling, focus ----
VP_API BOOL IsWindowVisible(HWND h) {
    auto w = uiWindowRecord(h);
    while (w) {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (w->isTopLevel())
            return TRUE;
        w = windowRecord(w->parent);
    }
    return FALSE;
}
VP_API BOOL IsWindowEnabled(HWND h) {
    auto w = uiWindowRecord(h);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}
VP_API BOOL EnableWindow(HWND h, BOOL enable) {
    auto w = uiWindowRecord(h);
    if (!w)
        return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable == !wasDisabled)
        return wasDisabled;
    if (enable)
        w->style &= ~WS_DISABLED;
    else {
        w->style |= WS_DISABLED;
        // A disabled window must not keep the keyboard, and neither may anything inside it.
        if (g_focus == h || IsChild(h, g_focus))
            SetFocus(nullptr);
    }
    toolkit::enableInput(*w, enable);
    SendMessageA(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
    InvalidateRect(h, nullptr, TRUE);
    return wasDisabled;
}

// Returns whether the window was visible before, not whether the call succeeded. A child is simply
// shown or hidden; the minimise, maximise and restore commands take effect for top-level windows
// alone.
VP_API BOOL ShowWindow(HWND h, int cmd) {
    auto w = uiWindowRecord(h);
    if (!w)
        return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    bool show = cmd != SW_HIDE;
    if (!w->isTopLevel()) {
        if (show == (bool)wasVisible)
            return wasVisible;
        // Sent before the style bit changes, so the handler still sees the old visibility.
        SendMessageA(h, WM_SHOWWINDOW, show, 0);
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
        toolkit::showNative(*w, show);
        if (show) {
            w->ncPaintPending = true;
            invalidateWindow(*w, nullptr, true);
        }
        // Focus inside a subtree that has just been hidden is given up, otherwise keys would go to
        // a control nobody can see.
        if (!show && (g_focus == h || IsChild(h, g_focus)))
            SetFocus(nullptr);
        wake();
        return wasVisible;
    }
    if (!show) {
        if (wasVisible) {
            SendMessageA(h, WM_SHOWWINDOW, FALSE, 0);
            w->style &= ~WS_VISIBLE;
            toolkit::showNative(*w, false);
        }
        return wasVisible;
    }
    if (!wasVisible)
        SendMessageA(h, WM_SHOWWINDOW, TRUE, 0);
    w->style |= WS_VISIBLE;
    // The earlier state is kept to tell a real change from a repeated command, both for the
    // toolkit and for the size message below.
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
        w->showState = (cmd == SW_RESTORE && before == ShowState::Minimized &&
                        toolkit::wasMaximizedBeforeMinimize(*w))
                           ? ShowState::Maximized
                           : ShowState::Normal;
        break;
    default:
        break; // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE: the state stays
    }
    toolkit::applyShowState(*w, before);
    notifyTopLevelGeometry(*w);
    // SW_SHOW on a window that is already normal leaves the state as it was, so no extra size
    // message is sent from here.
    if (w->showState != before) {
        sendSize(h, *w);
    }
    invalidateWindow(*w, nullptr, true);
    wake();
    return wasVisible;
}

VP_API BOOL IsIconic(HWND h) {
    auto w = uiWindowRecord(h);
    return w && w->isTopLevel() && w->showState == ShowState::Minimized ? TRUE : FALSE;
}

VP_API HWND SetFocus(HWND h) {
    if (!isUiThread())
        return nullptr;
    HWND old = g_focus;
    if (h && !IsWindow(h))
        return nullptr;
    if (old == h)
        return old;
    // The old window hears of the loss while g_focus still names it. The new value is stored
    // before WM_SETFOCUS, so GetFocus in that handler returns the new window. Passing null just
    // clears the focus.
    if (old && IsWindow(old))
        SendMessageA(old, WM_KILLFOCUS, (WPARAM)h, 0);
    g_focus = h;
    if (h) {
        SendMessageA(h, WM_SETFOCUS, (WPARAM)old, 0);
        // Looked up again because the WM_SETFOCUS handler may have destroyed the window.
        if (auto w = windowRecord(h))
            toolkit::focusNative(*w);
    }
    return old;
}
VP_API HWND GetFocus(void) {
    return isUiThread() && IsWindow(g_focus) ? g_focus : nullptr;
}

VP_API HWND SetCapture(HWND h) {
    HWND old = g_capture;
    auto w = uiWindowRecord(h);
    if (!w)
        return old;
    // The previous holder is told which window takes over, while g_capture still names it. Setting
    // capture again on the same window sends nothing.
    if (old && old != h && IsWindow(old))
        SendMessageA(old, WM_CAPTURECHANGED, 0, (LPARAM)h);
    g_capture = h;
    toolkit::grabPointer(*w, true);
    toolkit::watchCapture(true);
    return old;
}
VP_API BOOL ReleaseCapture(void) {
    if (!isUiThread())
        return FALSE;
    HWND old = g_capture;
    // Cleared before WM_CAPTURECHANGED goes out, so a handler that asks GetCapture gets null. With
    // no capture held, the lookup fails and the call still returns TRUE.
    g_capture = nullptr;
    toolkit::watchCapture(false);
    if (auto w = windowRecord(old)) {
        toolkit::grabPointer(*w, false);
        SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}
VP_API HWND GetCapture(void) {
    return isUiThread() && IsWindow(g_capture) ? g_capture : nullptr;
}
