#include "video/VideoStatic.h"

#include "DecoderBlocks.h"
#include "app/VimbraDlg.h"

BEGIN_MESSAGE_MAP(CVideoStatic, CStatic)
ON_MESSAGE(WM_PLAY_END, &CVideoStatic::OnPlayEnd)
ON_MESSAGE(WM_PLAY_ERROR, &CVideoStatic::OnPlayError)
ON_WM_NCCALCSIZE()
ON_WM_DROPFILES()
ON_WM_SIZE()
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

// Sent, not posted: the main window has stopped (and moved on) by the time this returns. Its
// parameters are the library's and mean nothing to the main window.
LRESULT CVideoStatic::OnPlayEnd(WPARAM, LPARAM) {
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_PLAY_END, 0, 0);
    return 0;
}

// As the end report: the main window has closed the file and told the user by the time this
// returns.
LRESULT CVideoStatic::OnPlayError(WPARAM, LPARAM) {
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_PLAY_ERROR, 0, 0);
    return 0;
}

CRect CVideoStatic::PictureRect(const CRect& rc) {
    const int W = rc.right - rc.left;
    const int H = rc.bottom - rc.top;
    const int cx = (rc.left + rc.right) / 2;
    const int cy = (rc.top + rc.bottom) / 2;
    int a, b;
    if (H > (3 * W) / 4) { // too tall: the width decides
        a = W / 2;
        b = (3 * W) / 8;
    } else {
        a = (2 * H) / 3;
        b = H / 2;
    }
    return CRect(cx - a, cy - b, cx + a, cy + b);
}

// The band between the window's border and the picture is frame: the library sizes the
// picture to the client area.
void CVideoStatic::OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp) {
    if (m_b3x4)
        lpncsp->rgrc[0] = PictureRect(CRect(lpncsp->rgrc[0]));
    CStatic::OnNcCalcSize(bCalcValidRects, lpncsp);
}

void CVideoStatic::OnDropFiles(HDROP hDropInfo) {
    auto* pMain = static_cast<CVimbraDlg*>(AfxGetMainWnd());
    const UINT nCount = DragQueryFileA(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    if (nCount == 0)
        return;
    if (nCount > 1) {
        pMain->m_PlayList.OnDropFiles(hDropInfo);
        return;
    }
    const CString stPath = DroppedName(hDropInfo, 0);
    BOOL bFolder = FALSE;
    if (stPath.IsEmpty() || !FindDroppedPath(stPath, bFolder))
        return;
    if (bFolder) {
        pMain->m_PlayList.OnDropFiles(hDropInfo);
        return;
    }
    // Listed first, so that a file that fails to open stays the playlist's current item; one
    // that opens becomes its only one.
    if (!pMain->m_PlayList.AddFile(stPath, TRUE))
        return;
    pMain->PlayMediaFile(stPath, *this, TRUE, [&] {
        pMain->m_PlayList.ClearList();
        pMain->m_PlayList.AddFile(stPath, TRUE);
    });
}

// A change of size needs nothing of the program: the library reads the client rectangle
// afresh for each picture it draws.
void CVideoStatic::OnSize(UINT nType, int cx, int cy) {
    CStatic::OnSize(nType, cx, cy);
}

void CVideoStatic::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
    CStatic::OnWindowPosChanged(lpwndpos);
}
