// CString: UTF-8 bytes, with the case mapping and comparisons of internal.h.
#include "afxstr.h"
#include "internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
// Builds, searches, edits and formats a string of bytes held in m_s. Indexes, lengths and counts
// are in bytes, so a UTF-8 character beyond ASCII takes up several positions. The extracting
// methods return new strings, while the editing ones change m_s in place and return the object,
// the new length or a count of changes. Code that writes through GetBuffer has to call
// ReleaseBuffer before using the other methods, so that the length matches the text again.
int clampIndex(int i, int n) {
    return i < 0 ? 0 : (i > n ? n : i);
}
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
} // namespace

CString::CString(LPCSTR psz) : m_s(psz ? psz : "") {}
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
char CString::GetAt(int i) const {
    // An index outside the string reads as NUL here and is ignored by SetAt, so neither touches
    // memory outside the text.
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
int CString::Compare(const CString& s) const {
    // Orders by unsigned byte value, without regard to locale; the result is reduced to exactly
    // -1, 0 or 1.
    int c = m_s.compare(s.m_s);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
int CString::CompareNoCase(LPCSTR psz) const {
    return vp::compareNoCase(m_s, psz ? psz : "");
}

CString CString::Mid(int iFirst) const {
    // The full length is more than can remain after iFirst, and the other overload cuts it down to
    // the rest.
    return Mid(iFirst, GetLength());
}
CString CString::Mid(int iFirst, int nCount) const {
    int n = GetLength();
    iFirst = clampIndex(iFirst, n);
    // The start is clamped first because the room left depends on it. With 5 bytes, Mid(3, 10)
    // returns the last 2; a negative count gives an empty string.
    nCount = clampIndex(nCount, n - iFirst);
    return CString(m_s.substr((size_t)iFirst, (size_t)nCount));
}
CString CString::Left(int nCount) const {
    return Mid(0, nCount);
}
CString CString::Right(int nCount) const {
    int n = GetLength();
    // Keeps n - nCount between 0 and n, as substr throws for a start past the end.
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
    // Unlike the search for a single character, a start equal to the length is allowed: an empty
    // search string is found there.
    if (!psz || iStart < 0 || iStart > GetLength())
        return -1;
    size_t p = m_s.find(psz, (size_t)iStart);
    return p == std::string::npos ? -1 : (int)p;
}
int CString::ReverseFind(char ch) const {
    size_t p = m_s.rfind(ch);
    return p == std::string::npos ? -1 : (int)p;
}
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
    if (!pszOld || !*pszOld)
        return 0;
    // Copies both arguments first, since they may point into m_s, which the loop changes.
    std::string from = pszOld, to = pszNew ? pszNew : "";
    int n = 0;
    // Moving on by the length of the new text skips what was just inserted, so replacing "a" with
    // "aa" ends. Matches don't overlap: "aaa" with "aa" replaced by "b" becomes "ba", count 1.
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
    m_s.insert((size_t)clampIndex(i, GetLength()), 1, ch);
    return GetLength();
}
int CString::Insert(int i, LPCSTR psz) {
    if (psz)
        m_s.insert((size_t)clampIndex(i, GetLength()), psz);
    return GetLength();
}
int CString::Delete(int i, int nCount) {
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
    // Cutting the tail first leaves fewer bytes for TrimLeft to move down.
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
CString CString::SpanIncluding(LPCSTR set) const {
    size_t p = m_s.find_first_not_of(set ? set : "");
    // No position found means every byte is in the set, so the whole string is returned.
    return CString(m_s.substr(0, p == std::string::npos ? m_s.size() : p));
}
CString CString::SpanExcluding(LPCSTR set) const {
    size_t p = m_s.find_first_of(set ? set : "");
    return CString(m_s.substr(0, p == std::string::npos ? m_s.size() : p));
}

void CString::FormatV(LPCSTR fmt, va_list args) {
    va_list copy;
    // Measuring uses up an argument list, so it runs on a copy and leaves args for the real
    // formatting below.
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) {
        m_s.clear();
        return;
    }
    // One byte more than measured, for the NUL that vsnprintf writes; the resize below removes it.
    // Formatting into a separate string keeps arguments that point into m_s valid until the end.
    std::string out((size_t)n + 1, '\0');
    vsnprintf(out.data(), out.size(), fmt, args);
    out.resize((size_t)n);
    m_s = std::move(out);
}
void CString::Format(LPCSTR fmt, ...) {
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}
void CString::AppendFormat(LPCSTR fmt, ...) {
    // Formatted apart from m_s, so the existing text can be among the arguments. If formatting
    // fails, tail is empty and nothing is added.
    CString tail;
    va_list args;
    va_start(args, fmt);
    tail.FormatV(fmt, args);
    va_end(args);
    m_s += tail.m_s;
}
LPSTR CString::GetBuffer(int nMinBufLength) {
    // Only grows, never shortens. The added bytes are NULs and count towards the length until
    // ReleaseBuffer is called.
    if (nMinBufLength > GetLength())
        m_s.resize((size_t)nMinBufLength);
    return m_s.data();
}
LPSTR CString::GetBufferSetLength(int nNewLength) {
    m_s.resize((size_t)std::max(0, nNewLength));
    return m_s.data();
}
void CString::ReleaseBuffer(int nNewLength) {
    // A negative length means the text ends at its first NUL: after GetBuffer(100) and writing
    // "abc", the length becomes 3.
    if (nNewLength < 0)
        m_s.resize(strlen(m_s.c_str()));
    else
        m_s.resize((size_t)std::min<int>(nNewLength, GetLength()));
}
