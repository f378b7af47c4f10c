// The progress bar (PROGRESS_CLASS): a range, a position and a step, drawn by the core as a
// bar filled in the highlight colour over the window colour.
#include "dialogs.h"
#include "internal.h"

#include <algorithm>
#include <map>

namespace vp {

namespace {
struct Progress {
    int low = 0, high = 100, pos = 0, step = 10;
};
std::map<HWND, Progress> g_bars;

// The filled part of the inner rectangle: (pos - low) / (high - low) of it, from the left (from
// the bottom for PBS_VERTICAL), rounded down.
RECT filled(const RECT& inner, const Progress& p, bool vertical) {
    const long long span = (long long)p.high - p.low;
    const long long done = span > 0 ? (long long)p.pos - p.low : 0;
    RECT r = inner;
    if (vertical) {
        const long long h = inner.bottom - inner.top;
        r.top = inner.bottom - (LONG)(span > 0 ? h * done / span : 0);
    } else {
        const long long w = inner.right - inner.left;
        r.right = inner.left + (LONG)(span > 0 ? w * done / span : 0);
    }
    return r;
}

void paint(HWND h, const Progress& p) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc)
        return;
    RECT rc;
    GetClientRect(h, &rc);
    // A one-pixel frame in the shadow colour around the window colour.
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
    RECT inner{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
    if (inner.right > inner.left && inner.bottom > inner.top) {
        FillRect(dc, &inner, GetSysColorBrush(COLOR_WINDOW));
        const bool vertical = GetWindowLongA(h, GWL_STYLE) & PBS_VERTICAL;
        RECT bar = filled(inner, p, vertical);
        FillRect(dc, &bar,
                 GetSysColorBrush(IsWindowEnabled(h) ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
    }
    EndPaint(h, &ps);
}

// Sets the position held to the range; the previous one is returned.
int moveTo(HWND h, Progress& p, long long pos) {
    const int old = p.pos;
    p.pos = (int)std::clamp<long long>(pos, p.low, p.high);
    if (p.pos != old)
        InvalidateRect(h, nullptr, FALSE);
    return old;
}

LRESULT setRange(HWND h, Progress& p, int low, int high) {
    const LRESULT old = MAKELRESULT((WORD)p.low, (WORD)p.high);
    p.low = low;
    p.high = high < low ? low : high;
    p.pos = std::clamp(p.pos, p.low, p.high);
    InvalidateRect(h, nullptr, FALSE);
    return old;
}
} // namespace

LRESULT progressProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Progress& p = g_bars[h];
    switch (msg) {
    case WM_NCDESTROY:
        g_bars.erase(h);
        return DefWindowProcA(h, msg, wp, lp);
    case WM_PAINT:
        paint(h, p);
        return 0;
    case WM_ERASEBKGND:
        return 1; // painted whole in WM_PAINT
    case WM_ENABLE:
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case PBM_SETRANGE:
        return setRange(h, p, LOWORD(lp), HIWORD(lp));
    case PBM_SETRANGE32:
        return setRange(h, p, (int)wp, (int)lp);
    case PBM_GETRANGE:
        if (auto* r = reinterpret_cast<PBRANGE*>(lp)) {
            r->iLow = p.low;
            r->iHigh = p.high;
        }
        return wp ? p.low : p.high;
    case PBM_SETPOS:
        return moveTo(h, p, (int)wp);
    case PBM_DELTAPOS:
        return moveTo(h, p, (long long)p.pos + (int)wp);
    case PBM_GETPOS:
        return p.pos;
    case PBM_SETSTEP: {
        const int old = p.step;
        p.step = (int)wp;
        return old;
    }
    case PBM_STEPIT: {
        // Past the end it starts over from the beginning, as the platform's bar does.
        long long next = (long long)p.pos + p.step;
        const long long span = (long long)p.high - p.low;
        if (span > 0 && next > p.high)
            next = p.low + (next - p.high) % span;
        else if (span > 0 && next < p.low)
            next = p.high - (p.low - next) % span;
        return moveTo(h, p, next);
    }
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

} // namespace vp
