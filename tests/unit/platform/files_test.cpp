// Files and folders: directory searches with the Windows wildcard rules, attributes, and
// handles to folders with their identity (device and inode), links followed.
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// Checks directory searches, attributes and file identity against a real folder on disk. Each test
// builds its own Tree under /tmp, with files, folders, a hidden name, non-ASCII names and links
// both good and dangling, and the destructor removes it. Paths in the tests start with '/' and are
// appended to root. Searches go through FindFirstFileA, FindNextFileA and FindClose, while
// identity goes through CreateFileA and GetFileInformationByHandle and is compared with what stat
// reports.
struct Tree {
    std::string root;
    Tree() {
        char t[] = "/tmp/vp_files_XXXXXX";
        // mkdtemp replaces the X's in place, so the template has to be a writable array; root then
        // keeps its own copy.
        root = mkdtemp(t);
        // The folders come before the files, as "sub/c.mpg" can be created only once sub exists.
        mkdir((root + "/sub").c_str(), 0755);
        mkdir((root + "/Папка").c_str(), 0755);
        for (const char* f : {"b.mpg", "a.MPG", "noext", "Ёлка.zlk", "sub/c.mpg", ".hidden"})
            write(f, 5);
        symlink((root + "/sub").c_str(), (root + "/link-to-sub").c_str());
        // No "missing" is ever created, so this link has no target.
        symlink((root + "/missing").c_str(), (root + "/dangling").c_str());
        symlink((root + "/noext").c_str(), (root + "/link-to-noext").c_str());
    }
    // rm removes links themselves and does not go into the folders they name.
    ~Tree() { std::system(("rm -rf '" + root + "'").c_str()); }
    // The size may be at most 8, the length of the text written from; a larger one would read past
    // it.
    void write(const std::string& name, int size) const {
        int fd = open((root + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
        // The "::" reaches the system call; a plain write would name this member.
        EXPECT_EQ(::write(fd, "01234567", (size_t)size), size);
        close(fd);
    }
    // The names a search returns, in order, each with a '/' when it is a folder.
    std::vector<std::string> find(const std::string& pattern) const {
        std::vector<std::string> out;
        WIN32_FIND_DATAA d;
        HANDLE h = FindFirstFileA((root + pattern).c_str(), &d);
        if (h == INVALID_HANDLE_VALUE)
            return out;
        // FindFirstFileA has already filled in the first entry, so it is recorded before
        // FindNextFileA is asked for another.
        do
            out.push_back(std::string(d.cFileName) +
                          ((d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "/" : ""));
        while (FindNextFileA(h, &d));
        EXPECT_TRUE(FindClose(h));
        return out;
    }
};
using Names = std::vector<std::string>;
} // namespace

// Byte order puts ".hidden" ahead of the letters and the Cyrillic names after them, and Ё (D0 81)
// before П (D0 9F), unlike the Russian alphabet.
TEST(Files, SearchesByPatternInByteOrderWithDotEntriesFirst) {
    Tree t;
    struct Case {
        const char* pattern;
        Names names;
    } cases[] = {
        {"/*.*",
         {"./", "../", ".hidden", "a.MPG", "b.mpg", "dangling", "link-to-noext", "link-to-sub/",
          "noext", "sub/", "Ёлка.zlk", "Папка/"}},
        {"/*",
         {"./", "../", ".hidden", "a.MPG", "b.mpg", "dangling", "link-to-noext", "link-to-sub/",
          "noext", "sub/", "Ёлка.zlk", "Папка/"}},
        {"/*.mpg", {"a.MPG", "b.mpg"}}, // names match without regard to case
        {"/?.mpg", {"a.MPG", "b.mpg"}},
        {"/????.zlk", {"Ёлка.zlk"}}, // '?' is one character, not one byte
        {"/no*", {"noext"}},
        {"/sub/*.*", {"./", "../", "c.mpg"}},
        {"/link-to-sub/*.*", {"./", "../", "c.mpg"}},
        {"/sub", {"sub/"}}, // no wildcard: exactly that path
        {"/link-to-sub", {"link-to-sub/"}},
        {"/Папка", {"Папка/"}},
        {"/b.mpg", {"b.mpg"}},
        {"/*.avi", {}},
        {"/nothing", {}},
        {"/nothing/*.*", {}},
        {"/nothing/x", {}},
        {"/b.mpg/*.*", {}},
        {"/", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.find(c.pattern), c.names) << c.pattern;
    }
}

TEST(Files, EntryDataAndAttributes) {
    Tree t;
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA((t.root + "/b.mpg").c_str(), &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // FILE_ATTRIBUTE_NORMAL stands alone; the link, hidden and read-only cases below come without
    // it.
    EXPECT_EQ(d.dwFileAttributes, (DWORD)FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(d.nFileSizeLow, 5u);
    EXPECT_EQ(d.nFileSizeHigh, 0u);
    // A path without a wildcard gives a single entry, so the search is already at its end.
    EXPECT_FALSE(FindNextFileA(h, &d));
    EXPECT_TRUE(FindClose(h));
    EXPECT_FALSE(FindClose(h)) << "a closed search is a stale handle";

    // The attributes a search gives for one path.
    auto attributes = [&](const std::string& path) {
        // Writes into the d captured from the test, so whatever an earlier search left there is
        // lost.
        HANDLE f = FindFirstFileA((t.root + path).c_str(), &d);
        if (f == INVALID_HANDLE_VALUE)
            return (DWORD)INVALID_FILE_ATTRIBUTES;
        FindClose(f);
        return d.dwFileAttributes;
    };
    struct Case {
        const char* path;
        DWORD attributes;
    } cases[] = {
        {"/sub", FILE_ATTRIBUTE_DIRECTORY},
        {"/link-to-sub", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
        {"/link-to-noext", FILE_ATTRIBUTE_REPARSE_POINT},
        {"/b.mpg", FILE_ATTRIBUTE_NORMAL},
        {"/.hidden", FILE_ATTRIBUTE_HIDDEN},
        {"/missing", INVALID_FILE_ATTRIBUTES},
        {"/missing/x", INVALID_FILE_ATTRIBUTES},
    };
    for (const Case& c : cases)
        EXPECT_EQ(attributes(c.path), c.attributes) << c.path;
    // A wildcard search marks links as one for the path does, whatever the listing says of them.
    h = FindFirstFileA((t.root + "/link-to-*").c_str(), &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The listing is in byte order, so "link-to-noext" comes first, then "link-to-sub".
    EXPECT_EQ(d.dwFileAttributes, DWORD(FILE_ATTRIBUTE_REPARSE_POINT)) << d.cFileName;
    ASSERT_TRUE(FindNextFileA(h, &d));
    EXPECT_EQ(d.dwFileAttributes, DWORD(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
        << d.cFileName;
    EXPECT_TRUE(FindClose(h));
    // Without write permission the file turns from normal to read-only. This comes last because it
    // changes the tree that the checks above rely on.
    chmod((t.root + "/noext").c_str(), 0444);
    EXPECT_EQ(attributes("/noext"), (DWORD)FILE_ATTRIBUTE_READONLY);
}

// A folder and a link to it are the same file: same volume and index; another folder is not.
TEST(Files, FolderHandlesGiveTheFilesIdentity) {
    Tree t;
    // Opens the path with no access rights, which is enough to query it, and fills i. False means
    // it did not open or could not be queried. The second CloseHandle must fail, as the handle is
    // stale by then.
    auto info = [&](const std::string& p, BY_HANDLE_FILE_INFORMATION& i, DWORD flags) {
        HANDLE h = CreateFileA((t.root + p).c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, flags, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        bool ok = GetFileInformationByHandle(h, &i);
        EXPECT_TRUE(CloseHandle(h));
        EXPECT_FALSE(CloseHandle(h));
        return ok;
    };
    BY_HANDLE_FILE_INFORMATION sub{}, link{}, other{}, file{};
    ASSERT_TRUE(info("/sub", sub, FILE_FLAG_BACKUP_SEMANTICS));
    ASSERT_TRUE(info("/link-to-sub", link, FILE_FLAG_BACKUP_SEMANTICS));
    ASSERT_TRUE(info("/Папка", other, FILE_FLAG_BACKUP_SEMANTICS));
    ASSERT_TRUE(info("/b.mpg", file, 0));
    struct stat st {};
    ASSERT_EQ(stat((t.root + "/sub").c_str(), &st), 0);
    // The index is the 64-bit inode number split into two halves, put together again here.
    EXPECT_EQ(((ULONGLONG)sub.nFileIndexHigh << 32) | sub.nFileIndexLow, (ULONGLONG)st.st_ino);
    EXPECT_EQ(sub.dwFileAttributes, (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(sub.nNumberOfLinks, (DWORD)st.st_nlink);
    // Identity takes the volume and both index halves together, since inode numbers repeat across
    // file systems.
    EXPECT_EQ(link.dwVolumeSerialNumber, sub.dwVolumeSerialNumber);
    EXPECT_EQ(link.nFileIndexLow, sub.nFileIndexLow);
    EXPECT_EQ(link.nFileIndexHigh, sub.nFileIndexHigh);
    EXPECT_NE(other.nFileIndexLow, sub.nFileIndexLow);
    EXPECT_EQ(file.nFileSizeLow, 5u);
    EXPECT_EQ(file.dwFileAttributes, (DWORD)FILE_ATTRIBUTE_NORMAL);

    BY_HANDLE_FILE_INFORMATION x{};
    EXPECT_FALSE(info("/sub", x, 0)) << "a folder opens only with backup semantics";
    EXPECT_FALSE(info("/missing", x, FILE_FLAG_BACKUP_SEMANTICS));
    // Opening follows the link to its missing target and fails, although a search does list the
    // link itself.
    EXPECT_FALSE(info("/dangling", x, FILE_FLAG_BACKUP_SEMANTICS));
    EXPECT_FALSE(GetFileInformationByHandle(INVALID_HANDLE_VALUE, &x));
}
