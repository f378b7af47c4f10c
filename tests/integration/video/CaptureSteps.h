// What the frame capture tests share: a scenario with fake libraries and a private temporary
// folder ($TMPDIR) whose leftovers a test can list, a user at the save dialog and the message
// boxes (answers given in turn, everything asked recorded), and small file helpers.
#pragma once

#include "PlayerSteps.h"
#include "video/FrameCapture.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vimbra::test {

struct DialogSeen {
    bool bSave = false;
    std::string stTitle, stDefExt, stInitialFile;
    std::vector<std::pair<std::string, std::string>> filters;
    DWORD nFlags = 0;
    HWND hOwner = nullptr;
};
struct BoxSeen {
    std::string stText, stCaption;
    UINT nType = 0;
    HWND hOwner = nullptr;
};

// The user: answers the file dialogs in turn ("" is Cancel; none left is Cancel too) and the
// message boxes in turn (none left: the box's first button, OK or Yes... as given: IDOK).
struct CaptureUser {
    std::deque<std::string> answers;
    std::deque<int> replies;
    std::vector<DialogSeen> dialogs; // since the last Clear
    std::vector<DialogSeen> seen;    // all
    std::vector<BoxSeen> boxes;      // since the last Clear
    std::string stAnswer;
    int nPrintDialogs = 0;
    BOOL bPrint = TRUE; // the print dialog's answer
    VP_PRINTDIALOGREQUEST printRequest{};
    std::string stPrinter;

    void Clear() {
        answers.clear();
        replies.clear();
        dialogs.clear();
        boxes.clear();
    }
    static LPCSTR OnDialog(const VP_FILEDIALOGREQUEST* r, void* ctx) {
        auto* u = static_cast<CaptureUser*>(ctx);
        DialogSeen d;
        d.bSave = r->save;
        d.stTitle = r->title ? r->title : "";
        d.stDefExt = r->defExt ? r->defExt : "";
        d.stInitialFile = r->initialFile ? r->initialFile : "";
        for (int i = 0; i < r->filterCount; ++i)
            d.filters.emplace_back(r->filterDescriptions[i], r->filterPatterns[i]);
        d.nFlags = r->flags;
        d.hOwner = r->owner;
        u->dialogs.push_back(d);
        u->seen.push_back(d);
        if (u->answers.empty())
            return nullptr;
        u->stAnswer = u->answers.front();
        u->answers.pop_front();
        return u->stAnswer.empty() ? nullptr : u->stAnswer.c_str();
    }
    static BOOL OnPrintDialog(const VP_PRINTDIALOGREQUEST* r, void* ctx) {
        auto* u = static_cast<CaptureUser*>(ctx);
        ++u->nPrintDialogs;
        u->printRequest = *r;
        u->stPrinter = r->printer ? r->printer : "";
        return u->bPrint;
    }
    static int OnBox(const VP_MSGBOXREQUEST* r, void* ctx) {
        auto* u = static_cast<CaptureUser*>(ctx);
        u->boxes.push_back(
            {r->text ? r->text : "", r->caption ? r->caption : "", r->type, r->owner});
        if (u->replies.empty())
            return IDOK;
        int n = u->replies.front();
        u->replies.pop_front();
        return n;
    }
};

inline std::vector<std::string> ListFolder(const std::string& stDir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(stDir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}
inline bool FileExists(const std::string& st) {
    struct stat s {};
    return ::stat(st.c_str(), &s) == 0;
}
inline std::string ReadText(const std::string& st) {
    std::ifstream in(st, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void WriteText(const std::string& st, const std::string& stText) {
    std::ofstream(st, std::ios::binary) << stText;
}
// A BMP file as the libraries write it: "BM", and the size its header gives.
inline bool IsBitmapFile(const std::string& st) {
    const std::string b = ReadText(st);
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
        return false;
    const uint32_t n =
        (uint8_t)b[2] | (uint8_t)b[3] << 8 | (uint8_t)b[4] << 16 | (uint32_t)(uint8_t)b[5] << 24;
    return n == b.size();
}
inline std::string WorkingFolder() {
    char sz[4096];
    return getcwd(sz, sizeof sz) ? sz : "";
}

class CaptureScenario {
public:
    explicit CaptureScenario(FakeVariant variant = FakeVariant::All,
                             const char* pszTempBase = nullptr)
        : scenario(variant, variant) {
        std::string stTemplate =
            (pszTempBase ? std::string(pszTempBase) : scenario.Folder()) + "/vimbra-temp-XXXXXX";
        m_stTemp = mkdtemp(stTemplate.data());
        if (const char* p = std::getenv("TMPDIR"))
            m_stOldTmp = p;
        setenv("TMPDIR", m_stTemp.c_str(), 1);
        // Never the machine's printers, also when run outside ctest's pinned environment.
        setenv("CUPS_SERVER", (scenario.Folder() + "/no-cups-server.sock").c_str(), 0);
        m_stMedia = scenario.MakeFile("a.zlk");
        VpSetFileDialogResponder(&CaptureUser::OnDialog, &ui);
        VpSetMessageBoxResponder(&CaptureUser::OnBox, &ui);
        VpSetPrintDialogResponder(&CaptureUser::OnPrintDialog, &ui);
    }
    ~CaptureScenario() {
        VpSetFileDialogResponder(nullptr, nullptr);
        VpSetMessageBoxResponder(nullptr, nullptr);
        VpSetPrintDialogResponder(nullptr, nullptr);
        m_stOldTmp ? setenv("TMPDIR", m_stOldTmp->c_str(), 1) : unsetenv("TMPDIR");
        std::system(("rm -rf '" + m_stTemp + "'").c_str());
    }
    CaptureScenario(const CaptureScenario&) = delete;
    CaptureScenario& operator=(const CaptureScenario&) = delete;

    DecoderScenario scenario;
    CaptureUser ui;

    const std::string& Folder() const { return scenario.Folder(); }
    const std::string& Media() const { return m_stMedia; }
    const std::string& TempFolder() const { return m_stTemp; }
    std::string Dir(const std::string& stName) const {
        const std::string st = Folder() + "/" + stName;
        ::mkdir(st.c_str(), 0755);
        return st;
    }
    std::vector<std::string> TempFiles() const { return ListFolder(m_stTemp); }
    // The paths the library was asked to write the picture to, in order.
    std::vector<std::string> CapturePaths() const {
        std::vector<std::string> paths;
        for (const FakeCall& call : scenario.Calls())
            if (call.stEntry == "CaptureBitmap")
                paths.push_back(call["path"]);
        return paths;
    }
    bool TempOnOtherFileSystem() const {
        struct stat a {
        }, b{};
        return ::stat(m_stTemp.c_str(), &a) == 0 && ::stat(Folder().c_str(), &b) == 0 &&
               a.st_dev != b.st_dev;
    }

private:
    std::string m_stTemp, m_stMedia;
    std::optional<std::string> m_stOldTmp;
};

inline bool IsTempName(const CaptureScenario& s, const std::string& stPath) {
    return std::regex_match(stPath, std::regex(s.TempFolder() + "/bmp[0-9A-F]{1,4}\\.tmp"));
}

// The window brought into the state, the step run, the window closed.
inline void RunPlayer(CaptureScenario& s, PlayState setup,
                      const std::function<void(TestVimbraDlg&)>& step) {
    TestVimbraDlg dlg([&](TestVimbraDlg& d) {
        EndDialogAtExit end{d};
        Reach(d, setup, s.Media());
        step(d);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// The bar's capture buttons.
inline std::vector<UINT> CaptureCommands() {
    return {ID_BTN_SAVE_FRAME, ID_BTN_PRINT_FRAME};
}

} // namespace vimbra::test
