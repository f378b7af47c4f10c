// What the export tests share: the modal steps, a user at the save dialog and the boxes, a
// private home folder, a recording named with its start, and small file helpers.
#pragma once

#include "PlayerSteps.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vimbra::test {

namespace fs = std::filesystem;

inline void RunSteps(std::vector<TestVimbraDlg::Step> steps) {
    steps.push_back([](TestVimbraDlg& dlg) { dlg.EndDialog(IDCANCEL); });
    TestVimbraDlg dlg(std::move(steps));
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// The user at the save dialog (answers in turn, none left: Cancel) and at the boxes.
struct User {
    std::vector<std::string> answers;
    std::vector<std::string> initialDirs, initialFiles, boxes;
    std::string stAnswer;
    User() {
        VpSetFileDialogResponder(&OnDialog, this);
        VpSetMessageBoxResponder(&OnBox, this);
    }
    ~User() {
        VpSetFileDialogResponder(nullptr, nullptr);
        VpSetMessageBoxResponder(nullptr, nullptr);
    }
    static LPCSTR OnDialog(const VP_FILEDIALOGREQUEST* r, void* ctx) {
        auto* u = static_cast<User*>(ctx);
        u->initialDirs.push_back(r->initialDir ? r->initialDir : "");
        u->initialFiles.push_back(r->initialFile ? r->initialFile : "");
        if (u->answers.empty())
            return nullptr;
        u->stAnswer = u->answers.front();
        u->answers.erase(u->answers.begin());
        return u->stAnswer.c_str();
    }
    static int OnBox(const VP_MSGBOXREQUEST* r, void* ctx) {
        static_cast<User*>(ctx)->boxes.push_back(std::string(r->caption) + ": " + r->text);
        return IDOK;
    }
};

class Home {
public:
    explicit Home(const std::string& st) : m_stOld(std::getenv("HOME") ? std::getenv("HOME") : "") {
        setenv("HOME", st.c_str(), 1);
    }
    ~Home() { setenv("HOME", m_stOld.c_str(), 1); }

private:
    std::string m_stOld;
};

inline std::string ReadText(const std::string& stPath) {
    std::ifstream in(stPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// What sha256sum says of a file.
inline std::string Sha256Sum(const std::string& stPath) {
    const std::string stCommand = "sha256sum '" + stPath + "'";
    FILE* p = popen(stCommand.c_str(), "r");
    char sz[65] = {};
    const size_t n = p ? std::fread(sz, 1, 64, p) : 0;
    if (p)
        pclose(p);
    return std::string(sz, n);
}

inline std::set<std::string> Names(const std::string& stFolder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(stFolder))
        names.insert(e.path().filename().string());
    return names;
}

inline std::vector<std::string> ExportKinds(const DecoderScenario& scenario) {
    std::vector<std::string> kinds;
    for (const FakeCall& call : scenario.Calls())
        if (call.stEntry == "DLL_ExportPicture")
            kinds.push_back(call["kind"]);
    return kinds;
}

// a_2026-12-20_14-00-00.zlk starts at 14:00:00 by the machine's clock (the name's zone).
struct Fixture {
    Fixture() : scenario(FakeVariant::Info, FakeVariant::Info), home(scenario.Path("home")) {
        fs::create_directories(scenario.Path("home"));
        fs::create_directories(scenario.Path("out"));
        stFile = scenario.MakeFile("a_2026-12-20_14-00-00.zlk", 1000);
        setenv("TZ", "UTC0", 1);
        tzset();
    }
    DecoderScenario scenario;
    Home home;
    User user;
    std::string stFile;
};

} // namespace vimbra::test
