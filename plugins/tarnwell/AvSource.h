// Tarnwell's container: whatever libavformat opens (MPEG program streams first of all),
// as an engine Source. Used by Tarnwell.cpp and the engine tests.
#pragma once

#include "Engine.h"

#include <memory>
#include <string>

namespace vimbra::tarnwell {

// Null on failure, with error set to a DecoderResult code (not a recording this
// library reads, no video stream).
std::unique_ptr<engine::Source> openAvSource(const std::string& path, int& error);

} // namespace vimbra::tarnwell
