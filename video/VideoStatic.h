// The video window (control 1009 of the main window): the static control in which the
// decoder library draws the picture. Bound by CVimbraDlg::DoDataExchange to m_Video, so its
// messages come here. With the 3x4 option its client area, and so the picture, is the centred
// 4:3 rectangle that fills the window's width or height. Files dropped on it are played (one
// file) or handed to the playlist (several, or a folder). It passes the library's
// end-of-recording and failure reports on to the main window, since a library may address
// them to the window it draws in.
#pragma once

#include "afx.h"

class CVideoStatic : public CStatic {
public:
    BOOL m_b3x4 = FALSE; // picture kept at 4:3 inside the window

    // The 4:3 picture rectangle centred in rc, filling its width or its height (32-bit integer
    // arithmetic, divisions truncating).
    static CRect PictureRect(const CRect& rc);

protected:
    afx_msg LRESULT OnPlayEnd(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPlayError(WPARAM wParam, LPARAM lParam);
    afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    afx_msg void OnDropFiles(HDROP hDropInfo);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);

    DECLARE_MESSAGE_MAP()
};
