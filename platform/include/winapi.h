// The platform layer's C API: the Windows-style types, constants and functions that the
// program and the decoder plug-ins are written against. Implemented by libvimbra-platform
// (platform/src, platform/qt). Callers: app/ and the other program folders, plugins/.
// Behaviour on this platform, and where it differs from Windows: docs/platform.md.
//
// The API comes in parts by topic, each its own header: winapi_types.h (types, macros, errors,
// the process), winapi_windows.h (windows, messages, dialogs, menus), winapi_gdi.h (painting
// and drawing), winapi_controls.h (the common controls), winapi_dlgcontrols.h (buttons, edit
// fields and the default button), winapi_listview.h (the list view),
// winapi_dialogs.h (the common dialogs), winapi_files.h (files, folders, comparison without regard
// to case), winapi_shell.h (the folder browser), winapi_clipboard.h (the clipboard),
// winapi_bcrypt.h (hashing).
#pragma once

// The types and any-thread calls that the decoder plug-ins share with the program.
#include "vp_plugin.h"

#include "winapi_types.h"
#include "winapi_windows.h"
#include "winapi_gdi.h"
#include "winapi_controls.h"
#include "winapi_dlgcontrols.h"
#include "winapi_listview.h"
#include "winapi_dialogs.h"
#include "winapi_files.h"
#include "winapi_shell.h"
#include "winapi_print.h"
#include "winapi_clipboard.h"
#include "winapi_bcrypt.h"

// Makes the calling thread the UI thread and starts the backend (the program's main() does
// this itself; a test or a benchmark without it calls it first). argv may be null. Idempotent.
VP_API void VpInitialize(int argc, char** argv);
