/*
 * Wraps POSIX file calls for the cuts: a target is created or emptied on construction, filled
 * through write and kept only after a successful commit, while a source is either mapped whole or
 * leaves an Outcome telling why not.
 */
#include "Output.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace clip::detail {

TargetFile::TargetFile(std::string path) : m_path(std::move(path)) {
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

TargetFile::~TargetFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed)
        std::remove(m_path.c_str());
}

bool TargetFile::write(const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t put = ::write(m_fd, p, n);
        // A signal that comes before any byte is taken only repeats the call; a short write, say 6
        // of 10 bytes, leaves 4 for the next turn.
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        n -= size_t(put);
        m_size += put;
    }
    return true;
}

bool TargetFile::commit() {
    if (m_fd < 0)
        return false;
    const bool synced = ::fsync(m_fd) == 0;
    const bool closed = ::close(m_fd) == 0;
    // Keeps the destructor from closing the descriptor a second time; when either step failed it
    // still removes the file.
    m_fd = -1;
    m_committed = synced && closed;
    return m_committed;
}

MappedFile::MappedFile(const std::string& path) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; fstat then turns it away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        m_error = (errno == ENOENT || errno == ENOTDIR) ? Outcome::NoSource : Outcome::Unreadable;
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        m_error = Outcome::Unreadable;
        return;
    }
    m_size = size_t(st.st_size);
    // mmap refuses a length of zero, so an empty file is answered here.
    if (m_size == 0) {
        ::close(fd);
        m_error = Outcome::NotRecording;
        return;
    }
    void* p = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) {
        m_size = 0;
        m_error = Outcome::Unreadable;
        return;
    }
    ::madvise(p, m_size, MADV_SEQUENTIAL);
    m_data = static_cast<const uint8_t*>(p);
}

MappedFile::~MappedFile() {
    if (m_data)
        ::munmap(const_cast<uint8_t*>(m_data), m_size);
}

} // namespace clip::detail
