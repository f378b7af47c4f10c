// Examining the picture in the real main window with fake decoder libraries: the
// "Изображение" popup's states, the modes kept in Options.ini, the zoom and pan that the
// library is told of, the scale label, and the step one picture back.
#include "PlayerSteps.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace vimbra::test;

namespace {

void RunWindow(const TestVimbraDlg::Step& step) {
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        EndDialogAtExit end{dlg};
        step(dlg);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

struct ItemState {
    bool bEnabled;
    bool bChecked;
    bool operator==(const ItemState&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ItemState& s) {
    return os << (s.bEnabled ? "enabled" : "greyed") << (s.bChecked ? ", checked" : "");
}

// The popup opened as the user opens it, its items' states read, and closed again.
std::vector<ItemState> ImageMenuStates(CVimbraDlg& dlg, const std::vector<UINT>& ids) {
    std::vector<ItemState> states;
    if (!VpOpenMenuBarPopup(dlg.GetSafeHwnd(), 2))
        return states;
    for (UINT nID : ids) {
        BOOL bEnabled = FALSE, bChecked = FALSE;
        VpGetPopupMenuItemState(nID, &bEnabled, &bChecked);
        states.push_back({bEnabled != FALSE, bChecked != FALSE});
    }
    VpChoosePopupMenuItem(0);
    Settle();
    return states;
}

std::string ReadText(const std::string& stPath) {
    std::ifstream in(stPath);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<FakeCall> ZoomCalls(const DecoderScenario& scenario) {
    std::vector<FakeCall> calls;
    for (const FakeCall& call : scenario.Calls())
        if (call.stEntry == "DLL_Zoom")
            calls.push_back(call);
    return calls;
}

double Field(const FakeCall& call, const char* pszName) {
    return std::stod(call[pszName]);
}

std::string Scale(CVimbraDlg& dlg) {
    return dlg.m_ScaleLabel.GetText().str();
}

// "l,t,r,b" as logged.
CRect RectField(const FakeCall& call) {
    CRect rc;
    std::sscanf(call["rect"].c_str(), "%d,%d,%d,%d", &rc.left, &rc.top, &rc.right, &rc.bottom);
    return rc;
}

// The wheel turned over a point of the video window, as the window system gives it.
void Wheel(CVimbraDlg& dlg, int x, int y, int nNotches) {
    VpMouseWheel(dlg.m_Video.GetSafeHwnd(), x, y, nNotches * WHEEL_DELTA, 0);
    Settle();
}

const std::vector<UINT> kImageItems = {
    ID_IMAGE_ZOOM_IN,     ID_IMAGE_ZOOM_OUT,    ID_IMAGE_ZOOM_WHOLE,
    ID_IMAGE_ZOOM_EXACT,  ID_IMAGE_ZOOM_SMOOTH, ID_IMAGE_ADJUST,
    ID_IMAGE_DEINTERLACE, ID_IMAGE_NEXT_FRAME,  ID_IMAGE_PREV_FRAME};

// Greyed while nothing is open, but for the modes and the deinterlacing choice; the zoom
// needs a library that tells the picture's size. The modes and the choice are kept in
// Options.ini and read at the next start; the defaults are not written.
TEST(ImageMenu, GreysWhatNeedsAFileAndKeepsTheModes) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::Info);
    const std::string stMpg = scenario.MakeFile("a.mpg");
    const std::string stZlk = scenario.MakeFile("a.zlk");
    constexpr ItemState kOn{true, true}, kOff{true, false}, kGrey{false, false};
    RunWindow([&](TestVimbraDlg& dlg) {
        EXPECT_EQ(
            ImageMenuStates(dlg, kImageItems),
            (std::vector<ItemState>{kGrey, kGrey, kGrey, kOn, kOff, kGrey, kOn, kGrey, kGrey}));
        ASSERT_TRUE(OpenAndPlay(dlg, stMpg));
        // A library that cannot tell the picture's size cannot zoom.
        EXPECT_EQ(ImageMenuStates(dlg, kImageItems),
                  (std::vector<ItemState>{kGrey, kGrey, kGrey, kOn, kOff, kOff, kOn, kOff, kOff}));
        dlg.CloseMediaFile();
        ASSERT_TRUE(OpenAndPlay(dlg, stZlk));
        EXPECT_EQ(ImageMenuStates(dlg, kImageItems),
                  (std::vector<ItemState>{kOff, kOff, kOff, kOn, kOff, kOff, kOn, kOff, kOff}));
        Command(dlg, ID_IMAGE_ZOOM_SMOOTH);
        Command(dlg, ID_IMAGE_DEINTERLACE);
        dlg.CloseMediaFile();
        EXPECT_EQ(
            ImageMenuStates(dlg, {ID_IMAGE_ZOOM_EXACT, ID_IMAGE_ZOOM_SMOOTH, ID_IMAGE_DEINTERLACE}),
            (std::vector<ItemState>{kOff, kOn, kOff}));
    });
    const std::string stOptions = ReadText(scenario.Path("Options.ini"));
    EXPECT_NE(stOptions.find("[view]\nzoom=smooth\ndeinterlace=off\n"), std::string::npos)
        << stOptions;

    RunWindow([&](TestVimbraDlg& dlg) {
        EXPECT_EQ(
            ImageMenuStates(dlg, {ID_IMAGE_ZOOM_EXACT, ID_IMAGE_ZOOM_SMOOTH, ID_IMAGE_DEINTERLACE}),
            (std::vector<ItemState>{kOff, kOn, kOff}));
        Command(dlg, ID_IMAGE_ZOOM_EXACT);
        Command(dlg, ID_IMAGE_DEINTERLACE);
    });
    EXPECT_EQ(ReadText(scenario.Path("Options.ini")).find("[view]"), std::string::npos);
}

// + and - step around the window's centre, the wheel around the pointer, 0 shows the whole
// picture; each change is one DLL_Zoom call with the view block, and the label shows the
// scale while zoomed. Another file starts whole, with no call at open.
TEST(Zoom, TellsTheLibraryTheViewAndShowsTheScale) {
    DecoderScenario scenario(std::nullopt, FakeVariant::Info);
    scenario.SetMediaInfo("*", "size=704x576");
    const std::string stFile = scenario.MakeFile("a.zlk");
    const std::string stOther = scenario.MakeFile("b.zlk");
    RunWindow([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(OpenAndPlay(dlg, stFile));
        CRect rc;
        dlg.m_Video.GetClientRect(&rc);
        ASSERT_LT(rc.Width(), 704) << "the default window shows the picture smaller";
        EXPECT_EQ(Scale(dlg), "");
        scenario.ClearCalls();

        Command(dlg, ID_IMAGE_ZOOM_IN);
        std::vector<FakeCall> calls = ZoomCalls(scenario);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0]["tag"], "0,2");
        EXPECT_EQ(calls[0]["mode"], "0");
        EXPECT_EQ(Field(calls[0], "scale"), 1.0);
        // At 1x the crop is the window's size around the picture's centre.
        const CRect rcCrop = RectField(calls[0]);
        EXPECT_EQ(rcCrop.Width(), rc.Width());
        EXPECT_EQ(rcCrop.Height(), rc.Height());
        EXPECT_NEAR(rcCrop.left + rcCrop.right, 704, 1);
        EXPECT_NEAR(rcCrop.top + rcCrop.bottom, 576, 1);
        EXPECT_EQ(Scale(dlg), "100 %");

        // Two notches at the window's top-left pixel: 3x, the recording pixel shown there kept.
        Wheel(dlg, 0, 0, 2);
        calls = ZoomCalls(scenario);
        ASSERT_EQ(calls.size(), 2u) << "one call for the two notches";
        EXPECT_EQ(Field(calls[1], "scale"), 3.0);
        EXPECT_EQ(RectField(calls[1]).TopLeft(), rcCrop.TopLeft());
        EXPECT_EQ(Scale(dlg), "300 %");

        Command(dlg, ID_IMAGE_ZOOM_OUT);
        EXPECT_EQ(Scale(dlg), "200 %");
        Command(dlg, ID_IMAGE_ZOOM_WHOLE);
        calls = ZoomCalls(scenario);
        ASSERT_EQ(calls.size(), 4u);
        EXPECT_EQ(calls[3]["rect"], "0,0,0,0");
        EXPECT_EQ(Field(calls[3], "scale"), 0.0);
        EXPECT_EQ(Scale(dlg), "");
        Command(dlg, ID_IMAGE_ZOOM_WHOLE);
        Command(dlg, ID_IMAGE_ZOOM_OUT);
        EXPECT_EQ(ZoomCalls(scenario).size(), 4u) << "nothing to change";

        // The pause, the steps and the speed keep the view: no call of their own.
        Command(dlg, ID_IMAGE_ZOOM_IN);
        Command(dlg, ID_BTN_PAUSE);
        Command(dlg, ID_BTN_STEP_FORWARD);
        Command(dlg, ID_BTN_SPEED_UP);
        Scroll(dlg, 20, TB_THUMBTRACK);
        EXPECT_EQ(ZoomCalls(scenario).size(), 5u);
        EXPECT_EQ(Scale(dlg), "100 %");

        dlg.CloseMediaFile();
        EXPECT_EQ(Scale(dlg), "");
        ASSERT_TRUE(OpenAndPlay(dlg, stOther));
        EXPECT_EQ(Scale(dlg), "");
        EXPECT_EQ(ZoomCalls(scenario).size(), 5u) << "no call at open or close";
        Command(dlg, ID_IMAGE_ZOOM_IN);
        EXPECT_EQ(Scale(dlg), "100 %") << "from the whole picture again";

        // Over the playlist the wheel is the list's.
        const size_t nCalls = ZoomCalls(scenario).size();
        if (!dlg.m_PlayList.IsWindowVisible())
            dlg.OnViewPlayList();
        VpMouseWheel(dlg.m_PlayList.GetSafeHwnd(), 20, 20, WHEEL_DELTA, 0);
        Settle();
        EXPECT_EQ(ZoomCalls(scenario).size(), nCalls);
        EXPECT_EQ(Scale(dlg), "100 %");
    });
}

// Dragging the zoomed picture with the left button through the real mouse path (the video
// window passes it to the main window) moves it in whole recording pixels and never past
// its edges; the whole picture does not drag.
TEST(Zoom, PansByDraggingInsideThePicture) {
    DecoderScenario scenario(std::nullopt, FakeVariant::Info);
    scenario.SetMediaInfo("*", "size=704x576");
    const std::string stFile = scenario.MakeFile("a.zlk");
    RunWindow([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(OpenAndPlay(dlg, stFile));
        const HWND hVideo = dlg.m_Video.GetSafeHwnd();
        scenario.ClearCalls();
        VpMouseDown(hVideo, 50, 50, VP_BUTTON_LEFT);
        VpMouseMove(hVideo, 90, 90, VP_BUTTON_LEFT);
        VpMouseUp(hVideo, 90, 90, VP_BUTTON_LEFT);
        Settle();
        EXPECT_TRUE(ZoomCalls(scenario).empty());

        for (int i = 0; i < 3; ++i)
            Command(dlg, ID_IMAGE_ZOOM_IN);
        ASSERT_EQ(Scale(dlg), "300 %");
        const double dX0 = Field(ZoomCalls(scenario).back(), "centre");
        scenario.ClearCalls();
        VpMouseDown(hVideo, 50, 50, VP_BUTTON_LEFT);
        Settle();
        VpMouseMove(hVideo, 52, 50, VP_BUTTON_LEFT); // less than a recording pixel
        Settle();
        EXPECT_TRUE(ZoomCalls(scenario).empty());
        VpMouseMove(hVideo, 41, 50, VP_BUTTON_LEFT); // three pixels left: the picture follows
        Settle();
        std::vector<FakeCall> calls = ZoomCalls(scenario);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_DOUBLE_EQ(Field(calls[0], "centre"), dX0 + 3);
        // Far past the bottom-right corner: the crop ends at the picture's.
        VpMouseMove(hVideo, -5000, -5000, VP_BUTTON_LEFT);
        Settle();
        calls = ZoomCalls(scenario);
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(RectField(calls.back()).BottomRight(), CPoint(704, 576));
        VpMouseUp(hVideo, -5000, -5000, VP_BUTTON_LEFT);
        Settle();
        const size_t nCalls = ZoomCalls(scenario).size();
        VpMouseMove(hVideo, 60, 60, 0);
        Settle();
        EXPECT_EQ(ZoomCalls(scenario).size(), nCalls) << "the drag ended with the button";
    });
}

// "Предыдущий кадр" is the library's own step back, pausing first while playing, with the
// slider and the time label following; "Следующий кадр" is the step forward.
TEST(FrameSteps, StepOnePictureEachWay) {
    DecoderScenario scenario(std::nullopt, FakeVariant::All);
    const std::string stFile = scenario.MakeFile("a.zlk");
    RunWindow([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(OpenAndPlay(dlg, stFile));
        scenario.ClearCalls();
        setenv("VIMBRA_FAKE_PLAYED_MS", "41960", 1);
        Command(dlg, ID_IMAGE_PREV_FRAME);
        EXPECT_EQ(FakeCallNames(scenario.Calls()),
                  (std::vector<std::string>{"Pause", "StepBack", "DLL_GetPlayedFileTime"}));
        EXPECT_EQ(dlg.m_StateLabel.GetText().str(), "Пауза");
        EXPECT_EQ(dlg.m_Slider.GetPos(), 41);
        EXPECT_EQ(dlg.m_TimeLabel.GetText().str(), "00:00:41/00:01:30");
        scenario.ClearCalls();
        Command(dlg, ID_IMAGE_NEXT_FRAME);
        EXPECT_EQ(FakeCallNames(scenario.Calls()),
                  (std::vector<std::string>{"StepForward", "DLL_GetPlayedFileTime"}));
        unsetenv("VIMBRA_FAKE_PLAYED_MS");
        dlg.CloseMediaFile();
        scenario.ClearCalls();
        Command(dlg, ID_IMAGE_PREV_FRAME);
        EXPECT_TRUE(scenario.Calls().empty());
    });
}

} // namespace

namespace {

std::vector<FakeCall> ParaCalls(const DecoderScenario& scenario) {
    std::vector<FakeCall> calls;
    for (const FakeCall& call : scenario.Calls())
        if (call.stEntry == "DLL_SetVideoPara")
            calls.push_back(call);
    return calls;
}

// A trackbar of the dialog moved by the user to iPos, as the trackbar reports it.
void MoveAdjustment(CVimbraDlg& dlg, int iSlider, int iPos) {
    CSliderCtrl& slider = dlg.m_AdjustDlg.m_Sliders[iSlider];
    slider.SetPos(iPos);
    dlg.m_AdjustDlg.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, iPos),
                                reinterpret_cast<LPARAM>(slider.GetSafeHwnd()));
}

std::string DialogText(CVimbraDlg& dlg, int nID) {
    char sz[64] = {};
    ::GetDlgItemTextA(dlg.m_AdjustDlg.GetSafeHwnd(), nID, sz, sizeof sz);
    return sz;
}

// Each move reaches every loaded library at once in the block with gamma; while a value is
// not neutral the item is checked and the scale label says so; "Сбросить" makes all neutral,
// "Закрыть" hides the dialog, which opens again with the values held.
TEST(Adjustments, ApplyLiveToEveryLibraryAndMarkTheView) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::Info);
    const std::string stFile = scenario.MakeFile("a.zlk");
    RunWindow([&](TestVimbraDlg& dlg) {
        Command(dlg, ID_IMAGE_ADJUST);
        EXPECT_FALSE(::IsWindow(dlg.m_AdjustDlg.GetSafeHwnd())) << "nothing open";
        ASSERT_TRUE(OpenAndPlay(dlg, stFile));
        Command(dlg, ID_IMAGE_ADJUST);
        ASSERT_TRUE(::IsWindow(dlg.m_AdjustDlg.GetSafeHwnd()));
        EXPECT_TRUE(dlg.m_AdjustDlg.IsWindowVisible());
        for (CSliderCtrl& slider : dlg.m_AdjustDlg.m_Sliders) {
            EXPECT_EQ(slider.GetRangeMin(), -100);
            EXPECT_EQ(slider.GetRangeMax(), 100);
            EXPECT_EQ(slider.GetPos(), 0);
        }
        scenario.ClearCalls();

        MoveAdjustment(dlg, 0, 25);  // brightness
        MoveAdjustment(dlg, 3, -40); // gamma
        std::vector<FakeCall> calls = ParaCalls(scenario);
        ASSERT_EQ(calls.size(), 4u);
        EXPECT_EQ(calls[2].stModule, "Tarnwell.so");
        EXPECT_EQ(calls[3].stModule, "zelkor.so");
        for (size_t i = 2; i < 4; ++i) {
            EXPECT_EQ(calls[i]["tag"], "0,2");
            EXPECT_EQ(calls[i]["para"], "25,0,0,0");
            EXPECT_EQ(calls[i]["gamma"], "-40");
        }
        EXPECT_EQ(DialogText(dlg, IDC_ADJUST_BRIGHTNESS_VALUE), "+25");
        EXPECT_EQ(DialogText(dlg, IDC_ADJUST_GAMMA_VALUE), "-40");
        EXPECT_EQ(Scale(dlg), "коррекция");
        EXPECT_EQ(ImageMenuStates(dlg, {ID_IMAGE_ADJUST}), (std::vector<ItemState>{{true, true}}));
        // A report without a change (the drag's end) asks nothing.
        MoveAdjustment(dlg, 3, -40);
        EXPECT_EQ(ParaCalls(scenario).size(), 4u);
        // Zoomed and adjusted: both said.
        Command(dlg, ID_IMAGE_ZOOM_IN);
        EXPECT_EQ(Scale(dlg), "100 % коррекция");

        dlg.m_AdjustDlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ADJUST_RESET, BN_CLICKED), 0);
        calls = ParaCalls(scenario);
        ASSERT_EQ(calls.size(), 6u);
        EXPECT_EQ(calls[5]["para"], "0,0,0,0");
        EXPECT_EQ(calls[5]["gamma"], "0");
        EXPECT_EQ(Scale(dlg), "100 %");
        EXPECT_EQ(ImageMenuStates(dlg, {ID_IMAGE_ADJUST}), (std::vector<ItemState>{{true, false}}));

        MoveAdjustment(dlg, 2, -100); // saturation
        dlg.m_AdjustDlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        EXPECT_FALSE(dlg.m_AdjustDlg.IsWindowVisible());
        Command(dlg, ID_IMAGE_ADJUST);
        EXPECT_TRUE(dlg.m_AdjustDlg.IsWindowVisible());
        EXPECT_EQ(dlg.m_AdjustDlg.m_Sliders[2].GetPos(), -100);
        EXPECT_EQ(DialogText(dlg, IDC_ADJUST_SATURATION_VALUE), "-100");
        // The adjustment holds across files, and with it the mark.
        dlg.CloseMediaFile();
        EXPECT_EQ(Scale(dlg), "");
        ASSERT_TRUE(OpenAndPlay(dlg, stFile));
        EXPECT_EQ(Scale(dlg), "коррекция");
    });
}

} // namespace

namespace {

struct KeyCase {
    const char* pszName;
    UINT nKeycode;       // the key's place: its X11 key code
    const char* pszText; // what the layout types there
    std::vector<std::string> calls;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.pszName;
}

class Keys : public testing::TestWithParam<KeyCase> {};

// Steps that the modal loop runs one after another, each after what the one before sent has
// been dispatched by the loop itself, as a real key is (PreTranslateMessage first); the last
// ends the window.
void RunSteps(std::vector<TestVimbraDlg::Step> steps) {
    steps.push_back([](TestVimbraDlg& dlg) { dlg.EndDialog(IDCANCEL); });
    TestVimbraDlg dlg(std::move(steps));
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// Each key does its command by its place on the keyboard, under a US and a Russian layout
// alike and from the keypad, with the slider holding the focus as after a seek.
TEST_P(Keys, DoTheirCommandByPlace) {
    const KeyCase& c = GetParam();
    DecoderScenario scenario(std::nullopt, FakeVariant::Info);
    scenario.SetMediaInfo("*", "size=704x576");
    const std::string stFile = scenario.MakeFile("a.zlk");
    RunSteps({[&](TestVimbraDlg& dlg) {
                  ASSERT_TRUE(OpenAndPlay(dlg, stFile));
                  Command(dlg, ID_BTN_PAUSE);
                  Command(dlg, ID_IMAGE_ZOOM_IN); // so that "-" and "0" have something to undo
                  dlg.m_Slider.SetFocus();
                  scenario.ClearCalls();
                  ASSERT_TRUE(VpKeyPressKeycode(dlg.GetSafeHwnd(), c.nKeycode, c.pszText, 0));
              },
              [&](TestVimbraDlg&) { EXPECT_EQ(FakeCallNames(scenario.Calls()), c.calls); }});
}

const std::vector<std::string> kBack = {"StepBack", "DLL_GetPlayedFileTime"};
const std::vector<std::string> kForward = {"StepForward", "DLL_GetPlayedFileTime"};
const std::vector<std::string> kZoom = {"DLL_Zoom"};

INSTANTIATE_TEST_SUITE_P(
    Cases, Keys,
    testing::Values(KeyCase{"CommaUs", 59, ",", kBack}, KeyCase{"CommaRussian", 59, "б", kBack},
                    KeyCase{"PeriodUs", 60, ".", kForward},
                    KeyCase{"PeriodRussian", 60, "ю", kForward}, KeyCase{"PlusUs", 21, "=", kZoom},
                    KeyCase{"KeypadPlus", 86, "+", kZoom}, KeyCase{"MinusRussian", 20, "-", kZoom},
                    KeyCase{"KeypadMinus", 82, "-", kZoom}, KeyCase{"ZeroUs", 19, "0", kZoom},
                    KeyCase{"KeypadZero", 90, "0", kZoom},
                    KeyCase{"SpacePlays", 65, " ", {"Play"}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.pszName; });

// Space plays and pauses with the state text following, but in the playlist it is the list's;
// the other keys work there all the same.
TEST(Keys, SpaceTogglesPlaybackOutsideThePlaylist) {
    DecoderScenario scenario(std::nullopt, FakeVariant::All);
    const std::string stFile = scenario.MakeFile("a.zlk");
    auto press = [](UINT nKeycode, const char* pszText) {
        return
            [=](TestVimbraDlg& dlg) { VpKeyPressKeycode(dlg.GetSafeHwnd(), nKeycode, pszText, 0); };
    };
    RunSteps({[&](TestVimbraDlg& dlg) {
                  ASSERT_TRUE(OpenAndPlay(dlg, stFile));
                  dlg.m_PlayList.AddFile(stFile.c_str(), TRUE);
              },
              press(65, " "),
              [&](TestVimbraDlg& dlg) {
                  EXPECT_EQ(dlg.m_nState, STATE_PAUSED);
                  EXPECT_EQ(dlg.m_StateLabel.GetText().str(), "Пауза");
              },
              press(65, " "),
              [&](TestVimbraDlg& dlg) {
                  EXPECT_EQ(dlg.m_nState, STATE_PLAYING);
                  EXPECT_EQ(dlg.m_StateLabel.GetText().str(), "Воспроизведение");
                  ::SetFocus(::GetDlgItem(dlg.m_PlayList.GetSafeHwnd(), IDC_PLAYLIST));
                  scenario.ClearCalls();
              },
              press(65, " "),
              [&](TestVimbraDlg& dlg) {
                  EXPECT_EQ(dlg.m_nState, STATE_PLAYING);
                  EXPECT_TRUE(scenario.Calls().empty());
              },
              press(59, "б"), [&](TestVimbraDlg& dlg) { EXPECT_EQ(dlg.m_nState, STATE_PAUSED); }});
}

} // namespace

namespace {

void WriteOptions(const DecoderScenario& scenario, const std::string& stText) {
    std::ofstream(scenario.Path("Options.ini")) << stText;
}

std::vector<std::string> DeinterlaceCalls(const DecoderScenario& scenario) {
    std::vector<std::string> calls;
    for (const FakeCall& call : scenario.Calls())
        if (call.stEntry == "DLL_SetDeinterlace")
            calls.push_back(call.stModule + " on=" + call["on"]);
    return calls;
}

// Off in the settings file: each loaded library that has the entry point is told once at
// start-up, and nothing else is asked there; on (the default) nothing is said. The menu's
// choice tells every library at once.
TEST(Deinterlacing, TheStoredChoiceReachesEachLibraryOnce) {
    DecoderScenario scenario(FakeVariant::Examine, FakeVariant::Examine);
    RunWindow([&](TestVimbraDlg&) {});
    EXPECT_TRUE(scenario.Calls().empty());

    WriteOptions(scenario, "[view]\ndeinterlace=off\n");
    scenario.ClearCalls();
    RunWindow([&](TestVimbraDlg& dlg) {
        EXPECT_EQ(FakeCallNames(scenario.Calls(), true),
                  (std::vector<std::string>{"Tarnwell.so:DLL_SetDeinterlace",
                                            "zelkor.so:DLL_SetDeinterlace"}));
        EXPECT_EQ(DeinterlaceCalls(scenario),
                  (std::vector<std::string>{"Tarnwell.so on=0", "zelkor.so on=0"}));
        scenario.ClearCalls();
        Command(dlg, ID_IMAGE_DEINTERLACE);
        EXPECT_EQ(DeinterlaceCalls(scenario),
                  (std::vector<std::string>{"Tarnwell.so on=1", "zelkor.so on=1"}));
    });

    // A library without the entry point is passed over.
    DecoderScenario older(FakeVariant::Info, FakeVariant::Examine);
    WriteOptions(older, "[view]\ndeinterlace=off\n");
    RunWindow([&](TestVimbraDlg&) {});
    EXPECT_EQ(DeinterlaceCalls(older), (std::vector<std::string>{"zelkor.so on=0"}));
}

// An interlaced recording shown deinterlaced is marked; switched off, or progressive, or by a
// library that cannot deinterlace, it is not.
TEST(Deinterlacing, TheScaleLabelMarksADeinterlacedPicture) {
    DecoderScenario scenario(FakeVariant::Info, FakeVariant::Examine);
    scenario.SetMediaInfo("i.zlk", "interlaced=1");
    scenario.SetMediaInfo("i.mpg", "interlaced=1");
    const std::string stInterlaced = scenario.MakeFile("i.zlk");
    const std::string stProgressive = scenario.MakeFile("p.zlk");
    const std::string stOlder = scenario.MakeFile("i.mpg");
    RunWindow([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(OpenAndPlay(dlg, stInterlaced));
        EXPECT_EQ(Scale(dlg), "деинт.");
        Command(dlg, ID_IMAGE_ZOOM_IN);
        EXPECT_EQ(Scale(dlg), "100 % деинт.");
        Command(dlg, ID_IMAGE_DEINTERLACE);
        EXPECT_EQ(Scale(dlg), "100 %");
        Command(dlg, ID_IMAGE_DEINTERLACE);
        dlg.CloseMediaFile();
        EXPECT_EQ(Scale(dlg), "");
        ASSERT_TRUE(OpenAndPlay(dlg, stProgressive));
        EXPECT_EQ(Scale(dlg), "");
        dlg.CloseMediaFile();
        ASSERT_TRUE(OpenAndPlay(dlg, stOlder));
        EXPECT_EQ(Scale(dlg), "");
    });
}

} // namespace

namespace {

std::vector<std::string> ReadPixelPoints(const DecoderScenario& scenario) {
    std::vector<std::string> points;
    for (const FakeCall& call : scenario.Calls())
        if (call.stEntry == "DLL_ReadPixel")
            points.push_back(call["pt"]);
    return points;
}

// From 4x on, a move over the picture asks the library for the pixel at the video window's
// point and shows its answer; below 4x, off the picture and after Close nothing is asked or
// shown.
TEST(Readout, ShowsTheLibrarysPixelFromFourTimes) {
    DecoderScenario scenario(std::nullopt, FakeVariant::Examine);
    scenario.SetMediaInfo("*", "size=704x576");
    const std::string stFile = scenario.MakeFile("a.zlk");
    RunWindow([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(OpenAndPlay(dlg, stFile));
        const HWND hVideo = dlg.m_Video.GetSafeHwnd();
        for (int i = 0; i < 3; ++i)
            Command(dlg, ID_IMAGE_ZOOM_IN);
        ASSERT_EQ(Scale(dlg), "300 %");
        scenario.ClearCalls();
        VpMouseMove(hVideo, 50, 40, 0);
        Settle();
        EXPECT_EQ(dlg.m_stReadout.str(), "");
        EXPECT_TRUE(ReadPixelPoints(scenario).empty());

        Command(dlg, ID_IMAGE_ZOOM_IN);
        ASSERT_EQ(Scale(dlg), "400 %");
        VpMouseMove(hVideo, 50, 40, 0);
        Settle();
        // The fake shows its picture one to one from the window's corner.
        EXPECT_EQ(dlg.m_stReadout.str(), "x 50  y 40   R 50  G 40  B 90");
        ASSERT_FALSE(ReadPixelPoints(scenario).empty());
        EXPECT_EQ(ReadPixelPoints(scenario).back(), "50,40");

        // Over the status strip: no picture there.
        CRect rcClient;
        dlg.GetClientRect(&rcClient);
        VpMouseMove(dlg.GetSafeHwnd(), 200, rcClient.bottom - 5, 0);
        Settle();
        EXPECT_EQ(dlg.m_stReadout.str(), "");
        VpMouseMove(hVideo, 7, 9, 0);
        Settle();
        EXPECT_EQ(dlg.m_stReadout.str(), "x 7  y 9   R 7  G 9  B 16");
        Command(dlg, ID_FILE_CLOSE_MEDIA);
        EXPECT_EQ(dlg.m_stReadout.str(), "");
    });
}

} // namespace
