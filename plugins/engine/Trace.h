// The engine's one diagnostic channel (setTraceHook in Engine.h): the failures it recovers
// from and FFmpeg's warnings, handed to the hook one line at a time.
#pragma once

#include <exception>

namespace vimbra::engine {

// Formats one line ("vimbra engine: ...\n") and hands it to the hook, if one is set.
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Traces the exception being handled (call inside a catch block) with where it was caught.
void traceException(const char* where);
// Routes FFmpeg's log (warnings and worse) to the hook; called for every engine opened,
// since a plug-in unloaded before may have put FFmpeg's own logger back.
void routeFfmpegLog();

} // namespace vimbra::engine
