// The mouse wheel turns the window under the pointer, whichever has the focus: a child that does
// not take it passes it up, windows transparent to hits (plain statics) and disabled children
// let it through to their parent.
#include "testutil.h"

#include <gtest/gtest.h>

using namespace vptest;

namespace {
struct WheelFixture {
    struct Wheel {
        HWND hwnd;
        WPARAM w;
        LPARAM l;
    };
    std::vector<Wheel> wheels;
    HWND top = nullptr, taker = nullptr, passer = nullptr, label = nullptr, disabled = nullptr;
    WheelFixture() {
        auto log = [this](bool takes) {
            return [this, takes](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT& r) {
                if (m != WM_MOUSEWHEEL)
                    return false;
                wheels.push_back({h, w, l});
                r = 0;
                return takes;
            };
        };
        top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr, 0, log(true));
        taker = create(WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top, 1, log(true));
        passer = create(WS_CHILD | WS_VISIBLE, 150, 10, 100, 100, top, 2, log(false));
        label = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 150, 100, 50, top,
                                (HMENU)3, nullptr, nullptr);
        disabled =
            create(WS_CHILD | WS_VISIBLE | WS_DISABLED, 150, 150, 100, 50, top, 4, log(true));
        SetFocus(taker);
        pump(20);
    }
    ~WheelFixture() { DestroyWindow(top); }
};
} // namespace

TEST(Wheel, GoesToTheWindowUnderThePointerAndUpWhereNotTaken) {
    struct Case {
        const char* where;
        HWND WheelFixture::*over;
        std::vector<HWND WheelFixture::*> seenBy;
    } cases[] = {
        {"a child that takes it", &WheelFixture::taker, {&WheelFixture::taker}},
        {"a child that passes it up",
         &WheelFixture::passer,
         {&WheelFixture::passer, &WheelFixture::top}},
        {"a plain static", &WheelFixture::label, {&WheelFixture::top}},
        {"a disabled child", &WheelFixture::disabled, {&WheelFixture::top}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        WheelFixture f;
        SetFocus(f.taker); // the focus is elsewhere in every case but the first
        ASSERT_TRUE(VpMouseWheel(f.*c.over, 7, 9, -WHEEL_DELTA, VP_MOD_CTRL));
        pump(20);
        ASSERT_EQ(f.wheels.size(), c.seenBy.size());
        POINT screen{7, 9};
        ClientToScreen(f.*c.over, &screen);
        for (size_t i = 0; i < c.seenBy.size(); ++i) {
            EXPECT_EQ(f.wheels[i].hwnd, f.*c.seenBy[i]);
            EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(f.wheels[i].w), -WHEEL_DELTA);
            EXPECT_EQ(GET_KEYSTATE_WPARAM(f.wheels[i].w), (WORD)MK_CONTROL);
            EXPECT_EQ(GET_X_LPARAM(f.wheels[i].l), screen.x);
            EXPECT_EQ(GET_Y_LPARAM(f.wheels[i].l), screen.y);
        }
    }
}

// While its top-level window is disabled (a modal dialog of its own is up), neither a click nor
// a turn of the wheel reaches a child.
TEST(Wheel, NoMouseIntoADisabledWindow) {
    WheelFixture f;
    int downs = 0;
    handlers()[f.taker] = [&](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT& r) {
        if (m == WM_LBUTTONDOWN)
            ++downs;
        if (m == WM_MOUSEWHEEL)
            f.wheels.push_back({h, w, l});
        r = 0;
        return m == WM_MOUSEWHEEL;
    };
    EnableWindow(f.top, FALSE);
    VpMouseClick(f.taker, 5, 5, VP_BUTTON_LEFT);
    VpMouseWheel(f.taker, 5, 5, WHEEL_DELTA, 0);
    pump(20);
    EXPECT_EQ(downs, 0);
    EXPECT_TRUE(f.wheels.empty());
    EnableWindow(f.top, TRUE);
    VpMouseClick(f.taker, 5, 5, VP_BUTTON_LEFT);
    VpMouseWheel(f.taker, 5, 5, WHEEL_DELTA, 0);
    pump(20);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(f.wheels.size(), 1u);
}

// A turn of a finer wheel arrives as it is, and none goes to a window a modal one disabled.
TEST(Wheel, FinerStepsAndNoneWhileDisabled) {
    WheelFixture f;
    ASSERT_TRUE(VpMouseWheel(f.taker, 5, 5, 40, 0));
    pump(20);
    ASSERT_EQ(f.wheels.size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(f.wheels[0].w), 40);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(f.wheels[0].w), 0);

    f.wheels.clear();
    EnableWindow(f.top, FALSE);
    VpMouseWheel(f.taker, 5, 5, WHEEL_DELTA, 0);
    pump(20);
    EXPECT_TRUE(f.wheels.empty());
    EnableWindow(f.top, TRUE);
}
