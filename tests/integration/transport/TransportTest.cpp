// The player's state machine: each button command in each state, the speed steps and their
// replay on play, and the sound button.
#include "PlayerSteps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace vimbra::test;

namespace {

// One row of the transition table: a starting state, a command and all that must hold afterwards.
// An empty calls list means that the command is ignored, and the test also uses it to decide
// whether the speed and position should have changed.
struct CommandCase {
    PlayState setup;
    UINT nCommand;
    std::vector<std::string> calls; // what the library is asked, in order
    int nState;                     // m_nState afterwards
    std::optional<UINT> pressed;    // the one pressed transport button; none while closed
    const char* pszStateText;
    bool bTimer;
};

// Builds names such as "Playing_2" from the state and the command number. The test framework needs
// each name to be unique and made of letters, digits and underscores, so a pair of state and
// command may occur only once in the table.
std::string CaseName(const CommandCase& c) {
    return std::string(SetupName(c.setup)) + "_" + std::to_string(c.nCommand);
}

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << CaseName(c);
}

class TransportCommands : public testing::TestWithParam<CommandCase> {};

// The slider stands at 37 s when the command comes; the library reports 42.5 s played.
TEST_P(TransportCommands, CallsTheLibraryAndShowsTheNewState) {
    const CommandCase& c = GetParam();
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFile = scenario.MakeFile("cam1.zlk");
    setenv("VIMBRA_FAKE_PLAYED_MS", "42500", 1);
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        Reach(dlg, c.setup, stFile);
        // 37 differs from the library's 42.5 s on purpose: a step back must count from the slider
        // and give 36, while a step forward must show the library's time, cut to 42, and not 38.
        dlg.m_Slider.SetPos(37);
        // Commands that do not change the speed must leave this text as it is, whatever the
        // starting state shows, so the table needs no column for it.
        const CString stSpeed = dlg.m_SpeedLabel.GetText();
        scenario.ClearCalls();

        Command(dlg, c.nCommand);

        ExpectCalls(scenario.Calls(), c.calls, dlg.m_Video.GetSafeHwnd());
        EXPECT_EQ(dlg.m_nState, c.nState);
        EXPECT_EQ(PressedTransport(dlg),
                  c.pressed ? std::vector<UINT>{*c.pressed} : std::vector<UINT>{});
        EXPECT_EQ(dlg.m_StateLabel.GetText().str(), c.pszStateText);
        EXPECT_EQ(TimerRunning(dlg), c.bTimer);
        // The speed commands act only in rows that expect a call. From normal speed one step gives
        // "/2" or "x2"; in the closed and stopped states the label must keep its earlier text.
        if (c.nCommand == ID_BTN_SPEED_DOWN && !c.calls.empty())
            EXPECT_EQ(dlg.m_SpeedLabel.GetText().str(), "/2");
        else if (c.nCommand == ID_BTN_SPEED_UP && !c.calls.empty())
            EXPECT_EQ(dlg.m_SpeedLabel.GetText().str(), "x2");
        else
            EXPECT_EQ(dlg.m_SpeedLabel.GetText(), stSpeed);
        if (c.nCommand == ID_BTN_STEP_BACK && !c.calls.empty()) {
            EXPECT_EQ(dlg.m_Slider.GetPos(), 36);
            EXPECT_EQ(dlg.m_TimeLabel.GetText().str(), "00:00:36/00:01:30");
        }
        if (c.nCommand == ID_BTN_STEP_FORWARD && !c.calls.empty()) {
            EXPECT_EQ(dlg.m_Slider.GetPos(), 42);
            EXPECT_EQ(dlg.m_TimeLabel.GetText().str(), "00:00:42/00:01:30");
        }
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
    unsetenv("VIMBRA_FAKE_PLAYED_MS");
}

// ExpectCalls replaces $video with the handle it is given, so a test that expects this call has to
// pass the handle of dlg.m_Video. Tests without it may pass nullptr.
const char* const kPlay = "Play speed=1 video=$video tag=0,1";
const char* const kPause = "Pause tag=0,1 pause=1";
const char* const kStop = "Stop tag=0,1";
const char* const kSlower = "Speeddown tag=0,1";
const char* const kFaster = "Speedup tag=0,1";
// One second before the slider's 37 s, in milliseconds: (37 - 1) * 1000.
const char* const kSeek36 = "DLL_SetPlayedFileTime tag=0,1 ms=36000";
const char* const kStep = "StepForward tag=0,1";
const char* const kPlayed = "DLL_GetPlayedFileTime tag=0,1";
const char* const kSoundOn = "EnableAudio on=1 tag=0,1 one=1";

const char* const kPlaying = "Воспроизведение";
const char* const kPaused = "Пауза";
const char* const kStopped = "Стоп";

// Builds the full table of four states by eight commands, 32 rows. The lambdas fill in rows whose
// command leaves the state unchanged; rows that change it are written out. A new command needs a
// row for each state.
std::vector<CommandCase> Cases() {
    std::vector<CommandCase> cases;
    // With no file open all eight commands are ignored: no call, no pressed button, an empty state
    // text and no timer.
    for (UINT nID : {1001u, 1002u, 1003u, 1004u, 1005u, 1006u, 1007u, 1014u})
        cases.push_back({PlayState::Closed, nID, {}, STATE_CLOSED, std::nullopt, "", false});
    // Used for commands that do nothing while stopped. Pausing, stopping again, speed changes and
    // single steps all leave the library alone.
    const auto stopped = [](UINT nID) {
        return CommandCase{PlayState::Stopped, nID,      {},   STATE_STOPPED,
                           ID_BTN_STOP,        kStopped, false};
    };
    cases.push_back(
        {PlayState::Stopped, 1001, {kPlay}, STATE_PLAYING, ID_BTN_PLAY, kPlaying, true});
    for (UINT nID : {1002u, 1003u, 1004u, 1005u, 1006u, 1007u})
        cases.push_back(stopped(nID));
    // Apart from play, the sound command is the only one that reaches the library while stopped,
    // and it does not change the state.
    cases.push_back(
        {PlayState::Stopped, 1014, {kSoundOn}, STATE_STOPPED, ID_BTN_STOP, kStopped, false});

    const auto playing = [](UINT nID, std::vector<std::string> calls) {
        return CommandCase{PlayState::Playing, nID, std::move(calls), STATE_PLAYING, ID_BTN_PLAY,
                           kPlaying,           true};
    };
    // Playing again while already playing makes no call, so playback is not restarted.
    cases.push_back(playing(1001, {}));
    cases.push_back(
        {PlayState::Playing, 1002, {kPause}, STATE_PAUSED, ID_BTN_PAUSE, kPaused, false});
    cases.push_back(
        {PlayState::Playing, 1003, {kStop}, STATE_STOPPED, ID_BTN_STOP, kStopped, false});
    cases.push_back(playing(1004, {kSlower}));
    cases.push_back(playing(1005, {kFaster}));
    // A step taken while playing pauses first and then moves, and the order of the calls is part
    // of the check. The window stays paused afterwards, with its timer off.
    cases.push_back(
        {PlayState::Playing, 1006, {kPause, kSeek36}, STATE_PAUSED, ID_BTN_PAUSE, kPaused, false});
    // After a step forward the library is asked for its played time, and that answer sets the
    // slider and the clock. A step back needs no such query, because the window computes the
    // target itself.
    cases.push_back({PlayState::Playing,
                     1007,
                     {kPause, kStep, kPlayed},
                     STATE_PAUSED,
                     ID_BTN_PAUSE,
                     kPaused,
                     false});
    cases.push_back(playing(1014, {kSoundOn}));

    const auto paused = [](UINT nID, std::vector<std::string> calls) {
        return CommandCase{PlayState::Paused, nID,  std::move(calls), STATE_PAUSED, ID_BTN_PAUSE,
                           kPaused,           false};
    };
    cases.push_back({PlayState::Paused, 1001, {kPlay}, STATE_PLAYING, ID_BTN_PLAY, kPlaying, true});
    cases.push_back(paused(1002, {}));
    cases.push_back(
        {PlayState::Paused, 1003, {kStop}, STATE_STOPPED, ID_BTN_STOP, kStopped, false});
    // Speed changes reach the library while paused too, without resuming playback.
    cases.push_back(paused(1004, {kSlower}));
    cases.push_back(paused(1005, {kFaster}));
    // Already paused, so neither step sends Pause again: the lists are those of the playing rows
    // without their first call.
    cases.push_back(paused(1006, {kSeek36}));
    cases.push_back(paused(1007, {kStep, kPlayed}));
    cases.push_back(paused(1014, {kSoundOn}));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EachStateAndButton, TransportCommands, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<CommandCase>& info) {
                             return CaseName(info.param);
                         });

// ---- Speed ----------------------------------------------------------------------------------

struct ReplayCase {
    // The stored step is an exponent of two, positive for faster and negative for slower: 3 is
    // shown as "x8", -2 as "/4" and 0 as "x1".
    int iSpeed;
    std::vector<std::string> calls;
    const char* pszLabel;
};

// "Faster3", "Slower2", "Normal": the stored speed step.
std::string SpeedName(const ReplayCase& c) {
    if (c.iSpeed == 0)
        return "Normal";
    // The sign turns into a word because a minus is not allowed in a test name: -2 becomes
    // "Slower2".
    return (c.iSpeed > 0 ? "Faster" : "Slower") + std::to_string(std::abs(c.iSpeed));
}

void PrintTo(const ReplayCase& c, std::ostream* os) {
    *os << SpeedName(c);
}

class SpeedReplay : public testing::TestWithParam<ReplayCase> {};

// Every Play starts at normal speed in the library: the stored step is replayed after it.
TEST_P(SpeedReplay, PlayReplaysTheStoredStepAndKeepsTheLabel) {
    const ReplayCase& c = GetParam();
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFile = scenario.MakeFile("cam1.mpg");
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        Reach(dlg, PlayState::Paused, stFile);
        // The step is written straight into the field, not reached through the speed buttons, so
        // the library hears of it only through the replay on play. ShowSpeed then brings the label
        // in line with the field.
        dlg.m_iSpeed = c.iSpeed;
        dlg.ShowSpeed();
        scenario.ClearCalls();
        Command(dlg, ID_BTN_PLAY);
        // The order matters: Play comes first and is followed by one call for each stored step, so
        // 3 expects Play and then three Speedup calls. The replay must not count as new steps,
        // hence the check that m_iSpeed is unchanged.
        ExpectCalls(scenario.Calls(), c.calls, dlg.m_Video.GetSafeHwnd());
        EXPECT_EQ(dlg.m_iSpeed, c.iSpeed);
        EXPECT_EQ(dlg.m_SpeedLabel.GetText().str(), c.pszLabel);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Steps, SpeedReplay,
                         testing::Values(ReplayCase{3, {kPlay, kFaster, kFaster, kFaster}, "x8"},
                                         ReplayCase{-2, {kPlay, kSlower, kSlower}, "/4"},
                                         ReplayCase{0, {kPlay}, "x1"}),
                         [](const auto& info) { return SpeedName(info.param); });

TEST(SpeedLimits, TheSlowestAndFastestStepsGoNoFurther) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFile = scenario.MakeFile("cam1.zlk");
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(OpenAndPlay(dlg, stFile));
        std::vector<std::string> labels;
        // Four presses lead from normal speed to the slowest step, -4 or "/16". The fifth must
        // change neither the label nor the step.
        for (int i = 0; i < 5; ++i) {
            Command(dlg, ID_BTN_SPEED_DOWN);
            labels.push_back(dlg.m_SpeedLabel.GetText().str());
        }
        EXPECT_EQ(labels, (std::vector<std::string>{"/2", "/4", "/8", "/16", "/16"}));
        EXPECT_EQ(dlg.m_iSpeed, -4);
        EXPECT_EQ(FakeCallNames(scenario.Calls()).back(), "Speeddown");

        scenario.ClearCalls();
        labels.clear();
        // From -4 to 4 takes eight presses, passing "x1" at the fourth. The ninth stays at "x16"
        // without a call, which is why exactly eight calls are expected.
        for (int i = 0; i < 9; ++i) {
            Command(dlg, ID_BTN_SPEED_UP);
            labels.push_back(dlg.m_SpeedLabel.GetText().str());
        }
        EXPECT_EQ(labels, (std::vector<std::string>{"/8", "/4", "/2", "x1", "x2", "x4", "x8", "x16",
                                                    "x16"}));
        EXPECT_EQ(dlg.m_iSpeed, 4);
        EXPECT_EQ(scenario.Calls().size(), 8u) << "the ninth press called the library";
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// ---- Step back at the start -----------------------------------------------------------------

TEST(StepBack, AtTheStartWhilePlayingOnlyPauses) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFile = scenario.MakeFile("cam1.zlk");
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(OpenAndPlay(dlg, stFile));
        scenario.ClearCalls();
        // The slider stands at 0, so there is no earlier second to go to. The pause that comes
        // before a step still happens, but no seek follows and the clock stays at zero.
        Command(dlg, ID_BTN_STEP_BACK);
        ExpectCalls(scenario.Calls(), {kPause}, dlg.m_Video.GetSafeHwnd());
        EXPECT_EQ(dlg.m_nState, STATE_PAUSED);
        EXPECT_EQ(dlg.m_StateLabel.GetText().str(), kPaused);
        EXPECT_EQ(dlg.m_Slider.GetPos(), 0);
        EXPECT_EQ(dlg.m_TimeLabel.GetText().str(), "00:00:00/00:01:30");
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// ---- Sound ----------------------------------------------------------------------------------

// Switched while stopped, the library hears at once, the button shows it, and the choice
// stays for the next file although closing turns the library's sound off.
TEST(Sound, SwitchedWhileStoppedHoldsForTheNextFile) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFirst = scenario.MakeFile("a.zlk");
    const std::string stSecond = scenario.MakeFile("b.mpg");
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(dlg.OpenMediaFile(stFirst.c_str()));
        // The button works the other way round from what its pressed look suggests: pressed with
        // image 10 means sound off, released with image 9 means sound on.
        EXPECT_EQ(ButtonImage(dlg, ID_BTN_SOUND), 10);
        EXPECT_TRUE(ButtonChecked(dlg, ID_BTN_SOUND));
        scenario.ClearCalls();

        Command(dlg, ID_BTN_SOUND);
        ExpectCalls(scenario.Calls(), {kSoundOn}, nullptr);
        EXPECT_TRUE(dlg.m_bSound);
        EXPECT_EQ(ButtonImage(dlg, ID_BTN_SOUND), 9);
        EXPECT_FALSE(ButtonChecked(dlg, ID_BTN_SOUND));

        scenario.ClearCalls();
        dlg.CloseMediaFile();
        ASSERT_TRUE(dlg.OpenMediaFile(stSecond.c_str()));
        const std::vector<FakeCall> calls = scenario.Calls();
        // Closing sends FileClose and then switches the sound off. Opening applies the stored
        // choice last, after the file is open and its length is known. The fields left out here,
        // such as tag, are not compared.
        ExpectCalls(calls,
                    {"FileClose", "EnableAudio on=0 one=1", "FileOpen", "DLL_GetFileLengthSec",
                     "EnableAudio on=1 one=1"},
                    nullptr);
        // The two files belong to different libraries. The first call must go to the one being
        // closed and the last to the newly opened one, which shows that the sound choice is
        // carried across libraries.
        EXPECT_EQ(calls[0].stModule, "zelkor.so");
        EXPECT_EQ(calls[4].stModule, "Tarnwell.so");
        // The on=0 sent while closing is for the library only; the user's choice in m_bSound must
        // survive it.
        EXPECT_TRUE(dlg.m_bSound);

        scenario.ClearCalls();
        Command(dlg, ID_BTN_SOUND);
        ExpectCalls(scenario.Calls(), {"EnableAudio on=0 tag=0,1 one=1"}, nullptr);
        EXPECT_EQ(ButtonImage(dlg, ID_BTN_SOUND), 10);
        EXPECT_TRUE(ButtonChecked(dlg, ID_BTN_SOUND));
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// Without EnableAudio the button does nothing at all, even while a file is open.
TEST(Sound, LibraryWithoutEnableAudioIgnoresTheButton) {
    DecoderScenario scenario(FakeVariant::Some, std::nullopt);
    const std::string stFile = scenario.MakeFile("a.mpg");
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(OpenAndPlay(dlg, stFile));
        Command(dlg, ID_BTN_SOUND);
        // The choice is not stored either, so m_bSound and the button's image both keep showing
        // sound off.
        EXPECT_FALSE(dlg.m_bSound);
        EXPECT_EQ(ButtonImage(dlg, ID_BTN_SOUND), 10);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// ---- End of a recording ---------------------------------------------------------------------

TEST(PlayEnd, StopsPlaybackButIsIgnoredOnceTheFileIsClosed) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFile = scenario.MakeFile("a.zlk");
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(OpenAndPlay(dlg, stFile));
        // Moves the thumb away from the start, so that the return to 0 checked below is a real
        // change.
        dlg.m_Slider.SetPos(12);
        scenario.ClearCalls();
        dlg.SendMessage(WM_PLAY_END, 0, 0);
        // The end of a recording is handled like a stop command: the library is told to stop, the
        // state changes and the timer ends.
        ExpectCalls(scenario.Calls(), {kStop}, nullptr);
        EXPECT_EQ(dlg.m_nState, STATE_STOPPED);
        EXPECT_EQ(dlg.m_Slider.GetPos(), 0);
        EXPECT_EQ(dlg.m_StateLabel.GetText().str(), kStopped);
        EXPECT_FALSE(TimerRunning(dlg));

        // A library posts the message: it may arrive after the file was closed.
        dlg.CloseMediaFile();
        // Closing makes calls of its own, so they are cleared before checking that the late
        // message causes none.
        scenario.ClearCalls();
        dlg.SendMessage(WM_PLAY_END, 0, 0);
        EXPECT_TRUE(scenario.Calls().empty());
        EXPECT_EQ(dlg.m_nState, STATE_CLOSED);
        EXPECT_EQ(dlg.m_StateLabel.GetText().str(), "");
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

} // namespace
