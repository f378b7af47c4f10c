// The button bar: its items, images, initial looks and tooltips, clicks that reach the
// player, and the video window's repaints handed to the library.
#include "PlayerSteps.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vimbra::test;

namespace {

// One expected slot of the bar, read in one of two ways: with nID 0 it is a separator and pszTip
// stays null, otherwise iImage is an index into the bar's image list.
struct Item {
    UINT nID;   // 0: separator
    int iImage; // a separator's width
    const char* pszTip;
};

// Rows stand in bar order, since row i is compared with the button at index i. Ten are commands
// and four are separators; the tooltip count below relies on the ten. Sound has -1 as a
// placeholder because its image depends on the test parameter and is worked out in the loop.
const Item kItems[] = {
    {1001, 0, "Воспроизведение"},
    {1002, 1, "Пауза"},
    {1003, 2, "Стоп"},
    {0, 2, nullptr},
    {1004, 3, "Уменьшить скорость"},
    {1005, 4, "Увеличить скорость"},
    {0, 4, nullptr},
    {1006, 5, "Кадр назад"},
    {1007, 6, "Кадр вперёд"},
    {0, 6, nullptr},
    {1010, 7, "Сохранить кадр"},
    {1011, 8, "Распечатать кадр"},
    {0, 8, nullptr},
    {1014, -1, "Звук"},
};

// The parameter is the sound setting the window starts with, true for on.
class ButtonBarItems : public testing::TestWithParam<bool> {};

// No file is opened here, so the looks checked are those of a freshly made bar. The lambda runs
// inside Run(), after m_bSound has been set further down, and its EndDialog gives Run() the
// IDCANCEL it returns.
TEST_P(ButtonBarItems, FourteenItemsDisabledWithTheirImagesAndTooltips) {
    const bool bSound = GetParam();
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        CToolBarCtrl& bar = dlg.m_ToolBar.GetToolBarCtrl();
        ASSERT_NE(dlg.m_ToolBar.GetSafeHwnd(), nullptr);
        EXPECT_EQ(dlg.m_ToolBar.GetDlgCtrlID(), AFX_IDW_TOOLBAR);
        EXPECT_EQ(dlg.m_ToolBar.GetParent(), &dlg);
        EXPECT_TRUE(dlg.m_ToolBar.GetStyle() & TBSTYLE_FLAT);
        EXPECT_TRUE(dlg.m_ToolBar.GetStyle() & TBSTYLE_TRANSPARENT);
        // Masked to the three flags of interest, so other bits of the bar style may change without
        // failing the test.
        EXPECT_EQ(dlg.m_ToolBar.GetBarStyle() & (CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_FIXED),
                  static_cast<DWORD>(CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_FIXED));
        ASSERT_NE(bar.GetImageList(), nullptr);
        EXPECT_EQ(bar.GetImageList()->GetImageCount(), 11);

        // Fatal on a mismatch, because the loop pairs buttons with rows by index and one extra or
        // lacking button would shift the later pairs.
        ASSERT_EQ(bar.GetButtonCount(), VP_COUNT(kItems));
        for (int i = 0; i < VP_COUNT(kItems); ++i) {
            const Item& item = kItems[i];
            SCOPED_TRACE(i);
            TBBUTTON button{};
            ASSERT_TRUE(bar.GetButton(i, &button));
            if (item.nID == 0) {
                EXPECT_EQ(button.fsStyle & BTNS_SEP, BTNS_SEP);
                // For a separator the toolbar control keeps a width in iBitmap instead of an image
                // index. The item's rectangle is checked as well, so the width must hold in the
                // layout and not just in the stored data.
                EXPECT_EQ(button.iBitmap, item.iImage) << "separator width";
                CRect rc;
                bar.GetItemRect(i, &rc);
                EXPECT_EQ(rc.Width(), item.iImage);
                continue;
            }
            EXPECT_EQ(button.idCommand, static_cast<int>(item.nID));
            // BTNS_CHECK must be off for the sound button too: its pressed look is a state the
            // program sets, not a toggle the control makes by itself on a click.
            EXPECT_EQ(button.fsStyle & (BTNS_SEP | BTNS_CHECK), 0);
            EXPECT_FALSE(ButtonEnabled(dlg, item.nID));
            // Sound on takes image 9 and sound off image 10, the last of the 11 in the list.
            const int iImage = item.nID == ID_BTN_SOUND ? (bSound ? 9 : 10) : item.iImage;
            EXPECT_EQ(button.iBitmap, iImage);
            // Pressed means muted: with bSound false the sound button is checked and shows image
            // 10, with true it is unchecked and shows image 9. The other nine start unchecked
            // either way.
            EXPECT_EQ(ButtonChecked(dlg, item.nID), item.nID == ID_BTN_SOUND && !bSound);

            CString stTip;
            // The tip is looked up by the toolbar window and the command ID, so each tool has to
            // be registered under that pair.
            dlg.m_ToolTip.GetText(stTip, &dlg.m_ToolBar, item.nID);
            EXPECT_EQ(stTip.str(), item.pszTip);
        }
        // One tool for each command button; the four separators have none.
        EXPECT_EQ(dlg.m_ToolTip.GetToolCount(), 10);
        EXPECT_EQ(bar.GetToolTips(), &dlg.m_ToolTip);
        dlg.EndDialog(IDCANCEL);
    });
    dlg.m_bSound = bSound; // as the stored settings would have it before the bar is made
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(StoredSound, ButtonBarItems, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "On" : "Off";
                         });

// Hovering shows the button's tooltip; a click on an enabled button plays.
TEST(ButtonBarInput, HoverShowsTheTooltipAndAClickPlays) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFile = scenario.MakeFile("a.zlk");
    // Filled in the first step, and rcPlay is read again in the second, so they live outside the
    // steps, which capture them by reference.
    CRect rcSlower, rcPlay;
    TestVimbraDlg dlg(std::vector<TestVimbraDlg::Step>{
        [&](TestVimbraDlg& dlg) {
            // The buttons are disabled until a file is open, and a click on a disabled one would
            // not play.
            ASSERT_TRUE(dlg.OpenMediaFile(stFile.c_str()));
            dlg.m_ToolBar.MoveWindow(10, 200, 300, 24);
            CToolBarCtrl& bar = dlg.m_ToolBar.GetToolBarCtrl();
            // Taken after the bar is placed. The rectangles are in the toolbar's client
            // coordinates, which is why the mouse calls below are given the toolbar's handle and
            // not the dialog's.
            bar.GetRect(ID_BTN_SPEED_DOWN, &rcSlower);
            bar.GetRect(ID_BTN_PLAY, &rcPlay);
            ASSERT_TRUE(VpMouseMove(dlg.m_ToolBar.GetSafeHwnd(), rcSlower.CenterPoint().x,
                                    rcSlower.CenterPoint().y, 0));
        },
        [&](TestVimbraDlg& dlg) {
            char sz[128] = {};
            // A tooltip comes up only after the pointer has rested for a while, so messages are
            // pumped until some text is shown, for 3 seconds at most. The successful poll leaves
            // that text in sz.
            EXPECT_TRUE(VpPumpUntilFn([&] { return VpGetShownToolTip(sz, sizeof sz) > 0; }, 3000));
            EXPECT_STREQ(sz, "Уменьшить скорость");
            // Drops the calls made by opening, so that the single Play expected in the next step
            // can come only from the click.
            scenario.ClearCalls();
            ASSERT_TRUE(VpMouseClick(dlg.m_ToolBar.GetSafeHwnd(), rcPlay.CenterPoint().x,
                                     rcPlay.CenterPoint().y, VP_BUTTON_LEFT));
        },
        [&](TestVimbraDlg& dlg) {
            Settle();
            EXPECT_EQ(FakeCallNames(scenario.Calls()), std::vector<std::string>{"Play"});
            EXPECT_EQ(dlg.m_nState, STATE_PLAYING);
            EXPECT_EQ(PressedTransport(dlg), std::vector<UINT>{ID_BTN_PLAY});
            dlg.EndDialog(IDCANCEL);
        }});
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// ---- Repaints of the picture ----------------------------------------------------------------

class VideoRepaint : public testing::TestWithParam<PlayState> {};

TEST_P(VideoRepaint, ReachesTheLibraryOnlyWhilePlayingOrPaused) {
    const PlayState setup = GetParam();
    // Closed and Stopped share the other branch: an open file alone is not enough for a refresh.
    const bool bRefreshes = setup == PlayState::Playing || setup == PlayState::Paused;
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFile = scenario.MakeFile("a.zlk");
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        Reach(dlg, setup, stFile);
        Settle();
        // Reaching the state makes library calls and may cause repaints of its own; they are
        // settled and dropped first, so what is recorded next belongs to the forced repaint.
        scenario.ClearCalls();
        dlg.m_Video.Invalidate(TRUE);
        // Invalidate only marks the window, while UpdateWindow has WM_PAINT handled before it
        // returns. The calls can therefore be read on the next line without pumping messages.
        dlg.m_Video.UpdateWindow();
        const std::vector<FakeCall> calls = scenario.Calls();
        if (bRefreshes) {
            CRect rcMain;
            // The rectangle handed over is the main window's client area, although the window
            // being repainted is the video one.
            dlg.GetClientRect(&rcMain);
            ExpectCalls(calls,
                        {"DLL_Refresh_Rec video=$video tag=0,1 main_rect=" +
                         std::to_string(rcMain.left) + "," + std::to_string(rcMain.top) + "," +
                         std::to_string(rcMain.right) + "," + std::to_string(rcMain.bottom)},
                        dlg.m_Video.GetSafeHwnd());
        } else {
            // Stricter than a missing refresh: the repaint may make no library call of any kind.
            EXPECT_TRUE(calls.empty());
        }
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(States, VideoRepaint,
                         testing::Values(PlayState::Closed, PlayState::Stopped, PlayState::Playing,
                                         PlayState::Paused),
                         [](const testing::TestParamInfo<PlayState>& info) {
                             return SetupName(info.param);
                         });

} // namespace
