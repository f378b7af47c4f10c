// Test support of the platform layer: what tests of the layer and of the program use to drive
// the UI as a user would and to see what it shows. Production code never calls these.
#pragma once

#include "winapi.h"

// Makes the calling thread the UI thread and starts the backend (the program's main() does
// this itself). argv may be null. Idempotent.
VP_API void VpInitialize(int argc, char** argv);

// The folder LoadLibraryA takes a bare library name from, in place of the program's own (a test
// executable stands outside the program folder). Null restores the program's folder.
VP_API void VpSetProgramFolder(LPCSTR folder);

// Message boxes and (later) the common dialogs ask the responder instead of a user when one is
// set. It gets what was asked and returns the button the "user" presses (IDOK, IDYES, ...).
typedef struct tagVP_MSGBOXREQUEST {
    HWND owner;
    LPCSTR text;
    LPCSTR caption;
    UINT type; // MB_ flags as passed: buttons, icon, default button
} VP_MSGBOXREQUEST;
typedef int (*VP_MSGBOXRESPONDER)(const VP_MSGBOXREQUEST* request, void* context);
// Returns the previous responder; null restores the real dialog.
VP_API VP_MSGBOXRESPONDER VpSetMessageBoxResponder(VP_MSGBOXRESPONDER responder, void* context);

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
VP_API VP_FILEDIALOGRESPONDER VpSetFileDialogResponder(VP_FILEDIALOGRESPONDER responder,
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
// A key press and release (virtual key code) to the window that has the focus in hWnd's
// top-level window.
VP_API BOOL VpKeyPress(HWND hWnd, UINT vk);
// A key press to the modal box or dialog the layer shows with Qt (a message box).
VP_API BOOL VpKeyPressToModal(UINT vk);
// Chooses the item with this command in the popup menu shown now (TrackPopupMenu); 0 closes it
// without a choice. FALSE when no popup is shown or it has no such enabled item.
VP_API BOOL VpChoosePopupMenuItem(UINT commandId);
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
// over their parent, the overlay on top), 32-bit BGRA rows top-down. Returns FALSE when the
// buffer is too small (the needed size is still stored in *pcx, *pcy).
VP_API BOOL VpGetWindowPixels(HWND hWnd, void* bgra, int cbBuf, int* pcx, int* pcy);
// One pixel of the window's client area as shown, composed with its children.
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
