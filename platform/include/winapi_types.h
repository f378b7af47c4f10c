// The layer's C API, its base: the types, macros and error codes, and the process's own
// calls (modules, resources as bytes, directories, time).
// Part of winapi.h, which includes every part; behaviour: docs/platform.md.
#pragma once

#include "vp_plugin.h"

// ---------------------------------------------------------------------------------------------
// Everything below is for the program (the UI thread) unless a comment says otherwise.

typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uint16_t ATOM;
typedef int32_t HRESULT;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef int* LPINT;
typedef LONG* LPLONG;
typedef WORD* LPWORD;
typedef BYTE BOOLEAN;
typedef char TCHAR;
// A UTF-16 code unit, as Windows' wide text has it (wchar_t is 32 bits here); its strings are
// written u"...".
typedef char16_t WCHAR;
typedef const WCHAR* LPCWSTR;
typedef WCHAR* LPWSTR;
typedef BYTE UCHAR;
typedef UCHAR* PUCHAR;
typedef ULONG* PULONG;
typedef const char* LPCTSTR;
typedef char* LPTSTR;
// void (*)(void), the generic function pointer type, so that casting it to an entry point's own
// type is not a -Wcast-function-type warning.
typedef void (*FARPROC)(void);

#define CONST const
#define NULL_HANDLE 0

#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
#define MAKEWORD(a, b) ((WORD)(((BYTE)(a)) | ((WORD)((BYTE)(b))) << 8))
#define MAKELONG(a, b) ((LONG)(((WORD)(a)) | ((DWORD)((WORD)(b))) << 16))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// Resource names: an integer id below 0x10000 carried in the pointer, as on Windows.
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE(i) MAKEINTRESOURCEA(i)
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)

DECLARE_HANDLE(HRGN);
typedef void* HANDLE;
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

// Resources as raw bytes (bitmaps and icons as their files, see resources.h): any thread. They
// are the ones registered with the layer, whatever the module handle.
DECLARE_HANDLE(HRSRC);

// Modules, files, the process: any thread.
// "X.dll" loads X.so, and a name without a "/" is looked for in the program's folder only,
// never the working directory or the library path, so a planted library does not load.
VP_API HMODULE LoadLibraryA(LPCSTR lpLibFileName);
VP_API FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// The program's own module (a NULL name) only.
VP_API HMODULE GetModuleHandleA(LPCSTR lpModuleName);
VP_API DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
VP_API DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
VP_API BOOL SetCurrentDirectoryA(LPCSTR lpPathName);
VP_API int MulDiv(int nNumber, int nNumerator, int nDenominator);
// Milliseconds of a monotonic clock (not since the system started), as messages are stamped
// with. Any thread.
VP_API DWORD GetTickCount(void);

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

// The A names are the only ones on this platform.

#define LoadLibrary LoadLibraryA
#define GetModuleHandle GetModuleHandleA
#define GetModuleFileName GetModuleFileNameA
#define GetCurrentDirectory GetCurrentDirectoryA
#define SetCurrentDirectory SetCurrentDirectoryA
