// CRect: the rectangle arithmetic that is not inline.
#include "afxstr.h"

#include <algorithm>

// Puts swapped edges in order and computes intersections and unions. A rectangle without positive
// width and height counts as empty, and an empty result is stored through SetRectEmpty and
// reported as FALSE.
void CRect::NormalizeRect() {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}
BOOL CRect::IntersectRect(LPCRECT a, LPCRECT b) {
    // Built in a local first, so a or b may be this rectangle.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (r.right <= r.left || r.bottom <= r.top) {
        SetRectEmpty();
        return FALSE;
    }
    *static_cast<RECT*>(this) = r;
    return TRUE;
}
BOOL CRect::UnionRect(LPCRECT a, LPCRECT b) {
    bool ea = a->right <= a->left || a->bottom <= a->top;
    bool eb = b->right <= b->left || b->bottom <= b->top;
    if (ea && eb) {
        SetRectEmpty();
        return FALSE;
    }
    // An empty rectangle's coordinates must not stretch the union, so the other is taken alone.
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
