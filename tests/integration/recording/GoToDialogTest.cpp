// Going to a time from Ctrl+G (by the key's place, so under a Russian layout too) through the
// dialog's field and its box, in the real main window with fake decoder libraries.
#include "DialogSteps.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace vimbra::test;

namespace {

// Ctrl+G opens the dialog with the shown picture's time; OK goes there, and a text that is
// no time or a time in no recording keeps it open behind a box.
TEST(GoToDialog, OpensOnCtrlGAndClosesOnceItLanded) {
    Day day;
    bool bInsideRan = false;
    TestVimbraDlg dlg(std::vector<TestVimbraDlg::Step>{
        [&](TestVimbraDlg& dlg) {
            ASSERT_TRUE(dlg.m_PlayList.AddFile(day.stA.c_str(), TRUE));
            ASSERT_TRUE(dlg.m_PlayList.AddFile(day.stB.c_str(), FALSE));
            Reach(dlg, PlayState::Paused, day.stA);
            ASSERT_TRUE(dlg.GoToTypedTime("+00:00:12", dlg));
            day.scenario.ClearCalls();
            WhileModal(dlg, [&] {
                bInsideRan = true;
                CancelAtExit cancel{dlg.GetSafeHwnd()};
                const HWND hDlg = ShownDialog();
                ASSERT_NE(hDlg, dlg.GetSafeHwnd());
                EXPECT_EQ(WindowTextOf(hDlg), "Перейти к времени");
                EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_GOTO_TIME);
                EXPECT_EQ(ItemText(hDlg, IDC_GOTO_TIME), "20.12.2026 14:00:12.000");
                EXPECT_NE(ItemText(hDlg, IDC_GOTO_HINT).find("+00:12:31"), std::string::npos);

                MessageBoxSeen seen;
                MessageBoxes boxes(seen);
                for (const char* psz : {"14:99", "20.12.2026 14:03:00"}) {
                    SetDlgItemTextA(hDlg, IDC_GOTO_TIME, psz);
                    Click(hDlg, IDOK);
                    EXPECT_TRUE(IsWindowVisible(hDlg)) << psz;
                }
                EXPECT_EQ(seen.nShown, 2);
                EXPECT_EQ(seen.hOwner, hDlg);
                EXPECT_TRUE(Seeks(day.scenario).empty());

                SetDlgItemTextA(hDlg, IDC_GOTO_TIME, "14:06:00.200");
                Click(hDlg, IDOK);
                EXPECT_FALSE(IsWindowVisible(hDlg));
            });
            VpKeyPressEx(dlg.GetSafeHwnd(), 'G', VP_MOD_CTRL);
        },
        [&](TestVimbraDlg& dlg) {
            EndDialogAtExit end{dlg};
            // The key is dispatched while this pumps: the dialog runs inside.
            ASSERT_TRUE(VpPumpUntilFn([&] { return bInsideRan; }, 5000));
            EXPECT_EQ(Title(dlg), "Vimbra - [b.zlk]");
            EXPECT_EQ(dlg.m_PlayList.m_iCurrent, 1);
            EXPECT_EQ(dlg.m_nState, STATE_PAUSED);
            EXPECT_EQ(Seeks(day.scenario), std::vector<std::string>{"60200"});
        }});
    dlg.m_nWatchdogMs = 10000;
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// The key that types "п" on a Russian layout is Ctrl+G too; Cancel goes nowhere. Nothing open
// and nothing listed: the key does nothing.
TEST(GoToDialog, TheKeyByItsPlaceAndCancel) {
    Day day;
    int nOpened = 0;
    TestVimbraDlg dlg(std::vector<TestVimbraDlg::Step>{
        [&](TestVimbraDlg& dlg) {
            WhileModal(dlg, [&] {
                const HWND hDlg = ShownDialog();
                if (hDlg != nullptr && hDlg != dlg.GetSafeHwnd())
                    ++nOpened;
            });
            VpKeyPressKeycode(dlg.GetSafeHwnd(), 42, "п", VP_MOD_CTRL);
        },
        [&](TestVimbraDlg& dlg) {
            ASSERT_TRUE(VpPumpUntilFn([&] { return !g_inside; }, 3000));
            EXPECT_EQ(nOpened, 0);
            ASSERT_TRUE(dlg.m_PlayList.AddFile(day.stA.c_str(), TRUE));
            Reach(dlg, PlayState::Playing, day.stA);
            day.scenario.ClearCalls();
            WhileModal(dlg, [&] {
                const HWND hDlg = ShownDialog();
                ASSERT_NE(hDlg, dlg.GetSafeHwnd());
                ++nOpened;
                Click(hDlg, IDCANCEL);
                EXPECT_FALSE(IsWindowVisible(hDlg));
            });
            VpKeyPressKeycode(dlg.GetSafeHwnd(), 42, "п", VP_MOD_CTRL);
        },
        [&](TestVimbraDlg& dlg) {
            EndDialogAtExit end{dlg};
            ASSERT_TRUE(VpPumpUntilFn([&] { return nOpened == 1; }, 5000));
            EXPECT_TRUE(Seeks(day.scenario).empty());
            EXPECT_EQ(dlg.m_nState, STATE_PLAYING);
        }});
    dlg.m_nWatchdogMs = 10000;
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

} // namespace
