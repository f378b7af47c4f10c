// Test support of the platform layer: what tests of the layer and of the program use to drive
// the UI as a user would and to see what it shows. Production code never calls these.
#pragma once

#include "vp_test_requests.h"

// The folder LoadLibraryA takes a bare library name from, in place of the program's own (a test
// executable stands outside the program folder). Null restores the program's folder.
VP_API void VpSetProgramFolder(LPCSTR folder);

// The responders answer the layer's dialogs in place of a user (vp_test_requests.h). Each setter
// returns the previous responder; null restores the real dialog. UI thread.
VP_API VP_MSGBOXRESPONDER VpSetMessageBoxResponder(VP_MSGBOXRESPONDER responder, void* context);
VP_API VP_FILEDIALOGRESPONDER VpSetFileDialogResponder(VP_FILEDIALOGRESPONDER responder,
                                                       void* context);
VP_API VP_PRINTDIALOGRESPONDER VpSetPrintDialogResponder(VP_PRINTDIALOGRESPONDER responder,
                                                         void* context);
VP_API VP_FOLDERBROWSERRESPONDER VpSetFolderBrowserResponder(VP_FOLDERBROWSERRESPONDER responder,
                                                             void* context);

// Input through the real event path: Qt events are synthesised and given to the widget under
// the point, so the layer's own translation into messages runs. Points are in the client
// coordinates of hWnd. The events are delivered at once; the resulting messages are queued,
// so pump the loop afterwards.
#define VP_BUTTON_LEFT 1
#define VP_BUTTON_RIGHT 2
VP_API BOOL VpMouseMove(HWND hWnd, int x, int y, UINT buttonsHeld);
VP_API BOOL VpMouseDown(HWND hWnd, int x, int y, UINT button);
VP_API BOOL VpMouseUp(HWND hWnd, int x, int y, UINT button);
VP_API BOOL VpMouseClick(HWND hWnd, int x, int y, UINT button);
VP_API BOOL VpMouseDoubleClick(HWND hWnd, int x, int y, UINT button);
// The wheel turned by delta (WHEEL_DELTA a notch) with the pointer at a client point of hWnd,
// given to its top-level window as the window system gives it, with modifier keys (VP_MOD_) held.
VP_API BOOL VpMouseWheel(HWND hWnd, int x, int y, int delta, UINT modifiers);
// Keys go the way a real key goes, as the window system gives it to Qt (shortcuts first): to
// the popup menu open now, else to hWnd's top-level window and there to the widget with the
// keyboard focus (the menu bar while the bar is selected).
// A key press and release (virtual key code), no modifiers held.
VP_API BOOL VpKeyPress(HWND hWnd, UINT vk);
// Modifier keys held (VP_MOD_), as GetKeyState and the mouse messages' MK_SHIFT and MK_CONTROL
// then report them.
#define VP_MOD_SHIFT 1
#define VP_MOD_CTRL 2
#define VP_MOD_ALT 4
// A key press and release, or a click, with modifier keys held.
VP_API BOOL VpKeyPressEx(HWND hWnd, UINT vk, UINT modifiers);
VP_API BOOL VpMouseClickEx(HWND hWnd, int x, int y, UINT button, UINT modifiers);
// A click at a device pixel of the client area (x, y in device pixels: the logical ones times
// the device scale), given to the top-level window as the window system gives it: on a scaled
// screen the pointer stands between logical pixels.
VP_API BOOL VpMouseClickAtDevicePixel(HWND hWnd, int x, int y, UINT button);
// A key pressed, or released, on its own (Alt pressed and released alone is VpKeyDown then
// VpKeyUp of VK_MENU). A modifier key's own event carries the state before it, as on X11.
VP_API BOOL VpKeyDown(HWND hWnd, UINT vk, UINT mods);
VP_API BOOL VpKeyUp(HWND hWnd, UINT vk, UINT mods);
// A character key as the active keyboard layout delivers it, pressed and released: its
// character (one letter, UTF-8; under a Russian layout the key A gives "ф") and the key symbol
// of that letter, with the modifiers held.
VP_API BOOL VpKeyPressChar(HWND hWnd, LPCSTR utf8Char, UINT mods);
// The key at a place on the keyboard (its X11 key code: the Linux input code plus 8, 59 for the
// key right of M) pressed and released as a layout delivers it, with the character it types
// there (UTF-8, may be empty), with the modifiers held. It goes to the focus widget of the
// window the keyboard is in, as a real key does once past the shortcuts.
VP_API BOOL VpKeyPressKeycode(HWND hWnd, UINT keycode, LPCSTR utf8Text, UINT mods);
// A key press to the modal box or dialog the layer shows with Qt (a message box).
VP_API BOOL VpKeyPressToModal(UINT vk);
// Chooses the item with this command in the popup menu shown now (TrackPopupMenu); 0 closes it
// without a choice. FALSE when no popup is shown or it has no such enabled item.
VP_API BOOL VpChoosePopupMenuItem(UINT commandId);
// Files dropped from a file manager at a client point of hWnd: delivered through Qt's drag
// events (a text/uri-list of percent-encoded file URIs), so WM_DROPFILES reaches the window
// under the point that accepts files (WS_EX_ACCEPTFILES), or its nearest such ancestor. FALSE
// when no window there accepts files. Paths are UTF-8 (or any bytes), folders among them.
VP_API BOOL VpDropFiles(HWND hWnd, int x, int y, const char* const* paths, int count);
// The entries of the file type list of the open or save dialog shown now, as the dialog shows
// them, each followed by '\n', as UTF-8 into buf (NUL-terminated). Returns the length, or -1
// when no file dialog is shown.
VP_API int VpGetFileDialogFilters(LPSTR buf, int n);
// The texts the dialogs Qt shows now (file dialogs, message boxes) show, as UTF-8 into buf: for
// each visible dialog, the active modal one last, its title in brackets on a line, then each
// visible label, button, field, list's current entry and column heading on a line of its own
// (mnemonic markers removed).
// Returns the length, or -1 when no dialog is shown.
VP_API int VpGetShownDialogTexts(LPSTR buf, int n);
// Types the text (UTF-8) into the focused field of the modal dialog Qt shows now, a key per
// character.
VP_API BOOL VpTypeToModal(LPCSTR utf8);
// Whether a name completion list (a file dialog's) is shown.
VP_API BOOL VpIsCompletionListShown(void);
// What the keyboard has selected in the menus of hWnd's top-level window: the menu bar's item
// (its text into bar, "" when the bar is not selected) and the item of the popup menu open now
// (into item, "" when none). Returns whether a popup menu is open.
VP_API BOOL VpGetMenuSelection(HWND hWnd, LPSTR bar, int cbBar, LPSTR item, int cbItem);
// Opens the popup at this position of hWnd's menu bar, as a click on the bar does
// (WM_INITMENUPOPUP with its HMENU and index first); it stays open until an item is chosen or
// VpChoosePopupMenuItem(0) closes it. FALSE when there is no such enabled popup.
VP_API BOOL VpOpenMenuBarPopup(HWND hWnd, UINT index);
// The item with this command in the popup menu shown now (a popup of the bar or
// TrackPopupMenu's) as it shows: enabled, checked. FALSE when no popup is shown or it has no
// such item.
VP_API BOOL VpGetPopupMenuItemState(UINT commandId, BOOL* pEnabled, BOOL* pChecked);
// The window manager's close request (the close box).
VP_API BOOL VpCloseBox(HWND hWnd);
// Clicks the menu bar item with command id in hWnd's top-level window (opening its popup first,
// so WM_INITMENUPOPUP arrives as it would).
VP_API BOOL VpClickMenuItem(HWND hWnd, UINT commandId);

// The window's backing surface, as shown: the window's whole rectangle (children composed
// over their parent, the overlay on top), 32-bit BGRA rows top-down, in device pixels (the
// window's size times the device scale, GetDpiForWindow / 96). Returns FALSE when the buffer
// is too small (the needed size is still stored in *pcx, *pcy).
VP_API BOOL VpGetWindowPixels(HWND hWnd, void* bgra, int cbBuf, int* pcx, int* pcy);
// One pixel of the window's client area as shown, composed with its children: the top-left
// device pixel of the logical pixel (x, y).
VP_API COLORREF VpGetClientPixel(HWND hWnd, int x, int y);

// Runs the loop (dispatching as the program's own loop would) until condition returns true or
// timeoutMs passes. Returns whether the condition became true. condition may be null: then it
// pumps until the queue is empty and nothing is left to paint, or the timeout.
typedef BOOL (*VP_CONDITION)(void* context);
VP_API BOOL VpPumpUntil(VP_CONDITION condition, void* context, DWORD timeoutMs);
VP_API void VpPumpPending(void);

// The cursor shown over the window now (the last SetCursor, as Qt shows it there): the handle
// LoadCursorA gives for a standard cursor of that shape; null for a cursor of the program's own.
VP_API HCURSOR VpGetShownCursor(HWND hWnd);

// The text of the tooltip shown now (0 when none), as UTF-8 into buf.
VP_API int VpGetShownToolTip(LPSTR buf, int n);

// Calls of the platform that only tests make, to build a menu by hand and to see what the
// program built or drew; the program itself never needs them. Their platform's semantics.
VP_API BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
VP_API int GetMenuItemCount(HMENU hMenu);
VP_API UINT GetMenuItemID(HMENU hMenu, int nPos);
VP_API UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
VP_API COLORREF GetPixel(HDC hdc, int x, int y);
VP_API COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
VP_API BOOL IsZoomed(HWND hWnd);
VP_API int GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);
VP_API BOOL GetClipCursor(LPRECT lpRect);
VP_API HCURSOR GetCursor(void);

// Number of live handles of each kind (leak checks in tests).
VP_API int VpLiveHandleCount(void);

#ifdef __cplusplus
#include <functional>
// C++ convenience: pump until a lambda holds.
inline BOOL VpPumpUntilFn(const std::function<bool()>& condition, DWORD timeoutMs) {
    auto thunk = [](void* ctx) -> BOOL {
        return (*static_cast<const std::function<bool()>*>(ctx))();
    };
    return VpPumpUntil(thunk, const_cast<std::function<bool()>*>(&condition), timeoutMs);
}
#endif
