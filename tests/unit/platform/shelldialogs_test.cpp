// The dialogs the playlist uses to add files and folders: the open dialog's multiple
// selection into the caller's buffer (large or too small), and the folder browser with its
// item lists.
#include "testutil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Checks how chosen files and folders get back to the caller, in a character buffer or as an item
// list. The responders return a scripted answer from the context they are given, and the tests
// compare the caller's memory with a result built independently, including what must stay
// untouched on failure. Text is counted in bytes throughout, and a Cyrillic letter takes two in
// UTF-8. The last test runs a real folder dialog, driven by a timer.
struct FileAnswer {
    std::string answer;
    VP_FILEDIALOGREQUEST req{};
};
// The text belongs to the FileAnswer, which must live, with its answer unchanged, until the dialog
// call returns.
LPCSTR answerFiles(const VP_FILEDIALOGREQUEST* r, void* ctx) {
    auto* a = static_cast<FileAnswer*>(ctx);
    a->req = *r;
    return a->answer.c_str();
}
// n names in one folder, as the responder answers them and as the result lists them.
std::string manyPaths(int n, std::string& expected) {
    // For n = 2 the answer is two full paths with a line break between them. The expected buffer
    // is the folder, NUL, "камера 0.mpg", NUL, "камера 1.mpg", NUL, and one more NUL that ends the
    // list. The NULs are pushed singly, as appending a literal would stop at them.
    std::string answer;
    expected = "/data/Записи";
    expected.push_back('\0');
    for (int i = 0; i < n; ++i) {
        std::string name = "камера " + std::to_string(i) + ".mpg";
        answer += (i ? "\n" : "") + std::string("/data/Записи/") + name;
        expected += name;
        expected.push_back('\0');
    }
    expected.push_back('\0');
    return answer;
}
} // namespace

TEST(OpenDialog, ManyFilesIntoALargeBufferAndGetNextPathName) {
    FileAnswer a;
    std::string expected;
    a.answer = manyPaths(3000, expected);
    // The folder with its NUL takes 19 bytes, the 3000 names with theirs 64,890 and the end of the
    // list one: 64,910.
    ASSERT_GT(expected.size(), 60000u);
    VpSetFileDialogResponder(answerFiles, &a);
    CFileDialog dlg(TRUE, nullptr, nullptr,
                    OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR,
                    "Media files (*.mpg)|*.mpg||");
    // Filled with 'X' so that a missing NUL cannot go unnoticed. The first byte is NUL because the
    // buffer is also input, the name to start with.
    std::vector<char> buf(1 << 20, 'X');
    buf[0] = '\0';
    // Takes the place of the dialog's own buffer. GetNextPathName reads the result from here, so
    // buf has to outlive the walk.
    dlg.m_ofn.lpstrFile = buf.data();
    dlg.m_ofn.nMaxFile = (DWORD)buf.size();
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(std::string(buf.data(), expected.size()), expected);
    int n = 0;
    // GetNextPathName moves pos on and makes it null after the last name, which ends the loop.
    for (POSITION pos = dlg.GetStartPosition(); pos; ++n) {
        CString p = dlg.GetNextPathName(pos);
        if (n == 0 || n == 2999) {
            EXPECT_EQ(std::string(p), "/data/Записи/камера " + std::to_string(n) + ".mpg");
        }
    }
    EXPECT_EQ(n, 3000);

    a.answer = "/a.mpg\n/b.mpg"; // in the root, whose folder already ends in '/'
    // The same buffer is used again and still holds the long list behind the new one, so exactly
    // two names come out only if the short list is properly ended.
    ASSERT_EQ(dlg.DoModal(), IDOK);
    std::vector<std::string> names;
    for (POSITION pos = dlg.GetStartPosition(); pos;)
        names.push_back(dlg.GetNextPathName(pos).GetString());
    EXPECT_EQ(names, (std::vector<std::string>{"/a.mpg", "/b.mpg"}));
    VpSetFileDialogResponder(nullptr, nullptr);
}

// A selection that does not fit fails as on Windows: FNERR_BUFFERTOOSMALL, and the first two
// bytes hold the size needed; nothing else of the result is written.
TEST(OpenDialog, ASelectionThatDoesNotFitFailsWithTheSizeNeeded) {
    // Two files need 58 bytes and fit into 260; forty need 810 and do not. One file needs 39: a
    // path of 37 bytes and two NULs.
    struct Case {
        int files;
        DWORD bufSize;
        bool ok;
    } cases[] = {{2, 260, true}, {40, 260, false}, {1, 10, false}};
    for (const Case& c : cases) {
        FileAnswer a;
        std::string expected;
        a.answer = manyPaths(c.files, expected);
        // A single file is returned as one full path, not as a folder followed by a name.
        if (c.files == 1)
            expected = "/data/Записи/камера 0.mpg" + std::string(2, '\0'); // the list's end too
        VpSetFileDialogResponder(answerFiles, &a);
        std::vector<char> buf(c.bufSize, 'X');
        buf[0] = '\0';
        OPENFILENAMEA ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFile = buf.data();
        ofn.nMaxFile = c.bufSize;
        ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_NOCHANGEDIR;
        EXPECT_EQ(GetOpenFileNameA(&ofn), c.ok) << c.files;
        if (c.ok) {
            EXPECT_EQ(CommDlgExtendedError(), 0u);
            EXPECT_EQ(std::string(buf.data(), expected.size()), expected);
        } else {
            EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL) << c.files;
            // Copied out with memcpy, as a char buffer need not be aligned for a WORD.
            WORD need;
            memcpy(&need, buf.data(), 2);
            EXPECT_EQ(need, (WORD)expected.size()) << c.files;
            EXPECT_EQ(buf[2], 'X');
        }
    }
    VpSetFileDialogResponder(nullptr, nullptr);
}

namespace {
// Title and root are kept as text, so they can be compared after the browser has returned without
// following the pointers in req.
struct FolderAsked {
    VP_FOLDERBROWSERREQUEST req{};
    std::string title, root;
    const char* answer = nullptr;
    int calls = 0;
};
LPCSTR answerFolder(const VP_FOLDERBROWSERREQUEST* r, void* ctx) {
    auto* a = static_cast<FolderAsked*>(ctx);
    a->req = *r;
    a->title = r->title ? r->title : "";
    // A null root gets a text of its own, to be told from an empty one.
    a->root = r->root ? r->root : "(none)";
    ++a->calls;
    return a->answer;
}
} // namespace

TEST(FolderBrowser, TheRequestAndTheChosenFolderAsAnItemList) {
    char t[] = "/tmp/vp_browse_XXXXXX";
    std::string dir = mkdtemp(t);
    std::string deep = dir;
    // Each round adds 42 bytes to the 21 of the temporary folder: after nine it is 399, so a tenth
    // makes 441.
    while (deep.size() < 400) // deeper than MAX_PATH
        deep += "/Папка с длинным именем";
    ASSERT_EQ(system(("mkdir -p '" + deep + "'").c_str()), 0);
    HWND owner = vptest::create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
    FolderAsked asked;
    VpSetFolderBrowserResponder(answerFolder, &asked);

    // A closing '/' is dropped from the path, except for the root, which is nothing else. The
    // display name is the last part alone; substr(5) takes "/tmp/" off the temporary folder.
    struct Case {
        std::string answer; // "" for Cancel
        bool chosen;
        std::string path, displayName;
    } cases[] = {
        {dir + "/", true, dir, dir.substr(5)},
        {deep, true, deep, "Папка с длинным именем"},
        {"/", true, "/", "/"},
        {"", false, "", ""},
        {dir + "/missing", false, "", ""}, // only file-system folders
    };
    for (const Case& c : cases) {
        asked.answer = c.answer.empty() ? nullptr : c.answer.c_str();
        // The text is there to show that a cancelled or refused choice leaves the caller's buffer
        // alone.
        char display[MAX_PATH] = "unchanged";
        BROWSEINFOA bi{};
        bi.hwndOwner = owner;
        bi.pidlRoot = nullptr;
        bi.pszDisplayName = display;
        bi.lpszTitle = "Выбор папки:";
        bi.ulFlags = BIF_RETURNONLYFSDIRS;
        PIDLIST_ABSOLUTE pidl = SHBrowseForFolderA(&bi);
        EXPECT_EQ(asked.req.owner, owner);
        EXPECT_EQ(asked.title, "Выбор папки:");
        EXPECT_EQ(asked.req.flags, (UINT)BIF_RETURNONLYFSDIRS);
        EXPECT_EQ(asked.root, "(none)");
        EXPECT_EQ(pidl != nullptr, c.chosen) << c.answer;
        if (!pidl) {
            EXPECT_STREQ(display, "unchanged");
            continue;
        }
        EXPECT_EQ(display, c.displayName);
        // MAX_PATH would be too short for the deep folder, so the call that takes a buffer size is
        // used, with ample room.
        std::vector<char> big(32768);
        ASSERT_TRUE(SHGetPathFromIDListEx(pidl, big.data(), (DWORD)big.size(), GPFIDL_DEFAULT));
        EXPECT_EQ(big.data(), c.path);
        EXPECT_FALSE(SHGetPathFromIDListEx(pidl, big.data(), (DWORD)c.path.size(), 0))
            << "no room for the NUL";
        // The item list belongs to the caller and comes from the COM task allocator, so it is
        // freed there.
        CoTaskMemFree(pidl);
    }

    VpSetFolderBrowserResponder(nullptr, nullptr);
    DestroyWindow(owner);
    EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

// Without a responder the real Qt folder dialog runs in our loop, owned by the window, which
// is disabled meanwhile; Escape cancels it.
TEST(FolderBrowser, TheRealDialogRunsAndCancels) {
    VpSetFolderBrowserResponder(nullptr, nullptr);
    HWND owner = vptest::create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
    static bool pressed, ownerDisabled;
    // Statics keep their values when the test is repeated in one process, so they are reset here.
    pressed = ownerDisabled = false;
    static HWND s_owner;
    s_owner = owner;
    SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        // Read before the Escape, as the owner is enabled again once the dialog closes.
        ownerDisabled = !IsWindowEnabled(s_owner);
        pressed = VpKeyPressToModal(VK_ESCAPE);
    });
    char display[MAX_PATH] = "";
    BROWSEINFOA bi{};
    bi.hwndOwner = owner;
    bi.pszDisplayName = display;
    bi.lpszTitle = "Выбор папки:";
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    EXPECT_EQ(SHBrowseForFolderA(&bi), nullptr);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}
