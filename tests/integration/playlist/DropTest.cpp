// Files and folders dropped from a file manager onto the playlist pane and onto the picture,
// through the layer's real drop path.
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

// The paths stay owned by the caller; only their pointers go into the drop. The function returns
// void because ASSERT_TRUE needs that, and a refused drop leaves only this function, so the
// calling test still runs its own checks.
void Drop(CWnd& target, const std::vector<std::string>& paths) {
    std::vector<const char*> names;
    // The pointers stay valid because paths is const here and outlives the VpDropFiles call.
    for (const std::string& p : paths)
        names.push_back(p.c_str());
    CRect rc;
    // The client rectangle starts at 0,0, so half its width and height is the middle of the target
    // window in that window's own coordinates.
    target.GetClientRect(&rc);
    ASSERT_TRUE(VpDropFiles(target.GetSafeHwnd(), rc.Width() / 2, rc.Height() / 2, names.data(),
                            static_cast<int>(names.size())));
    Settle();
}

// Counts each message box in the int that pContext points to, so that int must live as long as the
// responder is installed. Answering IDOK at once means no box waits for a user.
int AnswerOk(const VP_MSGBOXREQUEST*, void* pContext) {
    ++*static_cast<int*>(pContext);
    return IDOK;
}

// Pane drops on the list control inside the playlist pane, Picture on the video window; the same
// files can have different results in the two places.
enum class Target { Pane, Picture };

// One drop and the state expected after it. The names are relative and become full paths through
// scenario.Path only when the test runs.
struct DropCase {
    const char* pszName;
    Target target;
    std::vector<const char*> dropped; // names in the scenario folder; "tree" is a folder
    std::vector<const char*> listed;  // afterwards, "playing.mpg" listed and current before
    // Index into listed, so it is 0 while "playing.mpg" stays current and 1 when a file added
    // behind it takes over.
    int iCurrent;
    // Null means that no file may be open afterwards, and the test then expects STATE_CLOSED.
    const char* pszPlaying; // the file open afterwards
    // Counts only opens caused by the drop, in order; an empty list means playback was left alone.
    std::vector<const char*> opened;
    int nMessages;
};

// GoogleTest finds this overload by argument type and shows the case's name in failure messages
// instead of its raw bytes.
void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.pszName;
}

class Drops : public testing::TestWithParam<DropCase> {};

// The zelkor fake refuses every file, so a dropped .zlk fails to open.
TEST_P(Drops, AddOrPlayAsDroppedWhere) {
    const DropCase& c = GetParam();
    DecoderScenario scenario(FakeVariant::All, FakeVariant::FileOpenFails);
    const std::string stPlaying = scenario.MakeFile("playing.mpg");
    // "notes.txt" and "tree/e.avi" exist on disk but appear in no expected list: they prove that
    // unknown kinds are left out, whether dropped directly or found in a folder.
    for (const char* psz : {"a.mpg", "b.mpg", "broken.zlk", "notes.txt", "tree/c.mpg",
                            "tree/sub/d.mpg", "tree/e.avi"}) {
        // A file stream does not create folders, so the parent must exist first. For
        // "tree/sub/d.mpg" this makes "tree/sub"; for a top-level name there is nothing to make.
        fs::create_directories(fs::path(scenario.Path(psz)).parent_path());
        std::ofstream(scenario.Path(psz)) << "x";
    }
    // Files found through the link are expected under "tree-link/", not under the folder it points
    // to.
    fs::create_directory_symlink(scenario.Path("tree"), scenario.Path("tree-link"));
    int nMessages = 0;
    VpSetMessageBoxResponder(&AnswerOk, &nMessages);
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        ASSERT_TRUE(dlg.m_PlayList.AddFile(stPlaying.c_str(), TRUE));
        ASSERT_TRUE(OpenAndPlay(dlg, stPlaying));
        // Forgets the opening of "playing.mpg", so that Opened reports only what the drop opened.
        scenario.ClearCalls();
        std::vector<std::string> paths;
        for (const char* psz : c.dropped)
            paths.push_back(scenario.Path(psz));
        if (c.target == Target::Pane)
            Drop(dlg.m_PlayList.m_List, paths);
        else
            Drop(dlg.m_Video, paths);
        std::vector<std::string> expected;
        for (const char* psz : c.listed)
            expected.push_back(scenario.Path(psz));
        EXPECT_EQ(Listed(dlg), expected);
        EXPECT_EQ(dlg.m_PlayList.m_iCurrent, c.iCurrent);
        std::vector<std::string> opened;
        for (const char* psz : c.opened)
            opened.push_back(scenario.Path(psz));
        EXPECT_EQ(Opened(scenario), opened);
        if (c.pszPlaying) {
            EXPECT_EQ(dlg.m_nState, STATE_PLAYING);
            EXPECT_EQ(Title(dlg), std::string("Vimbra - [") + c.pszPlaying + "]");
        } else {
            EXPECT_EQ(dlg.m_nState, STATE_CLOSED);
        }
        EXPECT_EQ(nMessages, c.nMessages);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
    // The responder holds the address of the local nMessages, so it is removed before that
    // variable goes out of scope.
    VpSetMessageBoxResponder(nullptr, nullptr);
}

// On the pane everything is added and playback goes on. On the picture the number and kind decide:
// two files or a folder are added, but a single playable file replaces the list, so "b.mpg" ends
// up alone at index 0. A single file that fails is added instead: the list becomes "playing.mpg",
// "broken.zlk", the current index is 1, one message is shown and no file is left open.
INSTANTIATE_TEST_SUITE_P(
    Cases, Drops,
    testing::Values(DropCase{"PaneFileAndFolderAreAdded",
                             Target::Pane,
                             {"a.mpg", "notes.txt", "tree"},
                             {"playing.mpg", "a.mpg", "tree/c.mpg", "tree/sub/d.mpg"},
                             0,
                             "playing.mpg",
                             {},
                             0},
                    DropCase{"PaneLinkToAFolderIsScanned",
                             Target::Pane,
                             {"tree-link"},
                             {"playing.mpg", "tree-link/c.mpg", "tree-link/sub/d.mpg"},
                             0,
                             "playing.mpg",
                             {},
                             0},
                    DropCase{"PaneMissingNamesAreSkipped",
                             Target::Pane,
                             {"gone.mpg", "b.mpg"},
                             {"playing.mpg", "b.mpg"},
                             0,
                             "playing.mpg",
                             {},
                             0},
                    DropCase{"PictureTwoFilesAreAdded",
                             Target::Picture,
                             {"a.mpg", "b.mpg"},
                             {"playing.mpg", "a.mpg", "b.mpg"},
                             0,
                             "playing.mpg",
                             {},
                             0},
                    DropCase{"PictureOneFolderIsAdded",
                             Target::Picture,
                             {"tree"},
                             {"playing.mpg", "tree/c.mpg", "tree/sub/d.mpg"},
                             0,
                             "playing.mpg",
                             {},
                             0},
                    DropCase{"PictureUnknownKindDoesNothing",
                             Target::Picture,
                             {"notes.txt"},
                             {"playing.mpg"},
                             0,
                             "playing.mpg",
                             {},
                             0},
                    DropCase{"PictureOneFilePlaysItAlone",
                             Target::Picture,
                             {"b.mpg"},
                             {"b.mpg"},
                             0,
                             "b.mpg",
                             {"b.mpg"},
                             0},
                    DropCase{"PictureOneFileThatFailsStaysCurrent",
                             Target::Picture,
                             {"broken.zlk"},
                             {"playing.mpg", "broken.zlk"},
                             1,
                             nullptr,
                             {"broken.zlk"},
                             1}),
    [](const testing::TestParamInfo<DropCase>& info) { return info.param.pszName; });

} // namespace
