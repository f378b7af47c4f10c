// Saving and printing the picture shown (the bar's buttons 1010 and 1011, handled by
// CVimbraDlg::OnSaveFrame and OnPrintFrame in video/FrameCapture.cpp). The program never
// reads pixels itself: the decoder library writes the picture as a BMP file into a fresh
// temporary file, which is then moved to the chosen name, or loaded and printed.
#pragma once

#include "afx.h"

// The name a frame is saved under: the chosen path, with ".bmp" appended unless its last "."
// is followed by at most three characters ("cam1.jpg" stays, "cam1.jpeg" gets ".bmp").
CString FrameSavePath(const CString& stChosen);

// Where the printed picture goes on a page of cxPage x cyPage device units: 250, 370, 3520 x
// 2880, scaled down with its margins repeated on the far sides when the page is smaller.
CRect FramePrintRect(int cxPage, int cyPage);
