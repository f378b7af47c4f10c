// A short recording named on the command line, quoted since its name has a blank, opens and
// plays at start-up through the real decoder library, and when it has played to its end the
// player stands stopped at the beginning: the library reports the end to the video window,
// which passes it on to the main window.
#include "ModalRun.h"
#include "ProgramFolder.h"
#include "ShownFrame.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace vimbra::test;

namespace {

struct Recording {
    const char* pszName;
    const char* pszPath;
};

void PrintTo(const Recording& r, std::ostream* os) {
    *os << r.pszName;
}

class PlayEndEndToEnd : public testing::TestWithParam<Recording> {
protected:
    void SetUp() override { m_start = std::make_unique<CommandLineRecording>(GetParam().pszPath); }
    void TearDown() override { m_start.reset(); }
    std::unique_ptr<CommandLineRecording> m_start;
};

TEST_P(PlayEndEndToEnd, PlaysToTheEndAndStandsStopped) {
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        EndDialogAtExit endAtExit{dlg};
        ASSERT_EQ(dlg.m_Decoders.GetSize(), 2) << "the plug-ins were not found";
        ASSERT_EQ(dlg.m_nState, STATE_PLAYING) << "the command-line file did not start";
        EXPECT_EQ(dlg.m_iFileLength, 2);
        // It really plays: the slider moves on.
        EXPECT_TRUE(VpPumpUntilFn([&] { return dlg.m_Slider.GetPos() >= 1; }, 10000));

        ASSERT_TRUE(VpPumpUntilFn([&] { return dlg.m_nState != STATE_PLAYING; }, 15000))
            << "the end of the recording never stopped the player";
        EXPECT_EQ(dlg.m_nState, STATE_STOPPED);
        EXPECT_EQ(dlg.m_StateLabel.GetText().str(), "Стоп");
        EXPECT_EQ(dlg.m_Slider.GetPos(), 0);
        EXPECT_EQ(dlg.m_TimeLabel.GetText().str(), "00:00:00/00:00:02");
        // It stays stopped: no tick moves the slider on.
        VpPumpUntilFn([] { return false; }, 1200);
        EXPECT_EQ(dlg.m_Slider.GetPos(), 0);
        EXPECT_EQ(dlg.m_nState, STATE_STOPPED);
        EXPECT_TRUE(VpPumpUntilFn([&] { return ShownFrame(dlg) == 0; }, 5000))
            << "the picture is not back at the first frame, it shows " << ShownFrame(dlg);
    });
    dlg.m_nWatchdogMs = 60000;
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Recordings, PlayEndEndToEnd,
                         testing::Values(Recording{"mpg", VIMBRA_E2E_SHORT_MPG},
                                         Recording{"zlk", VIMBRA_E2E_SHORT_ZLK}),
                         [](const testing::TestParamInfo<Recording>& info) {
                             return info.param.pszName;
                         });

} // namespace
