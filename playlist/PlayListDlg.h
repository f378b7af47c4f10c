// The playlist pane beside the picture (dialog 131): the files to play in turn, the
// current one marked. Held by the main window (CVimbraDlg::m_PlayList). For now the pane
// is not created: the main window only holds its object.
#pragma once

#include "afx.h"

class CPlayListDlg : public CDialog {
public:
    enum { IDD = 131 };

    explicit CPlayListDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

    // The pane and the splitter bar are part of the main window's layout; read and written by
    // the main window only.
    BOOL m_bShowPlayList = TRUE;
};
