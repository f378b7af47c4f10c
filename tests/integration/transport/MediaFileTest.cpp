// Opening and closing a recording: which library is chosen and what it is handed, what
// the window shows for the open file, the failures that leave it as it was, and closing.
#include "PlayerSteps.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <optional>
#include <filesystem>
#include <string>
#include <vector>

using namespace vimbra::test;

namespace {

// The ten command buttons of the bar. The order matters: OpenWithMissingEntryPoints collects the
// enabled ones in this order and compares the list as a whole, so its cases must list them the
// same way.
const UINT kAllButtons[] = {
    ID_BTN_PLAY,      ID_BTN_PAUSE,        ID_BTN_STOP,       ID_BTN_SPEED_DOWN,  ID_BTN_SPEED_UP,
    ID_BTN_STEP_BACK, ID_BTN_STEP_FORWARD, ID_BTN_SAVE_FRAME, ID_BTN_PRINT_FRAME, ID_BTN_SOUND};

TEST(OpenMediaFile, HandsTheLibraryThePathAndWindowsAndShowsTheFile) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFile = scenario.MakeFile("cam 1.zlk");
    // Sets the length the fake library reports: 3725 s is 3600 + 2 * 60 + 5, shown below as
    // 01:02:05. It has to be in place before the file is opened, when the length is asked.
    setenv("VIMBRA_FAKE_LENGTH_SEC", "3725", 1);
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        // Set before opening, as a step left at its default could not show whether opening resets
        // it.
        dlg.m_iSpeed = 2;
        ASSERT_TRUE(dlg.OpenMediaFile(stFile.c_str()));
        CRect rcVideo;
        dlg.m_Video.GetClientRect(&rcVideo);
        const std::vector<FakeCall> calls = scenario.Calls();
        // Opening asks for the length only after the file is open, and then turns the audio off.
        // Fields not named in these strings, such as the path, are checked one by one below.
        ExpectCalls(calls,
                    {"FileOpen video=$video one=1 zero=0 tag=0,1", "DLL_GetFileLengthSec tag=0,1",
                     "EnableAudio on=0 tag=0,1 one=1"},
                    dlg.m_Video.GetSafeHwnd());
        // Fatal, because calls[0] is indexed next.
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0].stModule, "zelkor.so");
        EXPECT_EQ(calls[0]["path"], stFile);
        EXPECT_EQ(calls[0]["main"], FormatHandle(dlg.GetSafeHwnd()));
        // Here the library gets the client rectangle of the video window; the refresh call in
        // ButtonBarTest.cpp gets the main window's.
        EXPECT_EQ(calls[0]["rect"],
                  std::to_string(rcVideo.left) + "," + std::to_string(rcVideo.top) + "," +
                      std::to_string(rcVideo.right) + "," + std::to_string(rcVideo.bottom));

        EXPECT_EQ(dlg.m_nState, STATE_STOPPED);
        EXPECT_EQ(Title(dlg), "Vimbra - [cam 1.zlk]");
        EXPECT_EQ(dlg.m_iFileLength, 3725);
        // Position first, then length, both as hours, minutes and seconds.
        EXPECT_EQ(dlg.m_TimeLabel.GetText().str(), "00:00:00/01:02:05");
        EXPECT_EQ(dlg.m_Slider.GetRangeMin(), 0);
        // The slider counts in seconds, so its upper end is the file length itself.
        EXPECT_EQ(dlg.m_Slider.GetRangeMax(), 3725);
        EXPECT_EQ(dlg.m_Slider.GetPos(), 0);
        EXPECT_TRUE(dlg.m_Slider.IsWindowEnabled());
        // The speed step survives into the new file, for play to replay.
        EXPECT_EQ(dlg.m_iSpeed, 2);
        EXPECT_EQ(dlg.m_SpeedLabel.GetText().str(), "x4");
        for (UINT nID : kAllButtons)
            EXPECT_TRUE(ButtonEnabled(dlg, nID)) << nID;
        // Opening does not play.
        EXPECT_EQ(dlg.m_StateLabel.GetText().str(), "");
        EXPECT_FALSE(TimerRunning(dlg));
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
    // The environment belongs to the whole process; left set, the length would carry over into
    // later tests.
    unsetenv("VIMBRA_FAKE_LENGTH_SEC");
}

// One file name opened against a given pair of libraries. The open ends in one of three ways: a
// library opens it, a library is asked and refuses, or no library is called at all.
struct ChoiceCase {
    // Also becomes the test's name, so it must be unique in the suite and hold only characters
    // GoogleTest accepts there, which excludes spaces and dots.
    const char* pszName;
    // nullopt stands for a library that is not loaded; a variant says how the loaded fake behaves.
    std::optional<FakeVariant> tarnwell, zelkor;
    const char* pszFile;
    const char* pszModule; // the library that opens it; null: the open fails
    bool bCallsFileOpen;   // a failure that reaches the library
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.pszName;
}

class OpenChoice : public testing::TestWithParam<ChoiceCase> {};

// Each case starts from a new window with nothing open, so for a failed open "as it was" means the
// closed look: bare title, empty time, disabled slider and buttons.
TEST_P(OpenChoice, TheExtensionChoosesTheLibraryOrTheWindowStaysAsItWas) {
    const ChoiceCase& c = GetParam();
    DecoderScenario scenario(c.tarnwell, c.zelkor);
    const std::string stFile = scenario.MakeFile(c.pszFile);
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        const BOOL bOpened = dlg.OpenMediaFile(stFile.c_str());
        // Copied right after the open, so nothing that later checks set off can slip into the
        // list.
        const std::vector<FakeCall> calls = scenario.Calls();
        if (c.pszModule != nullptr) {
            ASSERT_TRUE(bOpened);
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls[0].stModule, c.pszModule);
            EXPECT_EQ(dlg.m_nState, STATE_STOPPED);
            // The title carries the bare file name, though the window was given a full path.
            EXPECT_EQ(Title(dlg), std::string("Vimbra - [") + c.pszFile + "]");
        } else {
            EXPECT_FALSE(bOpened);
            // A refused FileOpen must be the last call: no length query and no audio call may
            // follow it. In the other failures the list is empty.
            EXPECT_EQ(FakeCallNames(calls), c.bCallsFileOpen ? std::vector<std::string>{"FileOpen"}
                                                             : std::vector<std::string>{});
            EXPECT_EQ(dlg.m_nState, STATE_CLOSED);
            EXPECT_EQ(Title(dlg), "Vimbra");
            EXPECT_FALSE(dlg.m_Slider.IsWindowEnabled());
            EXPECT_EQ(dlg.m_TimeLabel.GetText().str(), "");
            for (UINT nID : kAllButtons)
                EXPECT_FALSE(ButtonEnabled(dlg, nID)) << nID;
        }
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// The extension is what follows the last dot, compared whole and without regard to case. So
// "a.b.zlk" goes to zelkor.so, while "a.mpgx" and a bare "mpg" match nothing. Of the failures only
// FileOpenFails gets as far as a library call; with FakeVariant::None the window finds no FileOpen
// to call.
INSTANTIATE_TEST_SUITE_P(
    Files, OpenChoice,
    testing::Values(
        ChoiceCase{"Mpg", FakeVariant::All, FakeVariant::All, "a.mpg", "Tarnwell.so", false},
        ChoiceCase{"Zlk", FakeVariant::All, FakeVariant::All, "a.b.zlk", "zelkor.so", false},
        // Recordings copied from recorders often carry upper-case extensions.
        ChoiceCase{"UpperCase", FakeVariant::All, FakeVariant::All, "CAM1.ZLK", "zelkor.so", false},
        ChoiceCase{"MixedCase", FakeVariant::All, FakeVariant::All, "Cam1.Mpg", "Tarnwell.so",
                   false},
        ChoiceCase{"UnknownExtension", FakeVariant::All, FakeVariant::All, "a.avi", nullptr, false},
        ChoiceCase{"LongerExtension", FakeVariant::All, FakeVariant::All, "a.mpgx", nullptr, false},
        ChoiceCase{"NoDot", FakeVariant::All, FakeVariant::All, "mpg", nullptr, false},
        ChoiceCase{"LibraryNotLoaded", std::nullopt, FakeVariant::All, "a.mpg", nullptr, false},
        ChoiceCase{"NoFileOpen", FakeVariant::None, FakeVariant::All, "a.mpg", nullptr, false},
        ChoiceCase{"FileOpenFails", FakeVariant::All, FakeVariant::FileOpenFails, "a.zlk", nullptr,
                   true}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.pszName; });

// A library that lacks entry points opens with their buttons disabled; without Speedup the
// speed is reset to normal, without a length query the length is 0.
struct MissingCase {
    const char* pszName;
    FakeVariant variant;
    // In the order of kAllButtons.
    std::vector<UINT> enabled;
    int iSpeedAfter; // opened with the step at +2
    // The label after opening, position and length; iRangeMax is the same length in seconds, so
    // the two must agree.
    const char* pszTime;
    int iRangeMax;
};

void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.pszName;
}

class OpenWithMissingEntryPoints : public testing::TestWithParam<MissingCase> {};

// The second library is absent and the file is an .mpg, so the variant under test is the one that
// opens it.
TEST_P(OpenWithMissingEntryPoints, DisablesTheirButtons) {
    const MissingCase& c = GetParam();
    DecoderScenario scenario(c.variant, std::nullopt);
    const std::string stFile = scenario.MakeFile("a.mpg");
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        // A step other than 0, so that a reset to normal speed can be told from a step that was
        // kept.
        dlg.m_iSpeed = 2;
        ASSERT_TRUE(dlg.OpenMediaFile(stFile.c_str()));
        std::vector<UINT> enabled;
        for (UINT nID : kAllButtons)
            if (ButtonEnabled(dlg, nID))
                enabled.push_back(nID);
        // Comparing whole lists catches both a button wrongly enabled and one wrongly disabled.
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(dlg.m_iSpeed, c.iSpeedAfter);
        EXPECT_EQ(dlg.m_SpeedLabel.GetText().str(), c.iSpeedAfter == 0 ? "x1" : "x4");
        EXPECT_EQ(dlg.m_TimeLabel.GetText().str(), c.pszTime);
        EXPECT_EQ(dlg.m_Slider.GetRangeMax(), c.iRangeMax);
        // Playing still works through what there is.
        dlg.DoPlay();
        EXPECT_EQ(dlg.m_nState, STATE_PLAYING);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// Some keeps just play, pause and stop; the step drops from 2 to 0, shown as x1, and the length of
// 90 s still reads 00:01:30. NoLength is the reverse: the ten buttons stay enabled and the step
// stays at 2, but time and slider end at 0. An unknown length does not stop a file from opening.
INSTANTIATE_TEST_SUITE_P(
    Libraries, OpenWithMissingEntryPoints,
    testing::Values(MissingCase{"Some",
                                FakeVariant::Some,
                                {ID_BTN_PLAY, ID_BTN_PAUSE, ID_BTN_STOP},
                                0,
                                "00:00:00/00:01:30",
                                90},
                    MissingCase{"NoLength",
                                FakeVariant::NoLength,
                                {ID_BTN_PLAY, ID_BTN_PAUSE, ID_BTN_STOP, ID_BTN_SPEED_DOWN,
                                 ID_BTN_SPEED_UP, ID_BTN_STEP_BACK, ID_BTN_STEP_FORWARD,
                                 ID_BTN_SAVE_FRAME, ID_BTN_PRINT_FRAME, ID_BTN_SOUND},
                                2,
                                "00:00:00/00:00:00",
                                0}),
    [](const testing::TestParamInfo<MissingCase>& info) { return info.param.pszName; });

// Closes three times: with nothing open, with a file playing, and once more after that. Only the
// middle one may reach the library.
TEST(CloseMediaFile, ReturnsTheWindowToClosedOnceAndCallsNothingWhenClosed) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFile = scenario.MakeFile("a.zlk");
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        dlg.CloseMediaFile();
        EXPECT_TRUE(scenario.Calls().empty()) << "closing with nothing open called the library";

        ASSERT_TRUE(OpenAndPlay(dlg, stFile));
        // Moves the slider off 0, so that finding it at 0 after the close shows a real reset.
        dlg.m_Slider.SetPos(30);
        scenario.ClearCalls();
        // Goes through the menu command, where the first close called the method directly.
        Command(dlg, ID_FILE_CLOSE_MEDIA);
        // The file is closed first and the audio turned off after it. No expected string holds
        // $video, so no window handle is needed for the comparison.
        ExpectCalls(scenario.Calls(), {"FileClose tag=0,1", "EnableAudio on=0 tag=0,1 one=1"},
                    nullptr);
        EXPECT_EQ(dlg.m_nState, STATE_CLOSED);
        EXPECT_EQ(Title(dlg), "Vimbra");
        EXPECT_EQ(dlg.m_Slider.GetPos(), 0);
        EXPECT_FALSE(dlg.m_Slider.IsWindowEnabled());
        EXPECT_FALSE(TimerRunning(dlg));
        for (UINT nID : kAllButtons)
            EXPECT_FALSE(ButtonEnabled(dlg, nID)) << nID;
        // The pressed look stays; only the enabling changes.
        EXPECT_EQ(PressedTransport(dlg), std::vector<UINT>{ID_BTN_PLAY});
        EXPECT_EQ(dlg.m_TimeLabel.GetText().str(), "");
        EXPECT_EQ(dlg.m_StateLabel.GetText().str(), "");
        EXPECT_EQ(dlg.m_SpeedLabel.GetText().str(), "");
        // Closing leaves the decoder pointer on the library last used, slot 1 for the .zlk file. A
        // non-null m_pDecoder therefore does not mean that a file is open; m_nState tells that.
        EXPECT_EQ(dlg.m_pDecoder, dlg.m_Decoders[1]);

        // Without this the calls of the first close would still be in the list and hide what the
        // second one does.
        scenario.ClearCalls();
        Command(dlg, ID_FILE_CLOSE_MEDIA);
        EXPECT_TRUE(scenario.Calls().empty()) << "the second close called the library";
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// Whichever way the window ends, an open file is closed first.
TEST(CloseMediaFile, DestructionClosesTheOpenFile) {
    // The file is left playing and is not closed by any command, so the closing calls have to come
    // from the end of the window itself.
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFile = scenario.MakeFile("a.mpg");
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(OpenAndPlay(dlg, stFile));
        scenario.ClearCalls();
        // Escape ends the dialog in place of the usual EndDialog, and Run() returns IDCANCEL for
        // it.
        VpKeyPress(dlg.GetSafeHwnd(), VK_ESCAPE);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
    // Read after Run() has returned, since the calls come while the window goes down. Names and
    // order are those of a close from the menu.
    EXPECT_EQ(FakeCallNames(scenario.Calls()),
              (std::vector<std::string>{"FileClose", "EnableAudio"}));
}

// ---- File > Open ----------------------------------------------------------------------------

struct FileDialogAnswer {
    // This and stWanderTo are set by the test before the dialog opens; the members from nAsked on
    // are filled in by AnswerFileDialog.
    std::string stPath;     // empty: Cancel
    std::string stWanderTo; // a folder the "user" browsed to before confirming
    int nAsked = 0;
    // A plain copy of the struct: its string pointers still refer to the caller's memory. Text
    // that is checked later is therefore copied into the members below, and from here only values
    // such as flags and owner are read.
    VP_FILEDIALOGREQUEST request{};
    std::vector<std::pair<std::string, std::string>> filter;
    std::string stTitle;
    bool bInitialFile = false; // a name was proposed
    bool bDefExt = false;
};

// Stands in for the user at the file dialog: records what was asked, changes the folder if a file
// is to be chosen, then gives the answer. pContext must be the FileDialogAnswer that was
// registered along with it. The returned pointer leads into its stPath, so that object has to stay
// alive and unchanged while the answer is in use.
LPCSTR AnswerFileDialog(const VP_FILEDIALOGREQUEST* pRequest, void* pContext) {
    auto* pAnswer = static_cast<FileDialogAnswer*>(pContext);
    ++pAnswer->nAsked;
    pAnswer->request = *pRequest;
    // Building a std::string from a null pointer is undefined, so a missing title is recorded as
    // an empty one.
    pAnswer->stTitle = pRequest->title ? pRequest->title : "";
    // A null pointer and an empty name both count as no proposal.
    pAnswer->bInitialFile = pRequest->initialFile != nullptr && *pRequest->initialFile != '\0';
    pAnswer->bDefExt = pRequest->defExt != nullptr;
    // Pairs are appended, so a second request would double the list; the tests first assert that
    // the dialog was asked once.
    for (int i = 0; i < pRequest->filterCount; ++i)
        pAnswer->filter.emplace_back(pRequest->filterDescriptions[i], pRequest->filterPatterns[i]);
    // Only a confirmed choice changes the folder; a cancelled dialog leaves the working directory
    // alone.
    if (!pAnswer->stPath.empty())
        SetCurrentDirectoryA(pAnswer->stWanderTo.c_str());
    return pAnswer->stPath.empty() ? nullptr : pAnswer->stPath.c_str();
}

// Installs both responders for as long as it lives. The registered addresses are those of the
// caller's answer and seen, so it is declared after them, to be destroyed before them, and ahead
// of the dialog, which may ask until its end.
struct Responders {
    Responders(FileDialogAnswer& answer, MessageBoxSeen& seen) {
        VpSetFileDialogResponder(&AnswerFileDialog, &answer);
        VpSetMessageBoxResponder(&AnswerMessageBox, &seen);
    }
    // The responders are global; left in place they would point at locals of a finished test.
    ~Responders() {
        VpSetFileDialogResponder(nullptr, nullptr);
        VpSetMessageBoxResponder(nullptr, nullptr);
    }
};

// Asks twice so that no length is assumed. With size 0 the call returns the room needed,
// terminator included; the second call returns the length without it, and the resize cuts the
// terminator off. For "/tmp" that is 5, then 4.
std::string WorkingDirectory() {
    std::string st(GetCurrentDirectoryA(0, nullptr), '\0');
    st.resize(GetCurrentDirectoryA((DWORD)st.size(), st.data()));
    return st;
}

struct MenuOpenCase {
    const char* pszName;
    // A name inside the scenario's folder, joined to its path by the test.
    const char* pszChosen;          // null: Cancel
    std::vector<std::string> calls; // after the menu command, a.mpg being open and playing
    int nState;
    const char* pszTitle;
    // Whether one error box is expected; otherwise there must be none.
    bool bMessage;
};

void PrintTo(const MenuOpenCase& c, std::ostream* os) {
    *os << c.pszName;
}

class FileOpenMenu : public testing::TestWithParam<MenuOpenCase> {};

// A first step plays a.mpg and picks File > Open from the menu; the second checks what the dialog
// was asked, what the library was called with and how the window ended up. Results pass between
// the steps through locals declared outside them.
TEST_P(FileOpenMenu, AsksForOneFileClosesTheOpenOneAndPlaysOrReports) {
    const MenuOpenCase& c = GetParam();
    // The .mpg library works and the .zlk one refuses each file, so choosing c.zlk fails inside
    // the library while a.mpg and b.mpg open.
    DecoderScenario scenario(FakeVariant::All, FakeVariant::FileOpenFails);
    const std::string stOpen = scenario.MakeFile("a.mpg");
    const std::string stOther = scenario.MakeFile("b.mpg");
    const std::string stBroken = scenario.MakeFile("c.zlk");
    FileDialogAnswer answer;
    // For Cancel stPath stays empty, which the responder turns into a null answer.
    if (c.pszChosen != nullptr)
        answer.stPath = scenario.Path(c.pszChosen);
    // A folder other than the one the program runs in, so a directory that was not put back would
    // show.
    answer.stWanderTo = "/";
    MessageBoxSeen seen;
    Responders responders(answer, seen);
    std::string stCwd;
    TestVimbraDlg dlg(std::vector<TestVimbraDlg::Step>{
        [&](TestVimbraDlg& dlg) {
            // Taken before the menu is used, as the value to compare with after the dialog.
            stCwd = WorkingDirectory();
            ASSERT_TRUE(OpenAndPlay(dlg, stOpen));
            scenario.ClearCalls();
            ASSERT_TRUE(VpClickMenuItem(dlg.GetSafeHwnd(), ID_FILE_OPEN_MEDIA));
        },
        [&](TestVimbraDlg& dlg) {
            Settle();
            // Fatal: the checks that follow read what the responder recorded and mean nothing if
            // it did not run, or ran twice.
            ASSERT_EQ(answer.nAsked, 1);
            EXPECT_FALSE(answer.request.save);
            EXPECT_EQ(answer.stTitle, "Open Media File...");
            EXPECT_EQ(answer.filter, (std::vector<std::pair<std::string, std::string>>{
                                         {"Media files (*.mpg, *.zlk)", "*.mpg;*.zlk"}}));
            EXPECT_TRUE(answer.request.flags & OFN_HIDEREADONLY);
            EXPECT_FALSE(answer.request.flags & OFN_ALLOWMULTISELECT);
            EXPECT_FALSE(answer.bDefExt);
            EXPECT_FALSE(answer.bInitialFile);
            EXPECT_EQ(answer.request.owner, dlg.GetSafeHwnd());

            std::vector<FakeCall> calls;
            // While a file plays, repaints and the position timer call these two entries at
            // moments the test does not control. They are left out so that the rest can be
            // compared in exact order.
            for (const FakeCall& call : scenario.Calls())
                if (call.stEntry != "DLL_Refresh_Rec" && call.stEntry != "DLL_GetPlayedFileTime")
                    calls.push_back(call);
            // For Cancel the list is empty: the open file may be closed only once another has been
            // chosen.
            ExpectCalls(calls, c.calls, dlg.m_Video.GetSafeHwnd());
            EXPECT_EQ(dlg.m_nState, c.nState);
            EXPECT_EQ(Title(dlg), c.pszTitle);
            // The working directory is the program's again, whatever the user browsed.
            EXPECT_EQ(WorkingDirectory(), stCwd);
            EXPECT_EQ(seen.nShown, c.bMessage ? 1 : 0);
            if (c.bMessage) {
                EXPECT_EQ(seen.stText, "Не удалось открыть файл");
                EXPECT_EQ(seen.stCaption, "Ошибка");
                EXPECT_EQ(seen.nType & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
                // MB_OK is 0, so testing for its bit would prove nothing; the whole button field
                // is masked out and compared instead.
                EXPECT_EQ(seen.nType & MB_TYPEMASK, static_cast<UINT>(MB_OK));
                EXPECT_EQ(seen.hOwner, dlg.GetSafeHwnd());
            }
            dlg.EndDialog(IDCANCEL);
        }});
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// The open file is closed before the new one is tried, so both failures end with nothing open
// rather than back at a.mpg. They show the same message, but for notes.txt no FileOpen is called,
// since no library takes its extension. In Chosen the audio is turned off twice, once by the close
// and once by the open, before Play.
INSTANTIATE_TEST_SUITE_P(
    Answers, FileOpenMenu,
    testing::Values(MenuOpenCase{"Chosen",
                                 "b.mpg",
                                 {"FileClose", "EnableAudio on=0", "FileOpen",
                                  "DLL_GetFileLengthSec", "EnableAudio on=0", "Play video=$video"},
                                 STATE_PLAYING,
                                 "Vimbra - [b.mpg]",
                                 false},
                    MenuOpenCase{
                        "Cancelled", nullptr, {}, STATE_PLAYING, "Vimbra - [a.mpg]", false},
                    MenuOpenCase{"FailsToOpen",
                                 "c.zlk",
                                 {"FileClose", "EnableAudio on=0", "FileOpen"},
                                 STATE_CLOSED,
                                 "Vimbra",
                                 true},
                    MenuOpenCase{"NoLibraryForIt",
                                 "notes.txt",
                                 {"FileClose", "EnableAudio on=0"},
                                 STATE_CLOSED,
                                 "Vimbra",
                                 true}),
    [](const testing::TestParamInfo<MenuOpenCase>& info) { return info.param.pszName; });

// The dialog may leave the working directory anywhere; it is put back however deep it is.
TEST(FileOpenMenuFolder, AWorkingDirectoryOfAnyLengthIsRestored) {
    // Nothing is opened before the menu is used, so this also covers choosing a file in a closed
    // window.
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stChosen = scenario.MakeFile("b.mpg");
    std::string stDeep = scenario.Folder();
    // Adds 51 characters a turn until the path is longer than 600, so it ends at 651 at most
    // unless the folder was longer already. That is well beyond MAX_PATH, which is 260, while each
    // single name stays at 50, short enough for a file system.
    while (stDeep.size() <= 600)
        stDeep += "/" + std::string(50, 'w');
    std::filesystem::create_directories(stDeep);
    // Fatal: if the deep folder could not be entered, the test would run from an ordinary one and
    // prove nothing about length.
    ASSERT_TRUE(SetCurrentDirectoryA(stDeep.c_str()));
    FileDialogAnswer answer;
    answer.stPath = stChosen;
    answer.stWanderTo = "/";
    MessageBoxSeen seen;
    Responders responders(answer, seen);
    TestVimbraDlg dlg(std::vector<TestVimbraDlg::Step>{
        [&](TestVimbraDlg& dlg) {
            ASSERT_TRUE(VpClickMenuItem(dlg.GetSafeHwnd(), ID_FILE_OPEN_MEDIA));
        },
        [&](TestVimbraDlg& dlg) {
            Settle();
            ASSERT_EQ(answer.nAsked, 1);
            EXPECT_EQ(Title(dlg), "Vimbra - [b.mpg]");
            // Compared in full, so a path cut off at some buffer size would fail as surely as one
            // not restored.
            EXPECT_EQ(WorkingDirectory(), stDeep);
            dlg.EndDialog(IDCANCEL);
        }});
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

} // namespace
