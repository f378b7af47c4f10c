// The playlist pane as a user meets it: the current entry, the cycle at the end of each
// recording, the double-click, removing entries and the context menu.
#include "PlayListSteps.h"
#include "PlayerSteps.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vimbra::test;

namespace {

// The colour the list asks for an item's text, through its own custom-draw notification.
COLORREF ItemTextColour(CVimbraDlg& dlg, int iItem) {
    // One structure serves both drawing stages. Zeroing it first keeps the fields that are not set
    // below from holding garbage.
    NMLVCUSTOMDRAW draw{};
    // A list control sends its notifications to its parent, so the message goes to the pane and
    // the header names the list as the sender.
    draw.nmcd.hdr.hwndFrom = dlg.m_PlayList.m_List.GetSafeHwnd();
    draw.nmcd.hdr.idFrom = IDC_PLAYLIST;
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.dwDrawStage = CDDS_PREPAINT;
    // A list reports single items only if the answer to the first stage is CDRF_NOTIFYITEMDRAW.
    // With any other answer the item colours would never be asked for in real painting, even if
    // the second stage worked.
    const LRESULT lPre =
        dlg.m_PlayList.SendMessage(WM_NOTIFY, IDC_PLAYLIST, reinterpret_cast<LPARAM>(&draw));
    EXPECT_EQ(lPre, CDRF_NOTIFYITEMDRAW);
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    // At the item stage dwItemSpec carries the row index, from which the pane can tell whether
    // this is the current entry.
    draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(iItem);
    // A marker colour: if the handler leaves the text colour alone, it comes back unchanged and
    // compares equal to kUntouched.
    draw.clrText = RGB(1, 2, 3);
    const LRESULT lItem =
        dlg.m_PlayList.SendMessage(WM_NOTIFY, IDC_PLAYLIST, reinterpret_cast<LPARAM>(&draw));
    EXPECT_EQ(lItem, CDRF_DODEFAULT);
    return draw.clrText;
}

// The text colour that marks the current entry.
constexpr COLORREF kRed = RGB(255, 0, 0);
// Must stay the same value that ItemTextColour puts in before asking, or the checks for unmarked
// rows lose their meaning.
constexpr COLORREF kUntouched = RGB(1, 2, 3);

TEST(PlayListCycle, EachEndPlaysTheNextAndTheLastWrapsToTheFirst) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    // With the .zlk file in the middle, the three moves of the cycle go from .zlk to .mpg, from
    // .mpg to .mpg, and from .mpg to .zlk.
    const std::vector<std::string> files = {scenario.MakeFile("a.mpg"), scenario.MakeFile("b.zlk"),
                                            scenario.MakeFile("c.mpg")};
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        for (const std::string& f : files)
            ASSERT_TRUE(dlg.m_PlayList.AddFile(f.c_str(), FALSE));
        // The path is already listed, so this adds no second entry and only makes index 1 current.
        // The wrap from 2 to 0 below depends on there being exactly three entries.
        ASSERT_TRUE(dlg.m_PlayList.AddFile(files[1].c_str(), TRUE));
        ASSERT_TRUE(OpenAndPlay(dlg, files[1]));
        EXPECT_EQ(ItemTextColour(dlg, 1), kRed);
        EXPECT_EQ(ItemTextColour(dlg, 2), kUntouched);
        for (int iExpected : {2, 0, 1}) {
            // Cleared on each round, so Opened must hold exactly the one file this end started.
            scenario.ClearCalls();
            // SendMessage returns only after the message is handled, so the results can be checked
            // right away.
            dlg.SendMessage(WM_PLAY_END);
            EXPECT_EQ(dlg.m_PlayList.m_iCurrent, iExpected);
            EXPECT_EQ(Opened(scenario), std::vector<std::string>{files[iExpected]});
            EXPECT_EQ(dlg.m_nState, STATE_PLAYING);
            EXPECT_EQ(ItemTextColour(dlg, iExpected), kRed);
            // Adding 2 modulo 3 gives the entry before the expected one: for 2 it is 1, for 0 it
            // is 2, for 1 it is 0. That entry was current until now and must have lost its red.
            EXPECT_EQ(ItemTextColour(dlg, (iExpected + 2) % 3), kUntouched);
        }
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// With fewer than two entries the end of a recording leaves the player stopped.
TEST(PlayListCycle, OneOrNoEntryStaysStopped) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFile = scenario.MakeFile("a.mpg");
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        // The first round plays a file that is not listed at all, the second plays the only entry.
        for (bool bListed : {false, true}) {
            dlg.m_PlayList.ClearList();
            if (bListed) {
                ASSERT_TRUE(dlg.m_PlayList.AddFile(stFile.c_str(), TRUE));
            }
            ASSERT_TRUE(OpenAndPlay(dlg, stFile));
            scenario.ClearCalls();
            dlg.SendMessage(WM_PLAY_END);
            // A single entry is not started again: wrapping from the last to the first applies
            // only from two entries up.
            EXPECT_TRUE(Opened(scenario).empty());
            EXPECT_EQ(dlg.m_nState, STATE_STOPPED);
            // Closes the stopped file so that the second round does not start with it still open.
            dlg.CloseMediaFile();
        }
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// One selection to remove from five entries. All indices in selected and kept refer to the list
// before the removal.
struct DeleteCase {
    const char* pszName;
    std::vector<int> selected;
    // Index in the shortened list, or -1 when the current entry itself was removed.
    int iCurrentAfter;
    std::vector<int> kept; // original indices left, in order
};

void PrintTo(const DeleteCase& c, std::ostream* os) {
    *os << c.pszName;
}

class DeleteSelected : public testing::TestWithParam<DeleteCase> {};

// Five entries, the fourth current and playing: removing entries keeps the current file
// current (or none when it goes), and never touches playback.
TEST_P(DeleteSelected, KeepsTheCurrentFileAndPlayback) {
    const DeleteCase& c = GetParam();
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    std::vector<std::string> files;
    for (const char* psz : {"0.mpg", "1.mpg", "2.mpg", "3.mpg", "4.mpg"})
        files.push_back(scenario.MakeFile(psz));
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        for (const std::string& f : files)
            ASSERT_TRUE(dlg.m_PlayList.AddFile(f.c_str(), FALSE));
        // Adding a listed file again with TRUE only moves the current mark, here to index 3; the
        // list still has five entries.
        ASSERT_TRUE(dlg.m_PlayList.AddFile(files[3].c_str(), TRUE));
        ASSERT_TRUE(OpenAndPlay(dlg, files[3]));
        // Drops the calls made by opening and playing, so any call found later comes from the
        // removal.
        scenario.ClearCalls();
        Select(dlg, c.selected);
        dlg.m_PlayList.DeleteSelected();
        std::vector<std::string> expected;
        for (int i : c.kept)
            expected.push_back(files[i]);
        EXPECT_EQ(Listed(dlg), expected);
        // The index shifts down by the number of entries removed before it: removing 1 and 2 turns
        // current 3 into 1, while removing 4 leaves it at 3.
        EXPECT_EQ(dlg.m_PlayList.m_iCurrent, c.iCurrentAfter);
        // The selection goes with the removed rows and must not pass to a neighbour, which a
        // second removal would then delete.
        EXPECT_EQ(dlg.m_PlayList.m_List.GetSelectedCount(), 0u);
        EXPECT_TRUE(scenario.Calls().empty()) << "playback was touched";
        EXPECT_EQ(dlg.m_nState, STATE_PLAYING);
        // After the current entry went, the next end plays the first entry.
        if (c.iCurrentAfter < 0 && c.kept.size() >= 2) {
            // With no current entry the index is -1, so the step to the next one lands on 0. The
            // "Everything" case skips this, as nothing is left to play.
            dlg.SendMessage(WM_PLAY_END);
            EXPECT_EQ(dlg.m_PlayList.m_iCurrent, 0);
            EXPECT_EQ(Opened(scenario), std::vector<std::string>{files[0]});
        }
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// The selections lie before, on and after the current entry, then cover all entries and none; the
// last must change nothing.
INSTANTIATE_TEST_SUITE_P(Cases, DeleteSelected,
                         testing::Values(DeleteCase{"BeforeTheCurrent", {1, 2}, 1, {0, 3, 4}},
                                         DeleteCase{"TheCurrentItself", {3}, -1, {0, 1, 2, 4}},
                                         DeleteCase{"AfterTheCurrent", {4}, 3, {0, 1, 2, 3}},
                                         DeleteCase{"Everything", {0, 1, 2, 3, 4}, -1, {}},
                                         DeleteCase{"NothingSelected", {}, 3, {0, 1, 2, 3, 4}}),
                         [](const testing::TestParamInfo<DeleteCase>& info) {
                             // GoogleTest builds the test's name from this, so case names must be
                             // unique and made of letters, digits or underscores.
                             return info.param.pszName;
                         });

// The zelkor fake refuses every file: a .zlk entry fails to open.
TEST(PlayListFailures, ADoubleClickThatFailsKeepsTheMarkAndTheOpenFileIsClosed) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::FileOpenFails);
    const std::string stGood = scenario.MakeFile("a.mpg");
    const std::string stBroken = scenario.MakeFile("b.zlk");
    MessageBoxSeen seen;
    // Declared after seen, which it is given, and therefore destroyed before it.
    MessageBoxes boxes(seen);
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(dlg.m_PlayList.AddFile(stGood.c_str(), TRUE));
        ASSERT_TRUE(dlg.m_PlayList.AddFile(stBroken.c_str(), FALSE));
        ASSERT_TRUE(OpenAndPlay(dlg, stGood));
        // The selection and the notification's iItem both name row 1, as they would after a real
        // double-click.
        Select(dlg, {1});
        NMITEMACTIVATE click{};
        click.hdr = {dlg.m_PlayList.m_List.GetSafeHwnd(), IDC_PLAYLIST, (UINT)NM_DBLCLK};
        click.iItem = 1;
        // Sent to the pane directly, so the failed opening and its message box are over when the
        // call returns.
        dlg.m_PlayList.SendMessage(WM_NOTIFY, IDC_PLAYLIST, reinterpret_cast<LPARAM>(&click));
        EXPECT_EQ(seen.nShown, 1);
        EXPECT_EQ(seen.stText, "Не удалось открыть файл");
        EXPECT_EQ(seen.stCaption, "Ошибка");
        EXPECT_EQ(seen.nType & MB_ICONMASK, (UINT)MB_ICONWARNING);
        EXPECT_EQ(seen.hOwner, dlg.m_PlayList.GetSafeHwnd());
        // A double-click moves the mark only when the file opens, so it stays on 0. The file that
        // was playing is closed all the same, which leaves a marked entry with nothing open.
        EXPECT_EQ(dlg.m_PlayList.m_iCurrent, 0);
        EXPECT_EQ(dlg.m_nState, STATE_CLOSED);

        // The next end of a recording moves on to the entry that fails: it is current then,
        // and nothing plays.
        seen.nShown = 0;
        // The mark is still on entry 0, so after this the end of the recording leads to entry 1,
        // the one that fails.
        ASSERT_TRUE(OpenAndPlay(dlg, stGood));
        dlg.SendMessage(WM_PLAY_END);
        EXPECT_EQ(seen.nShown, 1);
        // Unlike the double-click, the end of a recording moves the mark even though the file then
        // fails to open.
        EXPECT_EQ(dlg.m_PlayList.m_iCurrent, 1);
        EXPECT_EQ(dlg.m_nState, STATE_CLOSED);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// Nothing is open at the start, so the one open recorded comes from the double-click. It goes
// through real mouse input, where the failure test above sends the notification itself.
TEST(PlayListDoubleClick, PlaysTheEntryAndMovesTheMark) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stA = scenario.MakeFile("a.mpg");
    const std::string stB = scenario.MakeFile("b.zlk");
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(dlg.m_PlayList.AddFile(stA.c_str(), TRUE));
        ASSERT_TRUE(dlg.m_PlayList.AddFile(stB.c_str(), FALSE));
        scenario.ClearCalls();
        // A real double-click on the second row.
        CListCtrl& list = dlg.m_PlayList.m_List;
        CRect rcItem;
        // The row's rectangle is in the list's client coordinates, which is why the click is
        // addressed to the list window and not to the pane.
        ASSERT_TRUE(list.GetItemRect(1, &rcItem, LVIR_BOUNDS));
        ASSERT_TRUE(VpMouseDoubleClick(list.GetSafeHwnd(), rcItem.left + 5, rcItem.CenterPoint().y,
                                       VP_BUTTON_LEFT));
        Settle();
        EXPECT_EQ(Opened(scenario), std::vector<std::string>{stB});
        EXPECT_EQ(dlg.m_nState, STATE_PLAYING);
        EXPECT_EQ(dlg.m_PlayList.m_iCurrent, 1);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// An end report still queued when its file closes must not stop the file opened next.
TEST(PlayListCycle, AnEndReportOfAClosedFileDoesNotStopTheNextOne) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stA = scenario.MakeFile("a.mpg");
    const std::string stB = scenario.MakeFile("b.mpg");
    // The work is split into two steps so that the messages queued in the first can be delivered
    // before the second checks the result.
    TestVimbraDlg dlg(std::vector<TestVimbraDlg::Step>{
        [&](TestVimbraDlg& dlg) {
            ASSERT_TRUE(dlg.m_PlayList.AddFile(stA.c_str(), TRUE));
            ASSERT_TRUE(dlg.m_PlayList.AddFile(stB.c_str(), FALSE));
            ASSERT_TRUE(OpenAndPlay(dlg, stA));
            // As a library posts it from its own thread, just before FileClose returns.
            dlg.m_Video.PostMessage(WM_PLAY_END);
            // Posted to the main window as well, so a stale report is tried on both windows.
            // Posting only queues it, while a sent one would be handled before the file is closed.
            dlg.PostMessage(WM_PLAY_END);
            dlg.CloseMediaFile();
            ASSERT_TRUE(dlg.OpenMediaFile(stB.c_str()));
            dlg.DoPlay();
        },
        [&](TestVimbraDlg& dlg) {
            Settle();
            EXPECT_EQ(dlg.m_nState, STATE_PLAYING);
            // The state alone is not enough: had the stale report moved the list on to another
            // entry, the player would be playing too.
            EXPECT_EQ(Title(dlg), "Vimbra - [b.mpg]");
            dlg.EndDialog(IDCANCEL);
        }});
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// One menu command tried on a list of nFiles entries; bEnabled tells whether it can be chosen.
struct MenuCase {
    const char* pszName;
    int nFiles;
    std::vector<int> selected;
    UINT nCommand;
    bool bEnabled;
};

void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.pszName;
}

class ContextMenu : public testing::TestWithParam<MenuCase> {};

// Removing needs a selection and clearing a non-empty list; the others are always offered.
TEST_P(ContextMenu, GreysWhatCannotApply) {
    const MenuCase& c = GetParam();
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        for (int i = 0; i < c.nFiles; ++i)
            ASSERT_TRUE(dlg.m_PlayList.AddFile(
                scenario.MakeFile(std::to_string(i) + ".mpg").c_str(), FALSE));
        Select(dlg, c.selected);
        // A right click on a row can change the selection, so it goes to a row that is already
        // selected. Without a selection, -1 clicks below the last row, where no entry can become
        // selected.
        const int iAt = c.selected.empty() ? -1 : c.selected.front();
        EXPECT_EQ(RightClickAndChoose(dlg, iAt, c.nCommand), c.bEnabled);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// Remove is tried on an empty list, without a selection and with one; clear on an empty and a
// filled list; close needs neither entries nor a selection.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContextMenu,
    testing::Values(MenuCase{"EmptyRemove", 0, {}, ID_PLAYLIST_REMOVE, false},
                    MenuCase{"EmptyClear", 0, {}, ID_PLAYLIST_CLEAR, false},
                    MenuCase{"NoSelectionRemove", 2, {}, ID_PLAYLIST_REMOVE, false},
                    MenuCase{"NoSelectionClear", 2, {}, ID_PLAYLIST_CLEAR, true},
                    MenuCase{"SelectedRemove", 2, {1}, ID_PLAYLIST_REMOVE, true},
                    MenuCase{"EmptyClose", 0, {}, ID_PLAYLIST_CLOSE, true}),
    [](const testing::TestParamInfo<MenuCase>& info) { return info.param.pszName; });

// The menu's commands do what they say: remove the selection, clear, hide the pane.
TEST(ContextMenuCommands, RemoveClearAndClose) {
    // The order matters: remove and clear need entries, and close comes last because the hidden
    // pane can no longer be right-clicked.
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        for (const char* psz : {"a.mpg", "b.mpg", "c.mpg"})
            ASSERT_TRUE(dlg.m_PlayList.AddFile(scenario.MakeFile(psz).c_str(), FALSE));
        Select(dlg, {1});
        ASSERT_TRUE(RightClickAndChoose(dlg, 1, ID_PLAYLIST_REMOVE));
        EXPECT_EQ(Listed(dlg),
                  (std::vector<std::string>{scenario.Path("a.mpg"), scenario.Path("c.mpg")}));
        ASSERT_TRUE(RightClickAndChoose(dlg, 0, ID_PLAYLIST_CLEAR));
        EXPECT_TRUE(Listed(dlg).empty());
        // Checked first, so that the pane being hidden afterwards is known to come from the
        // command.
        ASSERT_TRUE(dlg.m_PlayList.IsWindowVisible());
        // The list is empty by now, so there is no row to click. RightClickAndChoose then uses the
        // rectangle from 0,2 to 40,6 and clicks at 8,4.
        ASSERT_TRUE(RightClickAndChoose(dlg, -1, ID_PLAYLIST_CLOSE));
        EXPECT_FALSE(dlg.m_PlayList.IsWindowVisible());
        // The pane's own flag must follow the window, not just its visibility.
        EXPECT_FALSE(dlg.m_PlayList.m_bShowPlayList);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

} // namespace
