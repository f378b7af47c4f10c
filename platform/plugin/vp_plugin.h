// The part of the platform layer that a decoder plug-in may use: the handle and bitmap types,
// and the calls that are safe from any thread. A plug-in sees nothing else of the layer (its
// include path holds this folder and decoderapi/ only), so it cannot reach a call that would
// touch a window or wait on the UI thread.
//
// Thread rules for everything declared here:
// - any thread may call it; calls on one window are serialised by the layer;
// - a plug-in only posts to the program's windows (PostMessageA), never sends;
// - coordinates are logical pixels (GetClientRect, StretchDIBits' destination); on a high-DPI
//   screen each is a block of device pixels, GetDpiForWindow / 96 on a side. A plug-in that
//   scales its picture to the client size times that factor and hands it to StretchDIBits with
//   the logical destination rectangle has it copied pixel for pixel, scaled once;
// - nothing here waits on the UI thread: GetClientRect reads a cached rectangle, and
//   GetDC/StretchDIBits/ReleaseDC draw into the window's backing surface under its own lock,
//   so a plug-in must never hold a device context while it waits for the UI thread;
// - GetDC on a destroyed window returns null, and every call on a stale handle fails.
// Behaviour and its differences from Windows: docs/platform.md.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define VP_EXTERN_C extern "C"
#else
#define VP_EXTERN_C
#endif
#define VP_API VP_EXTERN_C __attribute__((visibility("default")))

// One calling convention on this platform.
#define WINAPI
#define CALLBACK
#define APIENTRY

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int16_t SHORT;
typedef char CHAR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef uint32_t COLORREF;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define MAX_PATH 260

// Handles are opaque table references (index and generation), never pointers to memory:
// a stale handle fails cleanly.
#define DECLARE_HANDLE(name)                                                                       \
    struct name##__;                                                                               \
    typedef struct name##__* name
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HDROP);
DECLARE_HANDLE(HPEN);
typedef void* HGDIOBJ;
typedef void* HGLOBAL;
typedef HINSTANCE HMODULE;
typedef HICON HCURSOR;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *LPSIZE;

#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))

#define WM_USER 0x0400

// Bitmaps as the plug-ins hand frames to StretchDIBits.
typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // positive: bottom-up rows; negative: top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO;

#define BI_RGB 0
#define DIB_RGB_COLORS 0
#define SRCCOPY 0x00CC0020

// Any thread, each of them (the rules above). There is one queue, the UI thread's: a NULL
// window posts a thread message to the UI thread, not to the caller, and before the program
// has started the layer a post fails.
VP_API BOOL PostMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The client rectangle as of the window's last layout on the UI thread.
VP_API BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
VP_API BOOL IsWindow(HWND hWnd);
// The window's dots per inch: 96 times the whole number of device pixels per logical pixel
// (96 at 1x, 192 at 2x); 0 for a stale handle.
VP_API UINT GetDpiForWindow(HWND hWnd);
// Drawing goes into the window's surface; ReleaseDC asks for it to be shown (coalesced).
VP_API HDC GetDC(HWND hWnd);
VP_API int ReleaseDC(HWND hWnd, HDC hDC);
// Only 24- and 32-bit BI_RGB pictures, DIB_RGB_COLORS and SRCCOPY; anything else draws nothing
// and returns 0.
VP_API int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc,
                         int ySrc, int SrcWidth, int SrcHeight, const void* lpBits,
                         const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop);

// The one diagnostic channel of the process: the text goes to stderr when the environment
// variable VIMBRA_TRACE is set, and nowhere otherwise. TRACE in the program writes to it too.
VP_API void OutputDebugStringA(LPCSTR lpOutputString);
