// The bar between the picture and the playlist: dragged with the left button through the real
// mouse path, inside its limits, it moves once at the end, fits the panes to itself and tells
// the main window.
#include "DecoderScenario.h"
#include "ModalRun.h"
#include "WindowPlaces.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace vimbra::test;

namespace {

// Records each WM_SPLITTER_MOVED the main window receives.
class SplitterDlg : public TestVimbraDlg {
public:
    using TestVimbraDlg::TestVimbraDlg;
    std::vector<std::pair<int, LPARAM>> m_moves;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SPLITTER_MOVED)
            m_moves.emplace_back(static_cast<int>(wParam), lParam);
        return TestVimbraDlg::WindowProc(message, wParam, lParam);
    }
};

// A press on the bar, then each input of the script from a timer that the drag's own loop
// dispatches, as a user's input arrives while the button is held.
using Input = std::function<void(HWND hBar)>;
void Drag(CVimbraDlg& dlg, std::vector<Input> script) {
    static std::vector<Input> s_script;
    static size_t s_next;
    static HWND s_hBar;
    s_script = std::move(script);
    s_next = 0;
    s_hBar = dlg.m_XSplitter.GetSafeHwnd();
    SetTimer(nullptr, 0, 15, [](HWND, UINT, UINT_PTR id, DWORD) {
        if (s_next >= s_script.size()) {
            KillTimer(nullptr, id);
            return;
        }
        s_script[s_next++](s_hBar);
    });
    VpMouseDown(s_hBar, 1, 20, VP_BUTTON_LEFT);
    VpPumpUntilFn([] { return s_next >= s_script.size(); }, 10000);
    Settle();
}

// The mouse moved, or the button released, with the bar's left edge at client x of the main
// window (the bar was pressed at its column 1).
Input MouseAt(CVimbraDlg& dlg, int x, bool bRelease) {
    const int dx = x - PlaceOf(dlg, dlg.m_XSplitter).x;
    return [dx, bRelease](HWND hBar) {
        if (bRelease)
            VpMouseUp(hBar, 1 + dx, 20, VP_BUTTON_LEFT);
        else
            VpMouseMove(hBar, 1 + dx, 20, VP_BUTTON_LEFT);
    };
}
Input MoveTo(CVimbraDlg& dlg, int x) {
    return MouseAt(dlg, x, false);
}
Input ReleaseAt(CVimbraDlg& dlg, int x) {
    return MouseAt(dlg, x, true);
}

constexpr int W = 600, H = 400;

struct DragCase {
    const char* pszName;
    std::vector<int> moves; // the bar's left edge as the mouse goes
    enum class End { Release, Escape, RightButton } end;
    int nExpectedLeft; // where the bar ends
};

void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.pszName;
}

class SplitterDrag : public testing::TestWithParam<DragCase> {};

// The pane band of a 600 x 400 client area with the playlist at its template width: the bar
// at x 404 (W - w - 9). Its left edge may go from 103 to W - 58.
TEST_P(SplitterDrag, EndsAtTheLastTrackedPlaceWithinTheLimits) {
    const DragCase& c = GetParam();
    DecoderScenario scenario(std::nullopt, std::nullopt);
    SplitterDlg dlg([&](TestVimbraDlg& base) {
        auto& dlg = static_cast<SplitterDlg&>(base);
        SetClientSize(dlg, W, H);
        const Place barBefore = PlaceOf(dlg, dlg.m_XSplitter);
        ASSERT_EQ(barBefore.cx, 2);
        std::vector<Input> script;
        for (int x : c.moves)
            script.push_back(MoveTo(dlg, x));
        switch (c.end) {
        case DragCase::End::Release:
            script.push_back(ReleaseAt(dlg, c.moves.empty() ? barBefore.x : c.moves.back()));
            break;
        case DragCase::End::Escape:
            // Another key first: it is lost, the drag goes on.
            script.push_back([](HWND hBar) { VpKeyPress(hBar, 'A'); });
            script.push_back([](HWND hBar) { VpKeyPress(hBar, VK_ESCAPE); });
            break;
        case DragCase::End::RightButton:
            script.push_back([](HWND hBar) { VpMouseDown(hBar, 1, 20, VP_BUTTON_RIGHT); });
            break;
        }
        Drag(dlg, script);
        EXPECT_EQ(GetCapture(), nullptr) << "the drag kept the capture";

        const int L = c.nExpectedLeft;
        EXPECT_EQ(PlaceOf(dlg, dlg.m_XSplitter), (Place{L, 3, 2, H - 76}));
        const Place video = PlaceOf(dlg, dlg.m_Video);
        const Place pane = PlaceOf(dlg, dlg.m_PlayList);
        if (L == barBefore.x) {
            EXPECT_TRUE(dlg.m_moves.empty()) << "a drag that moved nothing sent a notification";
        } else {
            // One empty column before the bar, one after it; the outer edges stay.
            EXPECT_EQ(video.x + video.cx, L - 1);
            EXPECT_EQ(pane.x, L + 3);
            EXPECT_EQ(pane.x + pane.cx, W - 6);
            ASSERT_EQ(dlg.m_moves.size(), 1u);
            EXPECT_EQ(dlg.m_moves[0].first, L - barBefore.x);
            EXPECT_EQ(dlg.m_moves[0].second, IDC_SPLITTER);
            // The next layout keeps the dragged width and brings the picture up to the bar.
            SetClientSize(dlg, W, H + 10);
            EXPECT_EQ(PlaceOf(dlg, dlg.m_PlayList).cx, W - L - 9);
            EXPECT_EQ(PlaceOf(dlg, dlg.m_Video), (Place{3, 3, L - 3, H + 10 - 76}));
        }
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitterDrag,
    testing::Values(DragCase{"ReleaseLeftOfIt", {350, 300}, DragCase::End::Release, 300},
                    DragCase{"ReleaseRightOfIt", {450, 500}, DragCase::End::Release, 500},
                    DragCase{"StopsAtTheLeftLimit", {200, 20}, DragCase::End::Release, 103},
                    DragCase{"StopsAtTheRightLimit", {580}, DragCase::End::Release, W - 58},
                    DragCase{"PressAndReleaseWithoutAMove", {}, DragCase::End::Release, 404},
                    DragCase{"BackToItsStartIsNoMove", {300, 404}, DragCase::End::Release, 404},
                    DragCase{"EscapeEndsAtTheLastPlace", {250}, DragCase::End::Escape, 250},
                    DragCase{
                        "RightButtonEndsAtTheLastPlace", {480}, DragCase::End::RightButton, 480}),
    [](const testing::TestParamInfo<DragCase>& info) { return info.param.pszName; });

// Too narrow a window leaves no room: a press starts nothing; the cursor is the west-east arrow
// all the same.
TEST(SplitterBar, NoRoomToDragAndTheCursorAlwaysTheSizingArrow) {
    DecoderScenario scenario(std::nullopt, std::nullopt);
    SplitterDlg dlg([&](TestVimbraDlg& base) {
        auto& dlg = static_cast<SplitterDlg&>(base);
        SetClientSize(dlg, 159, H);
        const Place before = PlaceOf(dlg, dlg.m_XSplitter);
        VpMouseDown(dlg.m_XSplitter.GetSafeHwnd(), 1, 20, VP_BUTTON_LEFT);
        EXPECT_EQ(GetCapture(), nullptr);
        VpMouseUp(dlg.m_XSplitter.GetSafeHwnd(), 1, 20, VP_BUTTON_LEFT);
        Settle();
        EXPECT_EQ(PlaceOf(dlg, dlg.m_XSplitter), before);
        EXPECT_TRUE(dlg.m_moves.empty());
        VpMouseMove(dlg.m_XSplitter.GetSafeHwnd(), 1, 30, 0);
        Settle();
        EXPECT_EQ(VpGetShownCursor(dlg.m_XSplitter.GetSafeHwnd()), LoadCursor(nullptr, IDC_SIZEWE));
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// The position timer goes on ticking while the bar is held: the playing file's time is asked.
TEST(SplitterBar, ThePositionTimerTicksDuringADrag) {
    DecoderScenario scenario(FakeVariant::All, std::nullopt);
    const std::string stFile = scenario.MakeFile("a.mpg");
    SplitterDlg dlg([&](TestVimbraDlg& base) {
        auto& dlg = static_cast<SplitterDlg&>(base);
        SetClientSize(dlg, W, H);
        ASSERT_TRUE(dlg.OpenMediaFile(stFile.c_str()));
        dlg.DoPlay();
        scenario.ClearCalls();
        // About 1.5 s of holding the bar still, long enough for two ticks of 500 ms.
        std::vector<Input> script{MoveTo(dlg, 350)};
        for (int i = 0; i < 100; ++i)
            script.push_back([](HWND) {});
        script.push_back(ReleaseAt(dlg, 350));
        Drag(dlg, script);
        int nAsked = 0;
        for (const FakeCall& call : scenario.Calls())
            nAsked += call.stEntry == "DLL_GetPlayedFileTime";
        EXPECT_GE(nAsked, 2);
        EXPECT_EQ(PlaceOf(dlg, dlg.m_XSplitter).x, 350);
        dlg.EndDialog(IDCANCEL);
    });
    dlg.m_nWatchdogMs = 15000;
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

} // namespace
