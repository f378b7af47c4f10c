// The playlist pane: the list view, the red mark of the current item, the context menu, the
// double-click, drops, removing entries and moving on at the end of a recording.
#include "playlist/PlayListDlg.h"

#include "app/VimbraDlg.h"
#include "res/Texts.h"

#include <vector>

namespace {

constexpr COLORREF kCurrentItemText = RGB(255, 0, 0);
// TPM_RETURNCMD | TPM_VERTICAL | TPM_RIGHTBUTTON
constexpr UINT kPopupFlags = 0x142;

} // namespace

// The list is a child control, so its clicks and drawing requests arrive here, at its parent, as
// WM_NOTIFY messages carrying IDC_PLAYLIST.
BEGIN_MESSAGE_MAP(CPlayListDlg, CDialog)
ON_WM_SIZE()
ON_NOTIFY(NM_RCLICK, IDC_PLAYLIST, &CPlayListDlg::OnRClickList)
ON_NOTIFY(NM_DBLCLK, IDC_PLAYLIST, &CPlayListDlg::OnDblClickList)
ON_NOTIFY(NM_CUSTOMDRAW, IDC_PLAYLIST, &CPlayListDlg::OnCustomDrawList)
ON_WM_DROPFILES()
END_MESSAGE_MAP()

CPlayListDlg::CPlayListDlg(CWnd* pParent)
    : CDialog(IDD_PLAYLIST, pParent), m_bShowPlayList(TRUE), m_iCurrent(-1) {}

// The cast is unchecked: the application's main window must be a CVimbraDlg whenever this is
// called.
CVimbraDlg* CPlayListDlg::MainWindow() const {
    return static_cast<CVimbraDlg*>(AfxGetMainWnd());
}

void CPlayListDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PLAYLIST, m_List);
}

BOOL CPlayListDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The heading is never seen: the list has no header.
    m_List.InsertColumn(0, ResText(IDS_PLAYLIST_COLUMN), LVCFMT_LEFT);
    m_List.SetColumnWidth(0, 1000);
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    // Sized here because OnSize skips the list until DDX_Control has attached m_List.
    ResizeList();
    return TRUE;
}

void CPlayListDlg::ResizeList() {
    CRect rc;
    GetClientRect(&rc);
    // Leaves a one-pixel margin on each side: a 200 by 100 client area gives a 198 by 98 list at
    // (1, 1).
    m_List.MoveWindow(1, 1, rc.Width() - 2, rc.Height() - 2, TRUE);
}

void CPlayListDlg::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // WM_SIZE can arrive while the dialog is still being created, before m_List has a window.
    if (m_List.GetSafeHwnd() != nullptr)
        ResizeList();
}

// The control knows nothing of m_iCurrent, so a moved mark shows only once the items are drawn
// again through OnCustomDrawList.
void CPlayListDlg::RedrawList() {
    m_List.RedrawItems(0, m_List.GetItemCount() - 1);
    m_List.Invalidate(TRUE);
}

void CPlayListDlg::OnCustomDrawList(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* pDraw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    switch (pDraw->nmcd.dwDrawStage) {
    // Asks for a notification per item; without this answer the CDDS_ITEMPREPAINT stage below
    // would not come.
    case CDDS_PREPAINT:
        *pResult = CDRF_NOTIFYITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT:
        if (static_cast<int>(pDraw->nmcd.dwItemSpec) == m_iCurrent)
            pDraw->clrText = kCurrentItemText;
        *pResult = CDRF_DODEFAULT;
        return;
    default:
        *pResult = 0;
        return;
    }
}

void CPlayListDlg::OnRClickList(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    CMenu menu;
    if (!menu.LoadMenu(IDR_PLAYLIST_MENU))
        return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (pPopup == nullptr)
        return;
    if (m_List.GetSelectedCount() == 0)
        pPopup->EnableMenuItem(ID_PLAYLIST_REMOVE, MF_BYCOMMAND | MF_GRAYED);
    if (m_List.GetItemCount() == 0)
        pPopup->EnableMenuItem(ID_PLAYLIST_CLEAR, MF_BYCOMMAND | MF_GRAYED);

    CPoint pt;
    GetCursorPos(&pt);
    // With TPM_RETURNCMD the chosen command is the return value, 0 when dismissed, and no
    // WM_COMMAND is sent, so it is carried out here.
    switch (pPopup->TrackPopupMenu(kPopupFlags, pt.x, pt.y, this)) {
    case ID_PLAYLIST_ADD_FILES:
        AddFiles();
        break;
    case ID_PLAYLIST_ADD_FOLDER:
        AddFolder();
        break;
    case ID_PLAYLIST_REMOVE:
        DeleteSelected();
        break;
    case ID_PLAYLIST_CLEAR:
        ClearList();
        break;
    case ID_PLAYLIST_CLOSE:
        MainWindow()->OnViewPlayList();
        break;
    default: // dismissed
        break;
    }
}

void CPlayListDlg::OnDblClickList(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    // The search from -1 finds the first selected item; a double-click that leaves nothing
    // selected ends here.
    const int iItem = m_List.GetNextItem(-1, LVNI_SELECTED);
    if (iItem < 0)
        return;
    // The red mark moves only to a file that plays.
    MainWindow()->PlayMediaFile(m_Files[iItem], *this, TRUE, {}, [&] {
        // The lambda holds iItem by reference, so it may run only before this handler returns.
        m_iCurrent = iItem;
        RedrawList();
    });
}

void CPlayListDlg::SetCurrentEntry(int iIndex) {
    m_iCurrent = iIndex;
    RedrawList();
}

// The reported length leaves out the terminating NUL, hence the + 1: "a.mpg" gives 5 and needs 6
// bytes. A failed query gives an empty name, which OnDropFiles skips.
CString DroppedName(HDROP hDrop, UINT i) {
    // The length query first, so that no fixed buffer cuts a long name.
    std::vector<char> name(DragQueryFileA(hDrop, i, nullptr, 0) + 1);
    if (DragQueryFileA(hDrop, i, name.data(), static_cast<UINT>(name.size())) == 0)
        return CString();
    return CString(name.data());
}

// bFolder is set only when the path is found; on FALSE it keeps the caller's value.
BOOL FindDroppedPath(const CString& stPath, BOOL& bFolder) {
    WIN32_FIND_DATAA fd{};
    HANDLE hFind = FindFirstFileA(stPath, &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return FALSE;
    FindClose(hFind);
    bFolder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return TRUE;
}

void CPlayListDlg::OnDropFiles(HDROP hDropInfo) {
    // The index 0xFFFFFFFF asks for the number of dropped names instead of one name.
    const UINT nCount = DragQueryFileA(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < nCount; ++i) {
        const CString stName = DroppedName(hDropInfo, i);
        BOOL bFolder = FALSE;
        if (stName.IsEmpty() || !FindDroppedPath(stName, bFolder))
            continue;
        if (bFolder)
            ScanFolder(stName);
        else
            AddFile(stName, FALSE);
    }
}

void CPlayListDlg::DeleteSelected() {
    for (;;) {
        // Each deletion shifts the later items up, so the search starts again from the top. With 1
        // and 3 selected and 3 current, deleting 1 moves the mark to 2, where the next pass finds
        // the old item 3 and clears the mark.
        const int a = m_List.GetNextItem(-1, LVNI_SELECTED);
        if (a < 0)
            break;
        if (a == m_iCurrent)
            m_iCurrent = -1;
        if (a < m_iCurrent)
            --m_iCurrent;
        // ForgetEntry reads m_Files[a], so it must run before RemoveAt. The control, m_Files and
        // m_FileIdentities share one index and must lose the same entry.
        ForgetEntry(a);
        m_List.DeleteItem(a);
        m_Files.RemoveAt(a);
    }
}

void CPlayListDlg::ClearList() {
    m_List.DeleteAllItems();
    m_Files.RemoveAll();
    ForgetAll();
    m_iCurrent = -1;
}

void CPlayListDlg::PlayNext() {
    const int nFiles = static_cast<int>(m_Files.GetSize());
    if (nFiles < 2)
        return;
    // From -1, as after the current entry was removed, this starts at the first file; with three
    // files, 2 becomes 3 and wraps to 0.
    ++m_iCurrent;
    if (m_iCurrent >= nFiles)
        m_iCurrent = 0;
    // The next file is the current one even when it fails to open.
    MainWindow()->PlayMediaFile(m_Files[m_iCurrent], *this, TRUE, {}, [this] { RedrawList(); });
}
