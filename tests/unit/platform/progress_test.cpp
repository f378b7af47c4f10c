// The progress bar: its range, position and step as the messages keep them, and the filled
// part drawn in proportion.
#include "testutil.h"

#include <gtest/gtest.h>

using namespace vptest;

namespace {
struct Bar {
    HWND parent, bar;
    Bar(DWORD style = 0) {
        parent = create(WS_POPUP | WS_VISIBLE, 50, 50, 240, 60);
        bar = CreateWindowExA(0, PROGRESS_CLASS, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 202, 22,
                              parent, (HMENU)1, nullptr, nullptr);
    }
    ~Bar() { DestroyWindow(parent); }
    LRESULT send(UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessageA(bar, m, w, l); }
};
} // namespace

TEST(Progress, RangePositionAndStep) {
    Bar b;
    ASSERT_TRUE(b.bar);
    EXPECT_EQ(b.send(PBM_GETPOS), 0);
    EXPECT_EQ(b.send(PBM_GETRANGE, TRUE), 0) << "0..100 at first";
    EXPECT_EQ(b.send(PBM_GETRANGE, FALSE), 100);
    struct Step {
        UINT msg;
        WPARAM w;
        LPARAM l;
        LRESULT result;
        int pos;
    } steps[] = {
        {PBM_SETPOS, 40, 0, 0, 40},          // returns the previous position
        {PBM_SETPOS, 250, 0, 40, 100},       // held to the range
        {PBM_SETPOS, (WPARAM)-5, 0, 100, 0}, // and below it
        {PBM_STEPIT, 0, 0, 0, 10},           // the step is 10 at first
        {PBM_SETSTEP, 35, 0, 10, 10},        // returns the previous step
        {PBM_STEPIT, 0, 0, 10, 45},
        {PBM_STEPIT, 0, 0, 45, 80},
        {PBM_STEPIT, 0, 0, 80, 15},      // past the end it starts over
        {PBM_DELTAPOS, 200, 0, 15, 100}, // an offset is held too
        {PBM_SETRANGE32, 1000, 5000000, MAKELRESULT(0, 100), 1000},
        {PBM_SETPOS, 2500000, 0, 1000, 2500000}, // a 32-bit range
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.msg);
        EXPECT_EQ(b.send(s.msg, s.w, s.l), s.result);
        EXPECT_EQ(b.send(PBM_GETPOS), s.pos);
    }
    PBRANGE r{};
    EXPECT_EQ(b.send(PBM_GETRANGE, TRUE, (LPARAM)&r), 1000);
    EXPECT_EQ(r.iLow, 1000);
    EXPECT_EQ(r.iHigh, 5000000);
}

// The bar is filled from the left in proportion, inside a one-pixel frame: 200 inner pixels,
// so a position of a quarter fills 50 of them.
TEST(Progress, TheFilledPartIsDrawnInProportion) {
    Bar b;
    const COLORREF fill = GetSysColor(COLOR_HIGHLIGHT), empty = GetSysColor(COLOR_WINDOW);
    for (int pos : {0, 25, 60, 100}) {
        SCOPED_TRACE(pos);
        b.send(PBM_SETPOS, (WPARAM)pos);
        pump();
        const int edge = 1 + 2 * pos; // the first unfilled column
        if (pos > 0) {
            EXPECT_EQ(VpGetClientPixel(b.bar, edge - 1, 11), fill);
        }
        if (pos < 100) {
            EXPECT_EQ(VpGetClientPixel(b.bar, edge, 11), empty);
        }
        EXPECT_EQ(VpGetClientPixel(b.bar, 1, 11), pos > 0 ? fill : empty);
    }
    EnableWindow(b.bar, FALSE);
    pump();
    EXPECT_EQ(VpGetClientPixel(b.bar, 10, 11), GetSysColor(COLOR_BTNSHADOW))
        << "a disabled bar is filled grey";
}
