// The one door between the layer and its test library (libvimbra-platform-testing, which only
// tests link): the test library registers the responders that stand in for a user, and gets
// back the few internals it drives and reads. The program never registers, so none of this
// runs for it.
#pragma once

#include "backend.h"
#include "vp_test_requests.h"

#include <functional>
#include <memory>

namespace vp {

// The test library's side: answers in place of a user, each with its context (null: the real
// dialog runs).
struct TestHooks {
    VP_MSGBOXRESPONDER messageBox = nullptr;
    void* messageBoxContext = nullptr;
    VP_FILEDIALOGRESPONDER fileDialog = nullptr;
    void* fileDialogContext = nullptr;
    VP_FOLDERBROWSERRESPONDER folderBrowser = nullptr;
    void* folderBrowserContext = nullptr;
    VP_PRINTDIALOGRESPONDER printDialog = nullptr;
    void* printDialogContext = nullptr;
};

// The layer's side: what the test library may see of the window records and models, and the
// loop's own steps it pumps with.
struct TestAccess {
    std::shared_ptr<Window> (*window)(HWND);   // any thread; null for a stale handle
    std::shared_ptr<Window> (*uiWindow)(HWND); // the same, and only on the UI thread
    HWND (*topLevelOf)(HWND);
    std::shared_ptr<Menu> (*menu)(HMENU);
    std::shared_ptr<Icon> (*cursor)(HCURSOR);
    std::shared_ptr<Drop> (*drop)(HDROP);
    int (*liveHandles)();
    int (*qtKeyFromVk)(UINT);
    int (*deviceScale)();
    bool (*ensureInitialized)();
    bool (*isUiThread)();
    void (*idleOutermost)(); // what the outermost loop does before it waits
    QObject* (*pump)();      // the loop's wake-up object (a timer's receiver)
    BOOL (*appendMenu)(HMENU, UINT, UINT_PTR, LPCSTR);
    Menu::Item* (*menuItem)(HMENU, UINT id, UINT flags);
    // Runs f on the drawing target of a device context, under the window's lock.
    bool (*withTarget)(HDC, const std::function<void(QImage&, QPoint, QRect)>&);
    const RECT* (*clipCursor)(); // null when nothing confines the pointer
    HCURSOR (*cursorSet)();      // the last SetCursor
    void (*setProgramFolder)(LPCSTR);
};

// The registered hooks; null until a test library registers (never in the program).
const TestHooks* testHooks();

// The layer's parts of TestAccess that live in other files.
QObject* pumpObject();
const RECT* clipCursorRect();
HCURSOR cursorSet();

} // namespace vp

// Registers the test library's hooks (kept by pointer: later changes to them count) and returns
// the layer's access. UI thread, before the first dialog a test answers.
VP_API const vp::TestAccess* VpRegisterTestHooks(const vp::TestHooks* hooks);
