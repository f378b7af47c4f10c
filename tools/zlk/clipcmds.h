// The zlk tool's `cut` and `framemd5` commands (main.cpp dispatches to them).
#pragma once

#include <string>

namespace zlktools {

// zlk cut FILE IN OUT OUTFILE: the span as the decoder libraries export it. Exit 0 done,
// 1 no picture in the span, 2 cannot open or write.
int cmdCut(const std::string& in, const std::string& from, const std::string& to,
           const std::string& out);

// zlk framemd5 FILE: an MD5 of every decoded picture in ffmpeg's framemd5 format, the zlk
// recording's pictures decoded as the zelkor library decodes them (the record times in µs as
// the time base). Exit 0 done, 2 cannot open.
int cmdFramemd5(const std::string& path);

} // namespace zlktools
