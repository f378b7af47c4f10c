// "Экспорт кадра..." in the real main window with fake decoder libraries: the save dialog's
// name and folder, the library's calls, the files it leaves (the picture, the view's where the
// view differs, the sidecar, SHA256SUMS) and a failure that leaves nothing.
#include "PlayerSteps.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace vimbra::test;

namespace {

void RunSteps(std::vector<TestVimbraDlg::Step> steps) {
    steps.push_back([](TestVimbraDlg& dlg) { dlg.EndDialog(IDCANCEL); });
    TestVimbraDlg dlg(std::move(steps));
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// The user at the save dialog (answers in turn, none left: Cancel) and at the boxes.
struct User {
    std::vector<std::string> answers;
    std::vector<std::string> initialDirs, initialFiles, boxes;
    std::string stAnswer;
    User() {
        VpSetFileDialogResponder(&OnDialog, this);
        VpSetMessageBoxResponder(&OnBox, this);
    }
    ~User() {
        VpSetFileDialogResponder(nullptr, nullptr);
        VpSetMessageBoxResponder(nullptr, nullptr);
    }
    static LPCSTR OnDialog(const VP_FILEDIALOGREQUEST* r, void* ctx) {
        auto* u = static_cast<User*>(ctx);
        u->initialDirs.push_back(r->initialDir ? r->initialDir : "");
        u->initialFiles.push_back(r->initialFile ? r->initialFile : "");
        if (u->answers.empty())
            return nullptr;
        u->stAnswer = u->answers.front();
        u->answers.erase(u->answers.begin());
        return u->stAnswer.c_str();
    }
    static int OnBox(const VP_MSGBOXREQUEST* r, void* ctx) {
        static_cast<User*>(ctx)->boxes.push_back(std::string(r->caption) + ": " + r->text);
        return IDOK;
    }
};

class Home {
public:
    explicit Home(const std::string& st) : m_stOld(std::getenv("HOME") ? std::getenv("HOME") : "") {
        setenv("HOME", st.c_str(), 1);
    }
    ~Home() { setenv("HOME", m_stOld.c_str(), 1); }

private:
    std::string m_stOld;
};

std::string ReadText(const std::string& stPath) {
    std::ifstream in(stPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// What sha256sum says of a file.
std::string Sha256Sum(const std::string& stPath) {
    const std::string stCommand = "sha256sum '" + stPath + "'";
    FILE* p = popen(stCommand.c_str(), "r");
    char sz[65] = {};
    const size_t n = p ? std::fread(sz, 1, 64, p) : 0;
    if (p)
        pclose(p);
    return std::string(sz, n);
}

std::set<std::string> Names(const std::string& stFolder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(stFolder))
        names.insert(e.path().filename().string());
    return names;
}

std::vector<std::string> ExportKinds(const DecoderScenario& scenario) {
    std::vector<std::string> kinds;
    for (const FakeCall& call : scenario.Calls())
        if (call.stEntry == "DLL_ExportPicture")
            kinds.push_back(call["kind"]);
    return kinds;
}

// a_2026-12-20_14-00-00.zlk starts at 14:00:00 by the machine's clock (the name's zone).
struct Fixture {
    Fixture() : scenario(FakeVariant::Info, FakeVariant::Info), home(scenario.Path("home")) {
        fs::create_directories(scenario.Path("home"));
        fs::create_directories(scenario.Path("out"));
        stFile = scenario.MakeFile("a_2026-12-20_14-00-00.zlk", 1000);
        setenv("TZ", "UTC0", 1);
        tzset();
    }
    DecoderScenario scenario;
    Home home;
    User user;
    std::string stFile;
};

// Ctrl+E pauses on the picture, offers the name with the picture's recording time in the
// home folder, and writes the picture, its sidecar and SHA256SUMS, their hashes as sha256sum
// gives them; a zoomed view adds the view's picture, and the dialog then opens where the last
// export went.
TEST(FrameExport, WritesThePictureSidecarAndSums) {
    Fixture fx;
    const std::string stOut = fx.scenario.Path("out");
    fx.user.answers = {stOut + "/shot.png", stOut + "/zoomed"};
    RunSteps(
        {[&](TestVimbraDlg& dlg) {
             Reach(dlg, PlayState::Playing, fx.stFile);
             dlg.LandAt(12500);
             fx.scenario.ClearCalls();
             ASSERT_TRUE(VpKeyPressEx(dlg.GetSafeHwnd(), 'E', VP_MOD_CTRL));
         },
         [&](TestVimbraDlg& dlg) {
             EXPECT_EQ(dlg.m_nState, STATE_PAUSED);
             ASSERT_EQ(fx.user.initialFiles.size(), 1u);
             EXPECT_EQ(fx.user.initialFiles[0], "a_2026-12-20_14-00-12.500.png");
             EXPECT_EQ(fx.user.initialDirs[0], fx.scenario.Path("home"));
             EXPECT_EQ(ExportKinds(fx.scenario), std::vector<std::string>{"0"});
             EXPECT_EQ(Names(stOut), (std::set<std::string>{"shot.png", "shot.txt", "SHA256SUMS"}));
             EXPECT_EQ(ReadText(stOut + "/shot.png"), "fake picture recording at 12500\n");
             const std::string stSidecar = ReadText(stOut + "/shot.txt");
             for (const std::string& stLine :
                  {"picture_sha256: " + Sha256Sum(stOut + "/shot.png"),
                   "source_sha256: " + Sha256Sum(fx.stFile),
                   std::string("picture_ms: 12500 (00:00:12.500)"),
                   std::string("recording_time: 2026-12-20 14:00:12.500 UTC"),
                   std::string("view_zoom: none")})
                 EXPECT_NE(stSidecar.find(stLine + "\n"), std::string::npos) << stLine;
             EXPECT_EQ(stSidecar.find("view_picture"), std::string::npos);
             EXPECT_EQ(ReadText(stOut + "/SHA256SUMS"),
                       Sha256Sum(stOut + "/shot.png") + "  shot.png\n" +
                           Sha256Sum(stOut + "/shot.txt") + "  shot.txt\n");

             dlg.OnImageZoomIn();
             fx.scenario.ClearCalls();
             dlg.OnExportFrame();
             ASSERT_EQ(fx.user.initialDirs.size(), 2u);
             EXPECT_EQ(fx.user.initialDirs[1], stOut);
             EXPECT_EQ(ExportKinds(fx.scenario), (std::vector<std::string>{"0", "1"}));
             EXPECT_EQ(ReadText(stOut + "/zoomed_view.png"), "fake picture view at 12500\n");
             const std::string stZoomed = ReadText(stOut + "/zoomed.txt");
             EXPECT_NE(stZoomed.find(
                           "view_picture_sha256: " + Sha256Sum(stOut + "/zoomed_view.png") + "\n"),
                       std::string::npos);
             EXPECT_EQ(stZoomed.find("view_zoom: none"), std::string::npos);
             EXPECT_EQ(Names(stOut).size(), 6u);
             EXPECT_TRUE(fx.user.boxes.empty());
         }});
}

// A library that cannot write the picture leaves nothing in the folder, an old SHA256SUMS
// as it was, and a box; a cancelled dialog writes nothing at all.
TEST(FrameExport, AFailureLeavesNothingAndSaysWhat) {
    Fixture fx;
    fx.scenario.SetMediaInfo("*", "export_result=9");
    const std::string stOut = fx.scenario.Path("out");
    { std::ofstream(stOut + "/SHA256SUMS") << "kept\n"; }
    fx.user.answers = {stOut + "/shot.png"};
    RunSteps({[&](TestVimbraDlg& dlg) {
        Reach(dlg, PlayState::Paused, fx.stFile);
        dlg.OnExportFrame();
        EXPECT_EQ(Names(stOut), std::set<std::string>{"SHA256SUMS"});
        EXPECT_EQ(ReadText(stOut + "/SHA256SUMS"), "kept\n");
        ASSERT_EQ(fx.user.boxes.size(), 1u);
        EXPECT_EQ(fx.user.boxes[0],
                  "Экспорт: Экспорт не выполнен, ничего не записано: запись shot.png");
        fx.scenario.ClearCalls();
        dlg.OnExportFrame(); // cancelled
        EXPECT_TRUE(ExportKinds(fx.scenario).empty());
        EXPECT_EQ(fx.user.boxes.size(), 1u);
    }});
}

} // namespace
