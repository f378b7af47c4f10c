// What the test library sees of the layer: the access it is handed when it registers its
// hooks (testhooks.h), under the names the layer's own code uses.
#pragma once

#include "testhooks.h"
#include "vp_test.h"
#include "widgets.h"

namespace vptesting {

using vp::Icon;
using vp::Kind;
using vp::Menu;
using vp::Window;

// The layer's access, registering the test library's hooks at the first call. UI thread.
const vp::TestAccess& layer();
// The hooks the layer asks; changes count at once.
vp::TestHooks& hooks();

inline std::shared_ptr<Window> wnd(HWND h) {
    return layer().window(h);
}
inline std::shared_ptr<Window> uiWindow(HWND h) {
    return layer().uiWindow(h);
}
inline HWND topLevelOf(HWND h) {
    return layer().topLevelOf(h);
}
inline std::shared_ptr<Menu> menuOf(HMENU h) {
    return layer().menu(h);
}
inline int qtKeyFromVk(UINT vk) {
    return layer().qtKeyFromVk(vk);
}
inline int deviceScale() {
    return layer().deviceScale();
}
inline QRect logicalRect(const QImage& img) {
    return vp::logicalRect(img);
}

} // namespace vptesting
