// Tarnwell's container: whatever libavformat opens (MPEG program streams first of all),
// as an engine Source. Used by Tarnwell.cpp and the engine tests.
#pragma once

#include "Engine.h"
#include "MediaHost.h"

#include <memory>
#include <string>

namespace vimbra::tarnwell {

// Null on failure, with error set to a DecoderResult code (not a recording this
// library reads, no video stream).
std::unique_ptr<engine::Source> openAvSource(const std::string& path, int& error);

// DLL_ProbeMedia's and DLL_CheckTiming's work (MediaHost.h), each on a container of its own.
int probeAv(const std::string& path, MediaInfo& info);
int checkAvTiming(const std::string& path, size_t keep, const engine::TimingProgressHook& progress,
                  engine::TimingReport& out);

} // namespace vimbra::tarnwell
