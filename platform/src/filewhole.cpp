// CFile::WriteWhole: a small file replaced in one step.
#include "afx.h"
#include "internal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

bool vp::writeAll(int fd, const void* data, size_t n) {
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            if (w == 0)
                errno = ENOSPC;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder's entry for the new name reaches the disk too, so the rename survives a crash.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

bool WriteInPlace(const std::string& path, const char* data, size_t n) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = vp::writeAll(fd, data, n) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    return ok;
}

} // namespace

BOOL CFile::WriteWhole(LPCSTR lpszFileName, const void* lpBuf, UINT nCount) {
    if (lpszFileName == nullptr || *lpszFileName == '\0' || (lpBuf == nullptr && nCount > 0))
        return FALSE;
    const std::string path = vp::dataFilePath(lpszFileName, true);
    if (path.empty())
        return FALSE;
    // The rename would put a new file in place of a FIFO, a device or a file the user froze.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 &&
        (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0))
        return FALSE;
    const auto* data = static_cast<const char*>(lpBuf);
    const std::string folder = FolderOf(path);
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        // A folder that takes no new file (its permissions) may still let the file be rewritten.
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            return WriteInPlace(path, data, nCount) ? TRUE : FALSE;
        return FALSE;
    }
    // mkstemp makes the file private; the replaced file is readable as a plain new one is.
    fchmod(fd, 0644);
    bool ok = vp::writeAll(fd, data, nCount) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temp.c_str(), path.c_str()) == 0) {
        SyncFolder(folder);
        return TRUE;
    }
    unlink(temp.c_str());
    return FALSE;
}
