// What the portable core asks of the toolkit it runs on: the backend interface. The core
// (platform/src) keeps the behaviour (models, routing, the rules of the API); a backend
// (platform/qt, over Qt Widgets) implements these with its toolkit and nothing else.
// Internal to libvimbra-platform.
#pragma once

#include "winapi.h"

namespace vp::toolkit {

// ---- characters ----
// One Unicode code point in lower (upper) case by the simple case mapping (one code point to
// one). Any thread.
char32_t mapCase(char32_t cp, bool upper);

// ---- input ----
// A key's state as the input last delivered gives it: negative while held. Only the modifiers
// (Shift, Ctrl, Alt and their left and right keys) are known; other keys read 0. UI thread.
SHORT keyState(int vk);

} // namespace vp::toolkit
