// The commit of an export's files on a real folder: what a recipient checks with sha256sum,
// and what any failing step leaves (nothing of the export, the folder's own files as they
// were).
#include "export/ExportCommit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The real files, with the nth write or rename failing (counted from 0 over both).
class FailingFileSystem final : public ExportFileSystem {
public:
    explicit FailingFileSystem(int nFailAt = -1) : m_nFailAt(nFailAt) {}
    bool WriteFlushed(const std::string& p, std::string_view b) override {
        if (Fails()) {
            // A full disk: part of the bytes made it.
            std::ofstream(p, std::ios::binary) << b.substr(0, b.size() / 2);
            return false;
        }
        return TheExportFileSystem().WriteFlushed(p, b);
    }
    std::optional<std::string> ReadSmall(const std::string& p) override {
        return TheExportFileSystem().ReadSmall(p);
    }
    bool Rename(const std::string& a, const std::string& b) override {
        return !Fails() && TheExportFileSystem().Rename(a, b);
    }
    bool Remove(const std::string& p) override { return TheExportFileSystem().Remove(p); }
    std::vector<std::string> NamesEndingWith(const std::string& f, const std::string& s) override {
        return TheExportFileSystem().NamesEndingWith(f, s);
    }
    int Steps() const { return m_nStep; }

private:
    bool Fails() { return m_nStep++ == m_nFailAt; }
    int m_nFailAt;
    int m_nStep = 0;
};

class ExportCommitTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vimbra-export-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void Put(const std::string& name, const std::string& text) {
        std::ofstream(m_dir / name, std::ios::binary) << text;
    }
    std::string Get(const std::string& name) {
        std::ifstream in(m_dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::map<std::string, std::string> Folder() {
        std::map<std::string, std::string> m;
        for (const auto& e : fs::directory_iterator(m_dir))
            m[e.path().filename().string()] = Get(e.path().filename().string());
        return m;
    }
    std::string Sha256(const std::string& name) {
        const std::string cmd = "cd '" + m_dir.string() + "' && sha256sum '" + name + "'";
        FILE* p = ::popen(cmd.c_str(), "r");
        char buf[65] = {};
        const size_t n = p ? std::fread(buf, 1, 64, p) : 0;
        if (p)
            ::pclose(p);
        return std::string(buf, n);
    }
    // An export of a data file (written at its temporary as a library writes it) and its
    // sidecar; true when committed.
    bool Export(ExportFileSystem& efs, const std::string& data, const std::string& bytes,
                std::string* pFailed = nullptr) {
        CExportCommit commit(m_dir.string(), efs);
        commit.RemoveLeftovers();
        std::ofstream(commit.PartPath(data), std::ios::binary) << bytes;
        const std::string hash = Sha256(data + CExportCommit::kPartSuffix);
        commit.AddWritten(data, int64_t(bytes.size()), hash);
        const std::string sidecar = "picture: " + data + "\npicture_sha256: " + hash + "\n";
        std::ofstream(m_dir / "hash-me", std::ios::binary) << sidecar;
        const std::string sideHash = Sha256("hash-me");
        fs::remove(m_dir / "hash-me");
        if (!commit.AddText(data + ".txt", sidecar, sideHash)) {
            if (pFailed)
                *pFailed = "writing the sidecar";
            return false; // the commit, abandoned, removes what it holds
        }
        return commit.Commit(pFailed);
    }

    fs::path m_dir;
};

// What a recipient runs: sha256sum -c over the folder checks the new files and the old ones.
TEST_F(ExportCommitTest, TheFolderChecksWithSha256sum) {
    Put("earlier.mpg", "an earlier export");
    Put(CExportCommit::kSumsName, Sha256("earlier.mpg") + "  earlier.mpg\n");
    FailingFileSystem efs;
    ASSERT_TRUE(Export(efs, "ch03_2026-12-20_14-32-05.120.png", "picture bytes"));
    ASSERT_TRUE(Export(efs, "ch03_2026-12-20_14-32-06.000.png", "another picture"));
    // Exported again under the same name: its lines replaced, not added.
    ASSERT_TRUE(Export(efs, "ch03_2026-12-20_14-32-05.120.png", "picture bytes, again"));
    const std::string cmd = "cd '" + m_dir.string() + "' && sha256sum -c SHA256SUMS 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    EXPECT_EQ(::pclose(p), 0) << out;
    EXPECT_NE(out.find("earlier.mpg: OK"), std::string::npos) << out;
    EXPECT_NE(out.find("ch03_2026-12-20_14-32-05.120.png: OK"), std::string::npos) << out;
    EXPECT_NE(out.find("ch03_2026-12-20_14-32-05.120.png.txt: OK"), std::string::npos) << out;
    size_t lines = 0;
    for (char c : Get(CExportCommit::kSumsName))
        lines += c == '\n';
    EXPECT_EQ(lines, 5u);
    for (const auto& [name, text] : Folder())
        EXPECT_FALSE(name.ends_with(".part")) << name;
}

// Whichever write or rename fails, the folder is left as it was: no temporary, nothing under
// a final name, SHA256SUMS unchanged; and the failure names its step.
TEST_F(ExportCommitTest, AFailureAtAnyStepLeavesTheFolderAsItWas) {
    Put("earlier.mpg", "an earlier export");
    Put(CExportCommit::kSumsName, Sha256("earlier.mpg") + "  earlier.mpg\n");
    const auto before = Folder();
    FailingFileSystem counting;
    ASSERT_TRUE(Export(counting, "probe.png", "x"));
    const int steps = counting.Steps(); // sidecar, SHA256SUMS, three renames
    ASSERT_EQ(steps, 5);
    fs::remove(m_dir / "probe.png");
    fs::remove(m_dir / "probe.png.txt");
    Put(CExportCommit::kSumsName, before.at(CExportCommit::kSumsName));
    for (int failAt = 0; failAt < steps; ++failAt) {
        SCOPED_TRACE(failAt);
        FailingFileSystem efs(failAt);
        std::string failed;
        EXPECT_FALSE(Export(efs, "clip.zlk", "clip bytes", &failed));
        EXPECT_FALSE(failed.empty());
        EXPECT_EQ(Folder(), before);
    }
}

// Only an export's own temporaries are removed by the next export into the folder.
TEST_F(ExportCommitTest, LeftoversOfAKilledExportGoAtTheNext) {
    Put(std::string("old.zlk") + CExportCommit::kPartSuffix, "half a clip");
    Put(std::string("SHA256SUMS") + CExportCommit::kPartSuffix, "half a list");
    Put("download.part", "someone else's");
    FailingFileSystem efs;
    ASSERT_TRUE(Export(efs, "new.png", "picture"));
    const auto now = Folder();
    EXPECT_EQ(now.count("download.part"), 1u);
    EXPECT_EQ(now.count("new.png"), 1u);
    for (const auto& [name, text] : now)
        EXPECT_FALSE(name.ends_with(CExportCommit::kPartSuffix)) << name;
}

} // namespace
