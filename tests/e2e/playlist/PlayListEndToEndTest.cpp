// The playlist with the real decoder libraries: each recording that ends opens and plays the
// next, after the last the first; a recording dropped onto the picture plays at once.
#include "ModalRun.h"
#include "ProgramFolder.h"
#include "ShownFrame.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vimbra::test;

namespace {

const std::string kSamples = VIMBRA_E2E_SAMPLES;
const std::vector<std::string> kFiles = {kSamples + "/cam 1.mpg", kSamples + "/cam 2.zlk",
                                         kSamples + "/cam 3.mpg"};

std::string Title(CWnd& wnd) {
    CString st;
    wnd.GetWindowText(st);
    return st.str();
}

TEST(PlayListEndToEnd, PlaysThroughAndAroundAgain) {
    ProgramFolder folder;
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        EndDialogAtExit endAtExit{dlg};
        ASSERT_EQ(dlg.m_Decoders.GetSize(), 2) << "the plug-ins were not found";
        for (const std::string& f : kFiles)
            ASSERT_TRUE(dlg.m_PlayList.AddFile(f.c_str(), FALSE));
        // A double-click on the first entry, as a user starts the list.
        CRect rc;
        ASSERT_TRUE(dlg.m_PlayList.m_List.GetItemRect(0, &rc, LVIR_BOUNDS));
        ASSERT_TRUE(VpMouseDoubleClick(dlg.m_PlayList.m_List.GetSafeHwnd(), rc.left + 8,
                                       rc.CenterPoint().y, VP_BUTTON_LEFT));
        ASSERT_TRUE(VpPumpUntilFn([&] { return dlg.m_nState == STATE_PLAYING; }, 5000));
        for (int iNext : {1, 2, 0}) {
            const std::string stName = kFiles[iNext].substr(kFiles[iNext].rfind('/') + 1);
            EXPECT_TRUE(VpPumpUntilFn([&] { return dlg.m_PlayList.m_iCurrent == iNext; }, 15000))
                << "the list did not move on to " << stName;
            EXPECT_EQ(Title(dlg), "Vimbra - [" + stName + "]");
            EXPECT_EQ(dlg.m_nState, STATE_PLAYING);
            // It plays from its start: an early picture is shown.
            EXPECT_TRUE(VpPumpUntilFn([&] { return ShownFrame(dlg) >= 0; }, 5000));
        }
    });
    dlg.m_nWatchdogMs = 90000;
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

TEST(PlayListEndToEnd, ARecordingDroppedOnThePicturePlays) {
    ProgramFolder folder;
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        EndDialogAtExit endAtExit{dlg};
        const char* pszDropped = kFiles[1].c_str();
        CRect rc;
        dlg.m_Video.GetClientRect(&rc);
        ASSERT_TRUE(VpDropFiles(dlg.m_Video.GetSafeHwnd(), rc.Width() / 2, rc.Height() / 2,
                                &pszDropped, 1));
        ASSERT_TRUE(VpPumpUntilFn([&] { return dlg.m_nState == STATE_PLAYING; }, 5000));
        EXPECT_EQ(Title(dlg), "Vimbra - [cam 2.zlk]");
        EXPECT_EQ(dlg.m_PlayList.m_Files.GetSize(), 1);
        EXPECT_EQ(dlg.m_PlayList.m_iCurrent, 0);
        EXPECT_TRUE(VpPumpUntilFn([&] { return ShownFrame(dlg) > 0; }, 5000))
            << "the dropped recording does not play";
    });
    dlg.m_nWatchdogMs = 30000;
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

} // namespace
