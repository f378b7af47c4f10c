// Tarnwell.so: the decoder library for "mpg" recordings (and anything else libavformat
// reads), exporting the 25 entry points over the shared engine.
#include "AvSource.h"
#include "PluginHost.h"
#include "WindowSink.h"

namespace {

vimbra::engine::PluginHost& vimbraPluginHost() {
    static vimbra::engine::PluginHost host(&vimbra::tarnwell::openAvSource,
                                           &vimbra::engine::makeWindowSink);
    return host;
}

} // namespace

VIMBRA_EXPORT_ENTRY_POINTS()
