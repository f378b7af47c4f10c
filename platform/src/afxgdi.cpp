// The MFC-style GDI and menu classes: thin owners of the C API's handles.
#include "afx.h"
#include "internal.h"

#include <memory>
#include <unordered_map>

namespace {
// Each wrapper type has its own map, so one handle can have a CGdiObject and a CBrush wrapper at
// the same time.
template <class T> std::unordered_map<const void*, std::unique_ptr<T>>& temps() {
    static std::unordered_map<const void*, std::unique_ptr<T>> m;
    return m;
}
void freeGdiTemporaries();
void ensureHook() {
    // The initializer of the static runs once, so the idle hook is registered a single time
    // however often wrappers are made.
    static bool done = [] {
        vp::addIdleHook(&freeGdiTemporaries);
        return true;
    }();
    (void)done;
}
// A temporary wrapper for a handle, valid while the current message is handled.
template <class T> T* temporary(const void* h) {
    if (!h)
        return nullptr;
    ensureHook();
    auto& m = temps<T>();
    auto it = m.find(h);
    // Repeated lookups of a handle give the same pointer until the idle hook empties the map.
    if (it != m.end())
        return it->second.get();
    auto p = std::make_unique<T>();
    T* raw = p.get();
    m[h] = std::move(p);
    return raw;
}
// The wrappers do not own their handles, but the destructors of CGdiObject and CMenu delete
// whatever handle is left. So the handles are nulled first and the maps cleared after. A type
// newly used with temporary() needs a line in both halves.
void freeGdiTemporaries() {
    for (auto& [h, p] : temps<CGdiObject>())
        p->m_hObject = nullptr;
    for (auto& [h, p] : temps<CBrush>())
        p->m_hObject = nullptr;
    for (auto& [h, p] : temps<CPen>())
        p->m_hObject = nullptr;
    for (auto& [h, p] : temps<CFont>())
        p->m_hObject = nullptr;
    for (auto& [h, p] : temps<CBitmap>())
        p->m_hObject = nullptr;
    for (auto& [h, p] : temps<CDC>())
        p->m_hDC = nullptr;
    for (auto& [h, p] : temps<CMenu>())
        p->m_hMenu = nullptr;
    temps<CGdiObject>().clear();
    temps<CBrush>().clear();
    temps<CPen>().clear();
    temps<CFont>().clear();
    temps<CBitmap>().clear();
    temps<CDC>().clear();
    temps<CMenu>().clear();
}
template <class T> T* gdiFromHandle(HGDIOBJ h) {
    T* p = temporary<T>(h);
    // Set on a cache hit too, because DeleteObject or Detach on the wrapper may have cleared the
    // handle since it was made.
    if (p)
        p->m_hObject = h;
    return p;
}
} // namespace

// ---- GDI objects ----
CGdiObject::~CGdiObject() {
    DeleteObject();
}
// An object holds one handle at a time: a null handle or an object already in use gives FALSE and
// changes nothing. The Create and Load methods end here, so call DeleteObject or Detach before
// reusing an object.
BOOL CGdiObject::Attach(HGDIOBJ h) {
    if (!h || m_hObject)
        return FALSE;
    m_hObject = h;
    return TRUE;
}
// Ownership passes to the caller; the destructor then finds nothing to delete.
HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}
BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    BOOL r = ::DeleteObject(m_hObject);
    // Cleared even if the call failed, so the destructor does not try the same handle again.
    m_hObject = nullptr;
    return r;
}
BOOL CGdiObject::CreateStockObject(int i) {
    return Attach(GetStockObject(i));
}
int CGdiObject::GetObject(int n, LPVOID p) const {
    return ::GetObjectA(m_hObject, n, p);
}

BOOL CBrush::CreateSolidBrush(COLORREF c) {
    return Attach(::CreateSolidBrush(c));
}
BOOL CBrush::CreateSysColorBrush(int i) {
    return Attach(GetSysColorBrush(i));
}
CBrush* CBrush::FromHandle(HBRUSH h) {
    return gdiFromHandle<CBrush>(h);
}
BOOL CPen::CreatePen(int style, int width, COLORREF c) {
    return Attach(::CreatePen(style, width, c));
}
CPen* CPen::FromHandle(HPEN h) {
    return gdiFromHandle<CPen>(h);
}
BOOL CFont::CreateFont(int h, int w, int esc, int orient, int weight, BYTE italic, BYTE underline,
                       BYTE strike, BYTE charset, BYTE outPrec, BYTE clipPrec, BYTE quality,
                       BYTE pitch, LPCSTR face) {
    return Attach(::CreateFontA(h, w, esc, orient, weight, italic, underline, strike, charset,
                                outPrec, clipPrec, quality, pitch, face));
}
BOOL CFont::CreateFontIndirect(const LOGFONT* lf) {
    return Attach(::CreateFontIndirectA(lf));
}
BOOL CFont::CreatePointFont(int tenths, LPCSTR face, CDC* dc) {
    HDC h = dc ? dc->m_hDC : nullptr;
    int dpi = GetDeviceCaps(h, LOGPIXELSY);
    // tenths is in tenths of a point and an inch has 72 points, hence 720. At 96 dpi, 120 (12
    // points) gives 120 * 96 / 720 = 16. The minus sign asks for character height instead of cell
    // height.
    return Attach(::CreateFontA(-MulDiv(tenths, dpi, 720), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                                DEFAULT_CHARSET, 0, 0, 0, 0, face));
}
CFont* CFont::FromHandle(HFONT h) {
    return gdiFromHandle<CFont>(h);
}
BOOL CBitmap::LoadBitmap(UINT id) {
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCE(id)));
}
BOOL CBitmap::LoadBitmap(LPCSTR name) {
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), name));
}
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int w, int h) {
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, w, h));
}
CBitmap* CBitmap::FromHandle(HBITMAP h) {
    return gdiFromHandle<CBitmap>(h);
}

// ---- device contexts ----
CDC::~CDC() {
    // The flag is set by CreateCompatibleDC alone. Contexts from Attach, FromHandle, GetDC or
    // BeginPaint are released in their own way and must not be deleted here.
    if (m_bOwnsDC && m_hDC)
        ::DeleteDC(m_hDC);
}
CDC* CDC::FromHandle(HDC h) {
    CDC* p = temporary<CDC>(h);
    // CWnd::ReleaseDC clears the wrapper's handle, and Windows may hand out the same HDC again, so
    // a cached wrapper gets it back here.
    if (p)
        p->m_hDC = h;
    return p;
}
BOOL CDC::Attach(HDC h) {
    if (!h || m_hDC)
        return FALSE;
    m_hDC = h;
    return TRUE;
}
HDC CDC::Detach() {
    HDC h = m_hDC;
    m_hDC = nullptr;
    // Without this, a handle attached later would be deleted as if the object had created it.
    m_bOwnsDC = false;
    return h;
}
BOOL CDC::CreateCompatibleDC(CDC* dc) {
    if (m_hDC)
        return FALSE;
    m_hDC = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
    m_bOwnsDC = m_hDC != nullptr;
    return m_bOwnsDC;
}
BOOL CDC::DeleteDC() {
    if (!m_hDC)
        return FALSE;
    BOOL r = ::DeleteDC(m_hDC);
    m_hDC = nullptr;
    m_bOwnsDC = false;
    return r;
}
CGdiObject* CDC::SelectStockObject(int i) {
    // The previous object comes back as a temporary wrapper. To restore it after the current
    // message, keep its HGDIOBJ and not the pointer.
    return gdiFromHandle<CGdiObject>(::SelectObject(m_hDC, GetStockObject(i)));
}
CPen* CDC::SelectObject(CPen* p) {
    // The cast holds because selecting a pen returns the pen it replaces; the overloads for brush,
    // font and bitmap rely on the same rule.
    return CPen::FromHandle((HPEN)::SelectObject(m_hDC, p ? p->m_hObject : nullptr));
}
CBrush* CDC::SelectObject(CBrush* p) {
    return CBrush::FromHandle((HBRUSH)::SelectObject(m_hDC, p ? p->m_hObject : nullptr));
}
CFont* CDC::SelectObject(CFont* p) {
    return CFont::FromHandle((HFONT)::SelectObject(m_hDC, p ? p->m_hObject : nullptr));
}
CBitmap* CDC::SelectObject(CBitmap* p) {
    return CBitmap::FromHandle((HBITMAP)::SelectObject(m_hDC, p ? p->m_hObject : nullptr));
}
CGdiObject* CDC::SelectObject(CGdiObject* p) {
    return gdiFromHandle<CGdiObject>(::SelectObject(m_hDC, p ? p->m_hObject : nullptr));
}
HGDIOBJ CDC::SelectObject(HGDIOBJ h) {
    return ::SelectObject(m_hDC, h);
}
void CDC::FillRect(LPCRECT r, CBrush* b) {
    ::FillRect(m_hDC, r, b ? (HBRUSH)b->m_hObject : nullptr);
}
void CDC::FillSolidRect(LPCRECT r, COLORREF c) {
    HBRUSH b = ::CreateSolidBrush(c);
    ::FillRect(m_hDC, r, b);
    ::DeleteObject(b);
    ::SetBkColor(m_hDC, c); // as MFC's does: it paints with the background colour
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c) {
    // Turns position and size into edges: x = 10 and cx = 5 give left 10 and right 15, with the
    // right edge not painted.
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, c);
}
void CDC::FrameRect(LPCRECT r, CBrush* b) {
    ::FrameRect(m_hDC, r, b ? (HBRUSH)b->m_hObject : nullptr);
}
CPoint CDC::MoveTo(int x, int y) {
    POINT old{};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}
BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, rop);
}
BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs,
                     DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, ws, hs, rop);
}
CSize CDC::GetTextExtent(LPCSTR s, int n) const {
    // Zeroed first, so a failed call reports an empty extent and not stack contents.
    SIZE sz{};
    GetTextExtentPoint32A(m_hDC, s, n, &sz);
    return CSize(sz);
}

CPaintDC::CPaintDC(CWnd* w) : m_hWnd(w ? w->m_hWnd : nullptr) {
    // BeginPaint and EndPaint are paired by the object's lifetime, so create it on the stack while
    // handling WM_PAINT. BeginPaint also validates the update region.
    m_hDC = ::BeginPaint(m_hWnd, &m_ps);
}
CPaintDC::~CPaintDC() {
    if (m_hDC)
        ::EndPaint(m_hWnd, &m_ps);
    // The base destructor runs next and must not see a context that has already been given back.
    m_hDC = nullptr;
}
CClientDC::CClientDC(CWnd* w) : m_hWnd(w ? w->m_hWnd : nullptr) {
    // With a null window this is GetDC(nullptr), the context of the whole screen.
    m_hDC = ::GetDC(m_hWnd);
}
CClientDC::~CClientDC() {
    if (m_hDC)
        ::ReleaseDC(m_hWnd, m_hDC);
    m_hDC = nullptr;
}
CWindowDC::CWindowDC(CWnd* w) : m_hWnd(w ? w->m_hWnd : nullptr) {
    // Covers the whole window, frame and caption included, with the origin at the window's corner.
    m_hDC = ::GetWindowDC(m_hWnd);
}
CWindowDC::~CWindowDC() {
    if (m_hDC)
        ::ReleaseDC(m_hWnd, m_hDC);
    m_hDC = nullptr;
}

// ---- menus ----
CMenu::~CMenu() {
    DestroyMenu();
}
CMenu* CMenu::FromHandle(HMENU h) {
    // GetMenu and GetSubMenu pass their result straight in, so a window without a menu or an item
    // without a submenu gives null here.
    if (!IsMenu(h))
        return nullptr;
    CMenu* p = temporary<CMenu>(h);
    p->m_hMenu = h;
    return p;
}
BOOL CMenu::Attach(HMENU h) {
    if (!h || m_hMenu)
        return FALSE;
    m_hMenu = h;
    return TRUE;
}
HMENU CMenu::Detach() {
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}
BOOL CMenu::LoadMenu(UINT id) {
    return Attach(::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCE(id)));
}
BOOL CMenu::LoadMenu(LPCSTR name) {
    return Attach(::LoadMenuA(AfxGetResourceHandle(), name));
}
BOOL CMenu::CreateMenu() {
    return Attach(::CreateMenu());
}
BOOL CMenu::CreatePopupMenu() {
    return Attach(::CreatePopupMenu());
}
BOOL CMenu::DestroyMenu() {
    if (!m_hMenu)
        return FALSE;
    // Submenus are destroyed along with the menu. A menu set on a window is destroyed by that
    // window, so Detach it from the object first.
    BOOL r = ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    return r;
}
int CMenu::GetMenuString(UINT id, CString& s, UINT flags) const {
    // The call without a buffer returns the length without the terminator; the second call
    // therefore gets n + 1. A missing item leaves s empty.
    int n = ::GetMenuStringA(m_hMenu, id, nullptr, 0, flags);
    LPSTR buf = s.GetBufferSetLength(n);
    ::GetMenuStringA(m_hMenu, id, buf, n + 1, flags);
    s.ReleaseBuffer(n);
    return n;
}
CMenu* CMenu::GetSubMenu(int pos) const {
    return FromHandle(::GetSubMenu(m_hMenu, pos));
}
BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* w, LPCRECT r) {
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, w ? w->m_hWnd : nullptr, r);
}
