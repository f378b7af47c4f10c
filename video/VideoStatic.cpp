#include "video/VideoStatic.h"

#include "DecoderBlocks.h"

BEGIN_MESSAGE_MAP(CVideoStatic, CStatic)
ON_MESSAGE(WM_PLAY_END, &CVideoStatic::OnPlayEnd)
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

// A change of size needs nothing of the program: the library reads the client rectangle
// afresh for each picture it draws.
void CVideoStatic::OnSize(UINT nType, int cx, int cy) {
    CStatic::OnSize(nType, cx, cy);
}

void CVideoStatic::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
    CStatic::OnWindowPosChanged(lpwndpos);
}
