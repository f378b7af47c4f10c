// The entry points of one PluginHost driven as the program drives a decoder library, with a
// capturing sink: open a recording at 360 x 288, seek, stop, read the time. The plug-in tests
// derive from it or hold one.
#pragma once

#include "DecoderBlocks.h"
#include "PluginHost.h"
#include "PluginTestSupport.h"

#include <memory>
#include <string>

namespace plugintest {

class HostDriver {
public:
    explicit HostDriver(vimbra::engine::PluginHost::SourceOpener opener)
        : host(
              std::move(opener),
              [this](HWND, HWND, const RECT&) { return std::make_unique<CaptureSink>(screen); },
              testOptions()) {}

    int32_t open(const std::string& path) {
        FileOpenBlock b{};
        b.pszPath = path.c_str();
        b.rcVideo = RECT{0, 0, 360, 288};
        b.nOne = 1;
        b.tag = tag;
        return host.FileOpen(&b);
    }
    int32_t seekMs(int32_t ms) {
        SetPlayedTimeBlock b{tag, ms};
        return host.DLL_SetPlayedFileTime(&b);
    }
    int32_t stop() { return host.Stop(&tag); }
    int32_t timeMs() { return host.DLL_GetPlayedFileTime(&tag); }

    DecoderTag tag{0, 1};
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    vimbra::engine::PluginHost host;
};

} // namespace plugintest
