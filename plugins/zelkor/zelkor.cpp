// zelkor.so: the decoder library for "zlk" recordings, exporting the 25 entry points
// over the shared engine.
#include "PluginHost.h"
#include "WindowSink.h"
#include "ZlkSource.h"

namespace {

vimbra::engine::PluginHost& vimbraPluginHost() {
    static vimbra::engine::PluginHost host(&vimbra::zelkor::openZlkSource,
                                           &vimbra::engine::makeWindowSink);
    return host;
}

} // namespace

VIMBRA_EXPORT_ENTRY_POINTS()
