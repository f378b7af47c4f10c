// A line of status text on a black rectangle, painted straight onto its host window's
// client area (it has no window of its own). The main window holds three (time, state,
// speed): it creates them, gives them their rectangles, sets their texts as playback
// changes and redraws them all when it paints, since nothing else remembers the drawing.
#pragma once

#include "afx.h"

class CTextLabel {
public:
    CTextLabel();
    ~CTextLabel();
    CTextLabel(const CTextLabel&) = delete;
    CTextLabel& operator=(const CTextLabel&) = delete;

    // Stores the host and the rectangle (the host's client coordinates); draws nothing.
    void Create(CWnd* pWnd, const CRect& rect);
    // Moves the label; with bRedraw the old place is blacked out and the new one drawn.
    void SetBounds(const CRect& rect, BOOL bRedraw);
    void SetText(CString stText, BOOL bRedraw);
    // Paints the background and the text now, through a temporary device context.
    void Draw();

    const CString& GetText() const { return m_stText; }
    const CRect& GetBounds() const { return m_rect; }

private:
    CWnd* m_pWnd;
    CRect m_rect;
    COLORREF m_crBack;
    COLORREF m_crText;
    CFont m_Font;
    CString m_stText;
};
