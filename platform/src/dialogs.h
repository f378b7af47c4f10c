// The dialog manager's internal calls: the dialog class's procedure (registered with the
// built-in classes) and what it takes from the window geometry. Internal to libvimbra-platform.
#pragma once

#include "winapi.h"

namespace vp {

// The dialog class's procedure: the dialog procedure first, then default handling (DM_GETDEFID,
// DM_SETDEFID, the close box as IDCANCEL). UI thread.
LRESULT defDlgProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// The dialog controls' classes ("Button", "Edit", PROGRESS_CLASS), registered with the
// built-in ones when the layer starts, and their procedures.
void registerDialogControls();
LRESULT buttonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT editProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT progressProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// What the toolkit's edit field reports: the user changed its text (EN_CHANGE is posted to
// the parent); the user clicked into it (it takes the focus).
void editChangedByUser(HWND h);
void editFocusedByUser(HWND h);

// The window rectangle a client rectangle needs with these styles (and a menu bar).
BOOL adjustWindowRect(LPRECT rc, DWORD style, BOOL bMenu, DWORD exStyle);

} // namespace vp
