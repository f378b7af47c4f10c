// Message maps: each class that handles messages has a static table of entries, built by the
// macros below, that CWnd::OnWndMsg and CCmdTarget::OnCmdMsg search from the class up to its
// bases. An entry holds a small thunk that unpacks wParam/lParam and calls the handler with its
// usual signature. Included by afx.h. Handlers run on the UI thread, which dispatches every
// window's messages, those sent from other threads too.
//
//     // header                             // source
//     class CMyDlg : public CDialog {        BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//         afx_msg void OnPaint();                ON_WM_PAINT()
//         afx_msg void OnExit();                 ON_COMMAND(32777, &CMyDlg::OnExit)
//         afx_msg LRESULT OnPlayEnd(WPARAM, LPARAM);  ON_MESSAGE(WM_USER + 21, &CMyDlg::OnPlayEnd)
//         DECLARE_MESSAGE_MAP()              END_MESSAGE_MAP()
//     };
//
// ON_COMMAND, ON_MESSAGE, ON_NOTIFY and the ranges take a pointer to member (&Class::Handler);
// the ON_WM_ macros call the handler of the fixed name (OnPaint, OnSize, ...).
#pragma once

#include "winapi.h"

// Turns each handler a class lists into a row of a constant table, so that one search routine can
// dispatch any message without knowing the handler's signature. The row's numbers say what it
// matches, and its thunk casts the target back to the class, unpacks the parameters and stores a
// result where the handler yields one. The tables are linked through functions that return the
// base class's map, while a virtual function gives the map of the object's real class, where a
// search starts. BEGIN_MESSAGE_MAP, the entries and END_MESSAGE_MAP form one function body between
// them and work only together, in that order.
class CCmdTarget;

#define afx_msg

// The one signature shared by all entries. The lambdas in VP_MSG_ENTRY capture nothing, which is
// what lets them convert to this plain function pointer.
typedef BOOL (*AFX_MSG_THUNK)(CCmdTarget* pTarget, UINT nMsg, WPARAM wParam, LPARAM lParam,
                              LRESULT* pResult);

// Filled by position from VP_MSG_ENTRY and the closing row of END_MESSAGE_MAP, so a change to the
// order or number of fields must be made in both macros too.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // WM_ message; WM_COMMAND and WM_NOTIFY entries also match nCode and ids
    UINT nCode;    // notification code (commands: 0, the code of menus and clicked buttons)
    UINT nID;      // first control or command id
    UINT nLastID;  // last id of a range (nID for one)
    // Null only in the closing row; each real entry has a thunk.
    AFX_MSG_THUNK pfn;
};

struct AFX_MSGMAP {
    // A function rather than a table address: the base's table is a static inside its own
    // function, so it is reached, and ready, only through a call.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    // The first row of an array stored without a count; the all-zero row is the only mark of its
    // end.
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// The static function is protected so that a derived class's map can name it as its base. The
// override needs a virtual GetMessageMap in a base class. The macro ends in a private section, so
// members declared after it are private unless a new access label follows.
#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;                                              \
                                                                                                   \
private:

// Leaves the function and the array initialiser open for the entries. The ThisClass typedef spares
// each entry from naming the class, and the sizeof line counts as a use of it when the map has no
// entries. Since the table is built inside a member function, its thunks may call private and
// protected handlers.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                              \
        typedef theClass ThisClass;                                                                \
        typedef baseClass TheBaseClass;                                                            \
        (void)sizeof(ThisClass*);                                                                  \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Closes what BEGIN_MESSAGE_MAP opened, after the zero row. If the base class declares no map of
// its own, the name GetThisMessageMap resolves to the nearest ancestor's by inheritance. Naming a
// base further up than the direct one leaves the handlers of the classes between out of the chain.
#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, 0, nullptr }                                                                        \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};  \
    return &messageMap;                                                                            \
    }

// One entry: msg, code, id range, and a body run with `pThis` (ThisClass*), wParam, lParam and
// `*pResult` in scope.
#define VP_MSG_ENTRY(msg, code, id, lastId, body)                                                  \
    {(UINT)(msg), (UINT)(code), (UINT)(id), (UINT)(lastId),                                        \
     [](CCmdTarget* pTarget, UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult) -> BOOL {  \
         ThisClass* pThis = static_cast<ThisClass*>(pTarget);                                      \
         (void)pThis;                                                                              \
         (void)nMsg;                                                                               \
         (void)wParam;                                                                             \
         (void)lParam;                                                                             \
         (void)pResult;                                                                            \
         body;                                                                                     \
         return TRUE;                                                                              \
     }},

// The static_cast makes a handler with another signature fail to compile, picks the right
// overload, and also accepts a member inherited from a base class.
#define ON_MESSAGE(message, memberFxn)                                                             \
    VP_MSG_ENTRY(message, 0, 0, 0,                                                                 \
                 *pResult = (pThis->*static_cast<LRESULT (ThisClass::*)(WPARAM, LPARAM)>(          \
                                         memberFxn))(wParam, lParam))
// The handler gets no arguments and sets no result: *pResult stays as the caller left it. The
// thunk still returns TRUE, so a handler cannot decline the command.
#define ON_COMMAND(id, memberFxn)                                                                  \
    VP_MSG_ENTRY(WM_COMMAND, 0, id, id, (pThis->*static_cast<void (ThisClass::*)()>(memberFxn))())
// The low word of wParam is the id that was sent, which tells the shared handler which one of the
// range it was: wParam 0x00008003 gives 32771.
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                    \
    VP_MSG_ENTRY(WM_COMMAND, 0, id, idLast,                                                        \
                 (pThis->*static_cast<void (ThisClass::*)(UINT)>(memberFxn))(LOWORD(wParam)))
// Like ON_COMMAND but with a chosen notification code. With code 0 the two produce the same entry,
// as ON_BN_CLICKED does, BN_CLICKED being 0.
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                     \
    VP_MSG_ENTRY(WM_COMMAND, wNotifyCode, id, id,                                                  \
                 (pThis->*static_cast<void (ThisClass::*)()>(memberFxn))())
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
// Notification codes are often negative; the cast to UINT in VP_MSG_ENTRY turns -2 into
// 0xFFFFFFFE, the unsigned form in which NMHDR holds it. The handler writes its own result through
// the pointer it is given.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                      \
    VP_MSG_ENTRY(WM_NOTIFY, wNotifyCode, id, id,                                                   \
                 (pThis->*static_cast<void (ThisClass::*)(NMHDR*, LRESULT*)>(memberFxn))(          \
                     reinterpret_cast<NMHDR*>(lParam), pResult))
// The id passed to the handler comes from the NMHDR, not from wParam, and is narrowed to UINT.
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                        \
    VP_MSG_ENTRY(WM_NOTIFY, wNotifyCode, id, idLast,                                               \
                 (pThis->*static_cast<void (ThisClass::*)(UINT, NMHDR*, LRESULT*)>(memberFxn))(    \
                     (UINT) reinterpret_cast<NMHDR*>(lParam)->idFrom,                              \
                     reinterpret_cast<NMHDR*>(lParam), pResult))

// The handler's return value becomes the message result; in Win32, 0 lets creation go on and -1
// stops it.
#define ON_WM_CREATE()                                                                             \
    VP_MSG_ENTRY(WM_CREATE, 0, 0, 0,                                                               \
                 *pResult = pThis->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)))
#define ON_WM_DESTROY() VP_MSG_ENTRY(WM_DESTROY, 0, 0, 0, pThis->OnDestroy())
#define ON_WM_NCDESTROY() VP_MSG_ENTRY(WM_NCDESTROY, 0, 0, 0, pThis->OnNcDestroy())
#define ON_WM_CLOSE() VP_MSG_ENTRY(WM_CLOSE, 0, 0, 0, pThis->OnClose())
#define ON_WM_PAINT() VP_MSG_ENTRY(WM_PAINT, 0, 0, 0, pThis->OnPaint())
// The update region that Win32 passes in wParam is not handed on; the handler has to do without
// it.
#define ON_WM_NCPAINT() VP_MSG_ENTRY(WM_NCPAINT, 0, 0, 0, pThis->OnNcPaint())
// The handler's answer goes back to the sender: nonzero means the background has been erased. The
// CDC is a temporary one, so the handler must not keep the pointer.
#define ON_WM_ERASEBKGND()                                                                         \
    VP_MSG_ENTRY(WM_ERASEBKGND, 0, 0, 0,                                                           \
                 *pResult = pThis->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam))))
#define ON_WM_QUERYDRAGICON()                                                                      \
    VP_MSG_ENTRY(WM_QUERYDRAGICON, 0, 0, 0,                                                        \
                 *pResult = reinterpret_cast<LRESULT>(pThis->OnQueryDragIcon()))
// Each size is a signed 16-bit half of lParam, so values up to 32767 come through unchanged.
#define ON_WM_SIZE()                                                                               \
    VP_MSG_ENTRY(WM_SIZE, 0, 0, 0,                                                                 \
                 pThis->OnSize((UINT)wParam, (short)LOWORD(lParam), (short)HIWORD(lParam)))
// The short casts keep the sign for positions left of or above the origin: a low word of 0xFFF6
// arrives as -10, not 65526.
#define ON_WM_MOVE()                                                                               \
    VP_MSG_ENTRY(WM_MOVE, 0, 0, 0, pThis->OnMove((short)LOWORD(lParam), (short)HIWORD(lParam)))
#define ON_WM_TIMER() VP_MSG_ENTRY(WM_TIMER, 0, 0, 0, pThis->OnTimer((UINT_PTR)wParam))
// The low word is the scroll code and the high word a signed 16-bit thumb position, so a longer
// range must be read another way. In Win32 lParam is 0 when the window's own bar is used. The
// reinterpret_cast neither checks the type nor adjusts the address: it relies on CWnd lying at the
// start of CScrollBar.
#define ON_WM_HSCROLL()                                                                            \
    VP_MSG_ENTRY(WM_HSCROLL, 0, 0, 0,                                                              \
                 pThis->OnHScroll(LOWORD(wParam), (short)HIWORD(wParam),                           \
                                  reinterpret_cast<CScrollBar*>(                                   \
                                      CWnd::FromHandle(reinterpret_cast<HWND>(lParam)))))
#define ON_WM_VSCROLL()                                                                            \
    VP_MSG_ENTRY(WM_VSCROLL, 0, 0, 0,                                                              \
                 pThis->OnVScroll(LOWORD(wParam), (short)HIWORD(wParam),                           \
                                  reinterpret_cast<CScrollBar*>(                                   \
                                      CWnd::FromHandle(reinterpret_cast<HWND>(lParam)))))
// The handler returns nothing, so the entry itself reports TRUE, after the drawing is done.
#define ON_WM_DRAWITEM()                                                                           \
    VP_MSG_ENTRY(WM_DRAWITEM, 0, 0, 0,                                                             \
                 pThis->OnDrawItem((int)wParam, reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));       \
                 *pResult = TRUE)
// The low word is the popup's position in its parent menu; the high word is nonzero for the window
// (system) menu.
#define ON_WM_INITMENUPOPUP()                                                                      \
    VP_MSG_ENTRY(WM_INITMENUPOPUP, 0, 0, 0,                                                        \
                 pThis->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)),        \
                                        LOWORD(lParam), (BOOL)HIWORD(lParam)))
// In Win32 lParam points to a full NCCALCSIZE_PARAMS only when wParam is TRUE; otherwise it is a
// single RECT, which coincides with rgrc[0]. A handler must check its first argument before it
// touches anything beyond that rectangle.
#define ON_WM_NCCALCSIZE()                                                                         \
    VP_MSG_ENTRY(WM_NCCALCSIZE, 0, 0, 0,                                                           \
                 pThis->OnNcCalcSize((BOOL)wParam, reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)))
// The point is in screen coordinates, unlike that of the button messages; the returned hit code is
// the message result.
#define ON_WM_NCHITTEST()                                                                          \
    VP_MSG_ENTRY(WM_NCHITTEST, 0, 0, 0, *pResult = pThis->OnNcHitTest(CPoint(lParam)))
// In Win32 the handler owns the HDROP and has to release it with DragFinish.
#define ON_WM_DROPFILES()                                                                          \
    VP_MSG_ENTRY(WM_DROPFILES, 0, 0, 0, pThis->OnDropFiles(reinterpret_cast<HDROP>(wParam)))
// The hit code is signed because Win32 has negative ones: 0xFFFE must arrive as HTERROR, -2. The
// high word is the mouse message that caused this one.
#define ON_WM_SETCURSOR()                                                                          \
    VP_MSG_ENTRY(WM_SETCURSOR, 0, 0, 0,                                                            \
                 *pResult = pThis->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),   \
                                               (short)LOWORD(lParam), HIWORD(lParam)))
// wParam holds the key and button flags. CPoint reads both halves of lParam as signed, so
// 0xFFFB0064 gives (100, -5), as can happen while the mouse is captured outside the window.
#define VP_ON_MOUSE(msg, fn) VP_MSG_ENTRY(msg, 0, 0, 0, pThis->fn((UINT)wParam, CPoint(lParam)))
#define ON_WM_MOUSEMOVE() VP_ON_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() VP_ON_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() VP_ON_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() VP_ON_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() VP_ON_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() VP_ON_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() VP_ON_MOUSE(WM_RBUTTONDBLCLK, OnRButtonDblClk)
// The high word is the signed wheel movement: 0xFF88 is -120, one notch back, and would read as
// 65416 without the cast. The low word holds the key flags, and the point is in screen
// coordinates.
#define ON_WM_MOUSEWHEEL()                                                                         \
    VP_MSG_ENTRY(WM_MOUSEWHEEL, 0, 0, 0,                                                           \
                 *pResult =                                                                        \
                     pThis->OnMouseWheel(LOWORD(wParam), (short)HIWORD(wParam), CPoint(lParam)))
// Splits lParam into repeat count and flags: 0x01480001 gives a count of 1 and flags 0x0148, that
// is scan code 0x48 with the extended-key bit 0x100. For WM_CHAR the first argument is a character
// code, not a virtual key.
#define VP_ON_KEY(msg, fn)                                                                         \
    VP_MSG_ENTRY(msg, 0, 0, 0, pThis->fn((UINT)wParam, LOWORD(lParam), HIWORD(lParam)))
#define ON_WM_KEYDOWN() VP_ON_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() VP_ON_KEY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() VP_ON_KEY(WM_CHAR, OnChar)
// A menu asked for by keyboard has lParam -1 in Win32, which becomes the point (-1, -1); the
// handler must then choose a place itself. Other points are in screen coordinates.
#define ON_WM_CONTEXTMENU()                                                                        \
    VP_MSG_ENTRY(                                                                                  \
        WM_CONTEXTMENU, 0, 0, 0,                                                                   \
        pThis->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), CPoint(lParam)))
// The brush handle returned by OnCtlColor becomes the message result. The handler must return a
// handle of pointer type, since the reinterpret_cast to LRESULT depends on it.
#define VP_ON_CTLCOLOR(msg, type)                                                                  \
    VP_MSG_ENTRY(msg, 0, 0, 0,                                                                     \
                 *pResult = reinterpret_cast<LRESULT>(                                             \
                     pThis->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),             \
                                       CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), type)))
// These numbers are the offsets of the Win32 messages from WM_CTLCOLORMSGBOX (0x0132):
// WM_CTLCOLORSTATIC, 0x0138, gives 6. This one has no entry in ON_WM_CTLCOLOR.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
// One line in a map yields six entries that share OnCtlColor; the type argument tells the handler
// which message came.
#define ON_WM_CTLCOLOR()                                                                           \
    VP_ON_CTLCOLOR(WM_CTLCOLORSTATIC, CTLCOLOR_STATIC)                                             \
    VP_ON_CTLCOLOR(WM_CTLCOLORDLG, CTLCOLOR_DLG)                                                   \
    VP_ON_CTLCOLOR(WM_CTLCOLORBTN, CTLCOLOR_BTN)                                                   \
    VP_ON_CTLCOLOR(WM_CTLCOLOREDIT, CTLCOLOR_EDIT)                                                 \
    VP_ON_CTLCOLOR(WM_CTLCOLORLISTBOX, CTLCOLOR_LISTBOX)                                           \
    VP_ON_CTLCOLOR(WM_CTLCOLORSCROLLBAR, CTLCOLOR_SCROLLBAR)
// The handler answers by changing the structure in place; there is no result to return.
#define ON_WM_GETMINMAXINFO()                                                                      \
    VP_MSG_ENTRY(WM_GETMINMAXINFO, 0, 0, 0,                                                        \
                 pThis->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)))
#define ON_WM_SHOWWINDOW()                                                                         \
    VP_MSG_ENTRY(WM_SHOWWINDOW, 0, 0, 0, pThis->OnShowWindow((BOOL)wParam, (UINT)lParam))
#define ON_WM_WINDOWPOSCHANGED()                                                                   \
    VP_MSG_ENTRY(WM_WINDOWPOSCHANGED, 0, 0, 0,                                                     \
                 pThis->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam)))
// Sent before the change, so what the handler writes into the WINDOWPOS alters the move or size to
// come; in WM_WINDOWPOSCHANGED it is already done.
#define ON_WM_WINDOWPOSCHANGING()                                                                  \
    VP_MSG_ENTRY(WM_WINDOWPOSCHANGING, 0, 0, 0,                                                    \
                 pThis->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)))
// The window passed is the one gaining the capture, not the one losing it.
#define ON_WM_CAPTURECHANGED()                                                                     \
    VP_MSG_ENTRY(WM_CAPTURECHANGED, 0, 0, 0,                                                       \
                 pThis->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))))
// Here the window passed is the one that lost the focus; in ON_WM_KILLFOCUS it is the one that
// receives it.
#define ON_WM_SETFOCUS()                                                                           \
    VP_MSG_ENTRY(WM_SETFOCUS, 0, 0, 0,                                                             \
                 pThis->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))))
#define ON_WM_KILLFOCUS()                                                                          \
    VP_MSG_ENTRY(WM_KILLFOCUS, 0, 0, 0,                                                            \
                 pThis->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))))
// wParam is passed unmasked. Win32 uses its low four bits internally, so a handler compares (nID &
// 0xFFF0): 0xF012 then matches SC_MOVE, 0xF010.
#define ON_WM_SYSCOMMAND()                                                                         \
    VP_MSG_ENTRY(WM_SYSCOMMAND, 0, 0, 0, pThis->OnSysCommand((UINT)wParam, lParam))
#define ON_WM_ENABLE() VP_MSG_ENTRY(WM_ENABLE, 0, 0, 0, pThis->OnEnable((BOOL)wParam))
