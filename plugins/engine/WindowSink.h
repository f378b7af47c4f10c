// The sink that draws into the program's video window through the platform layer
// (GetClientRect and GetDpiForWindow for the window's size in device pixels,
// GetDC/StretchDIBits/ReleaseDC) and reports the end with a posted WM_PLAY_END. Used by the
// plug-ins; the engine tests use a capturing sink instead.
#pragma once

#include "Engine.h"
#include "vp_plugin.h"

#include <memory>

namespace vimbra::engine {

std::unique_ptr<FrameSink> makeWindowSink(HWND video, HWND main, const RECT& rect);

} // namespace vimbra::engine
