// The MFC-style window classes over the C API: message maps and their routing, CWnd with its
// attachment to a window (subclassing its procedure), the controls' Create. CDialog: afxdlg.cpp;
// the application object: afxapp.cpp.
#include "afximpl.h"
#include "internal.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>
#include <cstdlib>
#include <memory>
#include <unordered_map>

namespace {
// Links windows to the objects that stand for them, without owning either. attachHook and Attach
// add entries; Detach and WM_NCDESTROY remove them.
std::unordered_map<HWND, CWnd*>& permanentMap() {
    static std::unordered_map<HWND, CWnd*> m;
    return m;
}
// Temporary objects for handles without a permanent one; freed when the outermost loop idles.
std::unordered_map<HWND, std::unique_ptr<CWnd>>& tempWnds() {
    static std::unordered_map<HWND, std::unique_ptr<CWnd>> m;
    return m;
}
// Points into the stack frame of the innermost AfxWndProc on this thread, and is null when no
// message is being handled.
thread_local const MSG* t_currentMsg = nullptr;

// With the handle nulled, ~CWnd has nothing to do and the window lives on. A pointer from
// FromHandle is dead after this, so store the HWND if it is needed longer.
void freeTemporaries() {
    for (auto& [h, w] : tempWnds())
        w->m_hWnd = nullptr;
    tempWnds().clear();
}

// Entry point for the messages of subclassed windows: it finds the object, records the message for
// Default, and runs WindowProc. A window whose object has been detached falls back to the system
// default.
LRESULT CALLBACK AfxWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    CWnd* p = CWnd::FromHandlePermanent(h);
    if (!p)
        return ::DefWindowProcA(h, msg, wp, lp);
    // The time and cursor position are not known here, so GetCurrentMessage shows them as zero.
    MSG m{h, msg, wp, lp, 0, {}};
    // Handlers often send further messages, which re-enter this procedure. Restoring the outer
    // message lets a Default call made after such a send still forward the right one.
    const MSG* prev = t_currentMsg;
    t_currentMsg = &m;
    LRESULT r = p->WindowProc(msg, wp, lp);
    t_currentMsg = prev;
    // This is a window's last message. OnNcDestroy may already have detached the object, and
    // PostNcDestroy may have deleted it, so the map is consulted before p is touched. The members
    // are cleared before PostNcDestroy so that an object deleting itself there does not try to
    // destroy the window again.
    if (msg == WM_NCDESTROY) {
        auto it = permanentMap().find(h);
        if (it != permanentMap().end() && it->second == p) {
            permanentMap().erase(it);
            p->m_hWnd = nullptr;
            p->m_pfnSuper = nullptr;
            p->PostNcDestroy();
        }
    }
    return r;
}
} // namespace

namespace vp {
CWinApp* g_app = nullptr;

void ensureIdleHook() {
    static bool done = [] {
        vp::addIdleHook(&freeTemporaries);
        return true;
    }();
    (void)done;
}

void attachHook(HWND h, void* ctx) {
    auto* p = static_cast<CWnd*>(ctx);
    p->m_hWnd = h;
    // The map entry comes before the procedure is swapped, because AfxWndProc finds its object
    // through the map. The procedure that was replaced is kept for DefWindowProc to call.
    permanentMap()[h] = p;
    p->m_pfnSuper = (WNDPROC)SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)&AfxWndProc);
}

BOOL preTranslateUp(MSG* m) {
    for (HWND x = m->hwnd; x; x = ::GetParent(x)) {
        if (CWnd* w = CWnd::FromHandlePermanent(x))
            if (w->PreTranslateMessage(m))
                return TRUE;
        // For a popup or dialog, GetParent returns the owner. Stopping at the first window without
        // WS_CHILD keeps a dialog's keys from reaching the window that owns it.
        if (!(GetWindowLongA(x, GWL_STYLE) & WS_CHILD))
            break;
    }
    return FALSE;
}
} // namespace vp

namespace {
LPCSTR afxWndClass() {
    static bool registered = [] {
        WNDCLASSA wc{};
        // Windows sends double-click messages only to classes with this style; OnLButtonDblClk and
        // OnRButtonDblClk depend on it.
        wc.style = CS_DBLCLKS;
        // Plain default processing is enough for the class, since attachHook puts AfxWndProc in
        // front of it for windows made through CreateEx.
        wc.lpfnWndProc = DefWindowProcA;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = "AfxWnd";
        return RegisterClassA(&wc) != 0;
    }();
    (void)registered;
    return "AfxWnd";
}
} // namespace

// ---- run-time classes ----
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    // A class counts as derived from itself; a null base gives FALSE, as the loop ends before
    // comparing it.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return TRUE;
    return FALSE;
}
const CRuntimeClass CObject::classCObject = {"CObject", nullptr};
const CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}
BOOL CObject::IsKindOf(const CRuntimeClass* c) const {
    return GetRuntimeClass()->IsDerivedFrom(c);
}

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)
IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

// ---- message maps ----
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    // FindEntry stops at the entry with the null pfn, so a table must end with one. The null base
    // map pointer below ends the chain of classes.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(const AFX_MSGMAP* map, UINT msg, UINT code, UINT id) {
    // Searches the most derived class first and then its bases, so a derived handler hides a base
    // one for the same message.
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (e->nMessage != msg)
                continue;
            // Commands and notifications must also match the code and fall in the entry's id
            // range, both ends included: an entry for 100 to 109 takes 109 but not 110. Other
            // messages match by number alone.
            if (msg == WM_COMMAND || msg == WM_NOTIFY) {
                if (e->nCode != code || id < e->nID || id > e->nLastID)
                    continue;
            }
            return e;
        }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void*, void*) {
    // Menus and accelerators (codes 0 and 1) are both commands.
    UINT code = nCode == 1 ? 0 : (UINT)nCode;
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), WM_COMMAND, code, nID);
    if (!e)
        return FALSE;
    LRESULT r = 0;
    // The handler sees the original nCode, with accelerators still 1, and a zero lParam, so it
    // cannot learn the sending control's handle. Finding an entry counts as handled whatever the
    // handler puts in r.
    e->pfn(this, WM_COMMAND, MAKEWPARAM(nID, nCode), 0, &r);
    return TRUE;
}

// ---- CWnd ----
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() {
    ensureIdleHook();
}

CWnd::~CWnd() {
    // Temporary wrappers are not in the permanent map, so they leave their window alone. By now
    // the derived part of the object is gone: messages sent during destruction reach CWnd's own
    // virtual functions, not overrides. Destroy the window earlier if an override must see them.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        if (IsWindow(m_hWnd))
            ::DestroyWindow(m_hWnd);
        // AfxWndProc clears m_hWnd during WM_NCDESTROY. A window joined by Attach alone does not
        // go through it, and its map entry would be left pointing at a dead object.
        if (m_hWnd)
            Detach();
    }
}

CWnd* CWnd::FromHandlePermanent(HWND h) {
    if (!h)
        return nullptr;
    auto it = permanentMap().find(h);
    return it == permanentMap().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND h) {
    if (!h || !IsWindow(h))
        return nullptr;
    // The permanent object comes first, so callers get the real derived class when there is one;
    // otherwise a plain CWnd is cached for the handle.
    if (CWnd* p = FromHandlePermanent(h))
        return p;
    ensureIdleHook();
    auto& temps = tempWnds();
    auto it = temps.find(h);
    if (it != temps.end())
        return it->second.get();
    auto w = std::make_unique<CWnd>();
    w->m_hWnd = h; // not in the permanent map: its destruction leaves the window alone
    CWnd* raw = w.get();
    temps[h] = std::move(w);
    return raw;
}

BOOL CWnd::Attach(HWND h) {
    // A window has at most one permanent object and an object at most one window. The window
    // procedure is not changed, so Attach alone brings no messages to the message map.
    if (!h || m_hWnd || FromHandlePermanent(h))
        return FALSE;
    m_hWnd = h;
    permanentMap()[h] = this;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h) {
        auto it = permanentMap().find(h);
        // A temporary wrapper may hold a handle that belongs to another object; the comparison
        // keeps that object's entry in place.
        if (it != permanentMap().end() && it->second == this)
            permanentMap().erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND h) {
    // Attaching first means AfxWndProc can find the object from the first message it receives.
    if (!IsWindow(h) || !Attach(h))
        return FALSE;
    m_pfnSuper = (WNDPROC)SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)&AfxWndProc);
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    // A missing control gives a null handle, which SubclassWindow refuses with FALSE.
    return pParent && SubclassWindow(::GetDlgItem(pParent->m_hWnd, (int)nID));
}

HWND CWnd::UnsubclassWindow() {
    // The old procedure goes back while m_hWnd is still known. After a bare Detach, AfxWndProc
    // would find no object and send a control's messages to the system default, losing the
    // control's behaviour.
    if (m_hWnd && m_pfnSuper)
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int w, int h,
                    HWND parent, HMENU menu, LPVOID param) {
    if (m_hWnd)
        return FALSE;
    // The hook attaches the object before the first message, so handlers for WM_NCCREATE and
    // WM_CREATE run during the call. It is removed right after, so that windows created later are
    // not tied to this object.
    vp::setCreateHook(&attachHook, this);
    HWND hwnd = CreateWindowExA(exStyle, cls ? cls : afxWndClass(), name, style, x, y, w, h, parent,
                                menu, AfxGetInstanceHandle(), param);
    vp::setCreateHook(nullptr, nullptr);
    if (!hwnd) {
        if (m_hWnd)
            Detach();
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR cls, LPCSTR name, DWORD style, const RECT& r,
                    CWnd* parent, UINT id, LPVOID param) {
    // Edges become position and size: (10, 20, 110, 70) is a 100 by 50 window at (10, 20). For a
    // child window, Windows takes the menu argument as the control id.
    return CreateEx(exStyle, cls, name, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                    parent ? parent->m_hWnd : nullptr, (HMENU)(UINT_PTR)id, param);
}

BOOL CWnd::Create(LPCSTR cls, LPCSTR name, DWORD style, const RECT& r, CWnd* parent, UINT id,
                  void*) {
    return CreateEx(0, cls, name, style | WS_CHILD, r, parent, id, nullptr);
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd)
        return FALSE;
    // WM_NCDESTROY is handled inside this call and PostNcDestroy may delete the object, so nothing
    // may touch members afterwards.
    return ::DestroyWindow(m_hWnd);
}

const MSG* CWnd::GetCurrentMessage() {
    return t_currentMsg;
}

LRESULT CWnd::Default() {
    const MSG* m = t_currentMsg;
    // Forwards the message as it arrived, not the arguments the handler was called with, so
    // changing those has no effect here. Outside a message it returns 0.
    return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    // For a subclassed control this is the control's own procedure; going straight to the system
    // default would lose its drawing and input.
    if (m_pfnSuper)
        return CallWindowProcA(m_pfnSuper, m_hWnd, msg, wp, lp);
    return ::DefWindowProcA(m_hWnd, msg, wp, lp);
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT r = 0;
    // The message map has first say; the previous procedure runs only when no handler took the
    // message. A handler that wants both must call Default itself.
    if (!OnWndMsg(msg, wp, lp, &r))
        r = DefWindowProc(msg, wp, lp);
    return r;
}

BOOL CWnd::OnWndMsg(UINT msg, WPARAM wp, LPARAM lp, LRESULT* pResult) {
    // Commands go through the virtual OnCommand and OnCmdMsg, which lets CDialog pass on those it
    // does not handle to the application object.
    if (msg == WM_COMMAND) {
        if (!OnCommand(wp, lp))
            return FALSE;
        *pResult = 0;
        return TRUE;
    }
    if (msg == WM_NOTIFY) {
        LRESULT r = 0;
        if (!OnNotify(wp, lp, &r))
            return FALSE;
        *pResult = r;
        return TRUE;
    }
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), msg, 0, 0);
    if (!e)
        return FALSE;
    LRESULT r = 0;
    e->pfn(this, msg, wp, lp, &r);
    *pResult = r;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wp, LPARAM) {
    // The id is in the low word and the code in the high word: 0x03000064 is id 100 with code
    // 0x300.
    return OnCmdMsg(LOWORD(wp), HIWORD(wp), nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lp, LRESULT* pResult) {
    auto* n = reinterpret_cast<NMHDR*>(lp);
    if (!n)
        return FALSE;
    // Looks in the map of the window that received the notification, usually the control's parent,
    // by the sender's id and code.
    const AFX_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), WM_NOTIFY, n->code, (UINT)n->idFrom);
    if (!e)
        return FALSE;
    e->pfn(this, WM_NOTIFY, n->idFrom, lp, pResult);
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}
// Called once the window is gone and the object detached; an object made with new can delete
// itself in its override.
void CWnd::PostNcDestroy() {}

void CWnd::SendMessageToDescendants(UINT msg, WPARAM wp, LPARAM lp, BOOL deep) {
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        ::SendMessageA(c, msg, wp, lp);
        if (deep)
            if (CWnd* w = FromHandle(c))
                w->SendMessageToDescendants(msg, wp, lp, TRUE);
    }
}

CWnd* CWnd::GetDlgItem(int id) const {
    return FromHandle(::GetDlgItem(m_hWnd, id));
}
int CWnd::SetDlgCtrlID(int id) {
    return (int)SetWindowLongPtrA(m_hWnd, GWLP_ID, id);
}
CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}
CWnd* CWnd::GetTopLevelParent() const {
    // Starts at the window itself, so a top-level window is its own result.
    HWND h = m_hWnd;
    while (h && (GetWindowLongA(h, GWL_STYLE) & WS_CHILD))
        h = ::GetParent(h);
    return FromHandle(h);
}
CWnd* CWnd::GetWindow(UINT cmd) const {
    return FromHandle(::GetWindow(m_hWnd, cmd));
}
BOOL CWnd::IsChild(const CWnd* p) const {
    return p && ::IsChild(m_hWnd, p->m_hWnd);
}

void CWnd::GetWindowText(CString& s) const {
    // The length leaves out the terminator, hence n + 1 for the copy.
    int n = GetWindowTextLength();
    LPSTR buf = s.GetBufferSetLength(n);
    ::GetWindowTextA(m_hWnd, buf, n + 1);
    s.ReleaseBuffer(n);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    DWORD style = (DWORD)GetWindowLongA(m_hWnd, GWL_STYLE);
    // Bits are removed before others are added, so a bit in both masks ends up set: style 5,
    // remove 1, add 3 gives 7. An unchanged style returns FALSE and skips the SetWindowPos.
    DWORD next = (style & ~remove) | add;
    if (next == style)
        return FALSE;
    SetWindowLongA(m_hWnd, GWL_STYLE, (LONG)next);
    // Windows caches frame data, so a change of border or caption shows only after SetWindowPos
    // with SWP_FRAMECHANGED; pass that in flags.
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
    DWORD style = (DWORD)GetWindowLongA(m_hWnd, GWL_EXSTYLE);
    DWORD next = (style & ~remove) | add;
    if (next == style)
        return FALSE;
    SetWindowLongA(m_hWnd, GWL_EXSTYLE, (LONG)next);
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

void CWnd::SetFont(CFont* f, BOOL redraw) {
    SendMessage(WM_SETFONT, (WPARAM)(f ? f->m_hObject : nullptr), MAKELPARAM(redraw, 0));
}
CFont* CWnd::GetFont() const {
    return CFont::FromHandle((HFONT)SendMessage(WM_GETFONT, 0, 0));
}
HICON CWnd::SetIcon(HICON icon, BOOL big) {
    return (HICON)SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, (LPARAM)icon);
}
HICON CWnd::GetIcon(BOOL big) const {
    return (HICON)SendMessage(WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0);
}

CWnd* CWnd::SetFocus() {
    return FromHandle(::SetFocus(m_hWnd));
}
CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}
CWnd* CWnd::SetCapture() {
    return FromHandle(::SetCapture(m_hWnd));
}
CWnd* CWnd::GetCapture() {
    return FromHandle(::GetCapture());
}
void CWnd::DragAcceptFiles(BOOL accept) {
    ::DragAcceptFiles(m_hWnd, accept);
}

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
    // A null window is the same value as HWND_TOP, so it raises the window unless flags holds
    // SWP_NOZORDER.
    return ::SetWindowPos(m_hWnd, after ? after->m_hWnd : nullptr, x, y, cx, cy, flags);
}
void CWnd::ClientToScreen(LPRECT r) const {
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
}
void CWnd::ScreenToClient(LPRECT r) const {
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
}
void CWnd::CenterWindow(CWnd* alt) {
    RECT me, area;
    ::GetWindowRect(m_hWnd, &me);
    HWND ref = alt ? alt->m_hWnd : ::GetParent(m_hWnd);
    if (ref && IsWindow(ref)) {
        ::GetWindowRect(ref, &area);
    } else {
        area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    int w = me.right - me.left, h = me.bottom - me.top;
    // Half of the spare space goes on each side: a 200 wide window in a 1024 wide area starts at
    // 412. A window larger than the area gets a negative offset and sticks out on both sides.
    int x = area.left + ((area.right - area.left) - w) / 2;
    int y = area.top + ((area.bottom - area.top) - h) / 2;
    // A child is positioned in its parent's client coordinates, while the rectangles above are in
    // screen coordinates.
    if (GetStyle() & WS_CHILD) {
        POINT p{x, y};
        ::ScreenToClient(::GetParent(m_hWnd), &p);
        x = p.x;
        y = p.y;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CDC* CWnd::GetDC() {
    // The wrapper does not own the context; pair this with ReleaseDC, as freeing the temporary
    // does not give it back.
    return CDC::FromHandle(::GetDC(m_hWnd));
}
CDC* CWnd::GetWindowDC() {
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}
int CWnd::ReleaseDC(CDC* dc) {
    if (!dc)
        return 0;
    int r = ::ReleaseDC(m_hWnd, dc->m_hDC);
    dc->m_hDC = nullptr;
    return r;
}
CDC* CWnd::BeginPaint(LPPAINTSTRUCT ps) {
    return CDC::FromHandle(::BeginPaint(m_hWnd, ps));
}

CMenu* CWnd::GetMenu() const {
    return CMenu::FromHandle(::GetMenu(m_hWnd));
}
BOOL CWnd::SetMenu(CMenu* m) {
    return ::SetMenu(m_hWnd, m ? m->m_hMenu : nullptr);
}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type) {
    if (!caption)
        caption = g_app && g_app->m_pszAppName ? g_app->m_pszAppName : "";
    return ::MessageBoxA(m_hWnd, text, caption, type);
}

BOOL CWnd::UpdateData(BOOL save) {
    // TRUE moves data from the controls into the members, FALSE the other way. The object carries
    // that direction to the DDX calls made in an override of DoDataExchange.
    CDataExchange dx(this, save);
    DoDataExchange(&dx);
    return TRUE;
}
void CWnd::DoDataExchange(CDataExchange*) {}

int CWnd::OnCreate(LPCREATESTRUCT) {
    // A result of -1 makes Windows abandon the creation, and CreateEx then returns FALSE.
    return (int)Default();
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnNcDestroy() {
    // The previous procedure must run while m_hWnd and m_pfnSuper are still set. Detaching then
    // removes the map entry, so AfxWndProc does not call PostNcDestroy a second time. Nothing may
    // follow that call, as the object may be gone.
    Default();
    HWND h = m_hWnd;
    if (h && FromHandlePermanent(h) == this) {
        Detach();
        m_pfnSuper = nullptr;
        PostNcDestroy();
    }
}
void CWnd::OnClose() {
    // The system default destroys the window, so an override that skips this keeps it open.
    Default();
}
void CWnd::OnPaint() {
    // An override that paints with CPaintDC should not call this as well: the update region is
    // already validated by then.
    Default();
}
void CWnd::OnNcPaint() {
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return (BOOL)Default();
}
HCURSOR CWnd::OnQueryDragIcon() {
    return (HCURSOR)Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnMove(int, int) {
    Default();
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) {
    Default();
}
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) {
    Default();
}
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) {
    Default();
}
LRESULT CWnd::OnNcHitTest(CPoint) {
    return Default();
}
void CWnd::OnDropFiles(HDROP) {
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return (BOOL)Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint) {
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) {
    return (BOOL)Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint) {
    Default();
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) {
    // The control is painted with the returned brush after the handler ends, so an override must
    // return one that outlives the call.
    return (HBRUSH)Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*) {
    Default();
}
void CWnd::OnWindowPosChanging(WINDOWPOS*) {
    Default();
}
void CWnd::OnCaptureChanged(CWnd*) {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM) {
    // Moving, sizing and closing from the caption start here, so an override must pass on the
    // commands it does not use.
    Default();
}
void CWnd::OnEnable(BOOL) {
    Default();
}

// ---- controls ----
BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& r, CWnd* parent, UINT id) {
    // CWnd::Create adds WS_CHILD. The system class's procedure stays behind the object as
    // m_pfnSuper, so the control works as usual for messages the map does not take.
    return CWnd::Create("Static", text, style, r, parent, id);
}
BOOL CSliderCtrl::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
    return CWnd::Create(TRACKBAR_CLASS, "", style, r, parent, id);
}
