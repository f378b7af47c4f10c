// The portable core's records of windows, their classes, menus and drops: what the window
// tree, routing, geometry and the models keep, without the toolkit. Internal to
// libvimbra-platform; the backend extends the window record with its own part (qt/backend.h).
#pragma once

#include "handles.h"
#include "winapi.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vp {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int cbWndExtra = 0;
    HBRUSH background = nullptr;
    HCURSOR cursor = nullptr;
    HICON icon = nullptr;
};

enum class ShowState { Normal, Minimized, Maximized };

// A window as the portable core keeps it: the tree, geometry, paint and dialog state. The
// backend's own part (its widgets and surfaces) extends it (backend.h's Window).
struct WindowRecord : Object {
    WindowRecord() : Object(Kind::Window) {}
    HWND hwnd = nullptr;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0;
    HWND parent = nullptr;      // children only
    HWND owner = nullptr;       // top-level windows: the window it belongs to
    std::vector<HWND> children; // z-order: topmost first
    std::string text;
    HMENU menu = nullptr; // top-level: the menu bar
    LONG_PTR userData = 0;
    std::vector<LONG_PTR> extra; // class extra bytes, as LONG_PTR slots
    HFONT font = nullptr;
    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;

    // Geometry, UI thread. rcWindow: in the parent's client coordinates (top-level: screen).
    // rcClient: the client area in the window's own coordinates.
    RECT rcWindow{};
    RECT rcClient{};
    ShowState showState = ShowState::Normal;
    RECT rcNormal{}; // top-level: the restored rectangle (screen)

    // Painting, UI thread: the invalid area (client coordinates, bounding box).
    RECT invalid{};
    bool erasePending = false;
    bool ncPaintPending = false;

    // Dialogs
    bool isDialog = false;
    bool dialogEnded = false;
    INT_PTR dialogResult = 0;
    DLGPROC dlgProc = nullptr;
    LRESULT msgResult = 0;
    LONG_PTR dlgUser = 0;

    bool created = false; // WM_CREATE has been handled: geometry changes are notified
    bool destroying = false;
    std::atomic<bool> alive{true};

    // Shared with other threads, under `lock`: the client rectangle as they read it, and the
    // backend's surfaces (its part of the record).
    std::mutex lock;
    RECT clientCache{};

    bool isTopLevel() const { return !(style & WS_CHILD); }
};

struct Menu : Object {
    Menu() : Object(Kind::Menu) {}
    struct Item {
        UINT id = 0;
        std::string text;
        UINT flags = 0; // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED
        HMENU sub = nullptr;
    };
    std::vector<Item> items;
    bool popup = false;
    HWND barOf = nullptr; // the window whose menu bar this is
};
struct Drop : Object {
    Drop() : Object(Kind::Drop) {}
    std::vector<std::string> files;
    POINT pt{};
};
// Frees a drop's names (after WM_DROPFILES is handled, whether or not DragFinish was called).
void dragFinish(HDROP h);

// The window's record; null for a stale or other handle. Any thread (the record's fields are
// the UI thread's, except what `lock` guards).
inline std::shared_ptr<WindowRecord> windowRecord(HWND h) {
    return handles().get<WindowRecord>(h, Kind::Window);
}
// Every window, top-level windows in creation order with their children. UI thread.
std::vector<HWND> allWindows();

// ---- the window tree (window.cpp) ----
// The record on the UI thread only; null off it, as for a stale handle.
std::shared_ptr<WindowRecord> uiWindowRecord(HWND h);
// The top-level window a window belongs to (itself for one); null for a stale handle.
HWND topLevelOf(HWND h);
extern std::vector<HWND> g_topLevels; // UI thread, in creation order
// The window with the keyboard focus, the one that has captured the pointer. UI thread.
HWND& focusWindow();
HWND& captureWindow();
// Adds a client rectangle (null: the whole client area) to the invalid area. UI thread.
void invalidateWindow(WindowRecord& w, const RECT* rc, bool erase);
void registerBuiltinClasses();
void destroyWindowsOnExit();
// The procedures of the built-in classes (controls.cpp, toolbar.cpp, listview.cpp, defproc).
LRESULT staticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT trackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT toolbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT tooltipProc(HWND, UINT, WPARAM, LPARAM);
LRESULT listViewProc(HWND, UINT, WPARAM, LPARAM);

// ---- default handling (defproc.cpp) ----
// The colour of a system colour index (COLOR_*), fixed: the layer has no themes. Any thread.
COLORREF sysColor(int index);
// WM_NCPAINT to a child whose frame is to be drawn again. UI thread.
void sendNcPaintIfNeeded(WindowRecord& w);

// ---- geometry (geometry.cpp), UI thread ----
// The screen point of the window's client origin.
void clientOriginInScreen(const WindowRecord& w, POINT& pt);
// WM_SIZE with the show state and the client size.
void sendSize(HWND h, const WindowRecord& w);
// A child's client area as its procedure answers WM_NCCALCSIZE.
void recalcClient(WindowRecord& w, bool calcValidRects);
// The toolkit's frame of a top-level window moved or resized: the rectangles follow it, and
// with `notify` the window hears of it (WM_WINDOWPOSCHANGED).
void notifyTopLevelGeometry(WindowRecord& w, bool notify = true);
LRESULT defNcCalcSize(HWND h, WPARAM wp, LPARAM lp);
LRESULT defWindowPosChanged(HWND h, LPARAM lp);

// Appends an item to a menu (what LoadMenuA builds with); the menu bar that shows it changes.
// Any thread for a menu no bar shows; FALSE off the UI thread for one a bar shows.
BOOL appendMenu(HMENU h, UINT flags, UINT_PTR id, LPCSTR text);
// The item by command (MF_BYCOMMAND searches the popups) or by position; null when none.
Menu::Item* findMenuItem(HMENU h, UINT id, UINT flags);

} // namespace vp
