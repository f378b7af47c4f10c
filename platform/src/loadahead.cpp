// Shared objects loaded ahead while the program starts: the build may name them
// (VP_LOAD_AHEAD, a ':' list of sonames), the media libraries the program's plug-ins need
// (FFmpeg's and SDL's). With their own dependencies they are some 180 objects, loaded in turn
// the largest part of the time to a first picture; loaded on a thread of their own while the
// first window is made, the plug-ins find them in place when OnInitDialog loads them.
//
// From the process's start on: the loader takes one object at a time, so the toolkit's own
// plug-ins wait behind the one being loaded, but the rest of the toolkit's start and of the
// first window's making goes on beside them (measured, starting once the toolkit was up
// gained less: making the window loads plug-ins too). Nothing of them runs but their
// constructors, which have no effect of their own; one that does not load is left to the
// plug-in's own loading, which then fails as it would have.
#include "internal.h"

#include <dlfcn.h>

#include <string>
#include <string_view>
#include <thread>

#ifndef VP_LOAD_AHEAD
#define VP_LOAD_AHEAD ""
#endif

namespace {

// The main thread's. Never destroyed: a process that ends by exit() while it loads must not
// end in std::terminate (a joinable thread's destructor); the loader's own lock orders the end.
std::thread* g_ahead = nullptr;

void loadAll() {
    std::string_view names = VP_LOAD_AHEAD;
    while (!names.empty()) {
        const size_t end = names.find(':');
        const std::string name(names.substr(0, end));
        // Found as the plug-ins' own references are (the program's run path first), and
        // never closed: the plug-ins' references keep them from then on.
        if (!name.empty())
            dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        names = end == std::string_view::npos ? std::string_view() : names.substr(end + 1);
    }
}

} // namespace

void vp::startLoadingAhead() {
    if (*VP_LOAD_AHEAD && !g_ahead)
        g_ahead = new std::thread(loadAll);
}

void vp::finishLoadingAhead() {
    if (g_ahead && g_ahead->joinable())
        g_ahead->join();
}
