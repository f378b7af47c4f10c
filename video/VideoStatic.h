// The video window (control 1009 of the main window): the static control in which the
// decoder library draws the picture. Bound by CVimbraDlg::DoDataExchange to m_Video. For
// now it is the plain static control; its own handling joins later.
#pragma once

#include "afx.h"

class CVideoStatic : public CStatic {};
