// CStringArray and CPtrArray: growable arrays of strings and of pointers.
#include "afxstr.h"

#include <algorithm>

// Edits the vector m_a inside each array by index. Negative indexes and counts below one are
// ignored, writing past the end first grows the array with empty strings or null pointers, and a
// removal stops at the last element. Append returns the index its first added element gets.
INT_PTR CStringArray::Append(const CStringArray& src) {
    INT_PTR first = GetSize();
    m_a.insert(m_a.end(), src.m_a.begin(), src.m_a.end());
    return first;
}
void CStringArray::InsertAt(INT_PTR i, const CString& s, INT_PTR nCount) {
    if (i < 0 || nCount <= 0)
        return;
    // With 2 elements and i = 5 the array first grows to 5, so indexes 2 to 4 are empty strings
    // and s lands at 5.
    if ((size_t)i > m_a.size())
        m_a.resize((size_t)i);
    m_a.insert(m_a.begin() + i, (size_t)nCount, s);
}
void CStringArray::RemoveAt(INT_PTR i, INT_PTR nCount) {
    if (i < 0 || nCount <= 0 || (size_t)i >= m_a.size())
        return;
    m_a.erase(m_a.begin() + i, m_a.begin() + std::min<size_t>(m_a.size(), (size_t)(i + nCount)));
}
void CStringArray::SetAtGrow(INT_PTR i, const CString& s) {
    if (i < 0)
        return;
    if ((size_t)i >= m_a.size())
        m_a.resize((size_t)i + 1);
    m_a[(size_t)i] = s;
}
void CPtrArray::InsertAt(INT_PTR i, void* p, INT_PTR nCount) {
    if (i < 0 || nCount <= 0)
        return;
    if ((size_t)i > m_a.size())
        m_a.resize((size_t)i, nullptr);
    m_a.insert(m_a.begin() + i, (size_t)nCount, p);
}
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
