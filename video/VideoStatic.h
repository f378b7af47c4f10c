// The video window (control 1009 of the main window): the static control in which the
// decoder library draws the picture. Bound by CVimbraDlg::DoDataExchange to m_Video, so its
// messages come here. It passes the library's end-of-recording report on to the main window,
// since a library may address that report to the window it draws in.
#pragma once

#include "afx.h"

class CVideoStatic : public CStatic {
protected:
    afx_msg LRESULT OnPlayEnd(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);

    DECLARE_MESSAGE_MAP()
};
