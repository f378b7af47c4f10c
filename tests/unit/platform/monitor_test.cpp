// Monitors: which screen a rectangle lies on, and the screen's area.
#include "winapi.h"

#include <gtest/gtest.h>

namespace {

// Runs a table of rectangles and fallback flags through MonitorFromRect, and checks that a screen
// is found exactly when the case expects one. For a screen that is found, GetMonitorInfoA must
// then describe the primary monitor with the size the system metrics give. A separate test covers
// the calls that must fail.
struct MonitorCase {
    const char* pszName;
    RECT rc;
    DWORD dwFlags;
    bool bFound;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MonitorCase; failures then show the case's name instead of its raw bytes.
void PrintTo(const MonitorCase& c, std::ostream* os) {
    *os << c.pszName;
}

class MonitorFromRectCases : public testing::TestWithParam<MonitorCase> {};

TEST_P(MonitorFromRectCases, OverlapOrTheFallbackAsked) {
    const MonitorCase& c = GetParam();
    const HMONITOR h = MonitorFromRect(&c.rc, c.dwFlags);
    // A case that expects no screen passes here and leaves below, as there is no handle to query.
    ASSERT_EQ(h != nullptr, c.bFound);
    if (!h)
        return;
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    ASSERT_TRUE(GetMonitorInfoA(h, &mi));
    // One screen in the test environment: the primary one, as large as the metrics say.
    EXPECT_EQ(mi.rcMonitor.left, 0);
    EXPECT_EQ(mi.rcMonitor.top, 0);
    EXPECT_EQ(mi.rcMonitor.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(mi.rcMonitor.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(mi.dwFlags, (DWORD)MONITORINFOF_PRIMARY);
    EXPECT_GE(mi.rcWork.left, mi.rcMonitor.left);
    EXPECT_LE(mi.rcWork.right, mi.rcMonitor.right);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MonitorFromRectCases,
    testing::Values(
        MonitorCase{"Inside", {10, 10, 300, 200}, MONITOR_DEFAULTTONULL, true},
        MonitorCase{"PartlyOff", {-100, -50, 40, 30}, MONITOR_DEFAULTTONULL, true},
        MonitorCase{"OffEveryScreen", {-5000, -5000, -4000, -4500}, MONITOR_DEFAULTTONULL, false},
        MonitorCase{"OffButPrimaryAsked", {20000, 0, 20400, 300}, MONITOR_DEFAULTTOPRIMARY, true},
        MonitorCase{"OffButNearestAsked", {20000, 0, 20400, 300}, MONITOR_DEFAULTTONEAREST, true}),
    [](const testing::TestParamInfo<MonitorCase>& info) { return info.param.pszName; });

TEST(MonitorInfo, RefusesABadHandleOrSize) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    EXPECT_FALSE(GetMonitorInfoA(nullptr, &mi));
    const RECT rc{0, 0, 10, 10};
    // The handle passed next is a real one, so only the size, too small for a MONITORINFO, can
    // cause the refusal.
    mi.cbSize = 4;
    EXPECT_FALSE(GetMonitorInfoA(MonitorFromRect(&rc, MONITOR_DEFAULTTOPRIMARY), &mi));
}

} // namespace
