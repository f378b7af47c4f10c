// The cuts' shared plumbing: a target written through a descriptor and flushed to the disk,
// removed unless committed, and a source mapped read-only.
#pragma once

#include "clip.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace clip::detail {

class TargetFile {
public:
    explicit TargetFile(std::string path);
    ~TargetFile(); // removes the file unless committed
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;

    bool ok() const { return m_fd >= 0; }
    bool write(const uint8_t* p, size_t n);
    // Flushes to the disk and closes; false (and the file removed) when that fails.
    bool commit();
    int64_t size() const { return m_size; }

private:
    std::string m_path;
    int m_fd = -1;
    int64_t m_size = 0;
    bool m_committed = false;
};

// A source file mapped read-only; empty when it cannot be.
class MappedFile {
public:
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    Outcome error() const { return m_error; }
    const uint8_t* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    Outcome m_error = Outcome::Done;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

// Milliseconds from a picture's time to the first picture's, rounded down as the libraries
// show positions.
inline int64_t msBetween(int64_t us, int64_t originUs) {
    const int64_t d = us - originUs;
    return d >= 0 ? d / 1000 : -((-d + 999) / 1000);
}

// Sends the share done unless it is the last one sent; true cancels.
class ProgressGate {
public:
    explicit ProgressGate(const Progress& progress) : m_progress(progress) {}
    bool cancelled(uint64_t done, uint64_t total) {
        if (!m_progress || total == 0)
            return false;
        const int permille = int(done >= total ? 1000 : done * 1000 / total);
        if (permille == m_last)
            return false;
        m_last = permille;
        return m_progress(permille);
    }

private:
    const Progress& m_progress;
    int m_last = -1;
};

} // namespace clip::detail
