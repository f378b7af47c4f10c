// Going to a time in the real main window with fake decoder libraries: within the open
// recording from each state, into another recording of the playlist, and the box of a time
// that no recording holds.
#include "PlayerSteps.h"

#include "MachineZone.h"
#include <vp_test.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace vimbra::test;

namespace {

// The machine is in Moscow (UTC+3 all year). a.zlk starts 20.12.2026 14:00:00.000 and b.zlk
// 14:05:00.000 by the machine's clock; each is 90 s long, so 14:01:30-14:05 is a hole.
constexpr const char* kInfoA = "start=1797764400000 length=90000";
constexpr const char* kInfoB = "start=1797764700000 length=90000";

struct Day {
    Day() : scenario(FakeVariant::Info, FakeVariant::Info) {
        scenario.SetMediaInfo("a.zlk", kInfoA);
        scenario.SetMediaInfo("b.zlk", kInfoB);
        fs::create_directories(scenario.Path("rec"));
        stA = scenario.MakeFile("rec/a.zlk");
        stB = scenario.MakeFile("rec/b.zlk");
    }
    MachineZone zone{kMoscow};
    DecoderScenario scenario;
    std::string stA, stB;
};

void RunWindow(const TestVimbraDlg::Step& step) {
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        EndDialogAtExit end{dlg};
        step(dlg);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

void List(CVimbraDlg& dlg, const std::vector<std::string>& paths) {
    for (const std::string& st : paths)
        ASSERT_TRUE(dlg.m_PlayList.AddFile(st.c_str(), FALSE));
}

// The calls that followed the last time the log was cleared, by name.
std::vector<std::string> CallsSince(const DecoderScenario& scenario) {
    return FakeCallNames(scenario.Calls());
}

int StateOf(CVimbraDlg& dlg) {
    return dlg.m_nState;
}

struct StateCase {
    PlayState before;
    int nAfter;                     // m_nState afterwards
    std::vector<std::string> calls; // the library calls of the landing
};

void PrintTo(const StateCase& c, std::ostream* os) {
    *os << SetupName(c.before);
}

class GoToWithin : public testing::TestWithParam<StateCase> {};

// Within the open recording the landing is the slider's exact seek, followed by the one read
// of the played time that the clock takes; playing plays on, paused and stopped end paused.
TEST_P(GoToWithin, LandsOnThePictureInEachState) {
    const StateCase& c = GetParam();
    Day day;
    RunWindow([&](TestVimbraDlg& dlg) {
        List(dlg, {day.stA, day.stB});
        Reach(dlg, c.before, day.stA);
        day.scenario.ClearCalls();
        EXPECT_TRUE(dlg.GoToTypedTime("20.12.2026 14:00:31.480", dlg));
        EXPECT_EQ(StateOf(dlg), c.nAfter);
        EXPECT_EQ(CallsSince(day.scenario), c.calls);
        const std::vector<FakeCall> calls = day.scenario.Calls();
        for (const FakeCall& call : calls) {
            if (call.stEntry == "DLL_SetPlayedFileTime") {
                EXPECT_EQ(call["ms"], "31480");
            }
        }
        EXPECT_EQ(dlg.m_Slider.GetPos(), 31);
        EXPECT_EQ(dlg.m_TimeLabel.GetText().str(), "00:00:31/00:01:30");
        EXPECT_EQ(dlg.m_ClockLabel.GetText().str(), "20.12.2026 14:00:31.480");
        EXPECT_EQ(TimerRunning(dlg), c.nAfter == STATE_PLAYING);
        // A position and a time of day land the same way, on the recording's own day.
        day.scenario.ClearCalls();
        EXPECT_TRUE(dlg.GoToTypedTime(" +00:01:00.040 ", dlg));
        EXPECT_TRUE(dlg.GoToTypedTime("14:00:02", dlg));
        std::vector<std::string> seeks;
        for (const FakeCall& call : day.scenario.Calls())
            if (call.stEntry == "DLL_SetPlayedFileTime")
                seeks.push_back(call["ms"]);
        EXPECT_EQ(seeks, (std::vector<std::string>{"60040", "2000"}));
        EXPECT_EQ(StateOf(dlg), c.nAfter);
    });
}

INSTANTIATE_TEST_SUITE_P(
    States, GoToWithin,
    testing::Values(StateCase{PlayState::Playing,
                              STATE_PLAYING,
                              {"DLL_SetPlayedFileTime", "DLL_GetPlayedFileTime"}},
                    StateCase{PlayState::Paused,
                              STATE_PAUSED,
                              {"DLL_SetPlayedFileTime", "DLL_GetPlayedFileTime"}},
                    StateCase{PlayState::Stopped,
                              STATE_PAUSED,
                              {"Pause", "DLL_SetPlayedFileTime", "DLL_GetPlayedFileTime"}}),
    [](const testing::TestParamInfo<StateCase>& info) { return SetupName(info.param.before); });

struct OtherCase {
    PlayState before;
    int nAfter;
};

void PrintTo(const OtherCase& c, std::ostream* os) {
    *os << SetupName(c.before);
}

class GoToOther : public testing::TestWithParam<OtherCase> {};

// A time in another recording of the list opens it as a double-click does (the open one
// closed first), makes it the current entry and lands there; nothing open counts as not
// playing.
TEST_P(GoToOther, OpensTheRecordingThatHoldsTheTime) {
    const OtherCase& c = GetParam();
    Day day;
    RunWindow([&](TestVimbraDlg& dlg) {
        List(dlg, {day.stA, day.stB});
        Reach(dlg, c.before, day.stA);
        day.scenario.ClearCalls();
        EXPECT_TRUE(dlg.GoToTypedTime("20.12.2026 14:06:00.200", dlg));
        EXPECT_EQ(Opened(day.scenario), std::vector<std::string>{day.stB});
        EXPECT_EQ(dlg.m_PlayList.m_iCurrent, 1);
        EXPECT_EQ(StateOf(dlg), c.nAfter);
        EXPECT_EQ(Title(dlg), "Vimbra - [b.zlk]");
        EXPECT_EQ(dlg.m_ClockLabel.GetText().str(), "20.12.2026 14:06:00.200");
        const std::vector<std::string> names = CallsSince(day.scenario);
        ASSERT_FALSE(names.empty());
        // Its last steps: the seek and the clock's read.
        EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
                  (std::vector<std::string>{"DLL_SetPlayedFileTime", "DLL_GetPlayedFileTime"}));
        // Probed once: going there again asks the libraries nothing but the landing.
        EXPECT_TRUE(dlg.GoToTypedTime("20.12.2026 14:00:10", dlg));
        EXPECT_EQ(dlg.m_PlayList.m_iCurrent, 0);
        day.scenario.ClearCalls();
        EXPECT_TRUE(dlg.GoToTypedTime("20.12.2026 14:06:00", dlg));
        EXPECT_EQ(dlg.m_PlayList.m_iCurrent, 1);
        for (const FakeCall& call : day.scenario.Calls())
            EXPECT_NE(call.stEntry, "DLL_ProbeMedia");
    });
}

INSTANTIATE_TEST_SUITE_P(States, GoToOther,
                         testing::Values(OtherCase{PlayState::Playing, STATE_PLAYING},
                                         OtherCase{PlayState::Paused, STATE_PAUSED},
                                         OtherCase{PlayState::Stopped, STATE_PAUSED},
                                         OtherCase{PlayState::Closed, STATE_PAUSED}),
                         [](const testing::TestParamInfo<OtherCase>& info) {
                             return SetupName(info.param.before);
                         });

// A time that no recording holds, or a text that is no time, leaves the window as it was
// and says why, with the nearest recorded times and their files.
TEST(GoToTime, ABoxForWhatNoRecordingHolds) {
    Day day;
    struct {
        const char* pszTyped;
        const char* pszText; // the box's text, or its start
    } cases[] = {
        {"20.12.2026 14:03:00",
         "Время 20.12.2026 14:03:00.000 не попадает ни в одну запись списка.\n"
         "Ближайшее раньше: 20.12.2026 14:01:30.000, конец записи a.zlk\n"
         "Ближайшее позже: 20.12.2026 14:05:00.000, начало записи b.zlk"},
        {"13:59:59.999", "Время 20.12.2026 13:59:59.999 не попадает ни в одну запись списка.\n"
                         "Раньше записей нет.\n"
                         "Ближайшее позже: 20.12.2026 14:00:00.000, начало записи a.zlk"},
        {"+00:01:30.001", "Позиция +00:01:30.001 за концом записи. Её длина 00:01:30.000."},
        {"25:00:00", "Время не распознано."},
        {"31.02.2026 10:00:00", "Время не распознано."},
    };
    RunWindow([&](TestVimbraDlg& dlg) {
        List(dlg, {day.stA, day.stB});
        Reach(dlg, PlayState::Paused, day.stA);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.pszTyped);
            MessageBoxSeen seen;
            MessageBoxes boxes(seen);
            day.scenario.ClearCalls();
            EXPECT_FALSE(dlg.GoToTypedTime(c.pszTyped, dlg));
            EXPECT_EQ(seen.nShown, 1);
            EXPECT_EQ(seen.stText.rfind(c.pszText, 0), 0u) << seen.stText;
            EXPECT_EQ(seen.stCaption, "Перейти к времени");
            EXPECT_EQ(seen.hOwner, dlg.GetSafeHwnd());
            for (const FakeCall& call : day.scenario.Calls())
                EXPECT_EQ(call.stEntry, "DLL_ProbeMedia");
            EXPECT_EQ(StateOf(dlg), STATE_PAUSED);
            EXPECT_EQ(Title(dlg), "Vimbra - [a.zlk]");
        }
    });
}

// A recording without a known start: a time of day is a position in it, and a date and
// time is looked for among the recordings that have a clock.
TEST(GoToTime, WithoutTheOpenRecordingsClock) {
    Day day;
    day.scenario.SetMediaInfo("x.mpg", "length=90000");
    const std::string stX = day.scenario.MakeFile("rec/x.mpg");
    RunWindow([&](TestVimbraDlg& dlg) {
        List(dlg, {stX, day.stA});
        Reach(dlg, PlayState::Playing, stX);
        day.scenario.ClearCalls();
        EXPECT_TRUE(dlg.GoToTypedTime("00:00:45.500", dlg));
        ExpectCalls(day.scenario.Calls(), {"DLL_SetPlayedFileTime ms=45500"},
                    dlg.m_Video.GetSafeHwnd());
        EXPECT_TRUE(dlg.GoToTypedTime("20.12.2026 14:00:10", dlg));
        EXPECT_EQ(Title(dlg), "Vimbra - [a.zlk]");
        EXPECT_EQ(dlg.m_PlayList.m_iCurrent, 1);
    });
}

} // namespace
