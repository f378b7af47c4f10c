// A recording played through the main window by the real decoder libraries, driven as a
// user drives it: File > Open, play, pause, frame steps, the slider, the speed buttons,
// stop and File > Close (the end of a recording: tests/e2e/video). Where the picture matters, the
// frame number burned into it is read from the video window.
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

// One run of the test: pszName becomes the test's suffix, pszPath is what the file dialog answers,
// and pszFile is the name expected in the window title.
struct Recording {
    const char* pszName;
    const char* pszPath;
    const char* pszFile;
};

// Found by GoogleTest through argument-dependent lookup; without it a failure would print the
// struct's raw bytes.
void PrintTo(const Recording& r, std::ostream* os) {
    *os << r.pszName;
}

// Turns a slider position in seconds into a burned-in number: 5 s is picture 125.
constexpr int kFramesPerSecond = 25;

// Waits for one exact number, which suits a picture that is held. A moving picture could pass the
// number between two polls, so the playing checks below compare with > instead.
bool Shows(CVimbraDlg& dlg, int64_t iFrame, DWORD nTimeoutMs = 5000) {
    return VpPumpUntilFn([&] { return ShownFrame(dlg) == iFrame; }, nTimeoutMs);
}

// SendMessage returns after the handler has run, so state and labels can be checked on the next
// line; the picture may come later and is waited for.
void Command(CVimbraDlg& dlg, UINT nID) {
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
}

std::string Title(CWnd& wnd) {
    CString st;
    wnd.GetWindowText(st);
    return st.str();
}

// Set by SetUp before the dialog runs, because the responder has no other way to learn the current
// parameter.
const char* g_pszChosen = nullptr;
LPCSTR ChooseRecording(const VP_FILEDIALOGREQUEST*, void*) {
    return g_pszChosen;
}

class PlayerEndToEnd : public testing::TestWithParam<Recording> {
protected:
    void SetUp() override {
        m_folder = std::make_unique<ProgramFolder>();
        g_pszChosen = GetParam().pszPath;
        VpSetFileDialogResponder(&ChooseRecording, nullptr);
    }
    void TearDown() override {
        // The responder is global to the process; left in place, it would answer the file dialogs
        // of later tests.
        VpSetFileDialogResponder(nullptr, nullptr);
        m_folder.reset();
    }
    std::unique_ptr<ProgramFolder> m_folder;
};

TEST_P(PlayerEndToEnd, OpenPlayPauseStepSeekSpeedStopClose) {
    const Recording& r = GetParam();
    // The steps run in order. The results of the two menu clicks are checked at the start of the
    // following step, after Settle. An ASSERT leaves only the step it stands in.
    TestVimbraDlg dlg(std::vector<TestVimbraDlg::Step>{
        [&](TestVimbraDlg& dlg) {
            ASSERT_EQ(dlg.m_Decoders.GetSize(), 2) << "the plug-ins were not found";
            // Room for the picture to be read.
            dlg.m_Video.MoveWindow(10, 30, 362, 290);
            ASSERT_TRUE(VpClickMenuItem(dlg.GetSafeHwnd(), ID_FILE_OPEN_MEDIA));
        },
        [&](TestVimbraDlg& dlg) {
            Settle();
            ASSERT_EQ(dlg.m_nState, STATE_PLAYING);
            EXPECT_EQ(Title(dlg), std::string("Vimbra - [") + r.pszFile + "]");
            EXPECT_EQ(dlg.m_iFileLength, 10);
            EXPECT_EQ(dlg.m_Slider.GetRangeMax(), 10);

            // About a second of playing: the ticks move the slider and the clock.
            EXPECT_TRUE(VpPumpUntilFn([&] { return dlg.m_Slider.GetPos() >= 1; }, 5000));
            // Skips the eight characters of the played time, which varies from run to run:
            // "00:00:01/00:00:10" leaves "/00:00:10".
            EXPECT_EQ(dlg.m_TimeLabel.GetText().str().substr(8), "/00:00:10");
            // One second would be picture 25; the integer half, 12, allows for a picture that lags
            // behind the slider.
            EXPECT_GE(ShownFrame(dlg), kFramesPerSecond / 2)
                << "the picture does not follow the clock";

            Command(dlg, ID_BTN_PAUSE);
            EXPECT_EQ(dlg.m_StateLabel.GetText().str(), "Пауза");
            // Lets a picture already under way arrive before the held number is taken.
            VpPumpUntil(nullptr, nullptr, 300);
            const int64_t iHeld = ShownFrame(dlg);
            // Without a readable number the comparison below could hold for two failed readings
            // and prove nothing.
            ASSERT_GE(iHeld, 0);
            VpPumpUntil(nullptr, nullptr, 400);
            EXPECT_EQ(ShownFrame(dlg), iHeld) << "the picture moved while paused";

            Command(dlg, ID_BTN_STEP_FORWARD);
            // Forward moves by a single picture, while back, further down, moves by a whole
            // second: from 125 to 100.
            EXPECT_TRUE(Shows(dlg, iHeld + 1));
            EXPECT_EQ(dlg.m_nState, STATE_PAUSED);

            // The slider to 5 s, as the trackbar reports a released thumb.
            dlg.m_Slider.SetPos(5);
            // Setting the position from code sends the parent no notification, so the message is
            // sent by hand, with the slider's handle to identify it.
            dlg.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 5),
                            reinterpret_cast<LPARAM>(dlg.m_Slider.GetSafeHwnd()));
            EXPECT_TRUE(Shows(dlg, 5 * kFramesPerSecond));
            EXPECT_EQ(dlg.m_TimeLabel.GetText().str(), "00:00:05/00:00:10");

            // One second back.
            Command(dlg, ID_BTN_STEP_BACK);
            EXPECT_TRUE(Shows(dlg, 4 * kFramesPerSecond));
            EXPECT_EQ(dlg.m_Slider.GetPos(), 4);
            EXPECT_EQ(dlg.m_TimeLabel.GetText().str(), "00:00:04/00:00:10");

            // Faster, then play: the step is replayed and the picture moves on.
            Command(dlg, ID_BTN_SPEED_UP);
            EXPECT_EQ(dlg.m_SpeedLabel.GetText().str(), "x2");
            Command(dlg, ID_BTN_PLAY);
            EXPECT_EQ(dlg.m_nState, STATE_PLAYING);
            // More than five pictures past the 4 s mark, 105, so a picture merely redrawn at 100
            // does not count as playing.
            EXPECT_TRUE(
                VpPumpUntilFn([&] { return ShownFrame(dlg) > 4 * kFramesPerSecond + 5; }, 5000));
            // The first press goes from x2 to x1, the second to half speed, which m_iSpeed holds
            // as -1.
            Command(dlg, ID_BTN_SPEED_DOWN);
            Command(dlg, ID_BTN_SPEED_DOWN);
            EXPECT_EQ(dlg.m_SpeedLabel.GetText().str(), "/2");
            EXPECT_EQ(dlg.m_iSpeed, -1);
            const int64_t iSlow = ShownFrame(dlg);
            EXPECT_TRUE(VpPumpUntilFn([&] { return ShownFrame(dlg) > iSlow; }, 5000))
                << "nothing moves at half speed";
            Command(dlg, ID_BTN_SPEED_UP);
            EXPECT_EQ(dlg.m_SpeedLabel.GetText().str(), "x1");

            Command(dlg, ID_BTN_STOP);
            EXPECT_EQ(dlg.m_nState, STATE_STOPPED);
            EXPECT_EQ(dlg.m_Slider.GetPos(), 0);
            EXPECT_EQ(dlg.m_TimeLabel.GetText().str(), "00:00:00/00:00:10");
            EXPECT_EQ(dlg.m_StateLabel.GetText().str(), "Стоп");
            // The labels change within the command; the first picture is drawn later, hence the
            // wait.
            EXPECT_TRUE(Shows(dlg, 0));

            ASSERT_TRUE(VpClickMenuItem(dlg.GetSafeHwnd(), ID_FILE_CLOSE_MEDIA));
        },
        [&](TestVimbraDlg& dlg) {
            Settle();
            EXPECT_EQ(dlg.m_nState, STATE_CLOSED);
            EXPECT_EQ(Title(dlg), "Vimbra");
            EXPECT_FALSE(dlg.m_Slider.IsWindowEnabled());
            // Ends the modal loop; Run returns this code, which the test expects below.
            dlg.EndDialog(IDCANCEL);
        }});
    dlg.m_nWatchdogMs = 60000;
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Recordings, PlayerEndToEnd,
                         testing::Values(Recording{"mpg", VIMBRA_E2E_MPG, "test.mpg"},
                                         Recording{"zlk", VIMBRA_E2E_ZLK, "test.zlk"}),
                         [](const testing::TestParamInfo<Recording>& info) {
                             // GoogleTest allows only letters, digits and underscores here, and
                             // the names must be unique.
                             return info.param.pszName;
                         });

} // namespace
