// zelkor's container: a zlk recording (docs/zlk-format.md) read by zlk::Reader, as an
// engine Source (H.264 video, G.711 mu-law sound). Used by zelkor.cpp and the tests.
#pragma once

#include "Engine.h"

#include <memory>
#include <string>

namespace vimbra::zelkor {

// Null on failure, with error set to a DecoderResult code.
std::unique_ptr<engine::Source> openZlkSource(const std::string& path, int& error);

} // namespace vimbra::zelkor
