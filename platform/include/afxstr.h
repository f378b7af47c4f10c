// Value classes of the layer's MFC-style API: CString (UTF-8 bytes), CStringArray, CPtrArray,
// CRect, CPoint, CSize, CFile. Included by afx.h; usable without the window classes.
#pragma once

#include "winapi.h"

#include <stdarg.h>
#include <string>
#include <vector>

#define VP_CLASS __attribute__((visibility("default")))

class CPoint;
class CSize;

// Threads: these are plain values with no state shared between objects (a CString copy is a
// copy, not a shared buffer): any thread, one object on one thread at a time.

// A string of bytes (UTF-8 text), with its length kept apart from any NUL inside it: embedded
// NULs count in GetLength() (the open-dialog filter relies on them). (LPCSTR) yields a
// NUL-terminated pointer valid until the next change.
class VP_CLASS CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(LPCSTR psz);
    CString(LPCSTR pch, int nLength);
    CString(char ch, int nRepeat = 1);
    explicit CString(const std::string& s) : m_s(s) {}
    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(LPCSTR psz);
    CString& operator=(char ch);

    int GetLength() const { return (int)m_s.size(); }
    BOOL IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    char GetAt(int i) const;
    void SetAt(int i, char ch);
    char operator[](int i) const { return GetAt(i); }
    operator LPCSTR() const { return m_s.c_str(); }
    LPCSTR GetString() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }

    CString& operator+=(const CString& s);
    CString& operator+=(LPCSTR psz);
    CString& operator+=(char ch);
    CString& Append(LPCSTR pch, int nLength);
    friend VP_CLASS CString operator+(const CString& a, const CString& b);
    friend VP_CLASS CString operator+(const CString& a, LPCSTR b);
    friend VP_CLASS CString operator+(LPCSTR a, const CString& b);
    friend VP_CLASS CString operator+(const CString& a, char b);
    friend VP_CLASS CString operator+(char a, const CString& b);

    // Byte-wise comparison (strcmp order; embedded NULs compare as bytes).
    int Compare(LPCSTR psz) const;
    int Compare(const CString& s) const;
    // Without regard to case, for every letter of UTF-8 text (see MakeLower): 0 exactly when
    // both lower alike; otherwise the byte order of the lowered texts.
    int CompareNoCase(LPCSTR psz) const;
    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, LPCSTR b) { return !(a == b); }
    friend bool operator!=(LPCSTR a, const CString& b) { return !(b == a); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }
    friend bool operator>(const CString& a, const CString& b) { return a.m_s > b.m_s; }
    friend bool operator<=(const CString& a, const CString& b) { return a.m_s <= b.m_s; }
    friend bool operator>=(const CString& a, const CString& b) { return a.m_s >= b.m_s; }

    // Positions and counts are clamped to the string, as the MFC originals do.
    CString Mid(int iFirst) const;
    CString Mid(int iFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    int Find(char ch, int iStart = 0) const;
    int Find(LPCSTR psz, int iStart = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR pszCharSet) const;
    int Replace(char chOld, char chNew);
    int Replace(LPCSTR pszOld, LPCSTR pszNew);
    int Remove(char ch);
    int Insert(int iIndex, char ch);
    int Insert(int iIndex, LPCSTR psz);
    int Delete(int iIndex, int nCount = 1);
    // Unicode simple case mapping of each UTF-8 letter (Cyrillic too); bytes that are not
    // well-formed UTF-8 stay as they are.
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim(char ch);
    CString& TrimLeft(char ch);
    CString& TrimRight(char ch);
    CString SpanIncluding(LPCSTR pszCharSet) const;
    CString SpanExcluding(LPCSTR pszCharSet) const;

    // printf formatting. Pass a CString argument as (LPCSTR)s.
    void Format(LPCSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(LPCSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(LPCSTR pszFormat, va_list args);

    // A writable buffer of at least nMinBufLength bytes (plus a NUL). ReleaseBuffer(-1) takes
    // the length up to the first NUL; ReleaseBuffer(n) keeps exactly n bytes.
    LPSTR GetBuffer(int nMinBufLength = 0);
    LPSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);

private:
    std::string m_s;
};

class VP_CLASS CStringArray {
public:
    INT_PTR GetSize() const { return (INT_PTR)m_a.size(); }
    INT_PTR GetCount() const { return (INT_PTR)m_a.size(); }
    INT_PTR GetUpperBound() const { return (INT_PTR)m_a.size() - 1; }
    BOOL IsEmpty() const { return m_a.empty(); }
    void SetSize(INT_PTR nNewSize) { m_a.resize(nNewSize < 0 ? 0 : (size_t)nNewSize); }
    const CString& GetAt(INT_PTR i) const { return m_a.at((size_t)i); }
    CString& ElementAt(INT_PTR i) { return m_a.at((size_t)i); }
    void SetAt(INT_PTR i, LPCSTR s) { m_a.at((size_t)i) = s; }
    const CString& operator[](INT_PTR i) const { return m_a.at((size_t)i); }
    CString& operator[](INT_PTR i) { return m_a.at((size_t)i); }
    INT_PTR Add(const CString& s) {
        m_a.push_back(s);
        return (INT_PTR)m_a.size() - 1;
    }
    INT_PTR Append(const CStringArray& src);
    void Copy(const CStringArray& src) { m_a = src.m_a; }
    void InsertAt(INT_PTR i, const CString& s, INT_PTR nCount = 1);
    void RemoveAt(INT_PTR i, INT_PTR nCount = 1);
    void RemoveAll() { m_a.clear(); }
    void SetAtGrow(INT_PTR i, const CString& s);

private:
    std::vector<CString> m_a;
};

class VP_CLASS CPtrArray {
public:
    INT_PTR GetSize() const { return (INT_PTR)m_a.size(); }
    INT_PTR GetCount() const { return (INT_PTR)m_a.size(); }
    INT_PTR GetUpperBound() const { return (INT_PTR)m_a.size() - 1; }
    BOOL IsEmpty() const { return m_a.empty(); }
    void SetSize(INT_PTR nNewSize) { m_a.resize(nNewSize < 0 ? 0 : (size_t)nNewSize, nullptr); }
    void* GetAt(INT_PTR i) const { return m_a.at((size_t)i); }
    void SetAt(INT_PTR i, void* p) { m_a.at((size_t)i) = p; }
    void*& ElementAt(INT_PTR i) { return m_a.at((size_t)i); }
    void* operator[](INT_PTR i) const { return m_a.at((size_t)i); }
    void*& operator[](INT_PTR i) { return m_a.at((size_t)i); }
    INT_PTR Add(void* p) {
        m_a.push_back(p);
        return (INT_PTR)m_a.size() - 1;
    }
    void InsertAt(INT_PTR i, void* p, INT_PTR nCount = 1);
    void RemoveAt(INT_PTR i, INT_PTR nCount = 1);
    void RemoveAll() { m_a.clear(); }
    void SetAtGrow(INT_PTR i, void* p);
    void Copy(const CPtrArray& src) { m_a = src.m_a; }

private:
    std::vector<void*> m_a;
};

class VP_CLASS CSize : public tagSIZE {
public:
    CSize() : tagSIZE{0, 0} {}
    CSize(int x, int y) : tagSIZE{x, y} {}
    CSize(SIZE s) : tagSIZE(s) {}
    BOOL operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    BOOL operator!=(SIZE s) const { return !(*this == s); }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
};

class VP_CLASS CPoint : public tagPOINT {
public:
    CPoint() : tagPOINT{0, 0} {}
    CPoint(int x0, int y0) : tagPOINT{x0, y0} {}
    CPoint(POINT p) : tagPOINT(p) {}
    explicit CPoint(LPARAM lParam) : tagPOINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)} {}
    void Offset(int dx, int dy) {
        x += dx;
        y += dy;
    }
    void Offset(POINT p) { Offset(p.x, p.y); }
    void SetPoint(int x0, int y0) {
        x = x0;
        y = y0;
    }
    BOOL operator==(POINT p) const { return x == p.x && y == p.y; }
    BOOL operator!=(POINT p) const { return !(*this == p); }
    void operator+=(POINT p) { Offset(p); }
    void operator-=(POINT p) { Offset(-p.x, -p.y); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    CPoint operator-(POINT p) const { return CPoint(x - p.x, y - p.y); }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-() const { return CPoint(-x, -y); }
};

class VP_CLASS CRect : public tagRECT {
public:
    CRect() : tagRECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : tagRECT{l, t, r, b} {}
    CRect(const RECT& rc) : tagRECT(rc) {}
    CRect(LPCRECT prc) : tagRECT(*prc) {}
    CRect(POINT topLeft, SIZE size)
        : tagRECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight)
        : tagRECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(POINT p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    void SetRect(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(LPCRECT p) { *static_cast<RECT*>(this) = *p; }
    BOOL EqualRect(LPCRECT p) const {
        return left == p->left && top == p->top && right == p->right && bottom == p->bottom;
    }
    void OffsetRect(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    void MoveToX(int x) {
        right = x + Width();
        left = x;
    }
    void MoveToY(int y) {
        bottom = y + Height();
        top = y;
    }
    void MoveToXY(int x, int y) {
        MoveToX(x);
        MoveToY(y);
    }
    void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }
    void InflateRect(int dx, int dy) {
        left -= dx;
        top -= dy;
        right += dx;
        bottom += dy;
    }
    void InflateRect(int l, int t, int r, int b) {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    void InflateRect(LPCRECT p) { InflateRect(p->left, p->top, p->right, p->bottom); }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(LPCRECT p) { InflateRect(-p->left, -p->top, -p->right, -p->bottom); }
    void NormalizeRect();
    // Both return FALSE, leaving an empty rectangle, when the result is empty.
    BOOL IntersectRect(LPCRECT a, LPCRECT b);
    BOOL UnionRect(LPCRECT a, LPCRECT b);
    BOOL operator==(const RECT& rc) const { return EqualRect(&rc); }
    BOOL operator!=(const RECT& rc) const { return !EqualRect(&rc); }
    void operator+=(POINT p) { OffsetRect(p); }
    void operator-=(POINT p) { OffsetRect(-p.x, -p.y); }
    void operator&=(const RECT& rc) { IntersectRect(this, &rc); }
    void operator|=(const RECT& rc) { UnionRect(this, &rc); }
    CRect operator+(POINT p) const {
        CRect r(*this);
        r.OffsetRect(p);
        return r;
    }
    CRect operator-(POINT p) const {
        CRect r(*this);
        r.OffsetRect(-p.x, -p.y);
        return r;
    }
    CRect operator&(const RECT& rc) const {
        CRect r;
        r.IntersectRect(this, &rc);
        return r;
    }
    CRect operator|(const RECT& rc) const {
        CRect r;
        r.UnionRect(this, &rc);
        return r;
    }
};

class CFileException;

// A file by path, in binary mode always (no text translation on this platform). Failures are
// results: Open returns FALSE, Read returns the bytes read, Write the bytes written. Only a
// regular file opens: a folder, a FIFO or a device is refused, and the open never blocks.
class VP_CLASS CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };
    static constexpr int hFileNull = -1;

    CFile() = default;
    CFile(LPCSTR lpszFileName, UINT nOpenFlags); // check m_hFile != hFileNull
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    virtual BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    virtual UINT Read(void* lpBuf, UINT nCount);
    virtual UINT Write(const void* lpBuf, UINT nCount);
    virtual void Close();
    virtual void Abort() { Close(); }
    virtual void Flush();
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual BOOL SetLength(ULONGLONG dwNewLen);
    CString GetFilePath() const { return m_strFileName; }
    CString GetFileName() const;

    static BOOL Remove(LPCSTR lpszFileName);
    static BOOL Rename(LPCSTR lpszOldName, LPCSTR lpszNewName);
    // Writes a small file whole, so that a crash or a full disk never leaves it half-written:
    // the bytes go to a new file beside it, flushed, which is then renamed over the old one.
    // Where the folder takes no new file (but the file itself may be written), it is written in
    // place. FALSE, with the old file as it was where possible, when it cannot be written. A
    // path that is not a regular file, or a file marked read-only (no write permission for
    // anyone, which even root honours, or none for this user), is left as it is: FALSE.
    static BOOL WriteWhole(LPCSTR lpszFileName, const void* lpBuf, UINT nCount);

    int m_hFile = hFileNull;

protected:
    CString m_strFileName;
};

class VP_CLASS CFileException {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };
    int m_cause = none;
    LONG m_lOsError = 0; // errno
    CString m_strFileName;
};
