// The layer's C API for the common dialogs: open and save file.
// Part of winapi.h, which includes every part; behaviour: docs/platform.md.
#pragma once

#include "winapi_windows.h"

// ---- Common dialogs: open and save file -----------------------------------------------------
#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_ENABLESIZING 0x00800000
#define FNERR_BUFFERTOOSMALL 0x3003
#define FNERR_INVALIDFILENAME 0x3002

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef struct tagOFNA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR
    lpstrFilter; // pairs of description and pattern ("*.mpg;*.zlk"), NUL-separated, "\0\0" ends
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // 1-based; the chosen one on return
    LPSTR lpstrFile;    // in: the initial name; out: the path (multi-select: folder\0name\0...\0\0)
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
} OPENFILENAMEA, OPENFILENAME, *LPOPENFILENAMEA, *LPOPENFILENAME;

// Any thread: from another the dialog runs on the UI thread and the caller waits; the error
// CommDlgExtendedError reports is then the UI thread's, not the caller's (it is per thread).
// Without OFN_NOCHANGEDIR a confirmed dialog makes the chosen file's folder the working
// directory, as on Windows. FALSE on Cancel or error (CommDlgExtendedError says which).
VP_API BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn);
VP_API BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn);
VP_API DWORD CommDlgExtendedError(void);
#define GetOpenFileName GetOpenFileNameA
#define GetSaveFileName GetSaveFileNameA
