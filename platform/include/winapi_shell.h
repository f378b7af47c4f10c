// The layer's C API for the shell's folder browser: item lists (PIDLs) that stand for folders,
// their paths, and the shell's allocator. Part of winapi.h, which includes every part;
// behaviour: docs/platform.md.
#pragma once

#include "winapi_windows.h"

typedef uint16_t USHORT;
typedef size_t SIZE_T;

// An item list as the shell hands it out: on this platform one item that holds the folder's
// path, then an empty item that ends the list. Opaque to callers.
typedef struct _SHITEMID {
    USHORT cb; // the item's size in bytes, cb included; 0 ends the list
    BYTE abID[1];
} SHITEMID;
typedef struct _ITEMIDLIST {
    SHITEMID mkid;
} ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCIDLIST_ABSOLUTE;

typedef int(CALLBACK* BFFCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_DONTGOBELOWDOMAIN 0x00000002
#define BIF_STATUSTEXT 0x00000004
#define BIF_EDITBOX 0x00000010
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)
#define BIF_NONEWFOLDERBUTTON 0x00000200

typedef struct _browseinfoA {
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot; // null: the top of the folder tree
    LPSTR pszDisplayName;       // receives the chosen folder's name (MAX_PATH bytes)
    LPCSTR lpszTitle;
    UINT ulFlags; // BIF_
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
} BROWSEINFOA, *PBROWSEINFOA, *LPBROWSEINFOA;
typedef BROWSEINFOA BROWSEINFO;
typedef LPBROWSEINFOA LPBROWSEINFO;

#define GPFIDL_DEFAULT 0x0000
#define GPFIDL_ALTNAME 0x0001
#define GPFIDL_UNCPRINTER 0x0002

// Any thread: from another the browser runs on the UI thread and the caller waits.
// The folder browser, modal; the chosen folder as an item list allocated with the shell's
// allocator (free it with CoTaskMemFree), or null when cancelled.
VP_API PIDLIST_ABSOLUTE SHBrowseForFolderA(LPBROWSEINFOA lpbi);
// The same into cchPath bytes (UTF-8 bytes here, in place of wide characters).
VP_API BOOL SHGetPathFromIDListEx(PCIDLIST_ABSOLUTE pidl, LPSTR pszPath, DWORD cchPath, int uOpts);
// The allocator is plain memory: any thread.

VP_API void CoTaskMemFree(LPVOID pv);

#define SHBrowseForFolder SHBrowseForFolderA
