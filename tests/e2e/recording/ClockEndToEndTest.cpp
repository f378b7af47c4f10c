// The recording's clock with the real decoder libraries: the start from the zlk header and
// from the mpg's name, and the label after a pause, a seek, a step and a speed change reading the
// start plus the time of the picture shown, as its burned-in frame number tells it.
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

constexpr int64_t kFrameMs = 40; // the samples' 25 pictures a second

struct Sample {
    const char* pszName;
    const char* pszPath;
    int64_t iStartUtcMs; // the first picture's time
    const char* pszSource;
};

void PrintTo(const Sample& s, std::ostream* os) {
    *os << s.pszName;
}

// The machine in Moscow (UTC+3), so that the mpg's name, read in the machine's zone, and the
// label's local time are both fixed.
class ClockEndToEnd : public testing::TestWithParam<Sample> {
    // The zone first: the program folder comes and goes within it.
    MachineZone m_zone{kMoscow};
    ProgramFolder m_folder;
};

std::string Expected(const Sample& s, int64_t iFrame) {
    return FormatClockText(UtcMsToCivil(s.iStartUtcMs + iFrame * kFrameMs, RecorderZone{}));
}

void Command(CVimbraDlg& dlg, UINT nID) {
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
}

TEST_P(ClockEndToEnd, TheLabelIsTheStartPlusThePictureShown) {
    const Sample& s = GetParam();
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        EndDialogAtExit end{dlg};
        ASSERT_EQ(dlg.m_Decoders.GetSize(), 2) << "the plug-ins were not found";
        dlg.m_Video.MoveWindow(10, 30, 362, 290);
        ASSERT_TRUE(dlg.OpenMediaFile(s.pszPath));
        EXPECT_EQ(dlg.m_ClockLabel.GetText().str(), Expected(s, 0));
        EXPECT_NE(dlg.m_RecordingClock.TooltipText().find(s.pszSource), std::string::npos);

        dlg.DoPlay();
        ASSERT_TRUE(VpPumpUntilFn([&] { return ShownFrame(dlg) >= 10; }, 5000));
        Command(dlg, ID_BTN_PAUSE);
        Settle();
        EXPECT_EQ(dlg.m_ClockLabel.GetText().str(), Expected(s, ShownFrame(dlg)))
            << "after the pause";
        dlg.m_Slider.SetPos(5);
        dlg.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 5),
                        reinterpret_cast<LPARAM>(dlg.m_Slider.GetSafeHwnd()));
        ASSERT_TRUE(VpPumpUntilFn([&] { return ShownFrame(dlg) >= 0; }, 5000));
        const int64_t iSought = ShownFrame(dlg);
        EXPECT_EQ(iSought, 125);
        EXPECT_EQ(dlg.m_ClockLabel.GetText().str(), Expected(s, iSought)) << "after the seek";

        Command(dlg, ID_BTN_STEP_FORWARD);
        ASSERT_TRUE(VpPumpUntilFn([&] { return ShownFrame(dlg) == iSought + 1; }, 5000));
        EXPECT_EQ(dlg.m_ClockLabel.GetText().str(), Expected(s, iSought + 1)) << "after the step";

        // Paused, a speed step moves no picture: the clock stays on the one shown.
        Command(dlg, ID_BTN_SPEED_UP);
        EXPECT_EQ(dlg.m_ClockLabel.GetText().str(), Expected(s, ShownFrame(dlg)))
            << "after the speed change";
        Command(dlg, ID_BTN_SPEED_DOWN);

        Command(dlg, ID_BTN_STOP);
        EXPECT_EQ(dlg.m_ClockLabel.GetText().str(), Expected(s, 0)) << "after the stop";
        dlg.CloseMediaFile();
        EXPECT_EQ(dlg.m_ClockLabel.GetText().str(), "");
    });
    dlg.m_nWatchdogMs = 30000;
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, ClockEndToEnd,
    testing::Values(
        // The header's start is the first picture's: 11:32:05.120 UTC.
        Sample{"ZlkHeader", VIMBRA_E2E_CLOCK_ZLK, 1797766325120, "из заголовка записи"},
        // The name's 14:32:05 is Moscow's time.
        Sample{"MpgName", VIMBRA_E2E_CLOCK_MPG, 1797766325000, "из имени файла"}),
    [](const testing::TestParamInfo<Sample>& info) { return info.param.pszName; });

} // namespace
