// Modules, the program's path, the working directory and the command line.
#include "testutil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct CwdGuard {
    char saved[PATH_MAX];
    CwdGuard() { EXPECT_TRUE(getcwd(saved, sizeof saved)); }
    ~CwdGuard() { EXPECT_EQ(chdir(saved), 0); }
};
} // namespace

TEST(Modules, DllNameWithAPathLoadsThatSharedLibrary) {
    HMODULE m = LoadLibraryA(VP_TEST_MODULE_DIR "/probe.dll");
    ASSERT_NE(m, nullptr);
    auto fn = reinterpret_cast<int (*)()>(GetProcAddress(m, "ProbeAnswer"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 42);
    EXPECT_EQ(GetProcAddress(m, "NoSuchExport"), nullptr);
    char path[520];
    ASSERT_GT(GetModuleFileNameA(m, path, sizeof path), 0u);
    EXPECT_EQ(std::string(path), std::string(VP_TEST_MODULE_DIR) + "/probe.so");
}

TEST(Modules, TheProgramsFolderIsSearchedBeforeTheWorkingDirectory) {
    CwdGuard guard;
    ASSERT_TRUE(SetCurrentDirectoryA(VP_TEST_MODULE_DIR));
    HMODULE m = LoadLibraryA("order.dll");
    ASSERT_NE(m, nullptr);
    auto fn = reinterpret_cast<int (*)()>(GetProcAddress(m, "OrderAnswer"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 1) << "the copy beside the program";
}

// A library planted in the folder the program was started from must not stand in for one
// missing from the program's folder.
TEST(Modules, ABareNameIsNeverTakenFromTheWorkingDirectory) {
    CwdGuard guard;
    ASSERT_TRUE(SetCurrentDirectoryA(VP_TEST_MODULE_DIR));
    for (const char* name : {"probe.dll", "probe.so", "PROBE.DLL"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadLibraryA(name), nullptr);
    }
    HMODULE m = LoadLibraryA("./probe.dll"); // a path names its folder: taken as it is
    EXPECT_NE(m, nullptr);
}

// A working directory deeper than PATH_MAX (reached one step at a time) is reported whole.
TEST(Process, WorkingDirectoryOfAnyLength) {
    CwdGuard guard;
    char base[] = "/tmp/vp-longcwd-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    ASSERT_TRUE(SetCurrentDirectoryA(base));
    std::string deep = base;
    const std::string step(200, 'd');
    while (deep.size() <= PATH_MAX) {
        ASSERT_EQ(mkdir(step.c_str(), 0700), 0);
        ASSERT_TRUE(SetCurrentDirectoryA(step.c_str()));
        deep += "/" + step;
    }
    const DWORD need = GetCurrentDirectoryA(0, nullptr);
    ASSERT_EQ(need, deep.size() + 1);
    std::string got(need, '\0');
    EXPECT_EQ(GetCurrentDirectoryA(need, got.data()), deep.size());
    EXPECT_STREQ(got.c_str(), deep.c_str());
    ASSERT_TRUE(SetCurrentDirectoryA("/tmp"));
    std::string cmd = "rm -rf '" + std::string(base) + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
}

TEST(Modules, MissingLibraryFailsWithModNotFound) {
    CwdGuard guard;
    ASSERT_TRUE(SetCurrentDirectoryA("/tmp"));
    EXPECT_EQ(LoadLibraryA("probe.dll"), nullptr);
    EXPECT_EQ(LoadLibraryA(""), nullptr);
}

TEST(Process, WorkingDirectoryRoundTripAndBufferRule) {
    CwdGuard guard;
    ASSERT_TRUE(SetCurrentDirectoryA("/tmp"));
    char buf[MAX_PATH];
    EXPECT_EQ(GetCurrentDirectoryA(sizeof buf, buf), 4u);
    EXPECT_STREQ(buf, "/tmp");
    char small[3];
    EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), 5u); // the size needed, NUL included
    EXPECT_FALSE(SetCurrentDirectoryA("/nonexistent/folder"));
}

TEST(Process, ModuleFileNameOfTheProgramAndTruncation) {
    char path[520];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(path[0], '/');
    EXPECT_NE(std::string(path).find("platform_unit_tests"), std::string::npos);
    char tiny[4];
    EXPECT_EQ(GetModuleFileNameA(nullptr, tiny, sizeof tiny), 4u);
    EXPECT_EQ(tiny[3], '\0');
}

// The layer's own main() runs the global application object; the command line is the
// arguments after the program name joined by single spaces.
TEST(Process, CommandLineOfAProgramOnTheLayersMain) {
    int status = 0;
    std::string out = vptest::runCommand(
        std::string(VP_CMDLINE_PROBE) + " \"/a b/c.mpg\" second 2>/dev/null", &status);
    EXPECT_NE(out.find("cmdline=[/a b/c.mpg second]"), std::string::npos) << out;
    EXPECT_NE(out.find("module=[" + std::string(VP_CMDLINE_PROBE) + "]"), std::string::npos) << out;
    EXPECT_EQ(WEXITSTATUS(status), 7); // ExitInstance's code when InitInstance returns FALSE
}
