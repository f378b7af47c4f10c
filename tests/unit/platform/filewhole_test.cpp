// CFile::WriteWhole: the file is replaced whole or left as it was.
#include "afx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string t = (fs::temp_directory_path() / "vp-whole-XXXXXX").string();
        EXPECT_NE(mkdtemp(t.data()), nullptr);
        path = t;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, ec);
        fs::remove_all(path, ec);
    }
};

TEST(WriteWhole, ReplacesTheFileAndLeavesNoTemporaryBehind) {
    TempFolder dir;
    const fs::path file = dir.path / "Settings.dat";
    std::ofstream(file) << "an older and longer content";
    ASSERT_TRUE(CFile::WriteWhole(file.c_str(), "24 bytes of settings....", 24));
    EXPECT_EQ(ReadAll(file), "24 bytes of settings....");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
    EXPECT_TRUE(CFile::WriteWhole(file.c_str(), "", 0));
    EXPECT_EQ(fs::file_size(file), 0u);
}

TEST(WriteWhole, FailsAndKeepsTheOldFileWhenNothingCanBeWritten) {
    TempFolder dir;
    EXPECT_FALSE(CFile::WriteWhole((dir.path / "missing" / "x.dat").c_str(), "abc", 3));
    EXPECT_FALSE(CFile::WriteWhole(nullptr, "abc", 3));
    EXPECT_FALSE(CFile::WriteWhole("", "abc", 3));
    // A path that is a folder cannot be replaced by a file.
    fs::create_directory(dir.path / "folder");
    EXPECT_FALSE(CFile::WriteWhole((dir.path / "folder").c_str(), "abc", 3));
    EXPECT_TRUE(fs::is_directory(dir.path / "folder"));
}

// Root writes into any folder through CAP_DAC_OVERRIDE. Without it in the calling thread's
// effective set (it stays permitted, and comes back at the end), a folder's mode binds root too.
class WithoutDacOverride {
public:
    WithoutDacOverride() {
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        m_bLowered = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutDacOverride() {
        if (m_bLowered)
            syscall(SYS_capset, &m_header, m_saved);
    }
    bool Lowered() const { return m_bLowered; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_bLowered = false;
};

// A folder that takes no new file, holding a file that may be written: written in place.
TEST(WriteWhole, InPlaceWhereTheFolderTakesNoNewFile) {
    std::optional<WithoutDacOverride> asOwner;
    if (geteuid() == 0 && !asOwner.emplace().Lowered())
        GTEST_SKIP() << "root cannot give up CAP_DAC_OVERRIDE here; the case cannot arise";
    TempFolder dir;
    const fs::path file = dir.path / "Settings.dat";
    std::ofstream(file) << "old";
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(CFile::WriteWhole(file.c_str(), "new!", 4));
    EXPECT_EQ(ReadAll(file), "new!");
}

} // namespace
