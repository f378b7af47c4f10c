// Directory searches, attributes and file handles over POSIX, with the Windows rules the
// program relies on: "*.*" matches every name, a name without wildcards finds exactly that
// path, "." and ".." come first, links count as what they lead to and are marked as links.
#include "handles.h"
#include "internal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vp {
namespace {

struct FileHandle : Object {
    FileHandle() : Object(Kind::File) {}
    ~FileHandle() override {
        if (fd >= 0)
            ::close(fd);
    }
    int fd = -1;
};

struct FindEntry {
    std::string name;
    struct stat st {};
    bool link = false;
};
struct FindHandle : Object {
    FindHandle() : Object(Kind::Find) {}
    std::vector<FindEntry> entries;
    size_t next = 0;
};

FILETIME fileTime(const timespec& t) {
    // 100-nanosecond intervals since 1601-01-01, the Windows epoch.
    const uint64_t kEpochDiff = 11644473600ull;
    uint64_t v = ((uint64_t)t.tv_sec + kEpochDiff) * 10000000ull + (uint64_t)t.tv_nsec / 100;
    return FILETIME{(DWORD)v, (DWORD)(v >> 32)};
}

// st is the target's status; link tells that the name itself is a symbolic link, which is
// what a reparse point is on Windows.
DWORD attributes(const struct stat& st, const std::string& name, bool link) {
    DWORD a = 0;
    if (S_ISDIR(st.st_mode))
        a |= FILE_ATTRIBUTE_DIRECTORY;
    if (link)
        a |= FILE_ATTRIBUTE_REPARSE_POINT;
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        a |= FILE_ATTRIBUTE_READONLY;
    if (name.size() > 1 && name[0] == '.' && name != "..")
        a |= FILE_ATTRIBUTE_HIDDEN;
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

// The target's status; a link that leads nowhere is reported as itself.
bool statOf(const std::string& path, struct stat& st) {
    return ::stat(path.c_str(), &st) == 0 || ::lstat(path.c_str(), &st) == 0;
}

bool isLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// One character of UTF-8 text: a well-formed sequence or a single byte that is none.
size_t unitLength(std::string_view s, size_t i) {
    unsigned char c = (unsigned char)s[i];
    size_t n = c < 0x80             ? 1
               : (c & 0xE0) == 0xC0 ? 2
               : (c & 0xF0) == 0xE0 ? 3
               : (c & 0xF8) == 0xF0 ? 4
                                    : 1;
    if (i + n > s.size())
        return 1;
    for (size_t k = 1; k < n; ++k)
        if (((unsigned char)s[i + k] & 0xC0) != 0x80)
            return 1;
    return n;
}

// '*' any run of characters, '?' one character; both texts already lowered.
bool wildMatch(std::string_view p, std::string_view n) {
    size_t pi = 0, ni = 0, starP = std::string::npos, starN = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == '*') {
            starP = ++pi;
            starN = ni;
            continue;
        }
        if (pi < p.size() && p[pi] == '?') {
            ++pi;
            ni += unitLength(n, ni);
            continue;
        }
        if (pi < p.size()) {
            size_t len = unitLength(p, pi);
            if (n.compare(ni, len, p.substr(pi, len)) == 0) {
                pi += len;
                ni += len;
                continue;
            }
        }
        if (starP == std::string::npos)
            return false;
        pi = starP;
        starN += unitLength(n, starN);
        ni = starN;
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

// Names match without regard to case, as on Windows; a pattern ending in ".*" also takes
// names without a dot, so "*.*" takes every name.
bool nameMatches(const std::string& pattern, const std::string& name) {
    std::string p = caseMapped(pattern, false), n = caseMapped(name, false);
    if (wildMatch(p, n))
        return true;
    return p.size() >= 2 && p.compare(p.size() - 2, 2, ".*") == 0 &&
           n.find('.') == std::string::npos && wildMatch(p, n + ".");
}

void fill(const FindEntry& e, WIN32_FIND_DATAA& d) {
    memset(&d, 0, sizeof d);
    d.dwFileAttributes = attributes(e.st, e.name, e.link);
    d.ftCreationTime = fileTime(e.st.st_ctim);
    d.ftLastAccessTime = fileTime(e.st.st_atim);
    d.ftLastWriteTime = fileTime(e.st.st_mtim);
    uint64_t size = S_ISDIR(e.st.st_mode) ? 0 : (uint64_t)e.st.st_size;
    d.nFileSizeHigh = (DWORD)(size >> 32);
    d.nFileSizeLow = (DWORD)size;
    size_t n = std::min(e.name.size(), sizeof d.cFileName - 1);
    memcpy(d.cFileName, e.name.data(), n);
}

} // namespace
} // namespace vp

using namespace vp;

VP_API HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
    if (!pattern || !*pattern || !data)
        return INVALID_HANDLE_VALUE;
    std::string path = pattern;
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    auto find = std::make_shared<FindHandle>();
    if (name.empty()) {
        // "folder/" names no entry, as on Windows.
        return INVALID_HANDLE_VALUE;
    }
    if (name.find_first_of("*?") == std::string::npos) {
        FindEntry e;
        e.name = name;
        if (!statOf(path, e.st))
            return INVALID_HANDLE_VALUE;
        e.link = isLink(path);
        find->entries.push_back(std::move(e));
    } else {
        DIR* d = ::opendir(dir.c_str());
        if (!d)
            return INVALID_HANDLE_VALUE;
        // Each name with its type as the listing tells it (DT_UNKNOWN where it does not).
        std::vector<std::pair<std::string, unsigned char>> names;
        while (dirent* de = ::readdir(d))
            names.emplace_back(de->d_name, de->d_type);
        // "." and ".." first, as Windows lists them; the rest in the byte order of the names.
        auto rank = [](const std::string& s) { return s == "." ? 0 : s == ".." ? 1 : 2; };
        std::sort(names.begin(), names.end(), [&](const auto& x, const auto& y) {
            const std::string &a = x.first, &b = y.first;
            int ra = rank(a), rb = rank(b);
            return ra != rb ? ra < rb : a < b;
        });
        // Each entry's status relative to the open folder: no path to resolve again for every
        // name of a large folder. A link that leads nowhere is reported as itself.
        const int fd = ::dirfd(d);
        for (auto& [n, type] : names) {
            if (!nameMatches(name, n))
                continue;
            FindEntry e;
            e.name = std::move(n);
            if (::fstatat(fd, e.name.c_str(), &e.st, 0) != 0 &&
                ::fstatat(fd, e.name.c_str(), &e.st, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // gone since the listing
            e.link = type == DT_LNK;
            if (type == DT_UNKNOWN) {
                struct stat own {};
                e.link = ::fstatat(fd, e.name.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISLNK(own.st_mode);
            }
            find->entries.push_back(std::move(e));
        }
        ::closedir(d);
        if (find->entries.empty())
            return INVALID_HANDLE_VALUE;
    }
    fill(find->entries[0], *data);
    find->next = 1;
    return handles().add(find);
}

VP_API BOOL FindNextFileA(HANDLE h, LPWIN32_FIND_DATAA data) {
    auto find = handles().get<FindHandle>(h, Kind::Find);
    if (!find || !data)
        return FALSE;
    if (find->next >= find->entries.size())
        return FALSE;
    fill(find->entries[find->next++], *data);
    return TRUE;
}

VP_API BOOL FindClose(HANDLE h) {
    if (!handles().get<FindHandle>(h, Kind::Find))
        return FALSE;
    handles().remove(h);
    return TRUE;
}

DWORD vp::fileAttributes(LPCSTR path) {
    if (!path || !*path)
        return INVALID_FILE_ATTRIBUTES;
    struct stat st {};
    if (!statOf(path, st))
        return INVALID_FILE_ATTRIBUTES;
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t s = p.rfind('/');
    return attributes(st, s == std::string::npos ? p : p.substr(s + 1), isLink(p));
}

VP_API HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES,
                          DWORD disposition, DWORD flags, HANDLE) {
    if (!path || !*path || disposition != OPEN_EXISTING || (access & ~(DWORD)GENERIC_READ))
        return INVALID_HANDLE_VALUE;
    struct stat st {};
    if (::stat(path, &st) != 0)
        return INVALID_HANDLE_VALUE;
    if (S_ISDIR(st.st_mode) && !(flags & FILE_FLAG_BACKUP_SEMANTICS))
        return INVALID_HANDLE_VALUE;
    // Access 0 asks for queries only, which need no read permission.
    int fd = ::open(path, (access ? O_RDONLY : O_PATH) | O_CLOEXEC);
    if (fd < 0)
        return INVALID_HANDLE_VALUE;
    auto f = std::make_shared<FileHandle>();
    f->fd = fd;
    return handles().add(f);
}

VP_API BOOL GetFileInformationByHandle(HANDLE h, LPBY_HANDLE_FILE_INFORMATION info) {
    auto f = handles().get<FileHandle>(h, Kind::File);
    struct stat st {};
    if (!f || !info || ::fstat(f->fd, &st) != 0)
        return FALSE;
    memset(info, 0, sizeof *info);
    info->dwFileAttributes = attributes(st, "", false); // the handle is the target's
    info->ftCreationTime = fileTime(st.st_ctim);
    info->ftLastAccessTime = fileTime(st.st_atim);
    info->ftLastWriteTime = fileTime(st.st_mtim);
    uint64_t dev = (uint64_t)st.st_dev;
    info->dwVolumeSerialNumber = (DWORD)(dev ^ (dev >> 32));
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : (uint64_t)st.st_size;
    info->nFileSizeHigh = (DWORD)(size >> 32);
    info->nFileSizeLow = (DWORD)size;
    info->nNumberOfLinks = (DWORD)st.st_nlink;
    uint64_t ino = (uint64_t)st.st_ino;
    info->nFileIndexHigh = (DWORD)(ino >> 32);
    info->nFileIndexLow = (DWORD)ino;
    return TRUE;
}

VP_API BOOL CloseHandle(HANDLE h) {
    if (!handles().get<FileHandle>(h, Kind::File))
        return FALSE;
    handles().remove(h);
    return TRUE;
}
