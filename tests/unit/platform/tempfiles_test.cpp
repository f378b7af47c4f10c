// Temporary files, deleting and moving: fresh names that never take an existing file, and moves
// that replace only when asked and, across file systems, only copy when allowed.
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct Folder {
    std::string path;
    explicit Folder(const char* base = "/tmp") {
        std::string t = std::string(base) + "/vp_tmpf_XXXXXX";
        path = mkdtemp(t.data());
    }
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::set<std::string> names() const {
        std::set<std::string> out;
        DIR* d = opendir(path.c_str());
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                out.insert(e->d_name);
        closedir(d);
        return out;
    }
};
void put(const std::string& path, const std::string& text) {
    int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, text.data(), text.size()), (ssize_t)text.size());
    close(fd);
}
std::string get(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    std::string s;
    char b[256];
    for (ssize_t n; (n = read(fd, b, sizeof b)) > 0;)
        s.append(b, (size_t)n);
    close(fd);
    return s;
}
struct TmpDirEnv {
    std::string old;
    bool had;
    explicit TmpDirEnv(const char* value) : had(std::getenv("TMPDIR") != nullptr) {
        if (had)
            old = std::getenv("TMPDIR");
        value ? setenv("TMPDIR", value, 1) : unsetenv("TMPDIR");
    }
    ~TmpDirEnv() { had ? setenv("TMPDIR", old.c_str(), 1) : unsetenv("TMPDIR"); }
};
} // namespace

TEST(TempFiles, TheTemporaryFolderEndsInASlash) {
    struct Case {
        const char* tmpdir;
        const char* expected;
    } cases[] = {{nullptr, "/tmp/"}, {"", "/tmp/"}, {"/var/tmp", "/var/tmp/"}, {"/x/", "/x/"}};
    for (const Case& c : cases) {
        TmpDirEnv env(c.tmpdir);
        char buf[520];
        DWORD n = GetTempPathA(sizeof buf, buf);
        EXPECT_STREQ(buf, c.expected) << (c.tmpdir ? c.tmpdir : "(unset)");
        EXPECT_EQ(n, strlen(c.expected));
        // Too small: the size needed, NUL included, and nothing written.
        char small[3] = "ab";
        EXPECT_EQ(GetTempPathA(sizeof small, small), strlen(c.expected) + 1);
        EXPECT_STREQ(small, "ab");
    }
}

TEST(TempFiles, EachNameIsANewEmptyFileOfTheForm) {
    Folder f;
    const std::regex form(f.path + "/bmp[0-9A-F]{1,4}\\.tmp");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        char name[520] = {};
        UINT n = GetTempFileNameA((f.path + "/").c_str(), "bmp", 0, name);
        ASSERT_NE(n, 0u);
        EXPECT_TRUE(std::regex_match(name, form)) << name;
        struct stat st {};
        ASSERT_EQ(stat(name, &st), 0) << name;
        EXPECT_EQ(st.st_size, 0);
        EXPECT_TRUE(seen.insert(name).second) << "given twice: " << name;
    }
    EXPECT_EQ(f.names().size(), 50u);
    // A longer prefix gives its first three characters; a folder without "/" works alike.
    char name[520];
    ASSERT_NE(GetTempFileNameA(f.path.c_str(), "capture", 0, name), 0u);
    EXPECT_TRUE(std::regex_match(name, std::regex(f.path + "/cap[0-9A-F]{1,4}\\.tmp"))) << name;
}

TEST(TempFiles, NeverTakesAFileThatExists) {
    Folder f;
    // Every name but one is taken: the call finds the one left and leaves the others alone.
    for (UINT n = 1; n <= 0xFFFF; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "t%X.tmp", n);
        if (n != 0x1234)
            close(open((f / name).c_str(), O_CREAT | O_WRONLY, 0644));
    }
    put(f / "t1.tmp", "kept");
    char name[520];
    EXPECT_EQ(GetTempFileNameA(f.path.c_str(), "t", 0, name), 0x1234u);
    EXPECT_EQ(std::string(name), f / "t1234.tmp");
    EXPECT_EQ(get(f / "t1.tmp"), "kept");
    // None left at all: failure, nothing touched.
    EXPECT_EQ(GetTempFileNameA(f.path.c_str(), "t", 0, name), 0u);
    EXPECT_EQ(get(f / "t1.tmp"), "kept");
}

TEST(TempFiles, ErrorsAndTheCallersOwnNumber) {
    Folder f;
    char name[520] = {};
    EXPECT_EQ(GetTempFileNameA((f / "missing").c_str(), "bmp", 0, name), 0u);
    // A nonzero number only forms the name.
    EXPECT_EQ(GetTempFileNameA(f.path.c_str(), "bmp", 0xBEEF, name), 0xBEEFu);
    EXPECT_EQ(std::string(name), f / "bmpBEEF.tmp");
    EXPECT_TRUE(f.names().empty());
}

TEST(FileDeletion, RemovesFilesOnly) {
    Folder f;
    put(f / "a", "x");
    mkdir((f / "dir").c_str(), 0755);
    EXPECT_TRUE(DeleteFileA((f / "a").c_str()));
    EXPECT_EQ(f.names(), (std::set<std::string>{"dir"}));
    for (const std::string& path : {f / "a", f / "nofolder/a", f / "dir"})
        EXPECT_FALSE(DeleteFileA(path.c_str())) << path;
    EXPECT_EQ(f.names(), (std::set<std::string>{"dir"}));
}

TEST(MoveFile, WithinOneFileSystem) {
    struct Case {
        const char* name;
        bool targetExists;
        DWORD flags;
        bool ok;
        const char* target; // afterwards
        bool sourceLeft;
    } cases[] = {
        {"new name", false, 0, true, "picture", false},
        {"new name, replace allowed", false, MOVEFILE_REPLACE_EXISTING, true, "picture", false},
        {"existing, kept", true, 0, false, "old", true},
        {"existing, replaced", true, MOVEFILE_REPLACE_EXISTING, true, "picture", false},
        {"existing, replaced, copy allowed", true,
         MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED, true, "picture", false},
    };
    for (const Case& c : cases) {
        Folder f;
        put(f / "src", "picture");
        if (c.targetExists)
            put(f / "dst.bmp", "old");
        EXPECT_EQ(MoveFileExA((f / "src").c_str(), (f / "dst.bmp").c_str(), c.flags), c.ok)
            << c.name;
        EXPECT_EQ(get(f / "dst.bmp"), c.target) << c.name;
        EXPECT_EQ(get(f / "src") != "<missing>", c.sourceLeft) << c.name;
        EXPECT_LE(f.names().size(), 2u) << c.name;
    }
}

TEST(MoveFile, FailuresLeaveTheSource) {
    Folder f;
    put(f / "src", "picture");
    mkdir((f / "dir").c_str(), 0755);
    struct Case {
        std::string from, to;
    } cases[] = {
        {f / "missing", f / "dst"},
        {f / "src", f / "nofolder/dst"},
        {f / "src", f / "dir"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(MoveFileExA(c.from.c_str(), c.to.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
            << c.to;
        EXPECT_EQ(get(f / "src"), "picture");
    }
    // Moving a file onto itself is no change.
    EXPECT_TRUE(MoveFileExA((f / "src").c_str(), (f / "src").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(get(f / "src"), "picture");
}

// The temporary folder is often another file system than the user's: /dev/shm (tmpfs) stands
// in for it here.
TEST(MoveFile, AcrossFileSystemsOnlyWhenCopyingIsAllowed) {
    Folder here, there("/dev/shm");
    struct stat a {
    }, b{};
    ASSERT_EQ(stat(here.path.c_str(), &a), 0);
    ASSERT_EQ(stat(there.path.c_str(), &b), 0);
    if (a.st_dev == b.st_dev)
        GTEST_SKIP() << "/tmp and /dev/shm are one file system here";
    std::string big(3 << 20, 'p'); // more than one buffer of the copy
    big[12345] = 'q';
    put(there / "src", big);
    put(here / "dst.bmp", "old");

    EXPECT_FALSE(MoveFileExA((there / "src").c_str(), (here / "dst.bmp").c_str(),
                             MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(get(here / "dst.bmp"), "old");

    // An existing target stays without the replace flag.
    EXPECT_FALSE(
        MoveFileExA((there / "src").c_str(), (here / "dst.bmp").c_str(), MOVEFILE_COPY_ALLOWED));

    EXPECT_TRUE(MoveFileExA((there / "src").c_str(), (here / "dst.bmp").c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED));
    EXPECT_TRUE(get(here / "dst.bmp") == big);
    EXPECT_TRUE(there.names().empty());
    EXPECT_EQ(here.names(), (std::set<std::string>{"dst.bmp"})); // no copy left beside it

    put(there / "src2", "second");
    EXPECT_TRUE(
        MoveFileExA((there / "src2").c_str(), (here / "new.bmp").c_str(), MOVEFILE_COPY_ALLOWED));
    EXPECT_EQ(get(here / "new.bmp"), "second");
    EXPECT_EQ(here.names(), (std::set<std::string>{"dst.bmp", "new.bmp"}));
}

// The mode a moved file has where it arrives: renamed in its folder its own, in another folder
// a new file's (the umask's), over another file that file's; a move that fails leaves the
// source's mode as it was.
TEST(MoveFile, TheModeWhereTheFileArrives) {
    const mode_t saved = umask(027);
    Folder f;
    ASSERT_EQ(mkdir((f / "other").c_str(), 0755), 0);
    struct Case {
        const char* name;
        std::string to;
        mode_t targetMode; // 0: no target
        DWORD flags;
        BOOL moved;
        mode_t expected; // of the moved file, or of the source left behind
    } cases[] = {
        {"renamed in its folder", f / "renamed", 0, 0, TRUE, 0600},
        {"into another folder", f / "other/new", 0, 0, TRUE, 0640},
        {"over another file", f / "other/taken", 0604, MOVEFILE_REPLACE_EXISTING, TRUE, 0604},
        {"over a file, not allowed", f / "other/kept", 0604, 0, FALSE, 0600},
        {"into no folder", f / "none/new", 0, 0, FALSE, 0600},
    };
    for (const Case& c : cases) {
        const std::string from = f / "capture.tmp";
        put(from, "picture");
        chmod(from.c_str(), 0600);
        if (c.targetMode) {
            put(c.to, "old");
            chmod(c.to.c_str(), c.targetMode);
        }
        EXPECT_EQ(MoveFileExA(from.c_str(), c.to.c_str(), c.flags), c.moved) << c.name;
        struct stat st {};
        ASSERT_EQ(stat((c.moved ? c.to : from).c_str(), &st), 0) << c.name;
        EXPECT_EQ(st.st_mode & 07777, c.expected) << c.name;
        unlink(from.c_str());
    }
    umask(saved);
}
