// The application object's start-up, run as the platform's main runs it: the program's
// folder becomes the working directory before the main window exists, the window runs
// modally as the main window, and start-up answers FALSE once it has closed.
#include "DecoderScenario.h"
#include "app/VimbraApp.h"
#include "app/VimbraDlg.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

struct SeenInsideTheLoop {
    bool bRan = false;
    std::string stCwd;
    bool bMainWindowIsTheDialog = false;
};
SeenInsideTheLoop g_seen;

// A thread timer: the only way into a modal loop that the test did not start itself.
void CALLBACK LookAndLeave(HWND, UINT, UINT_PTR nID, DWORD) {
    KillTimer(nullptr, nID);
    g_seen.bRan = true;
    char sz[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof sz, sz);
    g_seen.stCwd = sz;
    CWnd* pMain = AfxGetMainWnd();
    g_seen.bMainWindowIsTheDialog = pMain != nullptr &&
                                    dynamic_cast<CVimbraDlg*>(pMain) != nullptr &&
                                    IsWindow(pMain->GetSafeHwnd());
    if (pMain != nullptr)
        VpKeyPress(pMain->GetSafeHwnd(), VK_ESCAPE);
}

TEST(StartUp, MakesTheProgramFolderTheWorkingDirectoryAndRunsTheWindow) {
    // Started from elsewhere: the scenario folder is the working directory now.
    vimbra::test::DecoderScenario scenario(std::nullopt, std::nullopt);
    char szExe[520] = {};
    ASSERT_GT(GetModuleFileNameA(nullptr, szExe, sizeof szExe), 0u);
    const fs::path programFolder = fs::path(szExe).parent_path();
    ASSERT_FALSE(fs::equivalent(fs::current_path(), programFolder));

    ASSERT_NE(SetTimer(nullptr, 0, 50, &LookAndLeave), 0u);
    EXPECT_FALSE(AfxGetApp()->InitInstance());

    ASSERT_TRUE(g_seen.bRan) << "the main window never ran its loop";
    EXPECT_TRUE(fs::equivalent(g_seen.stCwd, programFolder)) << g_seen.stCwd;
    EXPECT_TRUE(g_seen.bMainWindowIsTheDialog);
    EXPECT_TRUE(fs::equivalent(fs::current_path(), programFolder));
    // The window has gone; the application no longer names it.
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

} // namespace
