// The layer's C API for painting and GDI: device contexts, objects, drawing, text, icons
// and cursors.
// Part of winapi.h, which includes every part; behaviour: docs/platform.md.
#pragma once

#include "winapi_windows.h"

// ---- GDI ------------------------------------------------------------------------------------
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENU 4
#define COLOR_WINDOWTEXT 8
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24

#define TRANSPARENT 1
#define OPAQUE 2

#define R2_BLACK 1
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOP 11
#define R2_COPYPEN 13
#define R2_WHITE 16

#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define NOTSRCCOPY 0x00330008
#define PATCOPY 0x00F00021
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_NULL 5

#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50

// Stock cursors and icons
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)

#define LR_DEFAULTCOLOR 0x00000000
#define LR_LOADFROMFILE 0x00000010
#define LR_DEFAULTSIZE 0x00000040
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000

// Owner draw
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010

// ---- Structures -----------------------------------------------------------------------------
typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagDRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
} DRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *LPBITMAP;

#define LF_FACESIZE 32
typedef struct tagLOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, LOGFONT, *LPLOGFONTA, *LPLOGFONT;

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define RUSSIAN_CHARSET 204
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

// DrawText
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_END_ELLIPSIS 0x00008000

// ---- Functions ------------------------------------------------------------------------------
// Painting: UI thread only (they fail off it), but InvalidateRect, which any thread may call:
// from another it is carried out on the UI thread. Each window paints into a backing surface
// of its own, shown at the next flush, rather than onto the screen.
VP_API HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
VP_API BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
VP_API BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
VP_API BOOL UpdateWindow(HWND hWnd);
// Contexts of a window (GetDC and ReleaseDC are in vp_plugin.h): any thread. Off the UI thread
// the context starts with the system font and always clips the children, since the window's
// font and style are the UI thread's.
VP_API HDC GetWindowDC(HWND hWnd);
#define DCX_WINDOW 0x00000001L
#define DCX_CACHE 0x00000002L
#define DCX_PARENTCLIP 0x00000020L
#define DCX_CLIPSIBLINGS 0x00000010L
#define DCX_CLIPCHILDREN 0x00000008L
#define DCX_LOCKWINDOWUPDATE 0x00000400L
// Contexts and objects are entries of the layer's handle table: any thread, once the UI thread
// has started the layer, but one object on one thread at a time; a drawing call locks only the
// window surface it draws on, for its own duration.
VP_API HDC CreateCompatibleDC(HDC hdc);
VP_API BOOL DeleteDC(HDC hdc);
VP_API HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
VP_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
VP_API BOOL DeleteObject(HGDIOBJ ho);
VP_API HGDIOBJ GetStockObject(int i);
VP_API int GetObjectA(HGDIOBJ h, int c, LPVOID pv);
VP_API HBRUSH CreateSolidBrush(COLORREF color);
// 1 bit per pixel (rows padded to 16 bits) or 32 (B, G, R, unused); planes must be 1.
VP_API HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount,
                            const void* lpBits);
VP_API HBRUSH CreatePatternBrush(HBITMAP hbm);
VP_API HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
VP_API HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                         DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                         DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                         DWORD iPitchAndFamily, LPCSTR pszFaceName);
VP_API HFONT CreateFontIndirectA(const LOGFONTA* lplf);
// Fixed colours, not the desktop theme's.
VP_API COLORREF GetSysColor(int nIndex);
VP_API HBRUSH GetSysColorBrush(int nIndex);
// UI thread only (not refused off it): they ask Qt for the primary screen.
VP_API int GetSystemMetrics(int nIndex);
VP_API int GetDeviceCaps(HDC hdc, int index);
// Drawing on a context: any thread (StretchDIBits is in vp_plugin.h).
VP_API int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
VP_API int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
VP_API BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
VP_API BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
VP_API COLORREF SetTextColor(HDC hdc, COLORREF color);
VP_API COLORREF SetBkColor(HDC hdc, COLORREF color);
VP_API int SetBkMode(HDC hdc, int mode);
VP_API int DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format);
VP_API BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
VP_API BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
VP_API BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
VP_API BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc,
                       int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop);
VP_API BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon);
// Resources by number only (MAKEINTRESOURCE), from those registered with the layer whatever the
// module handle (LoadImageA also from a file, LR_LOADFROMFILE); a resource's icon or cursor is
// loaded once and shared. Any thread, but LoadIconA (and LoadImageA of an icon resource): UI
// thread only, not refused off it, as its cache is unguarded.
VP_API HICON LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
VP_API HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
VP_API HBITMAP LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName);
VP_API HANDLE LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad);

// The A names are the only ones on this platform.
#define LoadIcon LoadIconA
#define LoadCursor LoadCursorA
#define LoadBitmap LoadBitmapA
#define LoadImage LoadImageA
#define DrawText DrawTextA
#define TextOut TextOutA
#define CreateFont CreateFontA
#define CreateFontIndirect CreateFontIndirectA
#define GetObject GetObjectA

// ---- Monitors: the screens ---------------------------------------------------------------------
DECLARE_HANDLE(HMONITOR);
#define MONITOR_DEFAULTTONULL 0
#define MONITOR_DEFAULTTOPRIMARY 1
#define MONITOR_DEFAULTTONEAREST 2
#define MONITORINFOF_PRIMARY 1
typedef struct tagMONITORINFO {
    DWORD cbSize;
    RECT rcMonitor; // the screen, in device pixels of the virtual desktop
    RECT rcWork;    // less the panels and docks
    DWORD dwFlags;  // MONITORINFOF_PRIMARY
} MONITORINFO, *LPMONITORINFO;
// UI thread only (not refused off it): they read Qt's list of screens.
// The screen that the rectangle overlaps most; with none, per dwFlags: null, the primary one,
// or the nearest.
VP_API HMONITOR MonitorFromRect(LPCRECT lprc, DWORD dwFlags);
VP_API BOOL GetMonitorInfoA(HMONITOR hMonitor, LPMONITORINFO lpmi);
#define GetMonitorInfo GetMonitorInfoA
