// Tarnwell.so: the decoder library for "mpg" recordings (and anything else libavformat
// reads), exporting the 25 entry points and the optional ones (DecoderOptional.h) over the
// shared engine.
#include "AvSource.h"
#include "ClipHook.h"
#include "PluginHost.h"
#include "WindowSink.h"

namespace {

vimbra::engine::PluginHost& vimbraPluginHost() {
    static vimbra::engine::PluginHost host(&vimbra::tarnwell::openAvSource,
                                           &vimbra::engine::makeWindowSink);
    static const bool hooked = [] {
        host.setMediaHooks({&vimbra::tarnwell::probeAv, &vimbra::tarnwell::checkAvTiming,
                            [](const std::string& source, const std::string& target, int64_t inMs,
                               int64_t outMs, const vimbra::engine::TimingProgressHook& progress,
                               vimbra::engine::ClipExported& out) {
                                return clip::exportClipHook(false, source, target, inMs, outMs,
                                                            progress, out);
                            }});
        return true;
    }();
    (void)hooked;
    return host;
}

} // namespace

VIMBRA_EXPORT_ENTRY_POINTS()
VIMBRA_EXPORT_OPTIONAL_ENTRY_POINTS()
