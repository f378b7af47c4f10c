// Going to a time with the real decoder libraries: the picture landed on, read from its
// burned-in frame number, within a recording from each state and in the next recording of
// the playlist, which opens as a double-click opens it.
#include "ModalRun.h"
#include "MachineZone.h"
#include "ProgramFolder.h"
#include "ShownFrame.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

using namespace vimbra::test;

namespace {

// The machine in Moscow (UTC+3): cam3.zlk starts 20.12.2026 14:32:05.120 by its header,
// cam3_next.zlk 14:32:30.000, the mpg 14:32:05 by its name; 10 s each at 25 pictures a second.
class GoToEndToEnd : public testing::Test {
    // The zone first: the program folder comes and goes within it.
    MachineZone m_zone{kMoscow};
    ProgramFolder m_folder;
};

void Command(CVimbraDlg& dlg, UINT nID) {
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
}

bool Shows(CVimbraDlg& dlg, int64_t iFrame) {
    return VpPumpUntilFn([&] { return ShownFrame(dlg) == iFrame; }, 5000);
}

void RunWindow(const TestVimbraDlg::Step& step) {
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        EndDialogAtExit end{dlg};
        ASSERT_EQ(dlg.m_Decoders.GetSize(), 2) << "the plug-ins were not found";
        dlg.m_Video.MoveWindow(10, 30, 362, 290);
        step(dlg);
    });
    dlg.m_nWatchdogMs = 30000;
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// Each time lands on the picture at or before it: 14:32:09.130 is 4.010 s in, picture 100.
TEST_F(GoToEndToEnd, LandsOnThePictureWithinTheRecording) {
    for (const char* pszPath : {VIMBRA_E2E_CLOCK_ZLK, VIMBRA_E2E_CLOCK_MPG}) {
        SCOPED_TRACE(pszPath);
        const int64_t iOffsetMs = std::string(pszPath).ends_with(".zlk") ? 120 : 0;
        RunWindow([&](TestVimbraDlg& dlg) {
            ASSERT_TRUE(dlg.m_PlayList.AddFile(pszPath, TRUE));
            ASSERT_TRUE(dlg.OpenMediaFile(pszPath));
            // Stopped: ends paused on it.
            const std::string stAt = iOffsetMs ? "20.12.2026 14:32:09.130" : "14:32:09.010";
            ASSERT_TRUE(dlg.GoToTypedTime(stAt.c_str(), dlg));
            EXPECT_TRUE(Shows(dlg, 100));
            EXPECT_EQ(dlg.m_nState, STATE_PAUSED);
            // Paused, by position.
            ASSERT_TRUE(dlg.GoToTypedTime("+00:00:07.999", dlg));
            EXPECT_TRUE(Shows(dlg, 199));
            EXPECT_EQ(dlg.m_ClockLabel.GetText().str(),
                      FormatClockText(UtcMsToCivil(1797766325000 + iOffsetMs + 199 * 40, {})));
            // Playing plays on from the picture.
            Command(dlg, ID_BTN_PLAY);
            ASSERT_TRUE(dlg.GoToTypedTime("+00:00:02", dlg));
            EXPECT_EQ(dlg.m_nState, STATE_PLAYING);
            ASSERT_TRUE(VpPumpUntilFn(
                [&] {
                    const int64_t i = ShownFrame(dlg);
                    return i > 50 && i < 150;
                },
                5000));
        });
    }
}

// A time in the next recording of the list opens it and lands there.
TEST_F(GoToEndToEnd, OpensTheNextRecording) {
    RunWindow([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(dlg.m_PlayList.AddFile(VIMBRA_E2E_CLOCK_ZLK, TRUE));
        ASSERT_TRUE(dlg.m_PlayList.AddFile(VIMBRA_E2E_NEXT_ZLK, FALSE));
        ASSERT_TRUE(dlg.OpenMediaFile(VIMBRA_E2E_CLOCK_ZLK));
        dlg.DoPlay();
        Command(dlg, ID_BTN_PAUSE);
        ASSERT_TRUE(dlg.GoToTypedTime("20.12.2026 14:32:33.000", dlg));
        EXPECT_EQ(dlg.m_PlayList.m_iCurrent, 1);
        EXPECT_TRUE(Shows(dlg, 75));
        EXPECT_EQ(dlg.m_nState, STATE_PAUSED);
        EXPECT_EQ(dlg.m_ClockLabel.GetText().str(), "20.12.2026 14:32:33.000");
    });
}

} // namespace
