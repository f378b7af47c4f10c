// The splitter bar: its panes' edges, the drag limits and the drag itself.
#include "splitter/XYSplitterWnd.h"

BEGIN_MESSAGE_MAP(CXSplitterWnd, CWnd)
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL CXSplitterWnd::CreateFromControl(CWnd* pParent, UINT nID) {
    m_pParent = pParent;
    m_nMinRight = 10;
    m_nMinLeft = 10;
    SubclassDlgItem(nID, pParent);
    // Without it the static would let the mouse through to its parent.
    ModifyStyle(0, SS_NOTIFY);
    return TRUE;
}

void CXSplitterWnd::SetMinSizes(int nMinLeft, int nMinRight) {
    m_nMinLeft = nMinLeft;
    m_nMinRight = nMinRight;
}

BOOL CXSplitterWnd::AddLeftPane(CWnd* pPane) {
    m_LeftPanes.push_back(pPane);
    return TRUE;
}

BOOL CXSplitterWnd::AddRightPane(CWnd* pPane) {
    m_RightPanes.push_back(pPane);
    return TRUE;
}

// Right edges are exclusive: a left pane ends one pixel before the bar, a right pane starts
// one pixel after it.
void CXSplitterWnd::RecalcPanes() {
    CRect rcBar;
    GetWindowRect(&rcBar);
    m_pParent->ScreenToClient(&rcBar);
    for (CWnd* pPane : m_LeftPanes) {
        CRect rc;
        pPane->GetWindowRect(&rc);
        m_pParent->ScreenToClient(&rc);
        rc.right = rcBar.left - 1;
        pPane->MoveWindow(&rc, FALSE);
        pPane->UpdateWindow();
    }
    for (CWnd* pPane : m_RightPanes) {
        CRect rc;
        pPane->GetWindowRect(&rc);
        m_pParent->ScreenToClient(&rc);
        rc.left = rcBar.right + 1;
        pPane->MoveWindow(&rc, FALSE);
        pPane->UpdateWindow();
    }
    m_pParent->Invalidate(TRUE);
}

BOOL CXSplitterWnd::GetCursorClipRect(CRect& rcClip, const CPoint& pt) {
    CRect rcBar;
    GetWindowRect(&rcBar);
    CRect rcParent;
    m_pParent->GetClientRect(&rcParent);
    m_pParent->ClientToScreen(&rcParent);

    int L = rcParent.left + m_nMinLeft;
    for (CWnd* pPane : m_LeftPanes) {
        CRect rc;
        pPane->GetWindowRect(&rc);
        if (rc.left + m_nMinLeft > L)
            L = rc.left + m_nMinLeft;
    }
    int R = rcParent.right - m_nMinRight;
    for (CWnd* pPane : m_RightPanes) {
        CRect rc;
        pPane->GetWindowRect(&rc);
        if (rc.right - m_nMinRight < R)
            R = rc.right - m_nMinRight;
    }
    if (L >= R) {
        TRACE("No room to drag the x-splitter bar\n");
        return FALSE;
    }
    rcClip = CRect(L + pt.x, rcBar.top, R - (rcBar.right - rcBar.left - pt.x) + 1, rcBar.bottom);
    return TRUE;
}

// The west-east arrow over the bar, even where no drag is possible.
BOOL CXSplitterWnd::OnSetCursor(CWnd*, UINT, UINT) {
    ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
    return TRUE;
}

void CXSplitterWnd::OnLButtonDown(UINT, CPoint point) {
    if (::GetCapture() != nullptr)
        return;
    CRect rcClip;
    if (!GetCursorClipRect(rcClip, point))
        return;
    ::ClipCursor(&rcClip);
    SetCapture();

    CDC* pDC = m_pParent->GetDC();
    CRect rcStart;
    GetWindowRect(&rcStart);
    const CSize size(rcStart.Width(), rcStart.Height());
    m_pParent->ScreenToClient(&rcStart);
    pDC->DrawDragRect(&rcStart, size, nullptr, size);

    CRect rcNew = rcStart;
    CRect rcLast = rcStart;
    int dx = 0;
    MSG msg;
    bool bTracking = true;
    while (bTracking) {
        const BOOL bGot = ::GetMessage(&msg, nullptr, 0, 0);
        if (bGot <= 0) {
            // The program is ending: the outer loop must still see the quit.
            if (bGot == 0)
                ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // Whoever took the capture ended the drag; the message is theirs, not ours.
        if (::GetCapture() != GetSafeHwnd())
            break;
        switch (msg.message) {
        case WM_MOUSEMOVE:
            // The bar does not move during the drag, so its client x stays comparable.
            dx = static_cast<short>(LOWORD(msg.lParam)) - point.x;
            rcNew = rcStart;
            rcNew.OffsetRect(dx, 0);
            pDC->DrawDragRect(&rcNew, size, &rcLast, size);
            rcLast = rcNew;
            break;
        case WM_KEYDOWN:
            // Every other key is lost while the bar is held.
            if (msg.wParam == VK_ESCAPE)
                bTracking = false;
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
            bTracking = false;
            break;
        default:
            ::DispatchMessage(&msg);
            break;
        }
    }
    pDC->DrawDragRect(&rcNew, size, nullptr, size);
    m_pParent->ReleaseDC(pDC);
    ::ReleaseCapture();
    ::ClipCursor(nullptr);

    if (dx == 0)
        return;
    MoveWindow(&rcNew, FALSE);
    RecalcPanes();
    m_pParent->SendMessage(WM_SPLITTER_MOVED, static_cast<WPARAM>(dx), GetDlgCtrlID());
}
