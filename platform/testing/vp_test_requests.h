// What a dialog the layer shows asks a test's responder, and the responders' types: shared by
// the test library (vp_test.h) and the layer, which asks a registered responder in place of a
// user.
#pragma once

#include "winapi.h"

// Message boxes ask the message box responder instead of a user when one is
// set. It gets what was asked and returns the button the "user" presses (IDOK, IDYES, ...).
typedef struct tagVP_MSGBOXREQUEST {
    HWND owner;
    LPCSTR text;
    LPCSTR caption;
    UINT type; // MB_ flags as passed: buttons, icon, default button
} VP_MSGBOXREQUEST;
typedef int (*VP_MSGBOXRESPONDER)(const VP_MSGBOXREQUEST* request, void* context);

// The open and save dialogs ask the file responder, when one is set. It gets what was asked,
// the filter split into its pairs, and returns the chosen path, several paths separated by '\n'
// for a multiple selection, or null for Cancel. The string must live until the next call; the
// request's strings stay valid until the next dialog.
typedef struct tagVP_FILEDIALOGREQUEST {
    HWND owner;
    BOOL save;
    LPCSTR title; // null: the default title
    int filterCount;
    LPCSTR filterDescriptions[16];
    LPCSTR filterPatterns[16];
    DWORD filterIndex;  // 1-based
    DWORD flags;        // OFN_
    LPCSTR initialDir;  // null when none
    LPCSTR initialFile; // the name in lpstrFile on entry
    LPCSTR defExt;
} VP_FILEDIALOGREQUEST;
typedef LPCSTR (*VP_FILEDIALOGRESPONDER)(const VP_FILEDIALOGREQUEST* request, void* context);

// The print dialog (PrintDlgA) asks the print responder, when one is set. It gets what was
// asked and the printer the dialog would print on, and returns TRUE for Print, FALSE for Cancel.
typedef struct tagVP_PRINTDIALOGREQUEST {
    HWND owner;
    DWORD flags; // PD_
    WORD nFromPage, nToPage, nMinPage, nMaxPage;
    int nCopies; // from the device mode with PD_USEDEVMODECOPIESANDCOLLATE
    LPCSTR printer;
} VP_PRINTDIALOGREQUEST;
typedef BOOL (*VP_PRINTDIALOGRESPONDER)(const VP_PRINTDIALOGREQUEST* request, void* context);

// The folder browser (SHBrowseForFolderA) asks the folder responder, when one is set. It gets
// what was asked and returns the chosen folder's path, or null for Cancel. The string must
// live until the call returns.
typedef struct tagVP_FOLDERBROWSERREQUEST {
    HWND owner;
    LPCSTR title; // lpszTitle; null when none
    UINT flags;   // BIF_
    LPCSTR root;  // the path of pidlRoot; null for the top of the tree
} VP_FOLDERBROWSERREQUEST;
typedef LPCSTR (*VP_FOLDERBROWSERRESPONDER)(const VP_FOLDERBROWSERREQUEST* request, void* context);
