// The draggable bar between the picture and the playlist pane (CVimbraDlg::m_XSplitter).
// It takes over control 1012 of the main window; until then it is an unattached window
// object.
#pragma once

#include "afx.h"

class CXSplitterWnd : public CWnd {};
