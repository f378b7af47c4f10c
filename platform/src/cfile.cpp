// CFile: a binary file over a descriptor; data files of an installed program go to the user.
#include "afxstr.h"
#include "internal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Reads and writes regular files through a POSIX descriptor kept in m_hFile, where hFileNull means
// closed. Open closes the previous file, resolves the name with vp::dataFilePath and stores the
// descriptor only after fstat has shown a regular file. The constructor drops Open's result, and
// the destructor closes what is still open. On a closed file, reads, writes and lengths give 0,
// and Seek gives -1 as an unsigned value.
CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) {
    Open(lpszFileName, nOpenFlags);
}
CFile::~CFile() {
    Close();
}

BOOL CFile::Open(LPCSTR name, UINT flags, CFileException* pError) {
    Close();
    if (!name) {
        if (pError)
            pError->m_cause = CFileException::badPath;
        return FALSE;
    }
    // Without a writer at its other end a FIFO would block the open; it is refused below.
    int oflags = O_CLOEXEC | O_NONBLOCK;
    // The low two bits choose the access; a value other than modeRead and modeWrite opens for
    // both.
    switch (flags & 3) {
    case modeRead:
        oflags |= O_RDONLY;
        break;
    case modeWrite:
        oflags |= O_WRONLY;
        break;
    default:
        oflags |= O_RDWR;
        break;
    }
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        // An existing file is emptied only when modeCreate comes without modeNoTruncate.
        if (!(flags & modeNoTruncate))
            oflags |= O_TRUNC;
    }
    const std::string path = vp::dataFilePath(name, (flags & modeCreate) != 0);
    int fd = -1;
    // An empty path takes the same way as a failed open and is reported as fileNotFound.
    if (path.empty())
        errno = ENOENT;
    else
        fd = ::open(path.c_str(), oflags, 0666);
    if (fd < 0) {
        if (pError) {
            pError->m_lOsError = errno;
            pError->m_strFileName = name;
            switch (errno) {
            case ENOENT:
                pError->m_cause = CFileException::fileNotFound;
                break;
            case EACCES:
            case EPERM:
            case EISDIR:
                pError->m_cause = CFileException::accessDenied;
                break;
            case ENOTDIR:
            case ENAMETOOLONG:
                pError->m_cause = CFileException::badPath;
                break;
            case EMFILE:
                pError->m_cause = CFileException::tooManyOpenFiles;
                break;
            default:
                pError->m_cause = CFileException::genericException;
                break;
            }
        }
        return FALSE;
    }
    // Only a regular file is a file here: a folder, a FIFO or a device is refused.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        // A folder opened for reading gets this far, while one opened for writing already failed
        // with EISDIR; both end as accessDenied. If fstat failed, the zeroed st gives invalidFile.
        if (pError)
            pError->m_cause =
                S_ISDIR(st.st_mode) ? CFileException::accessDenied : CFileException::invalidFile;
        return FALSE;
    }
    // The flag was needed for the open only; the descriptor goes back to blocking mode.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_hFile = fd;
    // Keeps the name as the caller gave it, not the resolved path.
    m_strFileName = name;
    return TRUE;
}
UINT CFile::Read(void* buf, UINT n) {
    if (m_hFile == hFileNull || !buf)
        return 0;
    UINT done = 0;
    // One read may return less than asked, so it repeats until n bytes, the end or an error. With
    // 10 bytes left and n = 16, the first read gives 10, the next 0, and the result is 10.
    while (done < n) {
        ssize_t r = ::read(m_hFile, static_cast<char*>(buf) + done, n - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += (UINT)r;
    }
    return done;
}
UINT CFile::Write(const void* buf, UINT n) {
    if (m_hFile == hFileNull || !buf)
        return 0;
    UINT done = 0;
    // A result below n means an error stopped the writing part way, for instance on a full disk.
    while (done < n) {
        ssize_t r = ::write(m_hFile, static_cast<const char*>(buf) + done, n - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += (UINT)r;
    }
    return done;
}
void CFile::Close() {
    if (m_hFile != hFileNull)
        ::close(m_hFile);
    // Resetting the member lets Close run again, as the destructor does, without closing a
    // descriptor number that may since belong to another file.
    m_hFile = hFileNull;
}
void CFile::Flush() {
    if (m_hFile != hFileNull)
        ::fsync(m_hFile);
}
ULONGLONG CFile::Seek(LONGLONG off, UINT from) {
    if (m_hFile == hFileNull)
        return (ULONGLONG)-1;
    // A value other than current and end counts from the start.
    int whence = from == current ? SEEK_CUR : (from == end ? SEEK_END : SEEK_SET);
    off_t r = ::lseek(m_hFile, (off_t)off, whence);
    return r < 0 ? (ULONGLONG)-1 : (ULONGLONG)r;
}
ULONGLONG CFile::GetPosition() const {
    if (m_hFile == hFileNull)
        return 0;
    // Moving by 0 from the current place reports the offset without changing it.
    off_t r = ::lseek(m_hFile, 0, SEEK_CUR);
    return r < 0 ? 0 : (ULONGLONG)r;
}
ULONGLONG CFile::GetLength() const {
    struct stat st {};
    if (m_hFile == hFileNull || fstat(m_hFile, &st) != 0)
        return 0;
    return (ULONGLONG)st.st_size;
}
BOOL CFile::SetLength(ULONGLONG len) {
    return m_hFile != hFileNull && ::ftruncate(m_hFile, (off_t)len) == 0;
}
CString CFile::GetFileName() const {
    // For "data/list.txt" slash is 4 and Mid(5) gives "list.txt"; without a slash it is -1 and the
    // whole name returns.
    int slash = m_strFileName.ReverseFind('/');
    return m_strFileName.Mid(slash + 1);
}
BOOL CFile::Remove(LPCSTR name) {
    return name && ::unlink(name) == 0;
}
BOOL CFile::Rename(LPCSTR from, LPCSTR to) {
    return from && to && ::rename(from, to) == 0;
}
