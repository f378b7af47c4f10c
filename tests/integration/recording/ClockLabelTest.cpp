// The recording's clock in the main window: its start from the library or the file's name,
// the label following the picture after each command, its tooltip, the folder's correction
// and zone across a restart, and the specified call lists where no start is known.
#include "PlayerSteps.h"

#include "MachineZone.h"
#include <vp_test.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace vimbra::test;

namespace {

// 2026-12-20 11:32:05.120 UTC: 14:32:05.120 on the machine, which is in Moscow (UTC+3).
constexpr const char* kStart = "start=1797766325120";
constexpr const char* kShownStart = "20.12.2026 14:32:05.120";

struct MoscowMachine {
    ~MoscowMachine() { unsetenv("VIMBRA_FAKE_PLAYED_MS"); }
    MachineZone zone{kMoscow};
};

// Recordings live in a folder of their own, apart from the program's.
std::string MakeRecording(const DecoderScenario& scenario, const std::string& stName) {
    fs::create_directories(scenario.Path("rec"));
    return scenario.MakeFile("rec/" + stName);
}

void PlayedMs(const char* psz) {
    setenv("VIMBRA_FAKE_PLAYED_MS", psz, 1);
}

std::string Clock(CVimbraDlg& dlg) {
    return dlg.m_ClockLabel.GetText().str();
}

void RunWindow(const TestVimbraDlg::Step& step) {
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        EndDialogAtExit end{dlg};
        step(dlg);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// One session of commands, each of which the clock follows where the start is known.
void CommandSession(TestVimbraDlg& dlg, const std::string& stFile) {
    ASSERT_TRUE(OpenAndPlay(dlg, stFile));
    Tick(dlg);
    Command(dlg, ID_BTN_PAUSE);
    Command(dlg, ID_BTN_STEP_FORWARD);
    Command(dlg, ID_BTN_STEP_BACK);
    Scroll(dlg, 20, TB_THUMBTRACK);
    Command(dlg, ID_BTN_SPEED_UP);
    Command(dlg, ID_BTN_SPEED_DOWN);
    Command(dlg, ID_BTN_STOP);
    Command(dlg, ID_FILE_CLOSE_MEDIA);
}

struct CallListCase {
    const char* pszName;
    FakeVariant variant;
    const char* pszFile;
    const char* pszInfo; // what the fake reports for it, or null
    bool bAsksInfo;      // the one new call at open
    bool bKnown;         // the clock is known: one more read after each command that moves
};

void PrintTo(const CallListCase& c, std::ostream* os) {
    *os << c.pszName;
}

class ClockCalls : public testing::TestWithParam<CallListCase> {};

// The specified calls, with the optional question at open where the library has it and, only
// while the start is known, one read of the played time after pause, stop, step back, seek and
// each speed step (the step forward's own read serves).
TEST_P(ClockCalls, AddOnlyWhatTheClockNeeds) {
    const CallListCase& c = GetParam();
    MoscowMachine zone;
    std::vector<std::string> baseline;
    {
        DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
        const std::string stFile = MakeRecording(scenario, "a.zlk");
        RunWindow([&](TestVimbraDlg& dlg) { CommandSession(dlg, stFile); });
        baseline = FakeCallNames(scenario.Calls());
    }
    std::vector<std::string> expected;
    for (const std::string& stCall : baseline) {
        expected.push_back(stCall);
        const size_t n = expected.size();
        if (stCall == "EnableAudio" && c.bAsksInfo && n == 3) // the open's last call
            expected.push_back("DLL_GetMediaInfo");
        if (c.bKnown && (stCall == "Pause" || stCall == "Stop" || stCall == "Speedup" ||
                         stCall == "Speeddown" || stCall == "DLL_SetPlayedFileTime"))
            expected.push_back("DLL_GetPlayedFileTime");
    }

    DecoderScenario scenario(c.variant, c.variant);
    if (c.pszInfo)
        scenario.SetMediaInfo("*", c.pszInfo);
    const std::string stFile = MakeRecording(scenario, c.pszFile);
    RunWindow([&](TestVimbraDlg& dlg) {
        CommandSession(dlg, stFile);
        EXPECT_EQ(Clock(dlg), "");
    });
    EXPECT_EQ(FakeCallNames(scenario.Calls()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockCalls,
    testing::Values(
        CallListCase{"NoOptionalEntriesNoTimeInName", FakeVariant::All, "a.zlk", nullptr, false,
                     false},
        CallListCase{"NoOptionalEntriesTimeInName", FakeVariant::All, "ch03_20261220_143205.mpg",
                     nullptr, false, true},
        CallListCase{"MediaInfoWithoutStart", FakeVariant::Info, "a.zlk", "length=90000", true,
                     false},
        CallListCase{"MediaInfoFails", FakeVariant::Info, "a.zlk", "result=6 start=1", true, false},
        CallListCase{"MediaInfoWithStart", FakeVariant::Info, "a.zlk", kStart, true, true}),
    [](const testing::TestParamInfo<CallListCase>& info) { return info.param.pszName; });

// The label reads the recording's own time of the picture shown, to the millisecond, with
// the times the library reports.
TEST(ClockLabel, FollowsThePictureThroughEachCommand) {
    MoscowMachine zone;
    DecoderScenario scenario(FakeVariant::Info, FakeVariant::Info);
    scenario.SetMediaInfo("*", kStart);
    const std::string stFile = MakeRecording(scenario, "cam3.zlk");
    RunWindow([&](TestVimbraDlg& dlg) {
        EXPECT_EQ(Clock(dlg), "");
        ASSERT_TRUE(dlg.OpenMediaFile(stFile.c_str()));
        EXPECT_EQ(Clock(dlg), kShownStart);
        // The specified time label is untouched.
        EXPECT_EQ(dlg.m_TimeLabel.GetText().str(), "00:00:00/00:01:30");
        dlg.DoPlay();
        PlayedMs("7480");
        Tick(dlg);
        EXPECT_EQ(Clock(dlg), "20.12.2026 14:32:12.600");
        // The picture held is a little later than the last tick's.
        PlayedMs("7920");
        Command(dlg, ID_BTN_PAUSE);
        EXPECT_EQ(Clock(dlg), "20.12.2026 14:32:13.040");
        // The library lands on the picture at or before the thumb's second.
        PlayedMs("19960");
        Scroll(dlg, 20, TB_THUMBTRACK);
        EXPECT_EQ(Clock(dlg), "20.12.2026 14:32:25.080");
        PlayedMs("20000");
        Command(dlg, ID_BTN_STEP_FORWARD);
        EXPECT_EQ(Clock(dlg), "20.12.2026 14:32:25.120");
        PlayedMs("18960");
        Command(dlg, ID_BTN_STEP_BACK);
        EXPECT_EQ(Clock(dlg), "20.12.2026 14:32:24.080");
        PlayedMs("19000");
        Command(dlg, ID_BTN_SPEED_UP);
        EXPECT_EQ(Clock(dlg), "20.12.2026 14:32:24.120");
        PlayedMs("3600000");
        Command(dlg, ID_BTN_SPEED_DOWN);
        EXPECT_EQ(Clock(dlg), "20.12.2026 15:32:05.120");
        unsetenv("VIMBRA_FAKE_PLAYED_MS");
        Command(dlg, ID_BTN_STOP);
        EXPECT_EQ(Clock(dlg), kShownStart);
        Command(dlg, ID_FILE_CLOSE_MEDIA);
        EXPECT_EQ(Clock(dlg), "");
        // Painted as the other labels: black behind, and gone with the file.
        Settle();
        const CRect rc = dlg.m_ClockLabel.GetBounds();
        EXPECT_EQ(VpGetClientPixel(dlg.GetSafeHwnd(), rc.left + 20, rc.top + 7), RGB(0, 0, 0));
    });
}

// Between the state and the speed texts, at the left of the free space, never over the
// speed's, wherever the window's edge is.
TEST(ClockLabel, SitsBetweenTheStateAndTheSpeed) {
    DecoderScenario scenario(std::nullopt, std::nullopt);
    RunWindow([&](TestVimbraDlg& dlg) {
        for (int cx : {900, 600, 400, 200}) {
            dlg.SetWindowPos(nullptr, 0, 0, cx, 400, SWP_NOMOVE | SWP_NOZORDER);
            Settle();
            CRect rcClient;
            dlg.GetClientRect(&rcClient);
            const CRect rcClock = dlg.m_ClockLabel.GetBounds();
            const CRect rcState = dlg.m_StateLabel.GetBounds();
            const CRect rcSpeed = dlg.m_SpeedLabel.GetBounds();
            EXPECT_EQ(rcClock.top, rcState.top) << cx;
            EXPECT_EQ(rcClock.bottom, rcState.bottom) << cx;
            EXPECT_GT(rcClock.left, rcState.right) << cx;
            EXPECT_LE(rcClock.right, std::max(rcClock.left, rcSpeed.left - 1)) << cx;
            if (rcClient.Width() >= 600) {
                EXPECT_EQ(rcClock.Width(), 170) << cx;
                // Room is left to its right for another label.
                EXPECT_GE(rcSpeed.left - rcClock.right, 100) << cx;
            }
        }
    });
}

// The tooltip of the label is a control of its own: the button bar keeps one tool a button.
TEST(ClockLabel, HasATooltipNamingTheSourceAndZone) {
    MoscowMachine zone;
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFile = MakeRecording(scenario, "ch03_2026-12-20_14-32-05.mpg");
    TestVimbraDlg dlg(std::vector<TestVimbraDlg::Step>{
        [&](TestVimbraDlg& dlg) {
            ASSERT_TRUE(dlg.OpenMediaFile(stFile.c_str()));
            EXPECT_EQ(Clock(dlg), "20.12.2026 14:32:05.000");
            EXPECT_EQ(dlg.m_ToolTip.GetToolCount(), 10);
            EXPECT_EQ(dlg.m_ClockTip.GetToolCount(), 1);
            const CRect rc = dlg.m_ClockLabel.GetBounds();
            VpMouseMove(dlg.GetSafeHwnd(), rc.left + 10, rc.top + 5, 0);
        },
        [&](TestVimbraDlg& dlg) {
            char szTip[512] = {};
            EXPECT_TRUE(
                VpPumpUntilFn([&] { return VpGetShownToolTip(szTip, sizeof szTip) > 0; }, 3000));
            const std::string stTip = szTip;
            for (const char* psz : {"из имени файла", "Пояс регистратора: как у компьютера",
                                    "UTC+03:00", "Начало: 20.12.2026 14:32:05.000"})
                EXPECT_NE(stTip.find(psz), std::string::npos) << psz << "\n" << stTip;
            Command(dlg, ID_FILE_CLOSE_MEDIA);
            EXPECT_EQ(dlg.m_ClockTip.GetToolCount(), 0);
            dlg.EndDialog(IDCANCEL);
        }});
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// Set for the folder, the correction and the zone apply at once, are kept in Options.ini
// beside Settings.dat, come back in the next run, and nothing is written beside the
// recordings.
TEST(FolderClock, KeptAcrossARestartAndNeverBesideTheRecordings) {
    MoscowMachine zone;
    DecoderScenario scenario(FakeVariant::Info, FakeVariant::Info);
    scenario.SetMediaInfo("cam3.zlk", kStart);
    const std::string stZlk = MakeRecording(scenario, "cam3.zlk");
    const std::string stMpg = MakeRecording(scenario, "ch03_20261220_143205.mpg");
    const std::string stFolder = fs::canonical(scenario.Path("rec")).string();
    const auto recordings = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(scenario.Path("rec")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = recordings();

    RunWindow([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(dlg.OpenMediaFile(stZlk.c_str()));
        // The recorder is 3 min 12 s fast and names its files in UTC.
        EXPECT_TRUE(dlg.SetFolderClock(stFolder, FolderClock{192000, {false, 0}}));
        EXPECT_EQ(Clock(dlg), "20.12.2026 14:28:53.120 (испр.)");
    });
    EXPECT_TRUE(fs::is_regular_file(scenario.Path("Options.ini")));
    EXPECT_EQ(recordings(), before);

    RunWindow([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(dlg.OpenMediaFile(stZlk.c_str()));
        EXPECT_EQ(Clock(dlg), "20.12.2026 14:28:53.120 (испр.)");
        dlg.CloseMediaFile();
        // The name's 14:32:05 is UTC for this folder: 17:32:05 on the machine, less the error.
        ASSERT_TRUE(dlg.OpenMediaFile(stMpg.c_str()));
        EXPECT_EQ(Clock(dlg), "20.12.2026 17:28:53.000 (испр.)");
        // Back to the machine's zone, no correction: at once, and the folder's entry goes.
        EXPECT_TRUE(dlg.SetFolderClock(stFolder, FolderClock{}));
        EXPECT_EQ(Clock(dlg), "20.12.2026 14:32:05.000");
    });
    EXPECT_EQ(recordings(), before);
    RunWindow([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(dlg.OpenMediaFile(stZlk.c_str()));
        EXPECT_EQ(Clock(dlg), kShownStart);
    });
}

} // namespace
