// The layer's C API for printing: movable global memory, the device mode and device names,
// the page setup and print dialogs, and print documents on a printer device context.
// Part of winapi.h, which includes every part; behaviour: docs/platform.md.
#pragma once

#include "winapi_gdi.h"
#include "winapi_windows.h"

// ---- Global memory ----------------------------------------------------------------------------
typedef size_t SIZE_T;
#define ERROR_NOT_LOCKED 158L
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// Any thread: the blocks are entries of a table with its own lock.
// A movable block is a handle; GlobalLock gives its address (and counts the locks). A fixed
// block's handle is its address. GlobalFree returns NULL on success, the handle on failure.
VP_API HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
VP_API LPVOID GlobalLock(HGLOBAL hMem);
VP_API BOOL GlobalUnlock(HGLOBAL hMem); // TRUE while locks remain
VP_API HGLOBAL GlobalFree(HGLOBAL hMem);

// ---- Device mode and names ------------------------------------------------------------------
#define CCHDEVICENAME 32
#define CCHFORMNAME 32
#define DM_ORIENTATION 0x00000001L
#define DM_PAPERSIZE 0x00000002L
#define DM_COPIES 0x00000100L
#define DM_COLLATE 0x00008000L
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMCOLLATE_FALSE 0
#define DMCOLLATE_TRUE 1

// The printer part of the device mode, 156 bytes as on the platform (no pointers in it).
typedef struct _devicemodeA {
    BYTE dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength;
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    BYTE dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
} DEVMODEA, DEVMODE, *PDEVMODEA, *LPDEVMODEA, *LPDEVMODE;

// Offsets (in characters from the start) of the driver, device and output names.
typedef struct tagDEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault; // DN_DEFAULTPRN: the default printer
} DEVNAMES, *LPDEVNAMES;
#define DN_DEFAULTPRN 0x0001

// ---- Common dialog errors -------------------------------------------------------------------
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_MEMALLOCFAILURE 0x0009
#define PDERR_SETUPFAILURE 0x1001
#define PDERR_RETDEFFAILURE 0x1003
#define PDERR_CREATEICFAILURE 0x100A
#define PDERR_NODEFAULTPRN 0x1008
#define PDERR_PRINTERNOTFOUND 0x100B

// ---- Page setup -----------------------------------------------------------------------------
#define PSD_DEFAULTMINMARGINS 0x00000000
#define PSD_INTHOUSANDTHSOFINCHES 0x00000004
#define PSD_INHUNDREDTHSOFMILLIMETERS 0x00000008
#define PSD_RETURNDEFAULT 0x00000400

typedef UINT_PTR(CALLBACK* LPPAGESETUPHOOK)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK* LPPAGEPAINTHOOK)(HWND, UINT, WPARAM, LPARAM);
typedef struct tagPSDA {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    DWORD Flags;
    POINT ptPaperSize;
    RECT rtMinMargin;
    RECT rtMargin;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPAGESETUPHOOK lpfnPageSetupHook;
    LPPAGEPAINTHOOK lpfnPagePaintHook;
    LPCSTR lpPageSetupTemplateName;
    HGLOBAL hPageSetupTemplate;
} PAGESETUPDLGA, PAGESETUPDLG, *LPPAGESETUPDLGA, *LPPAGESETUPDLG;

// UI thread only (not refused off it): it builds a Qt printer for the default printer.
// Only PSD_RETURNDEFAULT: the default printer's device mode and names (new blocks; hDevMode
// and hDevNames must be NULL), its paper size and least margins, without a dialog. FALSE with
// PDERR_NODEFAULTPRN when there is no default printer. Without the flag there is no dialog on
// this platform: FALSE with CDERR_INITIALIZATION.
VP_API BOOL PageSetupDlgA(LPPAGESETUPDLGA ppsd);
#define PageSetupDlg PageSetupDlgA

// ---- Print dialog ---------------------------------------------------------------------------
#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_NOWARNING 0x00000080
#define PD_RETURNDC 0x00000100
#define PD_RETURNIC 0x00000200
#define PD_RETURNDEFAULT 0x00000400
#define PD_HIDEPRINTTOFILE 0x00100000
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000

typedef UINT_PTR(CALLBACK* LPPRINTHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK* LPSETUPHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef struct tagPDA {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPRINTHOOKPROC lpfnPrintHook;
    LPSETUPHOOKPROC lpfnSetupHook;
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
} PRINTDLGA, PRINTDLG, *LPPRINTDLGA, *LPPRINTDLG;

// Any thread: from another the dialog runs on the UI thread and the caller waits; the error
// CommDlgExtendedError reports is then the UI thread's, not the caller's.
// Shows the print dialog (Qt's, with our own loop; the test responder when one is set) for
// the printer of hDevNames or hDevMode, else the default one. On Print: hDevMode and hDevNames
// describe the chosen printer (the caller's blocks are filled, or new ones allocated), and
// with PD_RETURNDC hDC is a printer device context. FALSE on Cancel (CommDlgExtendedError 0)
// or failure (PDERR_NODEFAULTPRN: no printer at all).
VP_API BOOL PrintDlgA(LPPRINTDLGA ppd);
#define PrintDlg PrintDlgA

// ---- Print documents ------------------------------------------------------------------------
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define HORZSIZE 4
#define VERTSIZE 6
#define SP_ERROR (-1)

typedef struct _DOCINFOA {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput; // a file to print into, or NULL for the printer
    LPCSTR lpszDatatype;
    DWORD fwType;
} DOCINFOA, DOCINFO, *LPDOCINFOA;

// UI thread only (not refused off it): job numbers are counted unguarded.
// A printer context's units are the printer's dots, from the printable area's top-left corner;
// GetDeviceCaps answers for the printer (LOGPIXELSX/Y, HORZRES/VERTRES the printable area,
// PHYSICAL*, HORZSIZE/VERTSIZE in mm). The document is handed to the printer at EndDoc.
VP_API int StartDocA(HDC hdc, const DOCINFOA* lpdi); // > 0, or SP_ERROR
VP_API int StartPage(HDC hdc);
VP_API int EndPage(HDC hdc);
VP_API int EndDoc(HDC hdc);
#define StartDoc StartDocA
