// "Экспорт фрагмента..." in the real main window with fake decoder libraries: greyed until both
// marks are set, the library's cut of the marked span on the progress dialog's thread, the
// files it leaves, and a failure and a cancel that leave nothing.
#include "ExportSteps.h"
#include "export/ClipExportDlg.h"

using namespace vimbra::test;

namespace {

bool ClipItemEnabled(CVimbraDlg& dlg) {
    if (!VpOpenMenuBarPopup(dlg.GetSafeHwnd(), 3))
        return false;
    BOOL bEnabled = FALSE, bChecked = FALSE;
    VpGetPopupMenuItemState(ID_RECORDING_EXPORT_CLIP, &bEnabled, &bChecked);
    VpChoosePopupMenuItem(0);
    Settle();
    return bEnabled != FALSE;
}

void Mark(CVimbraDlg& dlg, int64_t iInMs, int64_t iOutMs) {
    dlg.LandAt(iInMs);
    dlg.OnMarkIn();
    dlg.LandAt(iOutMs);
    dlg.OnMarkOut();
}

std::vector<FakeCall> ClipCalls(const DecoderScenario& scenario) {
    std::vector<FakeCall> calls;
    for (const FakeCall& call : scenario.Calls())
        if (call.stEntry == "DLL_ExportClip")
            calls.push_back(call);
    return calls;
}

// The item waits for both marks; the export cuts exactly the marked span with a progress
// callback, names it by the in mark's recording time, and leaves the clip, its sidecar and
// SHA256SUMS with the hashes sha256sum gives.
TEST(ClipExport, CutsTheMarkedSpanWithItsSidecarAndSums) {
    Fixture fx;
    const std::string stOut = fx.scenario.Path("out");
    fx.user.answers = {stOut + "/clip.zlk"};
    RunSteps({[&](TestVimbraDlg& dlg) {
        Reach(dlg, PlayState::Paused, fx.stFile);
        EXPECT_FALSE(ClipItemEnabled(dlg));
        dlg.LandAt(5000);
        dlg.OnMarkIn();
        EXPECT_FALSE(ClipItemEnabled(dlg));
        dlg.LandAt(8040);
        dlg.OnMarkOut();
        EXPECT_TRUE(ClipItemEnabled(dlg));
        fx.scenario.ClearCalls();
        ASSERT_TRUE(VpClickMenuItem(dlg.GetSafeHwnd(), ID_RECORDING_EXPORT_CLIP));
        Settle();
        dlg.OnExportClip(); // what the click posted may not have run yet
        ASSERT_FALSE(fx.user.initialFiles.empty());
        EXPECT_EQ(fx.user.initialFiles[0], "a_2026-12-20_14-00-05.000.zlk");
        const std::vector<FakeCall> calls = ClipCalls(fx.scenario);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0]["in"], "5000");
        EXPECT_EQ(calls[0]["out"], "8040");
        EXPECT_EQ(calls[0]["progress"], "1");
        EXPECT_EQ(calls[0]["target"], stOut + "/clip.zlk.vimbra.part");
        EXPECT_EQ(Names(stOut), (std::set<std::string>{"clip.zlk", "clip.txt", "SHA256SUMS"}));
        EXPECT_EQ(ReadText(stOut + "/clip.zlk"), ReadText(fx.stFile));
        const std::string stSidecar = ReadText(stOut + "/clip.txt");
        for (const std::string& stLine :
             {"clip_sha256: " + Sha256Sum(stOut + "/clip.zlk"),
              "source_sha256: " + Sha256Sum(fx.stFile), std::string("in_ms: 5000 (00:00:05.000)"),
              std::string("out_ms: 8040 (00:00:08.040)"),
              std::string("first_picture_recording_time: 2026-12-20 14:00:05.000 UTC")})
            EXPECT_NE(stSidecar.find(stLine + "\n"), std::string::npos) << stLine;
        EXPECT_EQ(ReadText(stOut + "/SHA256SUMS"), Sha256Sum(stOut + "/clip.zlk") + "  clip.zlk\n" +
                                                       Sha256Sum(stOut + "/clip.txt") +
                                                       "  clip.txt\n");
        EXPECT_TRUE(fx.user.boxes.empty());
    }});
}

CVimbraDlg* g_pCancelIn = nullptr;

// Presses "Отмена" in the progress dialog, from the dialog's own loop.
void CALLBACK CancelExport(HWND hWnd, UINT, UINT_PTR nID, DWORD) {
    if (g_pCancelIn == nullptr || g_pCancelIn->m_pClipExport == nullptr)
        return;
    ::KillTimer(hWnd, nID);
    g_pCancelIn->m_pClipExport->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

struct EndCase {
    const char* pszName;
    const char* pszInfo; // the fake's behaviour
    bool bCancel;        // "Отмена" pressed while it cuts
    const char* pszBox;  // "" for none
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.pszName;
}

class ClipExportEnd : public testing::TestWithParam<EndCase> {};

// A library that fails, or a cancel, leaves nothing in the folder and its SHA256SUMS as it
// was; only the failure says so, and the source stays as it was.
TEST_P(ClipExportEnd, LeavesNothing) {
    const EndCase& c = GetParam();
    Fixture fx;
    fx.scenario.SetMediaInfo("*", c.pszInfo);
    const std::string stOut = fx.scenario.Path("out");
    { std::ofstream(stOut + "/SHA256SUMS") << "kept\n"; }
    const std::string stSourceSum = Sha256Sum(fx.stFile);
    fx.user.answers = {stOut + "/clip.zlk"};
    RunSteps({[&](TestVimbraDlg& dlg) {
        Reach(dlg, PlayState::Paused, fx.stFile);
        Mark(dlg, 1000, 2000);
        g_pCancelIn = &dlg;
        if (c.bCancel)
            ::SetTimer(dlg.GetSafeHwnd(), 77, 100, &CancelExport);
        dlg.OnExportClip();
        g_pCancelIn = nullptr;
        EXPECT_EQ(Names(stOut), std::set<std::string>{"SHA256SUMS"});
        EXPECT_EQ(ReadText(stOut + "/SHA256SUMS"), "kept\n");
        EXPECT_EQ(Sha256Sum(fx.stFile), stSourceSum);
        if (*c.pszBox) {
            ASSERT_EQ(fx.user.boxes.size(), 1u);
            EXPECT_EQ(fx.user.boxes[0], c.pszBox);
        } else {
            EXPECT_TRUE(fx.user.boxes.empty());
        }
    }});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipExportEnd,
    testing::Values(
        EndCase{"LibraryFails", "export_result=9", false,
                "Экспорт: Экспорт не выполнен, ничего не записано: запись clip.zlk (код 9)"},
        EndCase{"Cancelled", "export_ms=5000", true, ""}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.pszName); });

} // namespace
