// What the class files share: afxwnd.cpp (message maps, CWnd), afxdlg.cpp (CDialog) and
// afxapp.cpp (CWinApp).
#pragma once

#include "afx.h"

namespace vp {

extern CWinApp* g_app; // the one application object of the process
// The creation hook that attaches a CWnd (its object in ctx) before the window's first message.
void attachHook(HWND h, void* ctx);
// Frees the temporary CWnd objects of FromHandle whenever the outermost loop is about to wait.
void ensureIdleHook();
// PreTranslateMessage of the windows with an object, from the message's window up to its
// top-level window, until one takes the message.
BOOL preTranslateUp(MSG* m);

} // namespace vp

// The class files use them unqualified, as the rest of their code.
using vp::attachHook;
using vp::ensureIdleHook;
using vp::g_app;
using vp::preTranslateUp;
