// The test library's door into the layer (testhooks.h): what it registers, and the internals
// it is handed in return.
#include "testhooks.h"

#include <QObject>

namespace {
// Not owned: the registered struct must outlive its use here. Registering null clears it.
const vp::TestHooks* g_hooks = nullptr; // UI thread

// This and the next few wrap calls on the handle table as plain functions, since TestAccess holds
// function pointers.
std::shared_ptr<vp::Menu> menuOf(HMENU h) {
    return vp::handles().get<vp::Menu>(h, vp::Kind::Menu);
}
std::shared_ptr<vp::Icon> cursorOf(HCURSOR h) {
    return vp::handles().get<vp::Icon>(h, vp::Kind::Cursor);
}
std::shared_ptr<vp::Drop> dropOf(HDROP h) {
    return vp::handles().get<vp::Drop>(h, vp::Kind::Drop);
}
int liveHandles() {
    return vp::handles().liveCount();
}
// False when the handle is no device context; f is then not run.
bool withTargetOf(HDC hdc, const std::function<void(QImage&, QPoint, QRect)>& f) {
    auto dc = vp::handles().get<vp::DC>(hdc, vp::Kind::DC);
    return dc && vp::withTarget(*dc, f);
}

// Filled by position, so the order must follow TestAccess. Entries of one type, such as
// liveHandles and deviceScale, could be swapped without a compile error.
const vp::TestAccess kAccess{
    vp::wnd,
    vp::uiWindow,
    vp::topLevelOf,
    menuOf,
    cursorOf,
    dropOf,
    liveHandles,
    vp::qtKeyFromVk,
    vp::deviceScale,
    vp::ensureInitialized,
    vp::isUiThread,
    vp::onIdleOutermost,
    vp::pumpObject,
    vp::appendMenu,
    vp::findMenuItem,
    withTargetOf,
    vp::clipCursorRect,
    vp::cursorSet,
    vp::setProgramFolder,
};
} // namespace

const vp::TestHooks* vp::testHooks() {
    return g_hooks;
}

VP_API const vp::TestAccess* VpRegisterTestHooks(const vp::TestHooks* hooks) {
    g_hooks = hooks;
    return &kAccess;
}
