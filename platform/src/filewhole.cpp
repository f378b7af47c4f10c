// CFile::WriteWhole: a small file replaced in one step.
#include "afx.h"
#include "internal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

namespace {
// The umask without changing it: the kernel reports it (Linux 4.7 on); else it is read by
// setting it, which leaves it as it was.
mode_t currentUmask() {
    if (FILE* f = fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && fgets(line, sizeof line, f))
            found = sscanf(line, "Umask: %o", &mask) == 1;
        fclose(f);
        if (found)
            return static_cast<mode_t>(mask & 0777);
    }
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}
} // namespace

unsigned vp::modeAtTarget(const std::string& path, bool executable) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    return (executable ? 0777u : 0666u) & ~static_cast<unsigned>(currentUmask());
}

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
    // A new file takes the umask's mode; an existing one keeps its own.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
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
    const mode_t mode = vp::modeAtTarget(path);
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        // A folder that takes no new file (its permissions) may still let the file be rewritten.
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            return WriteInPlace(path, data, nCount) ? TRUE : FALSE;
        return FALSE;
    }
    // mkstemp makes the file private; it gets the mode of the file it replaces, or of a new one.
    fchmod(fd, mode);
    bool ok = vp::writeAll(fd, data, nCount) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temp.c_str(), path.c_str()) == 0) {
        SyncFolder(folder);
        return TRUE;
    }
    unlink(temp.c_str());
    return FALSE;
}
