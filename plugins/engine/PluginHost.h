// The 25 entry points of a decoder library over one Engine: parameter-block checks, the
// one open file, the settings that outlive it, and no exception across the C boundary.
// Each plug-in (tarnwell, zelkor) makes one host with its container's source opener and
// exports the entry points with VIMBRA_EXPORT_ENTRY_POINTS. The behaviour of each entry
// point is written down in docs/decoder-interface.md.
#pragma once

#include "DecoderOptional.h"
#include "Engine.h"
#include "MediaHost.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace vimbra::engine {

class PluginHost {
public:
    // Opens a recording's container; on failure returns null and sets a DecoderResult.
    using SourceOpener =
        std::function<std::unique_ptr<Source>(const std::string& path, int& error)>;
    // Makes the sink that draws into the video window (a capturing sink in tests).
    using SinkFactory =
        std::function<std::unique_ptr<FrameSink>(HWND video, HWND main, const RECT& rect)>;

    PluginHost(SourceOpener opener, SinkFactory sinks, EngineOptions options = {});
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

#define VIMBRA_HOST_DECLARE(name) int32_t name(void* block);
    DECODER_ENTRY_POINTS(VIMBRA_HOST_DECLARE)
    DECODER_OPTIONAL_ENTRY_POINTS(VIMBRA_HOST_DECLARE)
#undef VIMBRA_HOST_DECLARE

    // What DLL_ProbeMedia and DLL_CheckTiming read a path with (MediaHost.cpp); without
    // them they answer DECODER_ERR_NOT_SUPPORTED. Set before the first call.
    void setMediaHooks(MediaHooks hooks);

private:
    template <typename F> int32_t call(F&& body);
    void closeLocked();
    int32_t stepResult(bool (Engine::*step)(int*));
    int32_t zoomView(const ZoomViewBlock& block);

    SourceOpener m_opener;
    SinkFactory m_sinks;
    EngineOptions m_options;
    std::mutex m_mutex;
    std::unique_ptr<Engine> m_engine;
    const Source* m_source = nullptr; // the open file's, owned by m_engine
    MediaHooks m_media;
    bool m_audioOn = false;
    bool m_drawing = true;
    bool m_deinterlace = true;
    VideoAdjust m_adjust;
};

} // namespace vimbra::engine

// Exports the entry points by their names, each forwarding to host (an expression giving
// a PluginHost&).
#define VIMBRA_EXPORT_ONE(name)                                                                    \
    extern "C" __attribute__((visibility("default"))) int32_t name(void* block) {                  \
        return vimbraPluginHost().name(block);                                                     \
    }
#define VIMBRA_EXPORT_ENTRY_POINTS() DECODER_ENTRY_POINTS(VIMBRA_EXPORT_ONE)
#define VIMBRA_EXPORT_OPTIONAL_ENTRY_POINTS() DECODER_OPTIONAL_ENTRY_POINTS(VIMBRA_EXPORT_ONE)
