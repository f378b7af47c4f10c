// CString, the arrays, CRect and CFile: plain value types over the standard library.
#include "afxstr.h"
#include "internal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Implements strings, two array types, a rectangle and a file over std::string, standard
// containers and POSIX file descriptors. Strings work in bytes, and a null pointer mostly counts
// as an empty text. Bad indexes and counts are clamped or ignored instead of throwing. A string
// buffer handed out by GetBuffer must be given back through ReleaseBuffer to get its real length.
// A file holds its descriptor in m_hFile from a successful Open until Close, and hFileNull at
// other times, which the reading and writing methods test first.
int clampIndex(int i, int n) {
    return i < 0 ? 0 : (i > n ? n : i);
}
// A fixed set of ASCII characters, independent of the locale. Bytes of UTF-8 sequences may be
// negative as char, which the C library's isspace does not accept; here they simply do not match.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
} // namespace

CString::CString(LPCSTR psz) : m_s(psz ? psz : "") {}
// Takes exactly nLength bytes, zeros included, and needs no terminator. A null pointer or a length
// of zero or less gives an empty string.
CString::CString(LPCSTR pch, int nLength) {
    if (pch && nLength > 0)
        m_s.assign(pch, (size_t)nLength);
}
CString::CString(char ch, int nRepeat) {
    if (nRepeat > 0)
        m_s.assign((size_t)nRepeat, ch);
}
CString& CString::operator=(LPCSTR psz) {
    m_s = psz ? psz : "";
    return *this;
}
CString& CString::operator=(char ch) {
    m_s.assign(1, ch);
    return *this;
}
// Outside the string the answer is '\0', so a loop may read one past the end and stop there. SetAt
// ignores such an index and never lengthens the string.
char CString::GetAt(int i) const {
    return (i >= 0 && i < GetLength()) ? m_s[(size_t)i] : '\0';
}
void CString::SetAt(int i, char ch) {
    if (i >= 0 && i < GetLength())
        m_s[(size_t)i] = ch;
}
CString& CString::operator+=(const CString& s) {
    m_s += s.m_s;
    return *this;
}
CString& CString::operator+=(LPCSTR psz) {
    if (psz)
        m_s += psz;
    return *this;
}
CString& CString::operator+=(char ch) {
    m_s += ch;
    return *this;
}
CString& CString::Append(LPCSTR pch, int nLength) {
    if (pch && nLength > 0)
        m_s.append(pch, (size_t)nLength);
    return *this;
}
CString operator+(const CString& a, const CString& b) {
    return CString(a.m_s + b.m_s);
}
CString operator+(const CString& a, LPCSTR b) {
    return CString(a.m_s + (b ? b : ""));
}
// A std::string is built from `a` first, since neither a null pointer nor two plain pointers could
// be joined with +.
CString operator+(LPCSTR a, const CString& b) {
    return CString((a ? std::string(a) : std::string()) + b.m_s);
}
CString operator+(const CString& a, char b) {
    return CString(a.m_s + b);
}
CString operator+(char a, const CString& b) {
    return CString(std::string(1, a) + b.m_s);
}

int CString::Compare(LPCSTR psz) const {
    return Compare(CString(psz));
}
// The library promises only the sign of its result, so it is reduced to -1, 0 or 1. Bytes compare
// as unsigned, which puts "é" in UTF-8 after "z".
int CString::Compare(const CString& s) const {
    int c = m_s.compare(s.m_s);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
int CString::CompareNoCase(LPCSTR psz) const {
    return vp::compareNoCase(m_s, psz ? psz : "");
}

// The full length is always enough as a count; the other overload cuts it to what remains.
CString CString::Mid(int iFirst) const {
    return Mid(iFirst, GetLength());
}
// The start is clamped first, then the count to what is left behind it. On "hello", Mid(3, 10) has
// 2 bytes left and gives "lo"; Mid(9, 2) starts at 5 and gives an empty string. This keeps substr
// from throwing.
CString CString::Mid(int iFirst, int nCount) const {
    int n = GetLength();
    iFirst = clampIndex(iFirst, n);
    nCount = clampIndex(nCount, n - iFirst);
    return CString(m_s.substr((size_t)iFirst, (size_t)nCount));
}
CString CString::Left(int nCount) const {
    return Mid(0, nCount);
}
CString CString::Right(int nCount) const {
    int n = GetLength();
    // Clamping keeps the start n - nCount between 0 and n: Right(2) of "hello" starts at 3, and
    // Right(9) returns the whole string.
    nCount = clampIndex(nCount, n);
    return CString(m_s.substr((size_t)(n - nCount)));
}
int CString::Find(char ch, int iStart) const {
    if (iStart < 0 || iStart >= GetLength())
        return -1;
    size_t p = m_s.find(ch, (size_t)iStart);
    return p == std::string::npos ? -1 : (int)p;
}
int CString::Find(LPCSTR psz, int iStart) const {
    // Unlike the search for a character, a start equal to the length is allowed, because an empty
    // text is found there.
    if (!psz || iStart < 0 || iStart > GetLength())
        return -1;
    size_t p = m_s.find(psz, (size_t)iStart);
    return p == std::string::npos ? -1 : (int)p;
}
int CString::ReverseFind(char ch) const {
    size_t p = m_s.rfind(ch);
    return p == std::string::npos ? -1 : (int)p;
}
// Gives the first position holding any byte of the set. Matching is by byte, so a multi-byte
// character in the set matches on each of its bytes.
int CString::FindOneOf(LPCSTR set) const {
    if (!set)
        return -1;
    size_t p = m_s.find_first_of(set);
    return p == std::string::npos ? -1 : (int)p;
}
int CString::Replace(char chOld, char chNew) {
    int n = 0;
    for (char& c : m_s)
        if (c == chOld) {
            c = chNew;
            ++n;
        }
    return n;
}
int CString::Replace(LPCSTR pszOld, LPCSTR pszNew) {
    // An empty search text would match at every position without ever moving past the end, and the
    // loop below would not finish.
    if (!pszOld || !*pszOld)
        return 0;
    // Both texts are copied before the string changes, because the pointers may lead into this
    // string's own buffer.
    std::string from = pszOld, to = pszNew ? pszNew : "";
    int n = 0;
    // The search goes on behind the inserted text, so a replacement containing the search text is
    // not replaced again: "aa" with "a" changed to "aa" becomes "aaaa" and returns 2.
    for (size_t p = 0; (p = m_s.find(from, p)) != std::string::npos; p += to.size(), ++n)
        m_s.replace(p, from.size(), to);
    return n;
}
int CString::Remove(char ch) {
    size_t before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
    return (int)(before - m_s.size());
}
int CString::Insert(int i, char ch) {
    // A position below zero inserts at the front and one beyond the length appends. The return
    // value is the new length.
    m_s.insert((size_t)clampIndex(i, GetLength()), 1, ch);
    return GetLength();
}
int CString::Insert(int i, LPCSTR psz) {
    if (psz)
        m_s.insert((size_t)clampIndex(i, GetLength()), psz);
    return GetLength();
}
int CString::Delete(int i, int nCount) {
    // A start outside the string changes nothing; a count reaching past the end is cut there by
    // erase.
    if (i >= 0 && i < GetLength() && nCount > 0)
        m_s.erase((size_t)i, (size_t)nCount);
    return GetLength();
}
CString& CString::MakeUpper() {
    m_s = vp::caseMapped(m_s, true);
    return *this;
}
CString& CString::MakeLower() {
    m_s = vp::caseMapped(m_s, false);
    return *this;
}
CString& CString::MakeReverse() {
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}
CString& CString::TrimLeft() {
    size_t i = 0;
    // The blanks are counted first and erased together, so the rest of the text moves only once.
    while (i < m_s.size() && isSpace(m_s[i]))
        ++i;
    m_s.erase(0, i);
    return *this;
}
CString& CString::TrimRight() {
    while (!m_s.empty() && isSpace(m_s.back()))
        m_s.pop_back();
    return *this;
}
CString& CString::Trim() {
    // The right end goes first, which leaves less text to move when the left end is cut.
    return TrimRight().TrimLeft();
}
CString& CString::TrimLeft(char ch) {
    size_t i = 0;
    while (i < m_s.size() && m_s[i] == ch)
        ++i;
    m_s.erase(0, i);
    return *this;
}
CString& CString::TrimRight(char ch) {
    while (!m_s.empty() && m_s.back() == ch)
        m_s.pop_back();
    return *this;
}
CString& CString::Trim(char ch) {
    return TrimRight(ch).TrimLeft(ch);
}
// Returns the leading run made only of characters in the set: "123abc" with "0123456789" gives
// "123". If no other character follows, it is the whole string; a null set gives an empty one.
CString CString::SpanIncluding(LPCSTR set) const {
    size_t p = m_s.find_first_not_of(set ? set : "");
    return CString(m_s.substr(0, p == std::string::npos ? m_s.size() : p));
}
// Returns what comes before the first character of the set: "key=value" with "=" gives "key". With
// no match, or a null set, that is the whole string.
CString CString::SpanExcluding(LPCSTR set) const {
    size_t p = m_s.find_first_of(set ? set : "");
    return CString(m_s.substr(0, p == std::string::npos ? m_s.size() : p));
}

// Formats in two passes, first to measure and then to write. The first pass works on a copy
// because reading a va_list uses it up. For "%d items" with 12 it measures 8, makes a buffer of 9
// for the terminator, and cuts it back to 8.
void CString::FormatV(LPCSTR fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) {
        m_s.clear();
        return;
    }
    std::string out((size_t)n + 1, '\0');
    vsnprintf(out.data(), out.size(), fmt, args);
    out.resize((size_t)n);
    // The result replaces the text only now, so an argument may point into this string, as in
    // s.Format("%s!", ...) with its own text.
    m_s = std::move(out);
}
void CString::Format(LPCSTR fmt, ...) {
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}
// The tail is formatted apart from the string, so arguments that point into the present text stay
// valid while they are read.
void CString::AppendFormat(LPCSTR fmt, ...) {
    CString tail;
    va_list args;
    va_start(args, fmt);
    tail.FormatV(fmt, args);
    va_end(args);
    m_s += tail.m_s;
}
// Hands out the string's own storage, grown with zero bytes if it is too short. The string counts
// as that long until ReleaseBuffer, and any change to its length may make the pointer invalid.
LPSTR CString::GetBuffer(int nMinBufLength) {
    if (nMinBufLength > GetLength())
        m_s.resize((size_t)nMinBufLength);
    return m_s.data();
}
LPSTR CString::GetBufferSetLength(int nNewLength) {
    m_s.resize((size_t)std::max(0, nNewLength));
    return m_s.data();
}
void CString::ReleaseBuffer(int nNewLength) {
    // A negative length means the caller wrote a terminated text: after GetBuffer(260) and writing
    // "abc", ReleaseBuffer(-1) cuts the string to 3. A given length can only shorten, never
    // lengthen.
    if (nNewLength < 0)
        m_s.resize(strlen(m_s.c_str()));
    else
        m_s.resize((size_t)std::min<int>(nNewLength, GetLength()));
}

INT_PTR CStringArray::Append(const CStringArray& src) {
    INT_PTR first = GetSize();
    m_a.insert(m_a.end(), src.m_a.begin(), src.m_a.end());
    // The index of the first element added, which is the old size.
    return first;
}
void CStringArray::InsertAt(INT_PTR i, const CString& s, INT_PTR nCount) {
    if (i < 0 || nCount <= 0)
        return;
    // A position past the end first fills the gap with empty strings: inserting one at 5 into an
    // array of 2 gives 6 elements, with 2 to 4 empty.
    if ((size_t)i > m_a.size())
        m_a.resize((size_t)i);
    m_a.insert(m_a.begin() + i, (size_t)nCount, s);
}
void CStringArray::RemoveAt(INT_PTR i, INT_PTR nCount) {
    if (i < 0 || nCount <= 0 || (size_t)i >= m_a.size())
        return;
    // The end of the range is held to the array's size: removing 10 from index 3 of 5 takes the
    // last two.
    m_a.erase(m_a.begin() + i, m_a.begin() + std::min<size_t>(m_a.size(), (size_t)(i + nCount)));
}
void CStringArray::SetAtGrow(INT_PTR i, const CString& s) {
    if (i < 0)
        return;
    if ((size_t)i >= m_a.size())
        m_a.resize((size_t)i + 1);
    m_a[(size_t)i] = s;
}
// Works like the string array, with null pointers filling a gap. The array holds bare pointers and
// does not own what they lead to.
void CPtrArray::InsertAt(INT_PTR i, void* p, INT_PTR nCount) {
    if (i < 0 || nCount <= 0)
        return;
    if ((size_t)i > m_a.size())
        m_a.resize((size_t)i, nullptr);
    m_a.insert(m_a.begin() + i, (size_t)nCount, p);
}
// Drops the pointers without deleting their objects; freeing those stays with the caller.
void CPtrArray::RemoveAt(INT_PTR i, INT_PTR nCount) {
    if (i < 0 || nCount <= 0 || (size_t)i >= m_a.size())
        return;
    m_a.erase(m_a.begin() + i, m_a.begin() + std::min<size_t>(m_a.size(), (size_t)(i + nCount)));
}
void CPtrArray::SetAtGrow(INT_PTR i, void* p) {
    if (i < 0)
        return;
    if ((size_t)i >= m_a.size())
        m_a.resize((size_t)i + 1, nullptr);
    m_a[(size_t)i] = p;
}

void CRect::NormalizeRect() {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}
BOOL CRect::IntersectRect(LPCRECT a, LPCRECT b) {
    // Worked out in a local first, so either argument may be this same rectangle. (0, 0, 10, 10)
    // and (5, 5, 20, 20) give (5, 5, 10, 10).
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    // Rectangles that only touch share no area, so they count as not meeting and the result is
    // emptied.
    if (r.right <= r.left || r.bottom <= r.top) {
        SetRectEmpty();
        return FALSE;
    }
    *static_cast<RECT*>(this) = r;
    return TRUE;
}
BOOL CRect::UnionRect(LPCRECT a, LPCRECT b) {
    // An empty rectangle takes no part in the union; otherwise one lying at a far position would
    // stretch the result to reach it.
    bool ea = a->right <= a->left || a->bottom <= a->top;
    bool eb = b->right <= b->left || b->bottom <= b->top;
    if (ea && eb) {
        SetRectEmpty();
        return FALSE;
    }
    if (ea) {
        *static_cast<RECT*>(this) = *b;
        return TRUE;
    }
    if (eb) {
        *static_cast<RECT*>(this) = *a;
        return TRUE;
    }
    RECT r{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
           std::max(a->bottom, b->bottom)};
    *static_cast<RECT*>(this) = r;
    return TRUE;
}

// ---- CFile ----
CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) {
    // The result is not reported here: after a failed open the object exists but holds no file,
    // which m_hFile shows.
    Open(lpszFileName, nOpenFlags);
}
CFile::~CFile() {
    Close();
}

BOOL CFile::Open(LPCSTR name, UINT flags, CFileException* pError) {
    // A file already open is closed first, even if the new open then fails. On failure m_hFile
    // stays hFileNull and m_strFileName keeps its earlier value.
    Close();
    if (!name) {
        if (pError)
            pError->m_cause = CFileException::badPath;
        return FALSE;
    }
    // Without a writer at its other end a FIFO would block the open; it is refused below.
    int oflags = O_CLOEXEC | O_NONBLOCK;
    // The low two bits choose the access; a value that is neither read nor write opens for both.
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
    // Without modeCreate a file must exist already. With it an existing file is opened too, and
    // emptied unless modeNoTruncate is given.
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        if (!(flags & modeNoTruncate))
            oflags |= O_TRUNC;
    }
    const std::string path = vp::dataFilePath(name, (flags & modeCreate) != 0);
    int fd = -1;
    if (path.empty())
        errno = ENOENT;
    else
        fd = ::open(path.c_str(), oflags, 0666);
    if (fd < 0) {
        if (pError) {
            pError->m_lOsError = errno;
            pError->m_strFileName = name;
            // A folder opened for writing fails here with EISDIR. Opened for reading it succeeds
            // and is turned away further down, with the same cause.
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
    // The descriptor is not in m_hFile yet, so it has to be closed by hand on this path or it
    // would leak.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (pError)
            pError->m_cause =
                S_ISDIR(st.st_mode) ? CFileException::accessDenied : CFileException::invalidFile;
        return FALSE;
    }
    // Non-blocking mode served only the open; it is taken off before the descriptor is used.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_hFile = fd;
    m_strFileName = name;
    return TRUE;
}
// Keeps reading until n bytes are there, the file ends or an error stops it. With 40 bytes left, a
// request for 100 reads 40, then gets 0 and returns 40. A short count does not tell the end from
// an error.
UINT CFile::Read(void* buf, UINT n) {
    if (m_hFile == hFileNull || !buf)
        return 0;
    UINT done = 0;
    while (done < n) {
        ssize_t r = ::read(m_hFile, static_cast<char*>(buf) + done, n - done);
        // A signal interrupted the call before anything was transferred, so it is simply tried
        // again.
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += (UINT)r;
    }
    return done;
}
// One write may take only part of the data, so the rest is offered again. A result below n means
// an error, such as a full disk, and the first part is already in the file.
UINT CFile::Write(const void* buf, UINT n) {
    if (m_hFile == hFileNull || !buf)
        return 0;
    UINT done = 0;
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
    // Marking the file closed makes a second Close, as from the destructor, do nothing.
    m_hFile = hFileNull;
}
void CFile::Flush() {
    // Writes go to the kernel without a buffer of our own; this waits until they reach the storage
    // device, which can be slow.
    if (m_hFile != hFileNull)
        ::fsync(m_hFile);
}
ULONGLONG CFile::Seek(LONGLONG off, UINT from) {
    if (m_hFile == hFileNull)
        return (ULONGLONG)-1;
    // Any origin other than current or end counts from the start. A position beyond the end is
    // allowed, and the file grows only when something is written there.
    int whence = from == current ? SEEK_CUR : (from == end ? SEEK_END : SEEK_SET);
    off_t r = ::lseek(m_hFile, (off_t)off, whence);
    return r < 0 ? (ULONGLONG)-1 : (ULONGLONG)r;
}
ULONGLONG CFile::GetPosition() const {
    // Zero stands both for the start of the file and for no file or a failed call.
    if (m_hFile == hFileNull)
        return 0;
    off_t r = ::lseek(m_hFile, 0, SEEK_CUR);
    return r < 0 ? 0 : (ULONGLONG)r;
}
ULONGLONG CFile::GetLength() const {
    // Asks for the size through fstat, so the read and write position does not move.
    struct stat st {};
    if (m_hFile == hFileNull || fstat(m_hFile, &st) != 0)
        return 0;
    return (ULONGLONG)st.st_size;
}
BOOL CFile::SetLength(ULONGLONG len) {
    // A longer length adds zero bytes at the end, a shorter one cuts the file; the current
    // position stays where it was.
    return m_hFile != hFileNull && ::ftruncate(m_hFile, (off_t)len) == 0;
}
CString CFile::GetFileName() const {
    int slash = m_strFileName.ReverseFind('/');
    // With no slash ReverseFind gives -1, so Mid starts at 0 and returns the whole name; "a/b.txt"
    // has its slash at 1 and gives "b.txt".
    return m_strFileName.Mid(slash + 1);
}
BOOL CFile::Remove(LPCSTR name) {
    // Removes the name only; a file still open somewhere stays usable through its descriptor until
    // it is closed.
    return name && ::unlink(name) == 0;
}
BOOL CFile::Rename(LPCSTR from, LPCSTR to) {
    // An existing file at the target name is replaced. Moving to another file system fails, since
    // nothing is copied.
    return from && to && ::rename(from, to) == 0;
}
