// The dialog manager's internal calls: the dialog class's procedure (registered with the
// built-in classes) and what it takes from the window geometry. Internal to libvimbra-platform.
#pragma once

#include "winapi.h"

namespace vp {

// The dialog class's procedure: the dialog procedure first, then default handling (DM_GETDEFID,
// DM_SETDEFID, the close box as IDCANCEL). UI thread.
LRESULT defDlgProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// The dialog controls' classes ("Button"), registered with the
// built-in ones when the layer starts, and their procedures.
void registerDialogControls();
LRESULT buttonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// The window rectangle a client rectangle needs with these styles (and a menu bar).
BOOL adjustWindowRect(LPRECT rc, DWORD style, BOOL bMenu, DWORD exStyle);

} // namespace vp
