// The real Qt file dialogs as the user meets them: every text Qt supplies itself is Russian
// (the program's own titles and filters stay as given), the question about an existing file
// is asked while the save dialog stays on screen, and the name completion list closes when
// the dialog enters a typed folder.
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// Steps run one after another from a timer while the dialog's own loop runs; a step returns
// false to be tried again at the next tick. A step that never holds ends with the dialog
// cancelled (after 20 s, the file list is read by a thread of its own), so a fault fails the
// test instead of hanging it.
struct Script {
    std::deque<std::function<bool()>> steps;
    int ticks = 0;
    bool finished = false;
};
Script* g_script = nullptr;

void CALLBACK onTick(HWND, UINT, UINT_PTR id, DWORD) {
    Script& s = *g_script;
    if (s.steps.empty() || ++s.ticks > 400) {
        KillTimer(nullptr, id);
        s.finished = s.steps.empty();
        while (VpGetShownDialogTexts(nullptr, 0) > 0 && VpKeyPressToModal(VK_ESCAPE))
            VpPumpPending();
        return;
    }
    // Taken off before it runs: a key that opens a nested dialog returns only when that dialog
    // is done, and the next steps run from this timer inside its loop meanwhile.
    std::function<bool()> step = std::move(s.steps.front());
    s.steps.pop_front();
    if (step())
        s.ticks = 0;
    else
        s.steps.push_front(std::move(step));
}

std::vector<std::string> shownTexts() {
    std::vector<std::string> lines;
    int n = VpGetShownDialogTexts(nullptr, 0);
    if (n < 0)
        return lines;
    std::string buf(size_t(n) + 1, '\0');
    VpGetShownDialogTexts(buf.data(), n + 1);
    std::istringstream in(buf.c_str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
bool shows(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l == text)
            return true;
    return false;
}
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += l + " | ";
    return s;
}

struct Folder {
    std::string path;
    Folder() {
        char t[] = "/tmp/vp_qtdlg_XXXXXX";
        path = mkdtemp(t);
    }
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
    void file(const std::string& name) const {
        close(open((path + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644));
    }
};

const char kFilter[] = "Media files (*.mpg, *.zlk)\0*.mpg;*.zlk\0All Files (*.*)\0*.*\0\0";

OPENFILENAMEA request(const Folder& dir, const char* title, char* file, DWORD size) {
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = kFilter;
    ofn.lpstrFile = file;
    ofn.nMaxFile = size;
    ofn.lpstrTitle = title;
    ofn.lpstrInitialDir = dir.path.c_str();
    ofn.Flags = OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    return ofn;
}

struct RealDialogs : testing::Test {
    void SetUp() override {
        VpSetFileDialogResponder(nullptr, nullptr);
        VpSetMessageBoxResponder(nullptr, nullptr);
        g_script = &script;
    }
    void TearDown() override { g_script = nullptr; }
    void start() { SetTimer(nullptr, 0, 50, onTick); }
    Script script;
    Folder dir;
};
} // namespace

TEST_F(RealDialogs, TheOpenDialogSpeaksRussianAroundTheProgramsOwnTexts) {
    std::vector<std::string> lines;
    script.steps = {[&] {
        lines = shownTexts();
        return !lines.empty();
    }};
    start();
    char file[260] = "";
    OPENFILENAMEA ofn = request(dir, "Open Media File...", file, sizeof file);
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    ASSERT_TRUE(script.finished);
    const std::string all = joined(lines);
    EXPECT_EQ(lines.front(), "[Open Media File...]");
    for (const char* russian : {"Перейти к:", "Имя файла:", "Типы файлов:", "Открыть", "Отмена"})
        EXPECT_TRUE(shows(lines, russian)) << russian << " missing from: " << all;
    for (const char* english : {"Look in:", "File name:", "Files of type:", "Open", "Cancel"})
        EXPECT_FALSE(shows(lines, english)) << english << " shown: " << all;
    EXPECT_TRUE(shows(lines, "Media files (*.mpg, *.zlk)")) << "the program's filter: " << all;
}

TEST_F(RealDialogs, TheReplaceQuestionIsRussianAndTheSaveDialogStaysBehindIt) {
    dir.file("old.bmp");
    std::vector<std::string> asked, afterNo;
    script.steps = {
        [&] { return VpGetShownDialogTexts(nullptr, 0) > 0 && VpTypeToModal("old.bmp"); },
        [&] { return VpKeyPressToModal(VK_RETURN) != FALSE; },
        [&] {
            asked = shownTexts();
            return shows(asked, "old.bmp уже существует.\nЗаменить его?") ||
                   joined(asked).find("уже существует") != std::string::npos;
        },
        [&] { return VpKeyPressToModal(VK_ESCAPE) != FALSE; }, // No
        [&] {
            afterNo = shownTexts();
            return !afterNo.empty() && joined(afterNo).find("существует") == std::string::npos;
        },
    };
    start();
    char file[260] = "";
    OPENFILENAMEA ofn = request(dir, "Save Bitmap File...", file, sizeof file);
    ofn.Flags |= OFN_OVERWRITEPROMPT;
    EXPECT_FALSE(GetSaveFileNameA(&ofn)) << "No, then Escape: nothing chosen";
    ASSERT_TRUE(script.finished) << joined(asked) << " / " << joined(afterNo);
    const std::string all = joined(asked);
    // Both on screen: the save dialog first, the question over it.
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked.front(), "[Save Bitmap File...]") << all;
    EXPECT_NE(all.find("old.bmp уже существует"), std::string::npos) << all;
    EXPECT_TRUE(shows(asked, "Да") && shows(asked, "Нет")) << all;
    EXPECT_EQ(all.find("already exists"), std::string::npos) << all;
    EXPECT_EQ(afterNo.front(), "[Save Bitmap File...]") << "No keeps the dialog open";
}

TEST_F(RealDialogs, EnteringATypedFolderClosesTheCompletionList) {
    ASSERT_EQ(mkdir((dir.path + "/cameras").c_str(), 0755), 0);
    dir.file("cameras/entrance.mpg");
    dir.file("cafe.mpg");
    bool listed = false, closed = false;
    std::string inFolder;
    script.steps = {
        [&] { return VpGetShownDialogTexts(nullptr, 0) > 0 && VpTypeToModal("ca"); },
        [&] { return listed = VpIsCompletionListShown() != FALSE; },
        [&] { return VpTypeToModal("meras") != FALSE; },
        [&] { return VpKeyPressToModal(VK_RETURN) != FALSE; },
        [&] {
            // The dialog has entered the folder ("Look in" shows it), and the list stays
            // closed once the folder's names have been read.
            inFolder = joined(shownTexts());
            return inFolder.find(dir.path + "/cameras |") != std::string::npos;
        },
        [&, n = 0]() mutable { return ++n == 6; },
        [&] { return closed = !VpIsCompletionListShown(); },
    };
    start();
    char file[260] = "";
    OPENFILENAMEA ofn = request(dir, "Open Media File...", file, sizeof file);
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_TRUE(listed) << "typing a name's start lists the names";
    EXPECT_NE(inFolder.find(dir.path + "/cameras |"), std::string::npos) << inFolder;
    EXPECT_TRUE(closed) << "the list stays open over the dialog after entering the folder";
}
