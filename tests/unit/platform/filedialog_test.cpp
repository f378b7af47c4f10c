// The open-file dialog: what the responder is asked (filter with its embedded NULs, title,
// flags), how the answer is written back, the working directory rule, and the real dialog.
#include "testutil.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

namespace {
// Tests the file dialog in two ways. With a Responder in place, respond records the request in
// Asked and hands back a scripted answer, so a test sets asked.answer before the call and
// afterwards checks both the recorded request and what was written into the OPENFILENAMEA or
// CFileDialog. With the responder removed the real dialog runs, and since that call blocks, a
// timer started beforehand presses Escape. The working directory belongs to the whole process, so
// Responder saves it and puts it back.
struct Asked {
    VP_FILEDIALOGREQUEST req{};
    std::vector<std::pair<std::string, std::string>> filters;
    std::string title;
    const char* answer = nullptr;
};
// Copying the struct is shallow, so the title and filter texts are copied into strings as well; a
// test can then read them after the call without leaning on the request's pointers. A null title
// is recorded as empty.
LPCSTR respond(const VP_FILEDIALOGREQUEST* r, void* ctx) {
    auto* a = static_cast<Asked*>(ctx);
    a->req = *r;
    a->title = r->title ? r->title : "";
    // One Asked serves several calls within a test, and without this the pairs of an earlier call
    // would stay in front of the new ones.
    a->filters.clear();
    for (int i = 0; i < r->filterCount; ++i)
        a->filters.emplace_back(r->filterDescriptions[i], r->filterPatterns[i]);
    return a->answer;
}
// The registered context points at the asked member inside this object, so a Responder must stay
// where it was built while it is registered.
struct Responder {
    Asked asked;
    char cwd[PATH_MAX];
    Responder() {
        VpSetFileDialogResponder(respond, &asked);
        EXPECT_TRUE(getcwd(cwd, sizeof cwd));
    }
    ~Responder() {
        // Unregister first: the context pointer would otherwise outlive asked and reach the later
        // tests that want the real dialog.
        VpSetFileDialogResponder(nullptr, nullptr);
        // A choice made without OFN_NOCHANGEDIR leaves the process in the chosen file's folder.
        EXPECT_EQ(chdir(cwd), 0);
    }
};
// Pairs of description and patterns, each ended by a NUL; an empty description ends the list. The
// array form keeps the embedded NULs.
const char kFilter[] = "Media files (*.mpg;*.zlk)\0*.mpg;*.zlk\0Tarnwell (*.mpg)\0*.mpg\0\0";
} // namespace

TEST(FileDialog, TheRequestCarriesTheFilterTitleAndFlags) {
    Responder r;
    r.asked.answer = "/tmp/clip one.mpg";
    char file[260] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = kFilter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = "Открыть";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    ASSERT_EQ(r.asked.filters.size(), 2u);
    EXPECT_EQ(r.asked.filters[0].first, "Media files (*.mpg;*.zlk)");
    EXPECT_EQ(r.asked.filters[0].second, "*.mpg;*.zlk");
    EXPECT_EQ(r.asked.filters[1].second, "*.mpg");
    EXPECT_EQ(r.asked.title, "Открыть");
    EXPECT_EQ(r.asked.req.flags, (DWORD)(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY));
    EXPECT_FALSE(r.asked.req.save);
    EXPECT_STREQ(file, "/tmp/clip one.mpg");
    // "/tmp/" takes 5 bytes, so the name starts at 5; the dot of "clip one.mpg" is at 13 and the
    // extension starts after it, at 14.
    EXPECT_EQ(ofn.nFileOffset, 5);
    EXPECT_EQ(ofn.nFileExtension, 14);
    char now[PATH_MAX];
    ASSERT_TRUE(getcwd(now, sizeof now));
    EXPECT_STREQ(now, "/tmp") << "the chosen folder becomes the working directory";
}

TEST(FileDialog, NoChangeDirCancelAndATooSmallBuffer) {
    Responder r;
    // The answer "/tmp/a-long-name.mpg" needs 20 bytes and a NUL, which 8 cannot hold.
    char file[8] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = kFilter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    r.asked.answer = nullptr;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    // Cancel and failure both return FALSE; the extended error is what tells them apart.
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "Cancel is no error";
    r.asked.answer = "/tmp/a-long-name.mpg";
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
    char big[260] = "";
    ofn.lpstrFile = big;
    ofn.nMaxFile = sizeof big;
    ofn.Flags = OFN_NOCHANGEDIR;
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    char now[PATH_MAX];
    ASSERT_TRUE(getcwd(now, sizeof now));
    // The two earlier calls ran without OFN_NOCHANGEDIR, so this also shows that neither a cancel
    // nor a buffer that is too small moves the working directory.
    EXPECT_STREQ(now, r.cwd);
}

TEST(FileDialog, MultipleSelectionThroughCFileDialog) {
    Responder r;
    // Several chosen paths come back from the responder as one string, separated by newlines.
    r.asked.answer = "/data/rec/a.mpg\n/data/rec/b.zlk";
    // CFileDialog takes its filter with '|' where OPENFILENAMEA has NULs, and "||" at the end.
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_NOCHANGEDIR,
                    "Media|*.mpg;*.zlk|All|*.*||");
    char buf[260] = "";
    dlg.m_ofn.lpstrFile = buf;
    dlg.m_ofn.nMaxFile = sizeof buf;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(r.asked.filters.size(), 2u);
    EXPECT_EQ(r.asked.filters[1].second, "*.*");
    // The folder comes once, then the bare names, each with its NUL: 10 + 6 + 6 = 22 bytes. Both
    // strings are built with a length because a plain C string would stop after the folder.
    EXPECT_EQ(std::string(buf, 22), std::string("/data/rec\0a.mpg\0b.zlk\0", 22));
    std::vector<std::string> names;
    // GetNextPathName moves pos on and joins folder and name again; pos becomes null after the
    // last name.
    for (POSITION pos = dlg.GetStartPosition(); pos;)
        names.push_back(dlg.GetNextPathName(pos).GetString());
    EXPECT_EQ(names, (std::vector<std::string>{"/data/rec/a.mpg", "/data/rec/b.zlk"}));

    // One chosen file under the same multiple-selection flag stays a full path, not split into
    // folder and name, and the iteration gives it just once.
    r.asked.answer = "/data/rec/only.zlk";
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_STREQ(dlg.GetPathName(), "/data/rec/only.zlk");
    EXPECT_STREQ(dlg.GetFileExt(), "zlk");
    EXPECT_STREQ(dlg.GetFileTitle(), "only");
    POSITION pos = dlg.GetStartPosition();
    EXPECT_STREQ(dlg.GetNextPathName(pos), "/data/rec/only.zlk");
    EXPECT_EQ(pos, nullptr);
}

// Without a responder the real dialog runs in our loop; Escape cancels it.
TEST(FileDialog, TheRealDialogRunsAndCancels) {
    VpSetFileDialogResponder(nullptr, nullptr);
    // Static because a lambda passed as a timer procedure cannot capture locals.
    static bool pressed = false;
    SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
        // The timer would repeat; stopping it at its first tick sends a single Escape.
        KillTimer(nullptr, id);
        pressed = VpKeyPressToModal(VK_ESCAPE);
    });
    char file[260] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = kFilter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    // Tells a dialog that opened and was cancelled from a call that returned FALSE without showing
    // one.
    EXPECT_TRUE(pressed);
}

// Owned by the program's window, as File > Open shows it: the dialog still takes keys.
TEST(FileDialog, AnOwnedDialogTakesKeysWhileItsOwnerIsDisabled) {
    VpSetFileDialogResponder(nullptr, nullptr);
    HWND top = vptest::create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
    ASSERT_NE(top, nullptr);
    static bool pressed = false;
    SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        pressed = VpKeyPressToModal(VK_ESCAPE);
    });
    char file[260] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = top;
    ofn.lpstrFilter = kFilter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_TRUE(pressed);
    // The owner is disabled while the dialog is up and must be usable again once it has closed.
    EXPECT_TRUE(IsWindowEnabled(top));
    DestroyWindow(top);
}

namespace {
// Filters as the program builds them from the decoder libraries it loaded, and others.
struct FilterCase {
    const char* name;
    std::string filter; // NUL-separated pairs, as lpstrFilter
    std::vector<std::pair<std::string, std::string>> pairs;
};
// The lengths count the embedded NULs and the closing one, as in 9 + 6 + 4 + 4 + 1 = 24 for the
// last case. With no library, the 16 bytes hold the description and an empty pattern list, and the
// NUL that c_str() adds is what ends the list.
const FilterCase kFilterCases[] = {
    {"both libraries",
     std::string("Media files (*.mpg, *.zlk)\0*.mpg;*.zlk\0\0", 40),
     {{"Media files (*.mpg, *.zlk)", "*.mpg;*.zlk"}}},
    {"one library",
     std::string("Media files (*.zlk)\0*.zlk\0\0", 27),
     {{"Media files (*.zlk)", "*.zlk"}}},
    {"no library: one description, no patterns",
     std::string("Media files ()\0\0", 16),
     {{"Media files ()", ""}}},
    {"descriptions without their patterns",
     std::string("Tarnwell\0*.mpg\0All\0*.*\0\0", 24),
     {{"Tarnwell", "*.mpg"}, {"All", "*.*"}}},
};

// The result points into filter and file, so both must outlive it; a temporary string passed as
// the filter would leave lpstrFilter dangling.
OPENFILENAMEA openRequest(const std::string& filter, char* file, DWORD size) {
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = size;
    ofn.Flags = OFN_NOCHANGEDIR;
    return ofn;
}
} // namespace

// The responder is asked each pair as the program gave it, an empty pattern list included.
TEST(FileDialog, TheResponderIsAskedEveryPairAsGiven) {
    for (const FilterCase& c : kFilterCases) {
        Responder r;
        r.asked.answer = nullptr;
        char file[260] = "";
        OPENFILENAMEA ofn = openRequest(c.filter, file, sizeof file);
        EXPECT_FALSE(GetOpenFileNameA(&ofn));
        EXPECT_EQ(r.asked.filters, c.pairs) << c.name;
    }
}

// The real dialog's file type list shows each description as the program gave it (not with
// the patterns repeated after it), and only those: no "All Files" of its own.
TEST(FileDialog, TheRealDialogShowsEachDescriptionAsGiven) {
    VpSetFileDialogResponder(nullptr, nullptr);
    for (const FilterCase& c : kFilterCases) {
        static std::string shown;
        static bool pressed;
        // Set again for each case, since statics keep the last round's values; this text remains
        // if the list could not be read.
        shown = "(no dialog)";
        pressed = false;
        SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            char buf[512];
            if (VpGetFileDialogFilters(buf, sizeof buf) >= 0)
                shown = buf;
            // Escape comes after the list is read, because it closes the dialog that holds it.
            pressed = VpKeyPressToModal(VK_ESCAPE);
        });
        char file[260] = "";
        OPENFILENAMEA ofn = openRequest(c.filter, file, sizeof file);
        EXPECT_FALSE(GetOpenFileNameA(&ofn));
        EXPECT_TRUE(pressed) << c.name;
        std::string want;
        for (const auto& [description, pattern] : c.pairs)
            want += description + "\n";
        EXPECT_EQ(shown, want) << c.name;
    }
}
