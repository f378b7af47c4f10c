// The MFC-style control classes: image list, toolbar, tooltips.
#include "afx.h"
#include "internal.h"

#include <memory>
#include <unordered_map>

namespace {
std::unordered_map<HIMAGELIST, std::unique_ptr<CImageList>>& tempLists() {
    static std::unordered_map<HIMAGELIST, std::unique_ptr<CImageList>> m;
    return m;
}
void freeTempLists() {
    for (auto& [h, p] : tempLists())
        p->m_hImageList = nullptr;
    tempLists().clear();
}
} // namespace

CImageList* CImageList::FromHandle(HIMAGELIST h) {
    if (!h || ImageList_GetImageCount(h) < 0)
        return nullptr;
    static bool hooked = [] {
        vp::addIdleHook(&freeTempLists);
        return true;
    }();
    (void)hooked;
    auto& m = tempLists();
    auto it = m.find(h);
    if (it != m.end())
        return it->second.get();
    auto p = std::make_unique<CImageList>();
    p->m_hImageList = h;
    CImageList* raw = p.get();
    m[h] = std::move(p);
    return raw;
}
BOOL CImageList::Attach(HIMAGELIST h) {
    if (!h || m_hImageList)
        return FALSE;
    m_hImageList = h;
    return TRUE;
}
HIMAGELIST CImageList::Detach() {
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
}
BOOL CImageList::Create(UINT id, int cx, int grow, COLORREF mask) {
    return Attach(ImageList_LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCE(id), cx, grow, mask,
                                       IMAGE_BITMAP, LR_DEFAULTCOLOR));
}
BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
    return Attach(ImageList_Create(cx, cy, flags, initial, grow));
}
int CImageList::Add(CBitmap* bmp, COLORREF mask) {
    return bmp ? ImageList_AddMasked(m_hImageList, (HBITMAP)bmp->m_hObject, mask) : -1;
}
BOOL CImageList::DeleteImageList() {
    if (!m_hImageList)
        return FALSE;
    BOOL r = ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
    return r;
}
BOOL CImageList::Draw(CDC* dc, int i, POINT pt, UINT style) {
    return dc && ImageList_Draw(m_hImageList, i, dc->m_hDC, pt.x, pt.y, style);
}

BOOL CToolBarCtrl::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
    return CWnd::Create(TOOLBARCLASSNAME, nullptr, style, r, parent, id);
}
CImageList* CToolBarCtrl::SetImageList(CImageList* il) {
    return CImageList::FromHandle(
        (HIMAGELIST)SendMessage(TB_SETIMAGELIST, 0, (LPARAM)(il ? il->m_hImageList : nullptr)));
}
CImageList* CToolBarCtrl::GetImageList() const {
    return CImageList::FromHandle((HIMAGELIST)SendMessage(TB_GETIMAGELIST, 0, 0));
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) {
    return CreateEx(parent, 0, style, CRect(0, 0, 0, 0), id);
}
BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect, UINT id) {
    // The CBRS_ bits are the bar's own; the window gets the rest and the control styles.
    m_dwStyle = style & CBRS_ALL;
    DWORD ws = (style & ~CBRS_ALL) | ctrlStyle | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
    if (!CWnd::CreateEx(0, TOOLBARCLASSNAME, nullptr, ws | WS_CHILD, CRect(0, 0, 100, 30), parent, id))
        return FALSE;
    m_ctrl.m_hWnd = m_hWnd;
    return TRUE;
}
CToolBarCtrl& CToolBar::GetToolBarCtrl() const {
    m_ctrl.m_hWnd = m_hWnd;
    return m_ctrl;
}
void CToolBar::SetSizes(SIZE button, SIZE) { GetToolBarCtrl().SetButtonSize(CSize(button)); }
UINT CToolBar::GetItemID(int i) const {
    TBBUTTON b{};
    return GetToolBarCtrl().GetButton(i, &b) ? (UINT)b.idCommand : 0;
}
void CToolBar::SetButtonInfo(int i, UINT id, UINT style, int image) {
    TBBUTTONINFO info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_STYLE | TBIF_IMAGE;
    info.idCommand = (int)id;
    info.fsStyle = (BYTE)style;
    info.iImage = image;
    GetToolBarCtrl().SetButtonInfo(i, &info);
}
void CToolBar::GetButtonInfo(int i, UINT& id, UINT& style, int& image) const {
    TBBUTTON b{};
    GetToolBarCtrl().GetButton(i, &b);
    id = (UINT)b.idCommand;
    style = b.fsStyle;
    image = b.iBitmap;
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    return CWnd::CreateEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, 0, 0, 0, 0,
                          parent ? parent->m_hWnd : nullptr, nullptr);
}
BOOL CToolTipCtrl::AddTool(CWnd* w, LPCSTR text, LPCRECT r, UINT_PTR id) {
    if (!w)
        return FALSE;
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = w->m_hWnd;
    ti.uId = id;
    if (r)
        ti.rect = *r;
    else {
        ti.uFlags = TTF_IDISHWND;
        ti.uId = (UINT_PTR)w->m_hWnd;
        ti.hwnd = ::GetParent(w->m_hWnd);
    }
    ti.lpszText = const_cast<LPSTR>(text);
    return (BOOL)SendMessage(TTM_ADDTOOL, 0, (LPARAM)&ti);
}
void CToolTipCtrl::DelTool(CWnd* w, UINT_PTR id) {
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = w ? w->m_hWnd : nullptr;
    ti.uId = id;
    SendMessage(TTM_DELTOOL, 0, (LPARAM)&ti);
}
void CToolTipCtrl::SetToolRect(CWnd* w, UINT_PTR id, LPCRECT r) {
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = w ? w->m_hWnd : nullptr;
    ti.uId = id;
    if (r)
        ti.rect = *r;
    SendMessage(TTM_NEWTOOLRECT, 0, (LPARAM)&ti);
}
void CToolTipCtrl::GetText(CString& s, CWnd* w, UINT_PTR id) const {
    char buf[80] = {};
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = w ? w->m_hWnd : nullptr;
    ti.uId = id;
    ti.lpszText = buf;
    SendMessage(TTM_GETTEXT, 79, (LPARAM)&ti);
    s = buf;
}
