// What each recording of the playlist holds, as its library's DLL_ProbeMedia reported it,
// kept by path while the file's size and modification time stay as they were, so that going
// to a time across a day's recordings asks the library about each file once. Held by the main
// window (CVimbraDlg::m_ProbeCache) and filled as the go-to-time search needs it.
#pragma once

#include "DecoderOptional.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

class CProbeCache {
public:
    // The library's answer for a path; nothing where it has no answer.
    using Probe = std::function<std::optional<MediaInfo>(const std::string& stPath)>;

    // stPath's answer, from the cache while the file is unchanged, else from probe (also
    // kept when it has no answer). Nothing, and no probe, for a path that cannot be read.
    std::optional<MediaInfo> Get(const std::string& stPath, const Probe& probe);
    void Clear() { m_entries.clear(); }

private:
    struct Entry {
        uintmax_t nSize = 0;
        int64_t iModified = 0;
        std::optional<MediaInfo> info;
    };
    std::unordered_map<std::string, Entry> m_entries;
};
