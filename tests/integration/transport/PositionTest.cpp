// The position timer and the slider: what a tick shows, what moving the slider seeks, and
// when the timer runs.
#include "PlayerSteps.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vimbra::test;

namespace {

// Length and played time are strings because they are handed over as environment variables. The
// expected clock text is the played time, then the length.
struct TickCase {
    const char* pszName;
    const char* pszLengthSec;
    const char* pszPlayedMs;
    int iSlider;
    const char* pszTime;
};

void PrintTo(const TickCase& c, std::ostream* os) {
    *os << c.pszName;
}

class PositionTick : public testing::TestWithParam<TickCase> {};

TEST_P(PositionTick, MovesTheSliderAndTheClockInWholeSeconds) {
    const TickCase& c = GetParam();
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFile = scenario.MakeFile("a.zlk");
    // Both values are in place before the dialog runs, since the file's length is asked for on
    // opening and the played time on a tick.
    setenv("VIMBRA_FAKE_LENGTH_SEC", c.pszLengthSec, 1);
    setenv("VIMBRA_FAKE_PLAYED_MS", c.pszPlayedMs, 1);
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(OpenAndPlay(dlg, stFile));
        // Drops the calls made by opening and playing, so that the tick's single query is all that
        // remains to compare.
        scenario.ClearCalls();
        Tick(dlg);
        ExpectCalls(scenario.Calls(), {"DLL_GetPlayedFileTime tag=0,1"}, nullptr);
        EXPECT_EQ(dlg.m_Slider.GetPos(), c.iSlider);
        EXPECT_EQ(dlg.m_TimeLabel.GetText().str(), c.pszTime);
        EXPECT_TRUE(TimerRunning(dlg));
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
    // The environment belongs to the whole process, so values left behind would change the length
    // and played time seen by later tests.
    unsetenv("VIMBRA_FAKE_LENGTH_SEC");
    unsetenv("VIMBRA_FAKE_PLAYED_MS");
}

// Milliseconds are cut to whole seconds, not rounded: 1999 gives 1. 3725000 ms is 3725 s, or 1 h 2
// min 5 s. The hours field grows beyond two digits when needed, as 360000 s is 100 h. In the last
// case 75 s played of 60 leaves the slider at 60 while the clock shows 00:01:15.
INSTANTIATE_TEST_SUITE_P(
    Times, PositionTick,
    testing::Values(TickCase{"JustUnderTwoSeconds", "90", "1999", 1, "00:00:01/00:01:30"},
                    TickCase{"HourMinutesSeconds", "5400", "3725000", 3725, "01:02:05/01:30:00"},
                    TickCase{"HundredHours", "360000", "360000000", 360000, "100:00:00/100:00:00"},
                    // The thumb stops at the end of the range; the clock tells the truth.
                    TickCase{"BeyondTheLength", "60", "75000", 60, "00:01:15/00:01:00"}),
    [](const testing::TestParamInfo<TickCase>& info) { return info.param.pszName; });

// A tick queued before playback stopped reads nothing and ends the timer.
TEST(PositionTick, WhenNotPlayingKillsTheTimerWithoutAsking) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFile = scenario.MakeFile("a.zlk");
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(OpenAndPlay(dlg, stFile));
        Command(dlg, ID_BTN_PAUSE);
        // Pausing has ended the timer, so it is started again by hand. The final check then proves
        // that the tick itself stopped it.
        SetTimer(dlg.GetSafeHwnd(), 0, 500, nullptr);
        scenario.ClearCalls();
        Tick(dlg);
        EXPECT_TRUE(scenario.Calls().empty());
        EXPECT_FALSE(TimerRunning(dlg));
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// The timer really delivers: while playing the clock follows the library on its own.
TEST(PositionTick, TheRunningTimerUpdatesTheClock) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFile = scenario.MakeFile("a.zlk");
    setenv("VIMBRA_FAKE_PLAYED_MS", "7000", 1);
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(OpenAndPlay(dlg, stFile));
        // No tick is sent by hand here. The 3000 ms limit leaves room for several 500 ms periods,
        // and the wait ends as soon as the slider reaches 7, for 7000 ms played.
        EXPECT_TRUE(VpPumpUntilFn([&] { return dlg.m_Slider.GetPos() == 7; }, 3000));
        EXPECT_EQ(dlg.m_TimeLabel.GetText().str(), "00:00:07/00:01:30");
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
    unsetenv("VIMBRA_FAKE_PLAYED_MS");
}

// bSeeks tells whether the scroll code must lead to a seek call, and bTimerAfter whether the
// position timer runs once the code has been handled.
struct SeekCase {
    const char* pszName;
    PlayState setup;
    UINT nCode;
    bool bSeeks;
    bool bTimerAfter;
};

void PrintTo(const SeekCase& c, std::ostream* os) {
    *os << c.pszName;
}

class SliderSeek : public testing::TestWithParam<SeekCase> {};

TEST_P(SliderSeek, SeeksToTheThumbWhilePlayingOrPaused) {
    const SeekCase& c = GetParam();
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFile = scenario.MakeFile("a.mpg");
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        Reach(dlg, c.setup, stFile);
        // The clock's text depends on the state reached, so it is remembered here and compared
        // when no seek is expected.
        const std::string stTimeBefore = dlg.m_TimeLabel.GetText().str();
        scenario.ClearCalls();
        // Slider positions are seconds and the library takes milliseconds, so 20 becomes ms=20000.
        // Against the 90 s length the clock then reads 00:00:20/00:01:30.
        Scroll(dlg, 20, c.nCode);
        if (c.bSeeks) {
            ExpectCalls(scenario.Calls(), {"DLL_SetPlayedFileTime tag=0,1 ms=20000"}, nullptr);
            EXPECT_EQ(dlg.m_TimeLabel.GetText().str(), "00:00:20/00:01:30");
        } else {
            EXPECT_TRUE(scenario.Calls().empty());
            EXPECT_EQ(dlg.m_TimeLabel.GetText().str(), stTimeBefore);
        }
        // The thumb stays where the user left it.
        EXPECT_EQ(dlg.m_Slider.GetPos(), 20);
        EXPECT_EQ(TimerRunning(dlg), c.bTimerAfter);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// Seeking works while playing and while paused, and leaves the timer as it was in both. Stopped
// and closed windows ignore the slider, so no call is made and the clock's text stays.
INSTANTIATE_TEST_SUITE_P(
    States, SliderSeek,
    testing::Values(SeekCase{"PlayingTrack", PlayState::Playing, TB_THUMBTRACK, true, true},
                    SeekCase{"PlayingPage", PlayState::Playing, TB_PAGEDOWN, true, true},
                    SeekCase{"PausedLine", PlayState::Paused, TB_LINEUP, true, false},
                    SeekCase{"PausedThumbPosition", PlayState::Paused, TB_THUMBPOSITION, true,
                             false},
                    SeekCase{"StoppedTrack", PlayState::Stopped, TB_THUMBTRACK, false, false},
                    SeekCase{"ClosedTrack", PlayState::Closed, TB_THUMBTRACK, false, false},
                    // Letting go neither seeks nor touches the timer.
                    SeekCase{"PlayingEndTrack", PlayState::Playing, TB_ENDTRACK, false, true},
                    SeekCase{"PausedEndTrack", PlayState::Paused, TB_ENDTRACK, false, false}),
    [](const testing::TestParamInfo<SeekCase>& info) { return info.param.pszName; });

// The keyboard on the real control: the trackbar reports, the window seeks, the next play
// restarts the timer.
TEST(SliderSeek, KeysOnThePausedSliderSeekAndPlayRestartsTheTimer) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFile = scenario.MakeFile("a.mpg");
    // The key is pressed in the first step and its effect is checked in the second, after Settle.
    TestVimbraDlg dlg(std::vector<TestVimbraDlg::Step>{
        [&](TestVimbraDlg& dlg) {
            Reach(dlg, PlayState::Paused, stFile);
            // The right arrow moves the thumb by one position, from 10 to 11, which is why the
            // seek below expects ms=11000.
            dlg.m_Slider.SetPos(10);
            dlg.m_Slider.SetFocus();
            scenario.ClearCalls();
            ASSERT_TRUE(VpKeyPress(dlg.m_Slider.GetSafeHwnd(), VK_RIGHT));
        },
        [&](TestVimbraDlg& dlg) {
            Settle();
            // Repaints of the picture may come in between.
            std::vector<FakeCall> seeks;
            // ExpectCalls compares the complete list of names, so a single repaint call left in
            // would fail the test.
            for (const FakeCall& call : scenario.Calls())
                if (call.stEntry != "DLL_Refresh_Rec")
                    seeks.push_back(call);
            ExpectCalls(seeks, {"DLL_SetPlayedFileTime ms=11000"}, nullptr);
            EXPECT_EQ(dlg.m_TimeLabel.GetText().str(), "00:00:11/00:01:30");
            // Seeking while paused must not start the timer. Only the play command that follows
            // does.
            EXPECT_FALSE(TimerRunning(dlg));
            Command(dlg, ID_BTN_PLAY);
            EXPECT_TRUE(TimerRunning(dlg));
            dlg.EndDialog(IDCANCEL);
        }});
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

} // namespace
