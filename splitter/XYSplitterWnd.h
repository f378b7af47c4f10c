// The draggable bar between the picture and the playlist pane (CVimbraDlg::m_XSplitter): a
// general splitter that takes over a child control of its parent as the bar, knows panes to
// its left and right and two minimum distances, tracks a drag with the left button inside the
// limits those give, then moves itself, fits its panes' inner edges to its new place and
// tells its parent (WM_SPLITTER_MOVED). The main window's layout places it otherwise.
#pragma once

#include "afx.h"

#include <vector>

// Sent to the parent after a drag that moved the bar: wParam the signed horizontal
// displacement in pixels, lParam the bar's control number.
#define WM_SPLITTER_MOVED (WM_USER + 1000)

class CXSplitterWnd : public CWnd {
public:
    CXSplitterWnd() = default;
    ~CXSplitterWnd() override = default;

    BOOL CreateFromControl(CWnd* pParent, UINT nID);
    void SetMinSizes(int nMinLeft, int nMinRight);
    BOOL AddLeftPane(CWnd* pPane);
    BOOL AddRightPane(CWnd* pPane);
    // Fits the panes' inner edges to the bar and repaints the parent.
    void RecalcPanes();
    // The drag's limits as a screen rectangle for the cursor, from the press point in the
    // bar's client coordinates; FALSE when there is no room to drag.
    BOOL GetCursorClipRect(CRect& rcClip, const CPoint& pt);

    CWnd* m_pParent = nullptr;
    std::vector<CWnd*> m_LeftPanes;
    std::vector<CWnd*> m_RightPanes;
    int m_nMinLeft = 10;
    int m_nMinRight = 10;

protected:
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()
};
