// The layer's C API: the clipboard, over the desktop's (Qt's, on the UI thread). Text only:
// CF_UNICODETEXT as UTF-16, CF_TEXT as UTF-8 (the layer's narrow text), each NUL-terminated in
// global memory (GlobalAlloc, GMEM_MOVEABLE) as on Windows.
// Part of winapi.h, which includes every part; behaviour: docs/platform.md.
#pragma once

#include "winapi_types.h"

#define CF_TEXT 1
#define CF_UNICODETEXT 13

// UI thread only. One window (or none: NULL) has the clipboard open at a time; opening it
// again while it is open fails, as another window's OpenClipboard does on Windows.
VP_API BOOL OpenClipboard(HWND hWndNewOwner);
VP_API BOOL CloseClipboard(void);
// Empties the desktop's clipboard and frees the blocks it held; the clipboard must be open.
VP_API BOOL EmptyClipboard(void);
// Puts the text of a global memory block (CF_TEXT or CF_UNICODETEXT, up to its NUL or the
// block's end) on the desktop's clipboard at once, where other programs read it; the block is
// the clipboard's from then on (freed at the next EmptyClipboard or when the format is set
// again). The text last set is what the desktop has, in both formats. Returns
// hMem, NULL when the clipboard is not open, the format is not text or hMem is no block (it
// stays the caller's then). A NULL hMem (delayed rendering) is not supported: NULL.
VP_API HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
// The clipboard's text in the format asked (converted from the other text format as Windows
// does) in a block that the clipboard owns: valid until CloseClipboard or EmptyClipboard, not
// to be freed. NULL when the clipboard is not open or holds no text.
VP_API HANDLE GetClipboardData(UINT uFormat);
// Whether the desktop's clipboard holds text (CF_TEXT and CF_UNICODETEXT alike); the clipboard
// need not be open.
VP_API BOOL IsClipboardFormatAvailable(UINT format);
