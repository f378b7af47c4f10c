// The options file on disk, named by plain name in the working folder as the program names
// it: every damaged form read with its outcome, and a file that could not be read never
// written over.
#include "options/OptionsFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kCam = "/media/evidence/cam3";
const FolderClock kFast{192000, {false, 180}};

std::string Contents() {
    std::ifstream in(COptionsFile::kDefaultName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& text) {
    std::ofstream(COptionsFile::kDefaultName, std::ios::binary) << text;
}

class OptionsFileTest : public testing::Test {
protected:
    void SetUp() override {
        char szTemplate[] = "/tmp/vimbra-options-XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        m_folder = szTemplate;
        m_old = fs::current_path();
        fs::current_path(m_folder);
    }
    void TearDown() override {
        fs::current_path(m_old);
        fs::remove_all(m_folder);
    }
    fs::path m_folder, m_old;
};

TEST_F(OptionsFileTest, MissingIsCreatedAtTheFirstChangeAndReadBack) {
    COptionsFile file;
    file.Load();
    EXPECT_EQ(file.GetFound(), COptionsFile::Found::Missing);
    EXPECT_FALSE(fs::exists(COptionsFile::kDefaultName));
    EXPECT_TRUE(file.SetFolderClock(kCam, kFast));

    COptionsFile again;
    again.Load();
    EXPECT_EQ(again.GetFound(), COptionsFile::Found::Read);
    EXPECT_EQ(again.Get().GetFolderClock(kCam), kFast);
    // Written whole by renaming: no temporary left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator{}), 1);
}

// Two copies of the program at work on two cameras: neither writes over the other's setting.
TEST_F(OptionsFileTest, TwoRunsAtOnceKeepEachOthersChanges) {
    COptionsFile first, second;
    first.Load();
    second.Load();
    EXPECT_TRUE(first.SetFolderClock(kCam, kFast));
    EXPECT_TRUE(second.SetFolderClock("/media/other", FolderClock{-1000, {}}));
    COptionsFile later;
    later.Load();
    EXPECT_EQ(later.Get().GetFolderClock(kCam), kFast);
    EXPECT_EQ(later.Get().GetFolderClock("/media/other"), (FolderClock{-1000, {}}));
}

struct DamageCase {
    const char* pszName;
    std::function<void()> make; // puts the damaged form in place
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.pszName;
}

class UnreadableOptions : public OptionsFileTest, public testing::WithParamInterface<DamageCase> {};

// Nothing read, nothing written over: the change holds for the run only.
TEST_P(UnreadableOptions, IsLeftAsItIs) {
    GetParam().make();
    const auto before = fs::symlink_status(COptionsFile::kDefaultName).type();
    const std::string stBefore = before == fs::file_type::regular ? Contents() : "";
    COptionsFile file;
    file.Load();
    EXPECT_EQ(file.GetFound(), COptionsFile::Found::Unreadable);
    EXPECT_FALSE(file.SetFolderClock(kCam, kFast));
    EXPECT_EQ(file.Get().GetFolderClock(kCam), kFast);
    EXPECT_EQ(fs::symlink_status(COptionsFile::kDefaultName).type(), before);
    if (before == fs::file_type::regular) {
        EXPECT_EQ(Contents(), stBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, UnreadableOptions,
    testing::Values(
        DamageCase{"Folder", [] { fs::create_directory(COptionsFile::kDefaultName); }},
        // Opened without a writer, a FIFO would block the start-up.
        DamageCase{"Fifo", [] { ASSERT_EQ(mkfifo(COptionsFile::kDefaultName, 0600), 0); }},
        DamageCase{"OneByteTooLong",
                   [] { Write("#" + std::string(COptions::kMaxBytes - 1, 'x') + "\n"); }}),
    [](const testing::TestParamInfo<DamageCase>& info) { return info.param.pszName; });

TEST_F(OptionsFileTest, AFileOfTheLimitIsRead) {
    std::string text = "[folder]\npath=" + kCam + "\nclock-error=+00:03:12\nrecorder-zone=+3\n#";
    text += std::string(COptions::kMaxBytes - text.size(), 'x');
    Write(text);
    COptionsFile file;
    file.Load();
    EXPECT_EQ(file.GetFound(), COptionsFile::Found::Read);
    EXPECT_EQ(file.Get().GetFolderClock(kCam), kFast);
}

// Bad lines are skipped and the good ones read; the next write leaves the bad ones out.
TEST_F(OptionsFileTest, BadLinesGoAtTheNextWrite) {
    Write("\x7f\x45LF\x01\x02garbage\n[folder]\npath=" + kCam + "\nclock-error=+00:03:12\n");
    COptionsFile file;
    file.Load();
    EXPECT_EQ(file.GetFound(), COptionsFile::Found::Read);
    EXPECT_EQ(file.GetReport().nBadLines, 1);
    EXPECT_EQ(file.Get().GetFolderClock(kCam).iErrorMs, 192000);
    EXPECT_TRUE(file.SetFolderClock("/media/other", kFast));
    EXPECT_EQ(Contents().find("garbage"), std::string::npos);
    COptionsFile again;
    again.Load();
    EXPECT_EQ(again.GetReport().nBadLines, 0);
    EXPECT_EQ(again.Get().GetFolderClock(kCam).iErrorMs, 192000);
}

TEST_F(OptionsFileTest, CanonicalFolderResolvesLinksAndDots) {
    fs::create_directories(m_folder / "real/day");
    fs::create_directory_symlink(m_folder / "real", m_folder / "link");
    const std::string stCanon = fs::canonical(m_folder / "real/day").string();
    EXPECT_EQ(CanonicalFolderOf((m_folder / "link/day/../day/a.mpg").string()), stCanon);
    EXPECT_EQ(CanonicalFolderOf("link/day/a.mpg"), stCanon);
    EXPECT_EQ(CanonicalFolderOf((m_folder / "gone/a.mpg").string()), "");
}

} // namespace
