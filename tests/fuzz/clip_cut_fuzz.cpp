// The clip cutter (plugins/clip) on any bytes: a program stream's packs and start codes, or a
// zlk recording's records, cut over a few spans into a file of its own. Whatever the input,
// the cut ends with an outcome, and a failed one leaves no target.
#include "clip.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

const std::string& folder() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/clip-cut-fuzz-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        if (!made)
            std::abort();
        return std::string(made);
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in = folder() + "/in", out = folder() + "/out";
    std::FILE* f = std::fopen(in.c_str(), "wb");
    if (!f)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
    const bool zlk = clip::looksLikeZlk(in), ps = !zlk && clip::looksLikeProgramStream(in);
    if (!zlk && !ps)
        return 0;
    for (const auto& [from, to] : {std::pair<int64_t, int64_t>{0, 0}, {0, 100000}, {40, 80}}) {
        const clip::Result r =
            zlk ? clip::cutZlk(in, out, from, to) : clip::cutProgramStream(in, out, from, to);
        const bool there = ::access(out.c_str(), F_OK) == 0;
        if (there != (r.outcome == clip::Outcome::Done))
            std::abort(); // a failed cut must leave nothing; a done one its file
        std::remove(out.c_str());
    }
    return 0;
}
