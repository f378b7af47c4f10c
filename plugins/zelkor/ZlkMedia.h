// What zelkor tells of a zlk recording (DLL_GetMediaInfo, DLL_ProbeMedia) and its timing
// check (DLL_CheckTiming), over plugins/zlk. Used by ZlkSource.cpp, zelkor.cpp and the tests.
#pragma once

#include "MediaHost.h"
#include "zlk.h"

#include <string>

namespace vimbra::zelkor {

// Fills info from the reader's header and its first video record (the start, the picture's
// field order); with countPictures also counts the video records from every record header.
// Leaves the reader where it was.
void describeZlk(zlk::Reader& reader, bool countPictures, MediaInfo& info);

int probeZlk(const std::string& path, MediaInfo& info);

int checkZlkTiming(const std::string& path, size_t keep, const engine::TimingProgressHook& progress,
                   engine::TimingReport& out);

// The DecoderResult for an open that failed.
int zlkOpenResult(zlk::OpenError err);

} // namespace vimbra::zelkor
