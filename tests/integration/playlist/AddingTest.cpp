// Putting files into the playlist: the one gate (AddFile) and its rules, folder trees, the
// multiple selection, File > Open, and the video window's 3x4 picture rectangle.
#include "PlayListSteps.h"
#include "PlayerSteps.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace vimbra::test;

namespace {

// Missing parent folders are made first, because an ofstream creates the file but not the folders
// above it. The temporary stream is closed at the end of its statement, so the file is on disk,
// one byte long, when this returns.
void Touch(const std::string& stPath) {
    fs::create_directories(fs::path(stPath).parent_path());
    std::ofstream(stPath) << "x";
}

// One row of the table. The adds run in order against one fresh playlist, results[i] answers
// adds[i], and listed and iCurrent describe the list after the last add.
struct AddCase {
    const char* pszName;
    std::vector<std::pair<const char*, bool>> adds; // path, bSetCurrent
    std::vector<bool> results;
    std::vector<std::string> listed;
    // Index into listed, or -1 when no add made an entry current.
    int iCurrent;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AddCase. A failing case then prints its name instead of its bytes.
void PrintTo(const AddCase& c, std::ostream* os) {
    *os << c.pszName;
}

class AddFileRules : public testing::TestWithParam<AddCase> {};

// Both fake libraries are loaded: "mpg" and "zlk" are claimed.
TEST_P(AddFileRules, TheLastThreeCharactersAndTheCaseBlindDuplicateCheck) {
    const AddCase& c = GetParam();
    // Declared before the dialog, so that the fake libraries outlive it.
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    // The step runs inside Run() below, so the expectations are checked while the window exists.
    // Its dlg parameter hides the outer variable of the same name.
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        std::vector<bool> results;
        for (const auto& [psz, bCurrent] : c.adds)
            results.push_back(dlg.m_PlayList.AddFile(psz, bCurrent) != FALSE);
        // True means the file is in the list afterwards, not that an entry was added: a duplicate
        // also answers true.
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(Listed(dlg), c.listed);
        // In DuplicateMadeCurrentKeepsItsFirstCase the third add matches the second entry, so the
        // list stays at two, the current index becomes 1 and the spelling remains "/rec/a.mpg".
        EXPECT_EQ(dlg.m_PlayList.m_iCurrent, c.iCurrent);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// The type is judged by the last three characters, with or without a dot: "/r/clipmpg" ends in
// "mpg" and is taken, "/r/a.mpeg" ends in "peg" and is not, and "pg" has too few. A refused path
// changes nothing even with bSetCurrent, so the index stays -1. pszName becomes part of the test's
// name, so it has to be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddFileRules,
    testing::Values(AddCase{"TooShort", {{"pg", false}, {"", true}}, {false, false}, {}, -1},
                    AddCase{"NoLibraryClaimsIt",
                            {{"/r/a.avi", true}, {"/r/a.mpeg", false}},
                            {false, false},
                            {},
                            -1},
                    AddCase{"AnyLetterCaseAndNoDotNeeded",
                            {{"/r/A.MPG", false}, {"/r/clipmpg", false}, {"/r/b.Zlk", false}},
                            {true, true, true},
                            {"/r/A.MPG", "/r/clipmpg", "/r/b.Zlk"},
                            -1},
                    AddCase{"DuplicateInOtherCaseAddsNothing",
                            {{"/rec/a.mpg", false}, {"/REC/A.MPG", false}},
                            {true, true},
                            {"/rec/a.mpg"},
                            -1},
                    AddCase{"DuplicateMadeCurrentKeepsItsFirstCase",
                            {{"/x.zlk", false}, {"/rec/a.mpg", false}, {"/Rec/A.mpg", true}},
                            {true, true, true},
                            {"/x.zlk", "/rec/a.mpg"},
                            1},
                    AddCase{"CyrillicLettersFoldToo",
                            {{"/Записи/Камера.mpg", false}, {"/записи/КАМЕРА.MPG", true}},
                            {true, true},
                            {"/Записи/Камера.mpg"},
                            0},
                    AddCase{"NewThenCurrentIsOneEntry",
                            {{"/n.mpg", false}, {"/n.mpg", true}},
                            {true, true},
                            {"/n.mpg"},
                            0}),
    [](const testing::TestParamInfo<AddCase>& info) { return info.param.pszName; });

TEST(ScanFolder, DepthFirstInNameOrderAndALinkLoopEnds) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stRoot = scenario.Folder() + "/tree";
    // Created out of name order, so the order expected below has to come from the scan. notes.txt
    // is there to be refused, as neither library claims "txt".
    for (const char* psz : {"c.mpg", "a.mpg", "sub/b.zlk", "sub/deeper/d.mpg", "notes.txt"})
        Touch(stRoot + "/" + psz);
    // A link back to the top: entered, it would walk the tree again without end.
    fs::create_directory_symlink(stRoot, stRoot + "/sub/loop");
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        dlg.m_PlayList.ScanFolder(stRoot.c_str());
        // Files and folders are walked in one name order, each folder at its own place: a.mpg,
        // c.mpg, then sub, and inside it b.zlk before deeper. Nothing appears under sub/loop,
        // which shows that the link was not followed.
        EXPECT_EQ(Listed(dlg),
                  (std::vector<std::string>{stRoot + "/a.mpg", stRoot + "/c.mpg",
                                            stRoot + "/sub/b.zlk", stRoot + "/sub/deeper/d.mpg"}));
        // A scan lists files without making one current.
        EXPECT_EQ(dlg.m_PlayList.m_iCurrent, -1);
        // A missing folder adds nothing.
        dlg.m_PlayList.ScanFolder((stRoot + "/missing").c_str());
        EXPECT_EQ(dlg.m_PlayList.m_List.GetItemCount(), 4);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// Shared by a test and AnswerFiles through the responder's context pointer. The test fills stPaths
// before the dialog opens, and the responder records in the other fields what it was asked.
struct FileAnswer {
    std::string stPaths; // '\n'-separated, as the responder hands them over
    int nAsked = 0;
    DWORD dwFlags = 0;
    std::string stTitle;
};

// The returned pointer is into stPaths, so the answer must stay alive and unchanged while the
// caller reads it. The title is checked for null first, because a std::string cannot be built from
// a null pointer.
LPCSTR AnswerFiles(const VP_FILEDIALOGREQUEST* pRequest, void* pContext) {
    auto* pAnswer = static_cast<FileAnswer*>(pContext);
    ++pAnswer->nAsked;
    pAnswer->dwFlags = pRequest->flags;
    pAnswer->stTitle = pRequest->title ? pRequest->title : "";
    return pAnswer->stPaths.c_str();
}

// Forty recordings picked at once are all added, in the dialog's order.
TEST(AddFiles, EveryPickedFileIsAdded) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    FileAnswer answer;
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        // The names run "camera 0.mpg", "camera 1.zlk" and so on, so both libraries are used and
        // the paths contain a space. Sorting by name would put "camera 10" before "camera 2", so a
        // match with expected proves that the order of picking was kept.
        const std::string stPath =
            scenario.MakeFile("camera " + std::to_string(i) + (i % 2 ? ".zlk" : ".mpg"));
        // The separator goes before each path but the first, which leaves no empty name at the
        // end.
        answer.stPaths += (i ? "\n" : "") + stPath;
        expected.push_back(stPath);
    }
    VpSetFileDialogResponder(&AnswerFiles, &answer);
    // Two steps are needed: the first only chooses the menu item, the second looks at what the
    // command did.
    TestVimbraDlg dlg(std::vector<TestVimbraDlg::Step>{
        [&](TestVimbraDlg& dlg) {
            ASSERT_TRUE(RightClickAndChoose(dlg, -1, ID_PLAYLIST_ADD_FILES));
        },
        [&](TestVimbraDlg& dlg) {
            Settle();
            EXPECT_EQ(answer.nAsked, 1);
            EXPECT_EQ(answer.stTitle, "Open Media File...");
            // Only this bit is tested, so the dialog may carry other flags as well.
            EXPECT_TRUE(answer.dwFlags & OFN_ALLOWMULTISELECT);
            EXPECT_EQ(Listed(dlg), expected);
            EXPECT_EQ(dlg.m_nState, STATE_CLOSED) << "adding must not play";
            dlg.EndDialog(IDCANCEL);
        }});
    EXPECT_EQ(dlg.Run(), IDCANCEL);
    // The responder holds a pointer to the local answer, so it is removed before that goes out of
    // scope and a later test could call it.
    VpSetFileDialogResponder(nullptr, nullptr);
}

// A selection larger than even the dialog's 1 MiB buffer is refused with a warning, never in
// silence, and nothing is added.
TEST(AddFiles, ASelectionTooLargeForTheBufferIsReported) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    FileAnswer answer;
    // With its number and ".mpg" each name is 205 to 208 characters long, so 6000 of them take
    // 1,246,890 characters against the buffer's 1,048,576. The names alone are too much, even if
    // the folder were stored just once. The files are never created; only their paths are handed
    // over.
    const std::string stName(200, 'n');
    for (int i = 0; i < 6000; ++i) // about 1.2 MB of names
        answer.stPaths +=
            (i ? "\n" : "") + scenario.Folder() + "/" + stName + std::to_string(i) + ".mpg";
    VpSetFileDialogResponder(&AnswerFiles, &answer);
    MessageBoxSeen seen;
    // Built on seen and declared after it, so it is destroyed first.
    MessageBoxes boxes(seen);
    TestVimbraDlg dlg(std::vector<TestVimbraDlg::Step>{
        [&](TestVimbraDlg& dlg) {
            ASSERT_TRUE(RightClickAndChoose(dlg, -1, ID_PLAYLIST_ADD_FILES));
        },
        [&](TestVimbraDlg& dlg) {
            Settle();
            EXPECT_EQ(answer.nAsked, 1);
            // One box for the whole selection, not one for each file.
            EXPECT_EQ(seen.nShown, 1);
            EXPECT_EQ(seen.stCaption, "Ошибка");
            // The mask keeps the icon bits alone, so the choice of buttons does not matter here.
            EXPECT_EQ(seen.nType & MB_ICONMASK, (UINT)MB_ICONWARNING);
            // The part that would have fitted is not added either.
            EXPECT_TRUE(Listed(dlg).empty());
            dlg.EndDialog(IDCANCEL);
        }});
    EXPECT_EQ(dlg.Run(), IDCANCEL);
    VpSetFileDialogResponder(nullptr, nullptr);
}

// Opening from the File menu replaces the list and starts playing, unlike adding, which appends
// and leaves the player closed.
TEST(FileOpenAndPlayList, TheOpenedFileIsTheOnlyAndCurrentEntry) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stOld = scenario.MakeFile("old.mpg");
    FileAnswer answer;
    answer.stPaths = scenario.MakeFile("new.zlk");
    VpSetFileDialogResponder(&AnswerFiles, &answer);
    TestVimbraDlg dlg(std::vector<TestVimbraDlg::Step>{
        [&](TestVimbraDlg& dlg) {
            // An entry that is already current has to be there first; with an empty list the test
            // could not tell replacing from appending.
            ASSERT_TRUE(dlg.m_PlayList.AddFile(stOld.c_str(), TRUE));
            ASSERT_TRUE(VpClickMenuItem(dlg.GetSafeHwnd(), ID_FILE_OPEN_MEDIA));
        },
        [&](TestVimbraDlg& dlg) {
            Settle();
            EXPECT_EQ(Listed(dlg), std::vector<std::string>{answer.stPaths});
            EXPECT_EQ(dlg.m_PlayList.m_iCurrent, 0);
            EXPECT_EQ(dlg.m_nState, STATE_PLAYING);
            dlg.EndDialog(IDCANCEL);
        }});
    EXPECT_EQ(dlg.Run(), IDCANCEL);
    VpSetFileDialogResponder(nullptr, nullptr);
}

// The folder browser's counterpart of FileAnswer: pszFolder is the answer to give, the rest is
// what the request held.
struct FolderAnswer {
    // Points at a string that the test owns, which has to outlive the dialog.
    const char* pszFolder = nullptr; // null: Cancel
    int nAsked = 0;
    std::string stTitle;
    UINT nFlags = 0;
    HWND hOwner = nullptr;
    bool bRootAsked = false;
};

// Records the request, moves the working directory away and answers. Without that move the test
// could not see whether the caller restores it.
LPCSTR AnswerFolder(const VP_FOLDERBROWSERREQUEST* pRequest, void* pContext) {
    auto* pAnswer = static_cast<FolderAnswer*>(pContext);
    ++pAnswer->nAsked;
    pAnswer->stTitle = pRequest->title ? pRequest->title : "";
    pAnswer->nFlags = pRequest->flags;
    pAnswer->hOwner = pRequest->owner;
    pAnswer->bRootAsked = pRequest->root != nullptr;
    // The working directory may be anywhere afterwards: the caller puts it back.
    SetCurrentDirectoryA("/");
    return pAnswer->pszFolder;
}

// The folder browser's tree is added whole; cancelled, nothing changes. Either way the working
// directory is what it was.
TEST(AddFolder, AddsTheChosenTreeAndRestoresTheWorkingDirectory) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stRoot = scenario.Folder() + "/footage";
    for (const char* psz : {"b.zlk", "a/1.mpg", "readme.txt"})
        Touch(stRoot + "/" + psz);
    // The trailing slash must not be doubled in the entries: the list is expected to hold stRoot +
    // "/b.zlk" with a single one.
    const std::string stChosen = stRoot + "/"; // as a browser may return it
    // Each pass builds its own dialog, so the second starts with an empty list again.
    for (bool bCancel : {true, false}) {
        SCOPED_TRACE(bCancel ? "cancelled" : "chosen");
        FolderAnswer answer;
        answer.pszFolder = bCancel ? nullptr : stChosen.c_str();
        VpSetFolderBrowserResponder(&AnswerFolder, &answer);
        TestVimbraDlg dlg(std::vector<TestVimbraDlg::Step>{
            [&](TestVimbraDlg& dlg) {
                ASSERT_TRUE(RightClickAndChoose(dlg, -1, ID_PLAYLIST_ADD_FOLDER));
            },
            [&](TestVimbraDlg& dlg) {
                Settle();
                EXPECT_EQ(answer.nAsked, 1);
                EXPECT_EQ(answer.stTitle, "Выбор папки:");
                EXPECT_TRUE(answer.nFlags & BIF_RETURNONLYFSDIRS);
                EXPECT_EQ(answer.hOwner, dlg.GetSafeHwnd());
                EXPECT_FALSE(answer.bRootAsked);
                // The responder left it at "/", so this holds only if the caller put it back. It
                // is checked after a cancel too.
                EXPECT_EQ(fs::current_path().string(), scenario.Folder());
                // The folder "a" sorts before "b.zlk", so its file is listed first: files do not
                // go ahead of folders. readme.txt is left out.
                if (bCancel)
                    EXPECT_TRUE(Listed(dlg).empty());
                else
                    EXPECT_EQ(Listed(dlg),
                              (std::vector<std::string>{stRoot + "/a/1.mpg", stRoot + "/b.zlk"}));
                dlg.EndDialog(IDCANCEL);
            }});
        EXPECT_EQ(dlg.Run(), IDCANCEL);
        VpSetFolderBrowserResponder(nullptr, nullptr);
    }
}

// Inside a walk a link to a folder is not entered (one to "/" would add the whole machine),
// while a link to a file is added; the folder picked is scanned even when it is a link.
TEST(AddFolder, LinksToFoldersInsideTheTreeAreSkippedThePickedLinkIsScanned) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    // Lies beside the tree, not in it, so its files can be reached only through the links made
    // below.
    const std::string stOutside = scenario.Folder() + "/outside";
    const std::string stTree = scenario.Folder() + "/tree";
    for (const std::string& st : {stOutside + "/far.mpg", stOutside + "/deep/far.zlk",
                                  stTree + "/a.mpg", stTree + "/sub/b.zlk"})
        Touch(st);
    // If this were entered, elsewhere/far.mpg and elsewhere/deep/far.zlk would show up in the
    // list.
    fs::create_directory_symlink(stOutside, stTree + "/elsewhere");
    fs::create_directory_symlink("/", stTree + "/sub/root");
    fs::create_symlink(stOutside + "/far.mpg", stTree + "/far-link.mpg");
    const std::string stPicked = scenario.Folder() + "/picked";
    fs::create_directory_symlink(stTree, stPicked);
    FolderAnswer answer;
    answer.pszFolder = stPicked.c_str();
    VpSetFolderBrowserResponder(&AnswerFolder, &answer);
    TestVimbraDlg dlg(std::vector<TestVimbraDlg::Step>{
        [&](TestVimbraDlg& dlg) {
            ASSERT_TRUE(RightClickAndChoose(dlg, -1, ID_PLAYLIST_ADD_FOLDER));
        },
        [&](TestVimbraDlg& dlg) {
            Settle();
            EXPECT_EQ(answer.nAsked, 1);
            // Entries are spelled through the picked link, not through the folder it points to.
            // far-link.mpg likewise keeps its own name, and counts as new because its target is
            // not listed.
            EXPECT_EQ(Listed(dlg),
                      (std::vector<std::string>{stPicked + "/a.mpg", stPicked + "/far-link.mpg",
                                                stPicked + "/sub/b.zlk"}));
            dlg.EndDialog(IDCANCEL);
        }});
    EXPECT_EQ(dlg.Run(), IDCANCEL);
    VpSetFolderBrowserResponder(nullptr, nullptr);
}

// One file is listed once, and two files are two entries: names that differ only in case
// are two files here, while a link or a hard link to a listed file is that entry. A path
// that does not exist is compared without regard to case.
TEST(AddFolder, EachFileOnceWhateverItsNameAndNamesInOtherCaseAreOtherFiles) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stCams = scenario.Folder() + "/cams";
    Touch(stCams + "/A.mpg");
    Touch(stCams + "/a.mpg");
    fs::create_symlink(stCams + "/A.mpg", stCams + "/z-link.mpg");
    fs::create_hard_link(stCams + "/a.mpg", stCams + "/hard.mpg");
    // On a file system that ignores case the two names would be one file and the rest would mean
    // nothing, so the test stops here.
    ASSERT_FALSE(fs::equivalent(stCams + "/A.mpg", stCams + "/a.mpg"));
    FolderAnswer answer;
    answer.pszFolder = stCams.c_str();
    VpSetFolderBrowserResponder(&AnswerFolder, &answer);
    TestVimbraDlg dlg(std::vector<TestVimbraDlg::Step>{
        [&](TestVimbraDlg& dlg) {
            ASSERT_TRUE(RightClickAndChoose(dlg, -1, ID_PLAYLIST_ADD_FOLDER));
        },
        [&](TestVimbraDlg& dlg) {
            Settle();
            const std::vector<std::string> both{stCams + "/A.mpg", stCams + "/a.mpg"};
            // In name order the capital A comes first and both links come after the files they
            // name, so each file is listed under its own name and the links add nothing.
            EXPECT_EQ(Listed(dlg), both);
            CPlayListDlg& list = dlg.m_PlayList;
            // hard.mpg is the same file as a.mpg, so no entry is added and a.mpg, at index 1,
            // becomes current. z-link.mpg below leads to A.mpg at index 0 in the same way.
            EXPECT_TRUE(list.AddFile((stCams + "/hard.mpg").c_str(), TRUE));
            EXPECT_EQ(list.m_iCurrent, 1) << "the entry of the file it names";
            EXPECT_TRUE(list.AddFile((stCams + "/z-link.mpg").c_str(), TRUE));
            EXPECT_EQ(list.m_iCurrent, 0);
            // No such file exists, so only the name can be compared. hard.mpg was never an entry
            // under that name, so this one is new.
            EXPECT_TRUE(list.AddFile((stCams + "/HARD.MPG").c_str(), FALSE)); // missing
            // Compared by name without case, this matches an entry already there: the answer is
            // true and nothing is added.
            EXPECT_TRUE(list.AddFile((stCams + "/A.MPG").c_str(), FALSE));    // missing too
            EXPECT_EQ(Listed(dlg), (std::vector<std::string>{stCams + "/A.mpg", stCams + "/a.mpg",
                                                             stCams + "/HARD.MPG"}));
            // Removed, an entry no longer hides its file; the other case's entry stays.
            Select(dlg, {0, 2});
            // Rows 0 and 2 are selected, so the one command removes A.mpg and HARD.MPG together.
            ASSERT_TRUE(RightClickAndChoose(dlg, 0, ID_PLAYLIST_REMOVE));
            EXPECT_EQ(Listed(dlg), std::vector<std::string>{stCams + "/a.mpg"});
            // With A.mpg gone its file is no longer listed, so the link to it is now added under
            // the link's name. Hard.mpg below is accepted for the same reason, since HARD.MPG was
            // removed.
            EXPECT_TRUE(list.AddFile((stCams + "/z-link.mpg").c_str(), FALSE));
            EXPECT_TRUE(list.AddFile((stCams + "/Hard.mpg").c_str(), FALSE));
            EXPECT_EQ(Listed(dlg),
                      (std::vector<std::string>{stCams + "/a.mpg", stCams + "/z-link.mpg",
                                                stCams + "/Hard.mpg"}));
            dlg.EndDialog(IDCANCEL);
        }});
    EXPECT_EQ(dlg.Run(), IDCANCEL);
    VpSetFolderBrowserResponder(nullptr, nullptr);
}

// A window rectangle and the picture expected in it, both in the same coordinates, with right and
// bottom just outside the area.
struct PictureCase {
    RECT rcWindow;
    RECT rcPicture;
};

// "Window640x480At3": the window's size, and its corner where that is not at 0,0.
std::string WindowName(const PictureCase& c) {
    // Used both as the test's name and as the printed value. The window at 3,3 to 643,483 gives
    // "Window640x480At3_3". googletest allows only letters, digits and underscores in such names,
    // so a corner should not be negative: the minus sign would not be accepted.
    const RECT& rc = c.rcWindow;
    std::string st =
        "Window" + std::to_string(rc.right - rc.left) + "x" + std::to_string(rc.bottom - rc.top);
    if (rc.left != 0 || rc.top != 0)
        st += "At" + std::to_string(rc.left) + "_" + std::to_string(rc.top);
    return st;
}

void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << WindowName(c);
}

class PictureRect : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureRect, CentredFourByThreeFillingWidthOrHeight) {
    const PictureCase& c = GetParam();
    // PictureRect is called without any window, so these cases need neither a scenario nor a
    // dialog.
    EXPECT_EQ(CVideoStatic::PictureRect(CRect(c.rcWindow)), CRect(c.rcPicture));
}

// In 800x480 the height decides: 480 * 4 / 3 = 640 wide, with (800 - 640) / 2 = 80 left on each
// side. In 640x600 the width decides: 640 * 3 / 4 = 480 high, with 60 above and below. The third
// case shows that the window's corner is carried over. In 641x481 the spare pixel stays at the
// right and the bottom.
INSTANTIATE_TEST_SUITE_P(Cases, PictureRect,
                         testing::Values(PictureCase{{0, 0, 800, 480}, {80, 0, 720, 480}},
                                         PictureCase{{0, 0, 640, 600}, {0, 60, 640, 540}},
                                         PictureCase{{3, 3, 643, 483}, {3, 3, 643, 483}},
                                         PictureCase{{0, 0, 641, 481}, {0, 0, 640, 480}}),
                         [](const auto& info) { return WindowName(info.param); });

// Switching the proportion changes the client area at once, the window rectangle not at all.
TEST(VideoWindow3x4, TheClientAreaIsThePictureRectangleInsideTheEdge) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        CRect rcBefore, rcClientBefore;
        dlg.m_Video.GetWindowRect(&rcBefore);
        dlg.m_Video.GetClientRect(&rcClientBefore);
        // On first, then off, so that the second pass shows the way back to the area measured
        // before the loop.
        for (BOOL b3x4 : {TRUE, FALSE}) {
            dlg.m_Video.m_b3x4 = b3x4;
            // Setting the field does not recompute the frame; SWP_FRAMECHANGED makes the window
            // work out its client area again. The zeros are ignored because of SWP_NOMOVE and
            // SWP_NOSIZE.
            dlg.m_Video.SetWindowPos(nullptr, 0, 0, 0, 0,
                                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
            CRect rcWindow, rcClient;
            dlg.m_Video.GetWindowRect(&rcWindow);
            dlg.m_Video.GetClientRect(&rcClient);
            EXPECT_EQ(rcWindow, rcBefore);
            if (b3x4) {
                // The picture rectangle less the one-pixel edge on each side.
                const CRect rcPicture =
                    CVideoStatic::PictureRect(CRect(0, 0, rcWindow.Width(), rcWindow.Height()));
                // Only sizes are compared, as a client rectangle starts at 0,0 wherever the
                // picture lies in the window.
                EXPECT_EQ(rcClient.Width(), rcPicture.Width() - 2);
                EXPECT_EQ(rcClient.Height(), rcPicture.Height() - 2);
            } else {
                // Holds only if the window starts with the proportion off, as the area was
                // measured before m_b3x4 was first set.
                EXPECT_EQ(rcClient, rcClientBefore);
            }
        }
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

} // namespace
