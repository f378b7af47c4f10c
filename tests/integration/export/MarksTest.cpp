// The in and out marks in the real main window with fake decoder libraries: set by their keys
// (by place, whatever the layout types there) at the picture the library says is shown, shown
// in their items and as the slider's selection, and gone when the file closes or another opens.
#include "PlayerSteps.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace vimbra::test;

namespace {

// X11 key codes of the keys right of P, which type "х" and "ъ" on a Russian layout.
constexpr UINT kKeycodeLeftBracket = 34;
constexpr UINT kKeycodeRightBracket = 35;
constexpr UINT kRecordingPopup = 3;

// Steps that the modal loop runs one after another, each after what the one before sent has
// been dispatched by the loop itself, as a real key is (PreTranslateMessage first); the last
// ends the window.
void RunSteps(std::vector<TestVimbraDlg::Step> steps) {
    steps.push_back([](TestVimbraDlg& dlg) { dlg.EndDialog(IDCANCEL); });
    TestVimbraDlg dlg(std::move(steps));
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

struct Items {
    std::string stIn, stOut;
    bool bInEnabled = false, bOutEnabled = false;
};

// The items as the popup shows them when the user opens it.
Items RecordingItems(CVimbraDlg& dlg) {
    Items items;
    if (!VpOpenMenuBarPopup(dlg.GetSafeHwnd(), kRecordingPopup))
        return items;
    BOOL bEnabled = FALSE, bChecked = FALSE;
    VpGetPopupMenuItemState(ID_RECORDING_MARK_IN, &bEnabled, &bChecked);
    items.bInEnabled = bEnabled != FALSE;
    VpGetPopupMenuItemState(ID_RECORDING_MARK_OUT, &bEnabled, &bChecked);
    items.bOutEnabled = bEnabled != FALSE;
    CMenu* pBar = CMenu::FromHandle(::GetMenu(dlg.GetSafeHwnd()));
    CString st;
    pBar->GetMenuString(ID_RECORDING_MARK_IN, st, MF_BYCOMMAND);
    items.stIn = st.str();
    pBar->GetMenuString(ID_RECORDING_MARK_OUT, st, MF_BYCOMMAND);
    items.stOut = st.str();
    VpChoosePopupMenuItem(0);
    Settle();
    return items;
}

std::pair<int, int> Selection(CVimbraDlg& dlg) {
    int nFrom = -1, nTo = -1;
    dlg.m_Slider.GetSelection(nFrom, nTo);
    return {nFrom, nTo};
}

// Lands on the picture at iMs and presses the key; the next step sees what it did.
void PressAt(CVimbraDlg& dlg, int64_t iMs, UINT nKeycode, const char* pszText) {
    dlg.LandAt(iMs);
    dlg.m_Slider.SetFocus();
    ASSERT_TRUE(VpKeyPressKeycode(dlg.GetSafeHwnd(), nKeycode, pszText, 0));
}

struct Fixture {
    Fixture() : scenario(FakeVariant::Info, FakeVariant::Info) {
        stA = scenario.MakeFile("a.zlk");
        stB = scenario.MakeFile("b.zlk");
    }
    DecoderScenario scenario;
    std::string stA, stB;
};

// The keys of a Russian layout set the marks where the picture is; the items carry the times
// and the slider's selection spans them (seconds, the out mark's rounded up).
TEST(Marks, KeysSetThemAtThePictureShown) {
    Fixture fx;
    RunSteps({[&](TestVimbraDlg& dlg) {
                  Reach(dlg, PlayState::Paused, fx.stA);
                  EXPECT_EQ(Selection(dlg), std::make_pair(0, 0));
                  const Items before = RecordingItems(dlg);
                  EXPECT_EQ(before.stIn, "&Начало фрагмента\t[");
                  EXPECT_EQ(before.stOut, "&Конец фрагмента\t]");
                  EXPECT_TRUE(before.bInEnabled && before.bOutEnabled);
                  PressAt(dlg, 12500, kKeycodeLeftBracket, "х");
              },
              [&](TestVimbraDlg& dlg) {
                  ASSERT_TRUE(dlg.m_iMarkInMs.has_value());
                  EXPECT_EQ(*dlg.m_iMarkInMs, 12500);
                  EXPECT_FALSE(dlg.HasSpan());
                  // Only the in mark: from it to the end.
                  EXPECT_EQ(Selection(dlg), std::make_pair(12, 90));
                  PressAt(dlg, 61040, kKeycodeRightBracket, "ъ");
              },
              [&](TestVimbraDlg& dlg) {
                  EXPECT_TRUE(dlg.HasSpan());
                  EXPECT_EQ(Selection(dlg), std::make_pair(12, 62));
                  const Items set = RecordingItems(dlg);
                  EXPECT_EQ(set.stIn, "&Начало фрагмента: 00:00:12.500\t[");
                  EXPECT_EQ(set.stOut, "&Конец фрагмента: 00:01:01.040\t]");
              }});
}

// A mark set across the other drops the other, so the marks never make an empty span.
TEST(Marks, AMarkAcrossTheOtherDropsIt) {
    Fixture fx;
    RunSteps({[&](TestVimbraDlg& dlg) {
                  Reach(dlg, PlayState::Playing, fx.stA);
                  PressAt(dlg, 30000, kKeycodeLeftBracket, "[");
              },
              [&](TestVimbraDlg& dlg) { PressAt(dlg, 10000, kKeycodeRightBracket, "]"); },
              [&](TestVimbraDlg& dlg) {
                  EXPECT_FALSE(dlg.m_iMarkInMs.has_value());
                  ASSERT_TRUE(dlg.m_iMarkOutMs.has_value());
                  EXPECT_EQ(*dlg.m_iMarkOutMs, 10000);
                  EXPECT_EQ(Selection(dlg), std::make_pair(0, 10));
                  PressAt(dlg, 20000, kKeycodeLeftBracket, "[");
              },
              [&](TestVimbraDlg& dlg) {
                  EXPECT_FALSE(dlg.m_iMarkOutMs.has_value());
                  EXPECT_EQ(Selection(dlg), std::make_pair(20, 90));
                  // The same picture for both is a span of one picture.
                  PressAt(dlg, 20000, kKeycodeRightBracket, "]");
              },
              [&](TestVimbraDlg& dlg) { EXPECT_TRUE(dlg.HasSpan()); }});
}

// Opening another file and closing forget the marks and clear the selection; with nothing
// open the keys do nothing and the items are greyed.
TEST(Marks, ForgottenWhenTheFileCloses) {
    Fixture fx;
    RunSteps({[&](TestVimbraDlg& dlg) {
                  Reach(dlg, PlayState::Paused, fx.stA);
                  PressAt(dlg, 5000, kKeycodeLeftBracket, "[");
              },
              [&](TestVimbraDlg& dlg) { PressAt(dlg, 8000, kKeycodeRightBracket, "]"); },
              [&](TestVimbraDlg& dlg) {
                  ASSERT_TRUE(dlg.HasSpan());
                  ASSERT_TRUE(dlg.PlayMediaFile(fx.stB.c_str(), dlg, TRUE));
                  EXPECT_FALSE(dlg.m_iMarkInMs || dlg.m_iMarkOutMs);
                  EXPECT_EQ(Selection(dlg), std::make_pair(0, 0));
                  EXPECT_EQ(RecordingItems(dlg).stIn, "&Начало фрагмента\t[");
                  PressAt(dlg, 4000, kKeycodeLeftBracket, "[");
              },
              [&](TestVimbraDlg& dlg) {
                  ASSERT_TRUE(dlg.m_iMarkInMs.has_value());
                  ASSERT_TRUE(VpClickMenuItem(dlg.GetSafeHwnd(), ID_FILE_CLOSE_MEDIA));
              },
              [&](TestVimbraDlg& dlg) {
                  EXPECT_EQ(dlg.m_nState, STATE_CLOSED);
                  EXPECT_FALSE(dlg.m_iMarkInMs.has_value());
                  EXPECT_EQ(Selection(dlg), std::make_pair(0, 0));
                  ASSERT_TRUE(VpKeyPressKeycode(dlg.GetSafeHwnd(), kKeycodeLeftBracket, "[", 0));
              },
              [&](TestVimbraDlg& dlg) {
                  EXPECT_FALSE(dlg.m_iMarkInMs.has_value());
                  const Items closed = RecordingItems(dlg);
                  EXPECT_FALSE(closed.bInEnabled || closed.bOutEnabled);
              }});
}

} // namespace
