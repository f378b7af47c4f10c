// Temporary files, deleting and moving files over POSIX. A move that has to copy (another file
// system) writes a hidden file beside the target and renames it over the target, so the target
// is never seen half-written and a failed copy leaves both the source and the old target whole.
#include "internal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writes all of src into the new file dst (mode of src), flushed to the disk. errno on failure.
bool copyContents(int in, const std::string& dst, mode_t mode) {
    int out = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (out < 0)
        return false;
    ::fchmod(out, mode & 07777); // exactly the source's, whatever the umask
    char buf[1 << 16];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!vp::writeAll(out, buf, (size_t)n)) {
            ok = false;
            break;
        }
    }
    if (ok && ::fsync(out) != 0)
        ok = false;
    int err = errno;
    if (::close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    errno = err;
    return ok;
}

// The move across file systems: a copy beside the target, renamed over it (or linked to it
// when an existing target must stay), then the source removed.
BOOL copyMove(const std::string& from, const std::string& to, bool replace) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return FALSE;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return FALSE;
    }
    size_t slash = to.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : to.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? to : to.substr(slash + 1);
    std::string part;
    bool made = false;
    for (int attempt = 0; attempt < 100 && !made; ++attempt) {
        char tag[32];
        std::snprintf(tag, sizeof tag, ".%d.%d.part", (int)::getpid(), attempt);
        part = dir + "." + name + tag;
        made = copyContents(in, part, st.st_mode);
        if (!made && errno != EEXIST)
            break;
        if (!made)
            ::lseek(in, 0, SEEK_SET);
    }
    ::close(in);
    if (!made) {
        ::unlink(part.c_str());
        return FALSE;
    }
    int r = replace ? ::rename(part.c_str(), to.c_str()) : ::link(part.c_str(), to.c_str());
    if (r != 0 || !replace)
        ::unlink(part.c_str());
    if (r != 0)
        return FALSE;
    // The copy is in place; a source that cannot be removed stays, as on the platform.
    ::unlink(from.c_str());
    return TRUE;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool sameFolder(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(folderOf(a).c_str(), &sa) == 0 && ::stat(folderOf(b).c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

VP_API DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
    const char* env = std::getenv("TMPDIR");
    std::string path = env && *env ? env : "/tmp";
    if (path.back() != '/')
        path += '/';
    if (!lpBuffer || nBufferLength <= path.size())
        return (DWORD)path.size() + 1;
    std::memcpy(lpBuffer, path.c_str(), path.size() + 1);
    return (DWORD)path.size();
}

VP_API UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                             LPSTR lpTempFileName) {
    if (!lpPathName || !lpTempFileName)
        return 0;
    std::string dir = *lpPathName ? lpPathName : ".";
    if (dir.back() != '/')
        dir += '/';
    // At most three characters of the prefix, as the platform takes.
    std::string prefix = lpPrefixString ? std::string(lpPrefixString).substr(0, 3) : "";
    auto nameOf = [&](UINT n) {
        char num[16];
        std::snprintf(num, sizeof num, "%X", n & 0xFFFF);
        return dir + prefix + num + ".tmp";
    };
    if (uUnique != 0) {
        // Only the name: nothing is created, the number is the caller's.
        std::string p = nameOf(uUnique);
        if (p.size() >= MAX_PATH)
            return 0;
        std::memcpy(lpTempFileName, p.c_str(), p.size() + 1);
        return uUnique & 0xFFFF;
    }
    if (!isFolder(dir))
        return 0;
    // Start where another process is unlikely to be, then take the next free number.
    UINT start = (UINT)((std::rand() ^ ::getpid() ^ (int)::time(nullptr)) & 0xFFFF);
    for (UINT i = 0; i < 0xFFFF; ++i) {
        UINT n = (start + i) % 0xFFFF + 1;
        std::string p = nameOf(n);
        if (p.size() >= MAX_PATH)
            return 0;
        int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            std::memcpy(lpTempFileName, p.c_str(), p.size() + 1);
            return n;
        }
        if (errno != EEXIST) {
            return 0;
        }
    }
    return 0;
}

VP_API BOOL DeleteFileA(LPCSTR lpFileName) {
    if (!lpFileName || !*lpFileName)
        return FALSE;
    if (isFolder(lpFileName))
        return FALSE;
    if (::unlink(lpFileName) != 0)
        return FALSE;
    return TRUE;
}

VP_API BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
    if (!lpExistingFileName || !lpNewFileName || !*lpExistingFileName || !*lpNewFileName)
        return FALSE;
    std::string from = lpExistingFileName, to = lpNewFileName;
    bool replace = dwFlags & MOVEFILE_REPLACE_EXISTING;
    struct stat sf {
    }, sto{};
    if (::lstat(from.c_str(), &sf) != 0)
        return FALSE;
    bool targetExists = ::lstat(to.c_str(), &sto) == 0;
    if (targetExists && sf.st_dev == sto.st_dev && sf.st_ino == sto.st_ino)
        return TRUE; // the same file: already in place
    if (targetExists && (!replace || S_ISDIR(sto.st_mode)))
        return FALSE;
    // A file that replaces another takes that file's mode; one that arrives in another folder
    // the mode a new file gets there (a private temporary file becomes an ordinary one). Set
    // before it is in place, so it is never seen there with the wrong mode; put back when the
    // move fails.
    const mode_t own = sf.st_mode & 07777;
    mode_t mode = own;
    if (S_ISREG(sf.st_mode) && (targetExists || !sameFolder(from, to)))
        mode = static_cast<mode_t>(vp::modeAtTarget(to, (own & 0111) != 0));
    if (mode != own)
        ::chmod(from.c_str(), mode);
    auto failed = [&] {
        if (mode != own)
            ::chmod(from.c_str(), own);
        return FALSE;
    };
    // rename() replaces an existing target; without the flag the target was checked above,
    // and a link refuses one that appeared since.
    int r = (replace || S_ISDIR(sf.st_mode)) ? ::rename(from.c_str(), to.c_str())
                                             : ::link(from.c_str(), to.c_str());
    if (r == 0) {
        if (!replace && !S_ISDIR(sf.st_mode))
            ::unlink(from.c_str());
        return TRUE;
    }
    int err = errno;
    // A link within one file system may be refused (EPERM on some) where a rename is not.
    if (!replace && !S_ISDIR(sf.st_mode) && err != EXDEV && err != EEXIST) {
        if (::lstat(to.c_str(), &sto) != 0 && ::rename(from.c_str(), to.c_str()) == 0)
            return TRUE;
        err = errno;
    }
    if (err == EXDEV && (dwFlags & MOVEFILE_COPY_ALLOWED) && S_ISREG(sf.st_mode)) {
        if (copyMove(from, to, replace))
            return TRUE;
        return failed();
    }
    return failed();
}
