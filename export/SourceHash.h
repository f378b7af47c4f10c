// The recordings' SHA-256, hashed once per file and reused by the exports and the information
// dialog: kept by path with the size and modification time it was taken at, so that a file
// changed since is hashed again. Any thread.
#pragma once

#include "recording/RecordingWork.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>

class CSourceHashes {
public:
    // The file's hash (lower-case hex), from what was kept or by hasher, kept when it gave
    // one; empty when it could not be read or was cancelled.
    std::string Get(const std::string& stPath, const CRecordingWork::Progress& progress,
                    const CRecordingWork::Hasher& hasher);
    // Whether Get would answer from what is kept, without reading the file.
    bool Known(const std::string& stPath);

private:
    struct Entry {
        long long nSize = -1;
        long long nModified = 0;
        std::string stSha256;
    };
    static bool Stamp(const std::string& stPath, Entry& entry);
    std::mutex m_mutex;
    std::map<std::string, Entry> m_hashes;
};

// The SHA-256 of bytes in memory (a sidecar), lower-case hex; empty when the hashing failed.
std::string Sha256OfText(std::string_view text);

// A progress that never stops the work.
inline bool KeepHashing(int) {
    return true;
}
