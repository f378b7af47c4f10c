// The UI thread is the test's main thread; the backend starts before any test runs. Each test
// process works in a private temporary folder, so that the Settings.dat a main window writes
// when it ends never reaches the next test.
#include <vp_test.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    namespace fs = std::filesystem;
    std::string stFolder = (fs::temp_directory_path() / "vimbra-test-XXXXXX").string();
    if (mkdtemp(stFolder.data()) == nullptr)
        return 2;
    fs::current_path(stFolder);
    VpInitialize(argc, argv);
    const int nResult = RUN_ALL_TESTS();
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(stFolder, ec);
    return nResult;
}
