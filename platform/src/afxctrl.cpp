// The MFC-style control classes: image list, toolbar, tooltips, list view.
#include "afx.h"
#include "internal.h"

#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {
// Holds the temporary wrappers that FromHandle gives out, keyed by the handle they wrap. The map
// is built on first use.
std::unordered_map<HIMAGELIST, std::unique_ptr<CImageList>>& tempLists() {
    static std::unordered_map<HIMAGELIST, std::unique_ptr<CImageList>> m;
    return m;
}
void freeTempLists() {
    // The wrappers only borrow their handles. Each handle is cleared before the map destroys its
    // wrapper, so none goes away still holding a list that belongs to someone else.
    for (auto& [h, p] : tempLists())
        p->m_hImageList = nullptr;
    tempLists().clear();
}
} // namespace

// Returns a borrowed wrapper for a raw handle. Repeated calls with one handle give the same
// pointer until the idle hook empties the map, so callers must not keep the pointer or delete it.
CImageList* CImageList::FromHandle(HIMAGELIST h) {
    // A negative image count is taken as the sign of an invalid handle, which gets no wrapper.
    if (!h || ImageList_GetImageCount(h) < 0)
        return nullptr;
    // The static's initializer runs once, so the hook is registered a single time, before the
    // first wrapper is made.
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
    // Refuses a null handle, which lets both Create overloads report a failed load as FALSE, and
    // refuses to overwrite a handle already held.
    if (!h || m_hImageList)
        return FALSE;
    m_hImageList = h;
    return TRUE;
}
// Gives the handle up without destroying the list; from here on the caller is responsible for it.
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
    // A null bitmap gives -1, the same value ImageList_AddMasked uses for failure.
    return bmp ? ImageList_AddMasked(m_hImageList, (HBITMAP)bmp->m_hObject, mask) : -1;
}
BOOL CImageList::DeleteImageList() {
    if (!m_hImageList)
        return FALSE;
    BOOL r = ImageList_Destroy(m_hImageList);
    // The handle is forgotten even if the destroy call fails, so the object can be attached again.
    m_hImageList = nullptr;
    return r;
}
BOOL CImageList::Draw(CDC* dc, int i, POINT pt, UINT style) {
    return dc && ImageList_Draw(m_hImageList, i, dc->m_hDC, pt.x, pt.y, style);
}

BOOL CToolBarCtrl::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
    return CWnd::Create(TOOLBARCLASSNAME, nullptr, style, r, parent, id);
}
// Passing null removes the toolbar's list. The result wraps the previous list, or is null if there
// was none, and is temporary in the way FromHandle describes.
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
    // The CCS_ styles stop the common control from moving itself to the parent's edge, resizing
    // itself and drawing a divider line, so position and size stay with the caller. The rectangle
    // parameter is ignored in favour of a fixed starting size.
    DWORD ws = (style & ~CBRS_ALL) | ctrlStyle | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
    if (!CWnd::CreateEx(0, TOOLBARCLASSNAME, nullptr, ws | WS_CHILD, CRect(0, 0, 100, 30), parent,
                        id))
        return FALSE;
    m_ctrl.m_hWnd = m_hWnd;
    return TRUE;
}
CToolBarCtrl& CToolBar::GetToolBarCtrl() const {
    // m_ctrl is a second wrapper over the same window. Copying the handle on every call keeps it
    // in step when m_hWnd changes, and the methods below depend on that by going through this
    // accessor.
    m_ctrl.m_hWnd = m_hWnd;
    return m_ctrl;
}
void CToolBar::SetSizes(SIZE button, SIZE) {
    // Only the button size is applied; the second size is ignored.
    GetToolBarCtrl().SetButtonSize(CSize(button));
}
UINT CToolBar::GetItemID(int i) const {
    TBBUTTON b{};
    // An index for which GetButton fails yields 0.
    return GetToolBarCtrl().GetButton(i, &b) ? (UINT)b.idCommand : 0;
}
void CToolBar::SetButtonInfo(int i, UINT id, UINT style, int image) {
    TBBUTTONINFO info{};
    info.cbSize = sizeof info;
    // TBIF_BYINDEX makes i a position in the bar. Without it the control would read i as a command
    // id.
    info.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_STYLE | TBIF_IMAGE;
    info.idCommand = (int)id;
    // The control stores the style in one byte, so higher bits are dropped: 0x10001 is set as
    // 0x01.
    info.fsStyle = (BYTE)style;
    info.iImage = image;
    GetToolBarCtrl().SetButtonInfo(i, &info);
}
void CToolBar::GetButtonInfo(int i, UINT& id, UINT& style, int& image) const {
    // Zeroed first, so all three outputs are 0 when GetButton fills nothing in.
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
// Registers either a rectangle inside w, identified by w and id, or the whole window when r is
// null.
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
        // With TTF_IDISHWND the control expects the tool's own window handle in uId and its parent
        // in hwnd. The id argument is therefore not used for a whole-window tool.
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
    // A rectangle tool is found by its window and id together, so both must equal the values given
    // to AddTool.
    ti.hwnd = w ? w->m_hWnd : nullptr;
    ti.uId = id;
    SendMessage(TTM_DELTOOL, 0, (LPARAM)&ti);
}
void CToolTipCtrl::SetToolRect(CWnd* w, UINT_PTR id, LPCRECT r) {
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = w ? w->m_hWnd : nullptr;
    ti.uId = id;
    // A null rectangle leaves ti.rect zeroed, which gives the tool an empty area.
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
    // The limit of 79 stays within the 80-byte buffer. As buf starts zeroed, s becomes empty when
    // the control supplies no text.
    SendMessage(TTM_GETTEXT, 79, (LPARAM)&ti);
    s = buf;
}

// ---- CFileDialog ----
CFileDialog::CFileDialog(BOOL open, LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                         CWnd* parent, DWORD, BOOL)
    : CCommonDialog(parent), m_bOpenFileDialog(open) {
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
    // m_ofn points into this object's own buffers, where the dialog writes its result and the
    // getters below read it. The structure is therefore valid only while this object stays in
    // place.
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    if (fileName)
        strncpy(m_szFileName, fileName, sizeof m_szFileName - 1);
    if (defExt) {
        // The member copy keeps lpstrDefExt valid after the caller's string is gone.
        m_strDefExt = defExt;
        m_ofn.lpstrDefExt = m_strDefExt;
    }
    if (filter) {
        // "Text|*.txt|All|*.*||" becomes the NUL-separated pairs.
        m_strFilter = filter;
        // The string's length keeps counting past the embedded NULs: "Text|*.txt" becomes
        // "Text\0*.txt".
        m_strFilter.Replace('|', '\0');
        // The list must end in two NULs, and adding them here covers a filter without a closing
        // "||". The explicit length is needed because a plain C string would end at the first NUL.
        m_strFilter += CString("\0\0", 2);
        m_ofn.lpstrFilter = m_strFilter.GetString();
    }
}

INT_PTR CFileDialog::DoModal() {
    // The owner is chosen in order: a handle already set in m_ofn, then the parent given to the
    // constructor, then the main window. The choice stays in m_ofn for later calls.
    if (!m_ofn.hwndOwner && m_pParentWnd)
        m_ofn.hwndOwner = m_pParentWnd->m_hWnd;
    if (!m_ofn.hwndOwner && AfxGetMainWnd())
        m_ofn.hwndOwner = AfxGetMainWnd()->m_hWnd;
    BOOL ok = m_bOpenFileDialog ? GetOpenFileNameA(&m_ofn) : GetSaveFileNameA(&m_ofn);
    // A cancelled dialog and a failed one both come back as IDCANCEL.
    return ok ? IDOK : IDCANCEL;
}

namespace {
// A multiple selection is "folder\0name\0name\0\0"; nFileOffset is past the folder's NUL.
bool isMulti(const OPENFILENAME& o) {
    // For "/tmp\0a\0b\0\0" the offset is 5 and index 4 holds a NUL, so this is true; for "/tmp/a"
    // the offset is also 5 but index 4 holds a slash. The test for offset > 0 prevents a read
    // before the buffer.
    return o.lpstrFile && o.nFileOffset > 0 && o.lpstrFile[o.nFileOffset - 1] == '\0';
}
} // namespace

CString CFileDialog::GetPathName() const {
    if (!m_ofn.lpstrFile)
        return CString();
    // With a multiple selection only the first file is returned; GetNextPathName walks through the
    // rest.
    if (isMulti(m_ofn))
        return CString(m_ofn.lpstrFile) + "/" + CString(m_ofn.lpstrFile + m_ofn.nFileOffset);
    return CString(m_ofn.lpstrFile);
}
CString CFileDialog::GetFileName() const {
    CString p = GetPathName();
    // Without a slash ReverseFind gives -1, so Mid starts at 0 and keeps the whole name.
    return p.Mid(p.ReverseFind('/') + 1);
}
CString CFileDialog::GetFileExt() const {
    CString n = GetFileName();
    int dot = n.ReverseFind('.');
    // Only the last dot counts: "a.tar.gz" gives "gz" here and "a.tar" from GetFileTitle.
    return dot < 0 ? CString() : n.Mid(dot + 1);
}
CString CFileDialog::GetFileTitle() const {
    CString n = GetFileName();
    int dot = n.ReverseFind('.');
    return dot < 0 ? n : n.Left(dot);
}
CString CFileDialog::GetFolderPath() const {
    if (isMulti(m_ofn))
        return CString(m_ofn.lpstrFile);
    CString p = GetPathName();
    int slash = p.ReverseFind('/');
    // "/tmp/a" gives "/tmp", "/a" gives "/" so that the root isn't lost, and a name without a
    // slash gives an empty string.
    return slash <= 0 ? CString(slash == 0 ? "/" : "") : p.Left(slash);
}
POSITION CFileDialog::GetStartPosition() const {
    if (!m_ofn.lpstrFile || !*m_ofn.lpstrFile)
        return nullptr;
    // The position is a raw pointer into the file name buffer, so it is good only until that
    // buffer changes. For a multiple selection it skips the folder and starts at the first name.
    return reinterpret_cast<POSITION>(m_ofn.lpstrFile + (isMulti(m_ofn) ? m_ofn.nFileOffset : 0));
}
CString CFileDialog::GetNextPathName(POSITION& pos) const {
    auto* p = reinterpret_cast<const char*>(pos);
    if (!p)
        return CString();
    // A single selection has one full path, so the walk ends after it.
    if (!isMulti(m_ofn)) {
        pos = nullptr;
        return CString(p);
    }
    CString folder(m_ofn.lpstrFile);
    CString path = folder + (folder.Right(1) == "/" ? "" : "/") + CString(p); // the root is "/"
    p += strlen(p) + 1;
    // Having passed a name's NUL, p is at the next name or at the closing NUL. In "/tmp\0a\0b\0\0"
    // the call that returns "/tmp/a" leaves pos at "b", and the one that returns "/tmp/b" sets it
    // to null.
    pos = *p ? reinterpret_cast<POSITION>(const_cast<char*>(p)) : nullptr;
    return path;
}

// ---- CListCtrl ----
BOOL CListCtrl::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
    return CWnd::Create(WC_LISTVIEW, "", style | WS_CHILD, r, parent, id);
}

int CListCtrl::InsertColumn(int nCol, LPCSTR heading, int nFormat, int nWidth, int nSubItem) {
    LVCOLUMNA c{};
    c.mask = LVCF_FMT | LVCF_TEXT;
    c.fmt = nFormat;
    c.pszText = const_cast<LPSTR>(heading);
    // -1 means the argument was not given. Its mask bit then stays clear, so the control ignores
    // the field instead of taking -1 as a width; nSubItem works the same way.
    if (nWidth != -1) {
        c.mask |= LVCF_WIDTH;
        c.cx = nWidth;
    }
    if (nSubItem != -1) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = nSubItem;
    }
    return (int)SendMessage(LVM_INSERTCOLUMNA, (WPARAM)nCol, (LPARAM)&c);
}

int CListCtrl::InsertItem(int nItem, LPCSTR text) {
    LVITEMA it{};
    it.mask = LVIF_TEXT;
    it.iItem = nItem;
    it.pszText = const_cast<LPSTR>(text);
    return InsertItem(&it);
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPSTR buf, int nLen) const {
    LVITEMA it{};
    it.iSubItem = nSubItem;
    it.pszText = buf;
    it.cchTextMax = nLen;
    // The row travels in wParam, so iItem needn't be set. The result is the number of characters
    // copied, without the NUL, which the CString overload relies on.
    return (int)SendMessage(LVM_GETITEMTEXTA, (WPARAM)nItem, (LPARAM)&it);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
    // Grows the buffer until the text fits with room to spare.
    for (int n = 256;; n *= 4) {
        std::vector<char> buf((size_t)n);
        int got = GetItemText(nItem, nSubItem, buf.data(), n);
        // A cut-off text fills exactly n - 1 characters, so a count of 255 from 256 bytes can't be
        // told from a complete text and is retried with 1024.
        if (got < n - 1)
            return CString(buf.data(), got);
    }
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR text) {
    LVITEMA it{};
    it.iSubItem = nSubItem;
    it.pszText = const_cast<LPSTR>(text);
    return (BOOL)SendMessage(LVM_SETITEMTEXTA, (WPARAM)nItem, (LPARAM)&it);
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    LVITEMA it{};
    it.mask = LVIF_STATE;
    it.state = nState;
    // Only the bits in nMask change: nState 0 with LVIS_SELECTED in the mask deselects the item
    // and leaves its focus alone.
    it.stateMask = nMask;
    return (BOOL)SendMessage(LVM_SETITEMSTATE, (WPARAM)nItem, (LPARAM)&it);
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT r, UINT nCode) const {
    if (!r)
        return FALSE;
    // LVM_GETITEMRECT reads the wanted part of the item from left on input, then overwrites the
    // whole rectangle with the answer.
    r->left = (LONG)nCode;
    return (BOOL)SendMessage(LVM_GETITEMRECT, (WPARAM)nItem, (LPARAM)r);
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
    LVHITTESTINFO ht{};
    ht.pt = pt;
    // The result is -1 when no item is at pt, and the control also writes into ht.flags which part
    // was hit.
    int i = (int)SendMessage(LVM_HITTEST, 0, (LPARAM)&ht);
    if (pFlags)
        *pFlags = ht.flags;
    return i;
}
