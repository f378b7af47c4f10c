// The save dialog through CFileDialog: the two-entry filter as the user sees it, and the
// question about replacing an existing file (OFN_OVERWRITEPROMPT), whose No keeps the dialog
// open for another name.
#include "testutil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// Plays the user for the save dialog and checks what was shown and asked. Both responders receive
// the same Session: onDialog hands out the next file name and onBox the next reply, and each
// records what it was given for the test to compare. Responders installs them for its own
// lifetime, around a temporary folder that holds one existing file. The last test takes only the
// file responder out, so a real dialog runs while its questions still reach the Session.
struct Session {
    std::deque<const char*> answers; // one per time the dialog is shown; empty: Cancel
    std::vector<int> replies;        // the user's answers to the questions, in turn
    int nDialogs = 0;
    std::vector<std::string> questions, captions;
    std::vector<UINT> types;
    std::vector<std::pair<std::string, std::string>> filters;
    DWORD flags = 0;
};
LPCSTR onDialog(const VP_FILEDIALOGREQUEST* r, void* ctx) {
    auto* s = static_cast<Session*>(ctx);
    ++s->nDialogs;
    s->flags = r->flags;
    // Rewritten at each showing, so a dialog shown twice still leaves two filters here, not four.
    s->filters.clear();
    for (int i = 0; i < r->filterCount; ++i)
        s->filters.emplace_back(r->filterDescriptions[i], r->filterPatterns[i]);
    // Running out of names means Cancel, which also ends the round of No and shown again.
    if (s->answers.empty())
        return nullptr;
    const char* a = s->answers.front();
    s->answers.pop_front();
    return a;
}
int onBox(const VP_MSGBOXREQUEST* r, void* ctx) {
    auto* s = static_cast<Session*>(ctx);
    s->questions.push_back(r->text);
    s->captions.push_back(r->caption ? r->caption : "");
    s->types.push_back(r->type);
    // No is the reply when none is scripted, so an unexpected question cannot pass for consent to
    // replace.
    int reply = s->replies.empty() ? IDNO : s->replies.front();
    if (!s->replies.empty())
        s->replies.erase(s->replies.begin());
    return reply;
}
struct Responders {
    Session s;
    char cwd[PATH_MAX];
    std::string dir;
    Responders() {
        VpSetFileDialogResponder(onDialog, &s);
        VpSetMessageBoxResponder(onBox, &s);
        // The dialogs here run without OFN_NOCHANGEDIR and may move the process to another folder.
        // The destructor goes back before it deletes the temporary folder, so that later tests do
        // not start in a removed one.
        EXPECT_TRUE(getcwd(cwd, sizeof cwd));
        char t[] = "/tmp/vp_save_XXXXXX";
        dir = mkdtemp(t);
        close(open((dir + "/taken.bmp").c_str(), O_CREAT | O_WRONLY, 0644));
    }
    ~Responders() {
        VpSetFileDialogResponder(nullptr, nullptr);
        VpSetMessageBoxResponder(nullptr, nullptr);
        EXPECT_EQ(chdir(cwd), 0);
        std::system(("rm -rf '" + dir + "'").c_str());
    }
};
// The MFC form of a filter, with bars where the Win32 structure has NULs. The ';' after the second
// pattern is kept and expected again below.
const char kFilter[] = "Bitmap Files (*.bmp)|*.bmp|All Files (*.*)|*.*;||";
} // namespace

TEST(SaveDialog, OffersTheFilterAndAsksBeforeReplacing) {
    Responders r;
    std::string taken = r.dir + "/taken.bmp", fresh = r.dir + "/fresh.bmp";
    // In the last row "taken" is answered No, the dialog comes back, and the same name is answered
    // Yes: two dialogs and two questions.
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        std::vector<int> replies;
        INT_PTR result;
        std::string path;
        int nDialogs, nQuestions;
    } cases[] = {
        {"a new name: no question", {fresh}, {}, IDOK, fresh, 1, 0},
        {"an existing name, replace", {taken}, {IDYES}, IDOK, taken, 1, 1},
        {"No: shown again, a new name", {taken, fresh}, {IDNO}, IDOK, fresh, 2, 1},
        {"No: shown again, cancelled", {taken}, {IDNO}, IDCANCEL, "", 2, 1},
        {"No, then yes to the same name", {taken, taken}, {IDNO, IDYES}, IDOK, taken, 2, 2},
    };
    for (const Case& c : cases) {
        // Assigned in place: the responders hold the address of r.s, which must not change.
        r.s = Session{};
        // The session keeps bare pointers, so this loop runs over the strings in cases itself, by
        // reference; they outlive DoModal.
        for (const std::string& a : c.answers)
            r.s.answers.push_back(a.c_str());
        r.s.replies = c.replies;
        CFileDialog dlg(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter);
        dlg.m_ofn.lpstrTitle = "Save Bitmap File...";
        EXPECT_EQ(dlg.DoModal(), c.result) << c.name;
        if (c.result == IDOK) {
            EXPECT_EQ(std::string(dlg.GetPathName()), c.path) << c.name;
        }
        EXPECT_EQ(r.s.nDialogs, c.nDialogs) << c.name;
        ASSERT_EQ((int)r.s.questions.size(), c.nQuestions) << c.name;
        for (size_t i = 0; i < r.s.questions.size(); ++i) {
            EXPECT_NE(r.s.questions[i].find("taken.bmp уже существует"), std::string::npos)
                << r.s.questions[i];
            EXPECT_EQ(r.s.captions[i], "Save Bitmap File...");
            EXPECT_EQ(r.s.types[i], (UINT)(MB_YESNO | MB_ICONWARNING));
        }
        // Masked, because the dialog class may add flags of its own.
        EXPECT_EQ(r.s.flags & (OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT),
                  (DWORD)(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
        ASSERT_EQ(r.s.filters.size(), 2u);
        EXPECT_EQ(r.s.filters[0],
                  std::make_pair(std::string("Bitmap Files (*.bmp)"), std::string("*.bmp")));
        EXPECT_EQ(r.s.filters[1],
                  std::make_pair(std::string("All Files (*.*)"), std::string("*.*;")));
    }
}

TEST(SaveDialog, NoQuestionWithoutTheFlagOrForAFolderOrAnOpenDialog) {
    Responders r;
    std::string taken = r.dir + "/taken.bmp";
    // Each row lacks one condition for the question: the flag, a save dialog, or a file rather
    // than a folder. No reply is scripted, so a question asked here would be answered No as well
    // as recorded.
    struct Case {
        BOOL bOpen;
        DWORD flags;
        std::string answer;
    } cases[] = {{FALSE, OFN_HIDEREADONLY, taken},
                 {TRUE, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, taken},
                 {FALSE, OFN_OVERWRITEPROMPT, r.dir}};
    for (const Case& c : cases) {
        r.s = Session{};
        r.s.answers.push_back(c.answer.c_str());
        CFileDialog dlg(c.bOpen, nullptr, nullptr, c.flags, kFilter);
        EXPECT_EQ(dlg.DoModal(), IDOK) << c.answer;
        EXPECT_TRUE(r.s.questions.empty()) << c.answer;
    }
}

// The real dialog: the question comes up for an existing name, and No leaves the dialog open
// for another try (here: Enter again, and Yes).
TEST(SaveDialog, TheRealDialogAsksAndStaysOpenOnNo) {
    Responders r;
    VpSetFileDialogResponder(nullptr, nullptr);
    r.s.replies = {IDNO, IDYES};
    // The name is preset, so Enter alone accepts it and nothing has to be typed.
    char file[MAX_PATH] = "taken.bmp";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = r.dir.c_str();
    ofn.Flags = OFN_OVERWRITEPROMPT;
    // The timer is left repeating: the first Enter meets No, a later one Yes, and it is killed
    // only after the dialog has returned.
    UINT_PTR t = SetTimer(nullptr, 0, 150,
                          [](HWND, UINT, UINT_PTR, DWORD) { VpKeyPressToModal(VK_RETURN); });
    BOOL ok = GetSaveFileNameA(&ofn);
    KillTimer(nullptr, t);
    EXPECT_TRUE(ok);
    EXPECT_EQ(std::string(file), r.dir + "/taken.bmp");
    EXPECT_EQ(r.s.questions.size(), 2u);
}
