// "Экспорт кадра..." in the real main window with fake decoder libraries: the save dialog's
// name and folder, the library's calls, the files it leaves (the picture, the view's where the
// view differs, the sidecar, SHA256SUMS) and a failure that leaves nothing.
#include "ExportSteps.h"

using namespace vimbra::test;

namespace {

// Ctrl+E, by its place, pauses on the picture, offers the name with the picture's recording time in
// the home folder, and writes the picture, its sidecar and SHA256SUMS, their hashes as sha256sum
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
             // Ctrl with the key that types "у" on a Russian layout (X11 key code 26).
             ASSERT_TRUE(VpKeyPressKeycode(dlg.GetSafeHwnd(), 26, "у", VP_MOD_CTRL));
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
// A large recording not hashed yet is hashed on a progress dialog's thread before anything is
// written; the export then holds its hash as sha256sum gives it.
TEST(FrameExport, ALargeSourceIsHashedFirstOnTheProgressDialog) {
    Fixture fx;
    const std::string stLarge = fx.scenario.MakeFile("b_2026-12-20_14-00-00.zlk", 65 << 20);
    const std::string stOut = fx.scenario.Path("out");
    fx.user.answers = {stOut + "/shot.png"};
    RunSteps({[&](TestVimbraDlg& dlg) {
        Reach(dlg, PlayState::Paused, stLarge);
        dlg.OnExportFrame();
        EXPECT_EQ(Names(stOut), (std::set<std::string>{"shot.png", "shot.txt", "SHA256SUMS"}));
        EXPECT_NE(ReadText(stOut + "/shot.txt").find("source_sha256: " + Sha256Sum(stLarge) + "\n"),
                  std::string::npos);
        EXPECT_TRUE(fx.user.boxes.empty());
    }});
}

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
