// The layer's MFC-style controls: static, slider, image list, toolbar, tooltips.
// Part of afx.h, which includes every part; behaviour: docs/platform.md.
#pragma once

#include "afxwnd.h"

// ---- Controls -------------------------------------------------------------------------------
// UI thread only, as CWnd. Most members are one SendMessage to the control, which from another
// thread would be carried out on the UI thread, but the objects and their creation are the UI
// thread's.
class VP_CLASS CStatic : public CWnd {
    // DECLARE_DYNAMIC only declares the class information, so one source file must hold the
    // matching IMPLEMENT_DYNAMIC. The other controls below do without it, and IsKindOf sees them
    // as the nearest base class that has it.
    DECLARE_DYNAMIC(CStatic)
public:
    BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID = 0xffff);
    // The return value is the bitmap shown before. Nothing here deletes either bitmap, so the
    // caller has to keep track of both.
    HBITMAP SetBitmap(HBITMAP hBitmap) {
        return (HBITMAP)SendMessage(STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)hBitmap);
    }
    HBITMAP GetBitmap() const { return (HBITMAP)SendMessage(STM_GETIMAGE, IMAGE_BITMAP, 0); }
    // STM_SETICON takes the handle in wParam, unlike STM_SETIMAGE above, where wParam holds the
    // image type and lParam the handle.
    HICON SetIcon(HICON hIcon) { return (HICON)SendMessage(STM_SETICON, (WPARAM)hIcon, 0); }
    HICON GetIcon() const { return (HICON)SendMessage(STM_GETICON, 0, 0); }
};

// A button ("Button": push button, check box, group box): a thin wrapper over its BM_ messages.
class VP_CLASS CButton : public CWnd {
public:
    int GetCheck() const { return (int)SendMessage(BM_GETCHECK, 0, 0); }
    void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, (WPARAM)nCheck, 0); }
    UINT GetState() const { return (UINT)SendMessage(BM_GETSTATE, 0, 0); }
    // The low word of a window style holds the control's own BS_ bits and the high word the
    // general WS_ bits, which the mask removes: 0x50010003 gives 0x0003.
    UINT GetButtonStyle() const { return (UINT)GetWindowLongA(m_hWnd, GWL_STYLE) & 0xFFFF; }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) {
        SendMessage(BM_SETSTYLE, nStyle, (LPARAM)bRedraw);
    }
};

// An edit field ("Edit"): a thin wrapper over its EM_ messages. Positions are byte offsets
// into the UTF-8 text.
class VP_CLASS CEdit : public CWnd {
public:
    // bNoScroll is taken so that calls written for MFC compile, and has no effect. As offsets
    // count bytes, the valid positions in "aé" are 0, 1 and 3; 2 would fall inside the second
    // letter.
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE) {
        (void)bNoScroll;
        SendMessage(EM_SETSEL, (WPARAM)nStartChar, (LPARAM)nEndChar);
    }
    void GetSel(int& nStartChar, int& nEndChar) const {
        // The message writes both ends through these pointers, since its return value has only 16
        // bits for each. They start at 0, so the caller gets an empty selection at 0 if nothing
        // fills them in.
        DWORD s = 0, e = 0;
        SendMessage(EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
        nStartChar = (int)s;
        nEndChar = (int)e;
    }
    // With an empty selection this inserts at the caret. bCanUndo is ignored: wParam is 0
    // whichever value is passed.
    void ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo = FALSE) {
        (void)bCanUndo;
        SendMessage(EM_REPLACESEL, 0, (LPARAM)lpszNewText);
    }
    void SetLimitText(UINT nMax) { SendMessage(EM_LIMITTEXT, nMax, 0); }
    UINT GetLimitText() const { return (UINT)SendMessage(EM_GETLIMITTEXT, 0, 0); }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) {
        return (BOOL)SendMessage(EM_SETREADONLY, (WPARAM)bReadOnly, 0);
    }
};

// The progress bar (PROGRESS_CLASS): a thin wrapper over its PBM_ messages.
class VP_CLASS CProgressCtrl : public CWnd {
public:
    // Each limit travels in a parameter of its own, so it keeps all its 32 bits and may be
    // negative. The range that was set before is not returned; call GetRange first if it must be
    // restored.
    void SetRange32(int nLower, int nUpper) { SendMessage(PBM_SETRANGE32, (WPARAM)nLower, nUpper); }
    void GetRange(int& nLower, int& nUpper) const {
        // TRUE only chooses which limit the message returns, and that result is dropped: both
        // limits come from the structure, cleared beforehand so that they read 0 if it is not
        // filled.
        PBRANGE r{};
        SendMessage(PBM_GETRANGE, TRUE, (LPARAM)&r);
        nLower = r.iLow;
        nUpper = r.iHigh;
    }
    // This and the three setters below return the value that was in force before the call, not the
    // new one. StepIt advances by the amount last given to SetStep.
    int SetPos(int nPos) { return (int)SendMessage(PBM_SETPOS, (WPARAM)nPos, 0); }
    int GetPos() const { return (int)SendMessage(PBM_GETPOS, 0, 0); }
    int OffsetPos(int nPos) { return (int)SendMessage(PBM_DELTAPOS, (WPARAM)nPos, 0); }
    int SetStep(int nStep) { return (int)SendMessage(PBM_SETSTEP, (WPARAM)nStep, 0); }
    int StepIt() { return (int)SendMessage(PBM_STEPIT, 0, 0); }
};

// The trackbar (TRACKBAR_CLASS): a thin wrapper over its TBM_ messages.
class VP_CLASS CSliderCtrl : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetPos() const { return (int)SendMessage(TBM_GETPOS, 0, 0); }
    // TRUE asks for a redraw; with FALSE the thumb could stay drawn at its old place until the
    // next paint.
    void SetPos(int nPos) { SendMessage(TBM_SETPOS, TRUE, nPos); }
    int GetRangeMin() const { return (int)SendMessage(TBM_GETRANGEMIN, 0, 0); }
    int GetRangeMax() const { return (int)SendMessage(TBM_GETRANGEMAX, 0, 0); }
    void GetRange(int& nMin, int& nMax) const {
        nMin = GetRangeMin();
        nMax = GetRangeMax();
    }
    // The limits go in two messages because a single packed one would cut each to 16 bits: 100000
    // would arrive as 34464. The first never redraws, so the slider is not painted with the new
    // minimum beside the old maximum, as 20..10 on the way from 0..10 to 20..30.
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE) {
        SendMessage(TBM_SETRANGEMIN, FALSE, nMin);
        SendMessage(TBM_SETRANGEMAX, bRedraw, nMax);
    }
    void SetRangeMin(int nMin, BOOL bRedraw = FALSE) {
        SendMessage(TBM_SETRANGEMIN, bRedraw, nMin);
    }
    void SetRangeMax(int nMax, BOOL bRedraw = FALSE) {
        SendMessage(TBM_SETRANGEMAX, bRedraw, nMax);
    }
    // The new size goes in lParam, and the old one is returned. The page size serves Page Up, Page
    // Down and clicks in the channel; the line size serves the arrow keys.
    int SetPageSize(int nSize) { return (int)SendMessage(TBM_SETPAGESIZE, 0, nSize); }
    int GetPageSize() const { return (int)SendMessage(TBM_GETPAGESIZE, 0, 0); }
    int SetLineSize(int nSize) { return (int)SendMessage(TBM_SETLINESIZE, 0, nSize); }
    int GetLineSize() const { return (int)SendMessage(TBM_GETLINESIZE, 0, 0); }
    void SetTicFreq(int nFreq) { SendMessage(TBM_SETTICFREQ, nFreq, 0); }
    void ClearTics(BOOL bRedraw = FALSE) { SendMessage(TBM_CLEARTICS, bRedraw, 0); }
    void GetThumbRect(LPRECT lprc) const { SendMessage(TBM_GETTHUMBRECT, 0, (LPARAM)lprc); }
    void GetChannelRect(LPRECT lprc) const { SendMessage(TBM_GETCHANNELRECT, 0, (LPARAM)lprc); }
    // The selection range (shown with TBS_ENABLESELRANGE); SetSelection redraws the slider.
    void SetSelection(int nMin, int nMax) {
        // The start is set without a redraw and the end with one, so the slider is painted once,
        // with both ends in place.
        SendMessage(TBM_SETSELSTART, FALSE, nMin);
        SendMessage(TBM_SETSELEND, TRUE, nMax);
    }
    void GetSelection(int& nMin, int& nMax) const {
        nMin = (int)SendMessage(TBM_GETSELSTART, 0, 0);
        nMax = (int)SendMessage(TBM_GETSELEND, 0, 0);
    }
    void ClearSel(BOOL bRedraw = FALSE) { SendMessage(TBM_CLEARSEL, bRedraw, 0); }
};

// An image list: equal-sized images sliced from a bitmap strip, with a mask colour. FromHandle
// is UI thread only (its temporary objects are the UI thread's); the rest as ImageList_.
class VP_CLASS CImageList : public CObject {
public:
    HIMAGELIST m_hImageList = nullptr;
    CImageList() = default;
    // Each object deletes its list when destroyed, so a copy holding the same handle would delete
    // it a second time.
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    // A list that must outlive this object has to be taken out with Detach first.
    ~CImageList() override { DeleteImageList(); }
    // The handle is only lent: it stays this object's, and must not be destroyed by the caller or
    // used after the object is gone.
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    // The result may be a temporary object, so use it at once and do not store the pointer.
    static CImageList* FromHandle(HIMAGELIST h);
    BOOL Attach(HIMAGELIST h);
    HIMAGELIST Detach();
    // From bitmap resource nBitmapID, images cx wide; crMask is transparent.
    BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    // Returns the index of the first image added, or -1 on failure. With images 16 wide, a strip
    // 64 wide adds four, numbered on from that index.
    int Add(CBitmap* pbmImage, COLORREF crMask);
    BOOL DeleteImageList();
    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
};

// The toolbar control (TOOLBARCLASSNAME): thin wrappers over its TB_ messages.
class VP_CLASS CToolBarCtrl : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // The size is packed into one value, width in the low word and height in the high word: 24 by
    // 22 becomes 0x00160018. GetButtonSize unpacks it the same way, so neither may exceed 16 bits.
    BOOL SetButtonSize(CSize size) {
        return (BOOL)SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy));
    }
    CSize GetButtonSize() const {
        DWORD s = (DWORD)SendMessage(TB_GETBUTTONSIZE, 0, 0);
        return CSize(LOWORD(s), HIWORD(s));
    }
    // The CImageList must live as long as the toolbar uses it: its destructor deletes the handle,
    // so a local object would leave the toolbar with a dead one.
    CImageList* SetImageList(CImageList* pImageList);
    CImageList* GetImageList() const;
    BOOL InsertButton(int nIndex, LPTBBUTTON lpButton) {
        return (BOOL)SendMessage(TB_INSERTBUTTON, (WPARAM)nIndex, (LPARAM)lpButton);
    }
    BOOL AddButtons(int nNumButtons, LPTBBUTTON lpButtons) {
        return (BOOL)SendMessage(TB_ADDBUTTONS, (WPARAM)nNumButtons, (LPARAM)lpButtons);
    }
    // Takes a position, not a command id, and the buttons after it move down by one. Indexes kept
    // from before the call are then out of date.
    BOOL DeleteButton(int nIndex) { return (BOOL)SendMessage(TB_DELETEBUTTON, (WPARAM)nIndex, 0); }
    int GetButtonCount() const { return (int)SendMessage(TB_BUTTONCOUNT, 0, 0); }
    BOOL GetButton(int nIndex, LPTBBUTTON lpButton) const {
        return (BOOL)SendMessage(TB_GETBUTTON, (WPARAM)nIndex, (LPARAM)lpButton);
    }
    // The way from a command id to a position, -1 when no button has that id. The calls below from
    // EnableButton to GetRect take ids, while GetItemRect takes a position.
    int CommandToIndex(UINT nID) const { return (int)SendMessage(TB_COMMANDTOINDEX, nID, 0); }
    // Pass TRUE or FALSE, not a masked flag: MAKELPARAM keeps the low 16 bits, so 0x10000 would
    // arrive as 0 and disable the button. The same holds for CheckButton and PressButton.
    BOOL EnableButton(int nID, BOOL bEnable = TRUE) {
        return (BOOL)SendMessage(TB_ENABLEBUTTON, (WPARAM)nID, MAKELPARAM(bEnable, 0));
    }
    BOOL CheckButton(int nID, BOOL bCheck = TRUE) {
        return (BOOL)SendMessage(TB_CHECKBUTTON, (WPARAM)nID, MAKELPARAM(bCheck, 0));
    }
    BOOL PressButton(int nID, BOOL bPress = TRUE) {
        return (BOOL)SendMessage(TB_PRESSBUTTON, (WPARAM)nID, MAKELPARAM(bPress, 0));
    }
    BOOL IsButtonEnabled(int nID) const {
        return (BOOL)SendMessage(TB_ISBUTTONENABLED, (WPARAM)nID, 0);
    }
    BOOL IsButtonChecked(int nID) const {
        return (BOOL)SendMessage(TB_ISBUTTONCHECKED, (WPARAM)nID, 0);
    }
    BOOL IsButtonPressed(int nID) const {
        return (BOOL)SendMessage(TB_ISBUTTONPRESSED, (WPARAM)nID, 0);
    }
    int GetState(int nID) const { return (int)SendMessage(TB_GETSTATE, (WPARAM)nID, 0); }
    // Replaces all the TBSTATE_ bits at once. To change one, start from GetState, or a state
    // without TBSTATE_ENABLED will disable the button as well.
    BOOL SetState(int nID, UINT nState) {
        return (BOOL)SendMessage(TB_SETSTATE, (WPARAM)nID, MAKELPARAM(nState, 0));
    }
    BOOL GetRect(int nID, LPRECT lpRect) const {
        return (BOOL)SendMessage(TB_GETRECT, (WPARAM)nID, (LPARAM)lpRect);
    }
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const {
        return (BOOL)SendMessage(TB_GETITEMRECT, (WPARAM)nIndex, (LPARAM)lpRect);
    }
    // Fill in cbSize and dwMask first: the mask says which fields are meant, both here and in
    // GetButtonInfo, which returns the button's index or -1.
    BOOL SetButtonInfo(int nID, TBBUTTONINFO* ptbbi) {
        return (BOOL)SendMessage(TB_SETBUTTONINFO, (WPARAM)nID, (LPARAM)ptbbi);
    }
    int GetButtonInfo(int nID, TBBUTTONINFO* ptbbi) const {
        return (int)SendMessage(TB_GETBUTTONINFO, (WPARAM)nID, (LPARAM)ptbbi);
    }
    // A null pTip is allowed and sends a null handle, leaving the toolbar without a tooltip
    // control.
    void SetToolTips(CWnd* pTip) {
        SendMessage(TB_SETTOOLTIPS, (WPARAM)(pTip ? pTip->m_hWnd : nullptr), 0);
    }
    CWnd* GetToolTips() const { return CWnd::FromHandle((HWND)SendMessage(TB_GETTOOLTIPS, 0, 0)); }
    DWORD GetStyle() const { return (DWORD)SendMessage(TB_GETSTYLE, 0, 0); }
    void SetStyle(DWORD dwStyle) { SendMessage(TB_SETSTYLE, 0, (LPARAM)dwStyle); }
    void AutoSize() { SendMessage(TB_AUTOSIZE, 0, 0); }
};

#define AFX_IDW_TOOLBAR 0xE800
// Each border bit below is the alignment bit of the same edge shifted right by four, so
// CBRS_ALIGN_TOP 0x2000 goes with CBRS_BORDER_TOP 0x0200. The two ANY values are the masks of
// their groups.
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_BORDER_3D 0x0080L
#define CBRS_HIDE_INPLACE 0x0008L
#define CBRS_SIZE_DYNAMIC 0x0004L
#define CBRS_SIZE_FIXED 0x0002L
#define CBRS_FLOATING 0x0001L
// The one bar bit outside the low word. Read as a window style, the same value is WS_DLGFRAME.
#define CBRS_GRIPPER 0x00400000L
// A bar has its border on the edge that faces the rest of the window: at the top that is the lower
// edge, 0x2000 | 0x0800 = 0x2800.
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)
#define CBRS_NOALIGN 0x00000000L
// Masks the bar bits out of a style that also holds window bits: 0x50002800 & CBRS_ALL leaves
// 0x2800.
#define CBRS_ALL 0x0040FFFFL

// A control bar: the bar style (CBRS_) is the object's own, apart from the window style.
class VP_CLASS CControlBar : public CWnd {
public:
    DWORD GetBarStyle() const { return m_dwStyle; }
    // Only stores the value: no message is sent, so nothing is moved or redrawn by it.
    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    DWORD m_dwStyle = 0;
};

// The MFC toolbar: a toolbar control it creates, with the bar style kept by the object. The
// layout places it (it is never docked on this platform).
class VP_CLASS CToolBar : public CControlBar {
public:
    // dwStyle mixes window bits and CBRS_ bits in one value. CreateEx takes the control's TBSTYLE_
    // bits apart from these, and its default has CBRS_ALIGN_TOP alone, without the lower border of
    // CBRS_TOP.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT nID = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                  CRect rcBorders = CRect(0, 0, 0, 0), UINT nID = AFX_IDW_TOOLBAR);
    CToolBarCtrl& GetToolBarCtrl() const;
    void SetSizes(SIZE sizeButton, SIZE sizeImage);
    void GetItemRect(int nIndex, LPRECT lpRect) const {
        GetToolBarCtrl().GetItemRect(nIndex, lpRect);
    }
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const { return GetToolBarCtrl().CommandToIndex(nIDFind); }
    // nIndex is a position and nID the command id the button is to have, whereas
    // CToolBarCtrl::SetButtonInfo finds its button by command id.
    void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
    void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;

private:
    // Mutable because GetToolBarCtrl is const yet hands out a reference that can be changed, which
    // the const methods above rely on.
    mutable CToolBarCtrl m_ctrl; // the same window, seen as its control
};

// The tooltip control (TOOLTIPS_CLASS): tools are rectangles of a window, each with its text;
// the owner relays its mouse messages (the toolbar does when given the control).
class VP_CLASS CToolTipCtrl : public CWnd {
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    // A tool is known by its window together with nIDTool, so several rectangles in one window
    // need different ids. DelTool, SetToolRect and GetText must be given the same pair.
    BOOL AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
    int GetToolCount() const { return (int)SendMessage(TTM_GETTOOLCOUNT, 0, 0); }
    void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    void Activate(BOOL bActivate) { SendMessage(TTM_ACTIVATE, bActivate, 0); }
    void SetDelayTime(UINT nDelay) {
        // TTDT_AUTOMATIC sets the initial delay and derives the other delays from it. The
        // milliseconds travel in the low word, so they must stay below 65536.
        SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(nDelay, 0));
    }
    void RelayEvent(LPMSG lpMsg) { SendMessage(TTM_RELAYEVENT, 0, (LPARAM)lpMsg); }
    void Pop() { SendMessage(TTM_POP, 0, 0); }
};

// The list view (WC_LISTVIEW): thin wrappers over its LVM_ messages.
class VP_CLASS CListCtrl : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    BOOL DeleteColumn(int nCol) { return (BOOL)SendMessage(LVM_DELETECOLUMN, (WPARAM)nCol, 0); }
    int GetColumnWidth(int nCol) const {
        return (int)SendMessage(LVM_GETCOLUMNWIDTH, (WPARAM)nCol, 0);
    }
    // cx is cut to 16 bits, so the special negative widths arrive as large words: LVSCW_AUTOSIZE,
    // -1, becomes 0xFFFF and has to be read as signed at the other end.
    BOOL SetColumnWidth(int nCol, int cx) {
        return (BOOL)SendMessage(LVM_SETCOLUMNWIDTH, (WPARAM)nCol, MAKELPARAM(cx, 0));
    }
    DWORD GetExtendedStyle() const {
        return (DWORD)SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    }
    // wParam 0 means no mask, so the whole extended style is replaced. To add one bit, combine it
    // with GetExtendedStyle first; the old style is returned.
    DWORD SetExtendedStyle(DWORD dwNewStyle) {
        return (DWORD)SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, (LPARAM)dwNewStyle);
    }
    // Use the returned index for later calls such as SetItemText: it can differ from nItem, for
    // instance in a sorted list. It is -1 on failure.
    int InsertItem(int nItem, LPCSTR lpszItem);
    int InsertItem(const LVITEMA* pItem) {
        return (int)SendMessage(LVM_INSERTITEMA, 0, (LPARAM)pItem);
    }
    // The items after nItem move down by one, so delete several from the last to the first.
    BOOL DeleteItem(int nItem) { return (BOOL)SendMessage(LVM_DELETEITEM, (WPARAM)nItem, 0); }
    BOOL DeleteAllItems() { return (BOOL)SendMessage(LVM_DELETEALLITEMS, 0, 0); }
    int GetItemCount() const { return (int)SendMessage(LVM_GETITEMCOUNT, 0, 0); }
    UINT GetSelectedCount() const { return (UINT)SendMessage(LVM_GETSELECTEDCOUNT, 0, 0); }
    // The next item after nItem (-1: from the start) with the LVNI_ flags, or -1.
    int GetNextItem(int nItem, int nFlags) const {
        return (int)SendMessage(LVM_GETNEXTITEM, (WPARAM)nItem, MAKELPARAM(nFlags, 0));
    }
    CString GetItemText(int nItem, int nSubItem) const;
    int GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const;
    BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText);
    // nMask picks the bits to change and nState gives their values: 0 with LVIS_SELECTED deselects
    // the item and leaves its focus alone.
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetItemState(int nItem, UINT nMask) const {
        return (UINT)SendMessage(LVM_GETITEMSTATE, (WPARAM)nItem, (LPARAM)nMask);
    }
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    // Both ends are included, so pass the same index twice for a single item.
    BOOL RedrawItems(int nFirst, int nLast) {
        return (BOOL)SendMessage(LVM_REDRAWITEMS, (WPARAM)nFirst, (LPARAM)nLast);
    }
    BOOL EnsureVisible(int nItem, BOOL bPartialOK) {
        return (BOOL)SendMessage(LVM_ENSUREVISIBLE, (WPARAM)nItem, bPartialOK);
    }
    int GetTopIndex() const { return (int)SendMessage(LVM_GETTOPINDEX, 0, 0); }
    // Counts the rows that fit in full, not the items present. With a top index of 10 and 8 rows,
    // the view covers 10 to 17, which may run past the last item.
    int GetCountPerPage() const { return (int)SendMessage(LVM_GETCOUNTPERPAGE, 0, 0); }
};
