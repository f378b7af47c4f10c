// The end of a recording, which a decoder library may report to the video window it draws in
// or to the main window: posted to either, it stops playback the same way, and it is ignored
// once the file is closed; and the report of a library that can no longer play.
#include "PlayerSteps.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace vimbra::test;

namespace {

enum class Target { Main, Video };

struct PlayEndCase {
    Target target;
    PlayState setup;
};

void PrintTo(const PlayEndCase& c, std::ostream* os) {
    *os << (c.target == Target::Main ? "Main" : "Video") << SetupName(c.setup);
}

// Records the parameters of each end-of-recording report the main window receives.
class ReportSeeingDlg : public TestVimbraDlg {
public:
    using TestVimbraDlg::TestVimbraDlg;
    std::vector<std::pair<WPARAM, LPARAM>> m_reports;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PLAY_END)
            m_reports.emplace_back(wParam, lParam);
        return TestVimbraDlg::WindowProc(message, wParam, lParam);
    }
};

class PlayEnd : public testing::TestWithParam<PlayEndCase> {};

TEST_P(PlayEnd, PostedToEitherWindowStopsPlayback) {
    const PlayEndCase& c = GetParam();
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFile = scenario.MakeFile("a.zlk");
    setenv("VIMBRA_FAKE_LENGTH_SEC", "60", 1);
    ReportSeeingDlg dlg([&](TestVimbraDlg& dlg) {
        Reach(dlg, c.setup, stFile);
        dlg.m_Slider.SetPos(12);
        scenario.ClearCalls();
        const CWnd& target = c.target == Target::Main ? static_cast<CWnd&>(dlg) : dlg.m_Video;
        // As a library reports it: posted, with parameters of its own.
        ASSERT_TRUE(target.PostMessage(WM_PLAY_END, 7, 9));
        Settle();

        ExpectCalls(scenario.Calls(), {"Stop tag=0,1"}, nullptr);
        EXPECT_EQ(dlg.m_nState, STATE_STOPPED);
        EXPECT_EQ(PressedTransport(dlg), std::vector<UINT>{ID_BTN_STOP});
        EXPECT_EQ(dlg.m_Slider.GetPos(), 0);
        EXPECT_EQ(dlg.m_StateLabel.GetText().str(), "Стоп");
        EXPECT_EQ(dlg.m_TimeLabel.GetText().str(), "00:00:00/00:01:00");
        EXPECT_FALSE(TimerRunning(dlg));
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
    unsetenv("VIMBRA_FAKE_LENGTH_SEC");
    // The video window passes on a report of its own, without the library's parameters.
    const std::vector<std::pair<WPARAM, LPARAM>> expected = {c.target == Target::Main
                                                                 ? std::pair<WPARAM, LPARAM>{7, 9}
                                                                 : std::pair<WPARAM, LPARAM>{0, 0}};
    EXPECT_EQ(dlg.m_reports, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayEnd,
                         testing::Values(PlayEndCase{Target::Main, PlayState::Playing},
                                         PlayEndCase{Target::Video, PlayState::Playing},
                                         PlayEndCase{Target::Video, PlayState::Paused}),
                         [](const auto& info) {
                             std::ostringstream os;
                             PrintTo(info.param, &os);
                             return os.str();
                         });

// The relay is a send: the main window has stopped by the time the video window answers.
TEST(VideoWindowPlayEnd, MainWindowHasStoppedWhenTheVideoWindowReturns) {
    DecoderScenario scenario(FakeVariant::All, std::nullopt);
    const std::string stFile = scenario.MakeFile("a.mpg");
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(OpenAndPlay(dlg, stFile));
        EXPECT_EQ(dlg.m_Video.SendMessage(WM_PLAY_END, 0, 0), 0);
        EXPECT_EQ(dlg.m_nState, STATE_STOPPED);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// A library's report may still be on its way when the file closes.
TEST(VideoWindowPlayEnd, IgnoredOnceTheFileIsClosed) {
    DecoderScenario scenario(FakeVariant::All, std::nullopt);
    const std::string stFile = scenario.MakeFile("a.mpg");
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(OpenAndPlay(dlg, stFile));
        dlg.m_Video.PostMessage(WM_PLAY_END, 0, 0);
        dlg.CloseMediaFile();
        scenario.ClearCalls();
        Settle();
        EXPECT_TRUE(scenario.Calls().empty());
        EXPECT_EQ(dlg.m_nState, STATE_CLOSED);
        EXPECT_EQ(dlg.m_StateLabel.GetText().str(), "");
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

} // namespace

// A library whose threads failed reports it once, to either window: the file is closed
// before the user is told, so the box never stands over "Воспроизведение" and a dead picture.
struct PlayErrorSeen {
    int nShown = 0;
    std::string stText, stCaption, stStateLabel;
    UINT nType = 0;
    HWND hOwner = nullptr;
    int nState = -1;
    CVimbraDlg* pDlg = nullptr;
};

int AnswerPlayError(const VP_MSGBOXREQUEST* pRequest, void* pContext) {
    auto* pSeen = static_cast<PlayErrorSeen*>(pContext);
    ++pSeen->nShown;
    pSeen->stText = pRequest->text ? pRequest->text : "";
    pSeen->stCaption = pRequest->caption ? pRequest->caption : "";
    pSeen->nType = pRequest->type;
    pSeen->hOwner = pRequest->owner;
    pSeen->nState = pSeen->pDlg->m_nState;
    pSeen->stStateLabel = pSeen->pDlg->m_StateLabel.GetText().str();
    return IDOK;
}

class PlayError : public testing::TestWithParam<const char*> {};

TEST_P(PlayError, ClosesTheFileThenWarnsFromTheMainWindow) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFile = scenario.MakeFile("a.zlk");
    setenv("VIMBRA_FAKE_PLAY_ERROR", GetParam(), 1);
    PlayErrorSeen seen;
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        EndDialogAtExit end{dlg};
        seen.pDlg = &dlg;
        VpSetMessageBoxResponder(&AnswerPlayError, &seen);
        ASSERT_TRUE(OpenAndPlay(dlg, stFile));
        Settle();
        VpSetMessageBoxResponder(nullptr, nullptr);

        EXPECT_EQ(seen.nShown, 1);
        EXPECT_EQ(seen.stText, "Воспроизведение прервано: ошибка декодера");
        EXPECT_EQ(seen.stCaption, "Ошибка");
        EXPECT_EQ(seen.nType, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(seen.hOwner, dlg.GetSafeHwnd());
        EXPECT_EQ(seen.nState, STATE_CLOSED);
        EXPECT_EQ(seen.stStateLabel, "");
        const std::vector<std::string> names = FakeCallNames(scenario.Calls());
        EXPECT_EQ(std::count(names.begin(), names.end(), "FileClose"), 1);
        EXPECT_EQ(Title(dlg), "Vimbra");
        EXPECT_FALSE(TimerRunning(dlg));
        EXPECT_FALSE(ButtonEnabled(dlg, ID_BTN_PLAY));
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
    unsetenv("VIMBRA_FAKE_PLAY_ERROR");
}

INSTANTIATE_TEST_SUITE_P(Targets, PlayError, testing::Values("video", "main"),
                         [](const auto& info) { return std::string(info.param); });

// A report of a file already closed, whether still queued when the next file opens or
// arriving later, touches neither that file nor a closed window.
TEST(PlayErrorLate, IgnoredOnceItsFileIsClosed) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFirst = scenario.MakeFile("a.zlk");
    const std::string stNext = scenario.MakeFile("b.mpg");
    MessageBoxSeen seen;
    MessageBoxes boxes(seen);
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        EndDialogAtExit end{dlg};
        ASSERT_TRUE(OpenAndPlay(dlg, stFirst));
        ASSERT_TRUE(dlg.m_Video.PostMessage(WM_PLAY_ERROR));
        ASSERT_TRUE(dlg.PostMessage(WM_PLAY_ERROR));
        dlg.CloseMediaFile();
        ASSERT_TRUE(OpenAndPlay(dlg, stNext));
        Settle();
        EXPECT_EQ(dlg.m_nState, STATE_PLAYING);
        EXPECT_EQ(dlg.m_StateLabel.GetText().str(), "Воспроизведение");

        dlg.CloseMediaFile();
        ASSERT_TRUE(dlg.m_Video.PostMessage(WM_PLAY_ERROR));
        Settle();
        EXPECT_EQ(dlg.m_nState, STATE_CLOSED);
        EXPECT_EQ(seen.nShown, 0);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}
