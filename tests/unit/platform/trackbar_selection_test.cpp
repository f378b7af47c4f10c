// The trackbar's selection range: kept as set, drawn in the groove with TBS_ENABLESELRANGE
// between the thumb's middles at its ends, and nothing drawn until one is set or after
// TBM_CLEARSEL: the slider then looks exactly as one without a selection.
#include "testutil.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vptest;

namespace {
// The program's slider: two-sided thumb, no ticks, the selection range style.
constexpr DWORD kSlider = TBS_NOTICKS | TBS_BOTH | TBS_ENABLESELRANGE;

struct Slider {
    HWND top = nullptr, track = nullptr;
    explicit Slider(DWORD styles) {
        top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 120);
        track = CreateWindowExA(0, TRACKBAR_CLASS, "", WS_CHILD | WS_VISIBLE | styles, 10, 10, 400,
                                30, top, (HMENU)1008, nullptr, nullptr);
        SendMessageA(track, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
        SendMessageA(track, TBM_SETPOS, TRUE, 100);
        pump(10);
    }
    ~Slider() { DestroyWindow(top); }
    std::vector<COLORREF> pixels() {
        pump(10);
        RECT rc;
        GetClientRect(track, &rc);
        std::vector<COLORREF> v;
        for (int y = 0; y < rc.bottom; ++y)
            for (int x = 0; x < rc.right; ++x)
                v.push_back(VpGetClientPixel(track, x, y));
        return v;
    }
    // Where the thumb's middle stands at a position (the thumb put there and back).
    int centreAt(int value) {
        LRESULT pos = SendMessageA(track, TBM_GETPOS, 0, 0);
        SendMessageA(track, TBM_SETPOS, FALSE, value);
        RECT thumb;
        SendMessageA(track, TBM_GETTHUMBRECT, 0, (LPARAM)&thumb);
        SendMessageA(track, TBM_SETPOS, FALSE, pos);
        return (thumb.left + thumb.right) / 2;
    }
    int grooveMiddle() {
        RECT channel;
        SendMessageA(track, TBM_GETCHANNELRECT, 0, (LPARAM)&channel);
        return (channel.top + channel.bottom) / 2;
    }
    void setSel(int from, int to) {
        SendMessageA(track, TBM_SETSEL, TRUE, MAKELPARAM(from, to));
        pump(10);
    }
};
} // namespace

TEST(TrackbarSelection, KeptAsSetAndClearedToZero) {
    Slider s(kSlider);
    s.setSel(60, 20);
    EXPECT_EQ(SendMessageA(s.track, TBM_GETSELSTART, 0, 0), 60);
    EXPECT_EQ(SendMessageA(s.track, TBM_GETSELEND, 0, 0), 20);
    SendMessageA(s.track, TBM_SETSELSTART, FALSE, 5);
    SendMessageA(s.track, TBM_SETSELEND, TRUE, 250);
    EXPECT_EQ(SendMessageA(s.track, TBM_GETSELSTART, 0, 0), 5);
    EXPECT_EQ(SendMessageA(s.track, TBM_GETSELEND, 0, 0), 250);
    SendMessageA(s.track, TBM_CLEARSEL, TRUE, 0);
    EXPECT_EQ(SendMessageA(s.track, TBM_GETSELSTART, 0, 0), 0);
    EXPECT_EQ(SendMessageA(s.track, TBM_GETSELEND, 0, 0), 0);
}

// Until a selection is set, and again after TBM_CLEARSEL, the slider shows what one without the
// style shows; without the style a selection is kept and never drawn.
TEST(TrackbarSelection, NothingDrawnWithoutOne) {
    Slider plain(TBS_NOTICKS | TBS_BOTH);
    const std::vector<COLORREF> before = plain.pixels();
    {
        Slider s(kSlider);
        EXPECT_EQ(s.pixels(), before) << "no selection set";
        s.setSel(20, 60);
        EXPECT_NE(s.pixels(), before);
        SendMessageA(s.track, TBM_CLEARSEL, TRUE, 0);
        EXPECT_EQ(s.pixels(), before) << "cleared";
    }
    plain.setSel(20, 60);
    EXPECT_EQ(plain.pixels(), before) << "without TBS_ENABLESELRANGE";
}

// The span is drawn in one colour along the groove's middle from the thumb's middle at its
// start to that at its end, in either order, within the slider's range; nothing else changes
// outside the thumb.
TEST(TrackbarSelection, DrawnBetweenTheThumbsMiddlesAtItsEnds) {
    struct Case {
        const char* what;
        int from, to;
        int drawnFrom, drawnTo;
    } cases[] = {
        {"in order", 20, 60, 20, 60},
        {"reversed", 60, 20, 20, 60},
        {"past the range", -30, 40, 0, 40},
        {"one position", 50, 50, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Slider s(kSlider);
        const std::vector<COLORREF> before = s.pixels();
        s.setSel(c.from, c.to);
        const int a = s.centreAt(c.drawnFrom), b = s.centreAt(c.drawnTo), y = s.grooveMiddle();
        const COLORREF band = VpGetClientPixel(s.track, a, y);
        EXPECT_NE(band, before[(size_t)(y * 400 + a)]);
        for (int x = a; x <= b; ++x)
            EXPECT_EQ(VpGetClientPixel(s.track, x, y), band) << "x " << x;
        RECT thumb;
        SendMessageA(s.track, TBM_GETTHUMBRECT, 0, (LPARAM)&thumb);
        const std::vector<COLORREF> after = s.pixels();
        int changedOutside = 0;
        for (int yy = 0; yy < 30; ++yy)
            for (int x = 0; x < 400; ++x)
                if ((x < a || x > b) && x < thumb.left &&
                    after[(size_t)(yy * 400 + x)] != before[(size_t)(yy * 400 + x)])
                    ++changedOutside;
        EXPECT_EQ(changedOutside, 0);
    }
}
