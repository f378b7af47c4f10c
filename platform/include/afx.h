// The layer's MFC-style classes: the application object, windows and dialogs with message
// maps, controls, menus, device contexts and GDI objects, data exchange, plus the value classes
// of afxstr.h. The program (app/ and the other program folders) derives from these; they are
// implemented over the C API of winapi.h (platform/src). docs/platform.md says how each behaves
// on this platform.
//
// The classes come in parts by area, each its own header: afxcore.h (CObject, CCmdTarget, the
// macros), afxgdi.h (GDI objects, device contexts), afxwnd.h (CWnd, CMenu), afxdlg.h (CDialog,
// data exchange, the file dialogs), afxctrl.h (the controls), afxapp.h (CWinApp, the Afx calls).
#pragma once

#include "winapi.h"
#include "afxstr.h"
#include "afxmsg.h"
#include "resources.h"

#include "afxcore.h"
#include "afxgdi.h"
#include "afxwnd.h"
#include "afxdlg.h"
#include "afxctrl.h"
#include "afxapp.h"
