/*
 * Answers from a map keyed by path, and calls the probe only when the entry is missing or the
 * file's size or modification time differs.
 */
#include "recording/ProbeCache.h"

#include <filesystem>
#include <system_error>

std::optional<MediaInfo> CProbeCache::Get(const std::string& stPath, const Probe& probe) {
    std::error_code error;
    const std::filesystem::path path(stPath);
    const uintmax_t nSize = std::filesystem::file_size(path, error);
    if (error)
        return std::nullopt;
    const auto modified = std::filesystem::last_write_time(path, error);
    if (error)
        return std::nullopt;
    const int64_t iModified = modified.time_since_epoch().count();

    const auto it = m_entries.find(stPath);
    if (it != m_entries.end() && it->second.nSize == nSize && it->second.iModified == iModified)
        return it->second.info;
    // Assigns rather than inserts: a plain insert would keep the stale entry of a changed file.
    Entry entry{nSize, iModified, probe(stPath)};
    return m_entries.insert_or_assign(stPath, entry).first->second.info;
}
