#include "Trace.h"

#include "Engine.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/log.h>
}

namespace vimbra::engine {

namespace {

std::atomic<TraceHook> g_hook{nullptr};
std::atomic<bool> g_routed{false};

void emit(TraceHook hook, const char* text) {
    char line[1024];
    size_t n = std::strlen(text);
    bool newline = n > 0 && text[n - 1] == '\n';
    std::snprintf(line, sizeof line, "vimbra engine: %s%s", text, newline ? "" : "\n");
    hook(line);
}

void ffmpegLog(void* object, int level, const char* format, va_list args) {
    TraceHook hook = g_hook.load();
    if (!hook || level > AV_LOG_WARNING)
        return;
    char text[900];
    int prefix = 1;
    av_log_format_line2(object, level, format, args, text, sizeof text, &prefix);
    if (text[0] == '\0' || std::strcmp(text, "\n") == 0)
        return;
    char line[960];
    std::snprintf(line, sizeof line, "ffmpeg: %s", text);
    emit(hook, line);
}

// FFmpeg's logger is process-wide and outlives this library: a plug-in unloaded with our
// function installed would leave FFmpeg calling into freed code.
struct FfmpegLogReset {
    ~FfmpegLogReset() {
        if (g_routed.exchange(false))
            av_log_set_callback(av_log_default_callback);
    }
} g_ffmpegLogReset;

} // namespace

void setTraceHook(TraceHook hook) {
    g_hook = hook;
}

void trace(const char* format, ...) {
    TraceHook hook = g_hook.load();
    if (!hook)
        return;
    char text[900];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    emit(hook, text);
}

void traceException(const char* where) {
    try {
        throw;
    } catch (const std::exception& e) {
        trace("%s: %s", where, e.what());
    } catch (...) {
        trace("%s: an exception that is not a std::exception", where);
    }
}

void routeFfmpegLog() {
    // Without a hook FFmpeg's lines are dropped here, not silenced for the whole process.
    av_log_set_callback(&ffmpegLog);
    g_routed = true;
}

} // namespace vimbra::engine
