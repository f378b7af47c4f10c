// The diagnostic channel of the library calls: with VIMBRA_TRACE set (this executable's
// environment), each command's call and its result are one line on stderr, under the entry
// point's name; the position timer's query is not, nor an entry point a library lacks.
#include "PlayerSteps.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace vimbra::test;

namespace {

std::vector<std::string> ProgramLines(const std::string& stErr) {
    std::vector<std::string> lines;
    std::istringstream in(stErr);
    for (std::string st; std::getline(in, st);)
        if (st.rfind("vimbra program: ", 0) == 0)
            lines.push_back(st.substr(16));
    return lines;
}

struct TraceCase {
    const char* pszName;
    FakeVariant variant;
    std::vector<std::string> expected;
};

void PrintTo(const TraceCase& c, std::ostream* os) {
    *os << c.pszName;
}

class Trace : public testing::TestWithParam<TraceCase> {};

TEST_P(Trace, EachCommandsResultUnderItsNameButNotTheTicks) {
    const TraceCase& c = GetParam();
    DecoderScenario scenario(c.variant, std::nullopt);
    const std::string stFile = scenario.MakeFile("a.mpg");
    MessageBoxSeen seen;
    MessageBoxes boxes(seen);
    std::string stErr;
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        EndDialogAtExit end{dlg};
        testing::internal::CaptureStderr();
        if (dlg.PlayMediaFile(stFile.c_str(), dlg, TRUE)) {
            Tick(dlg);
            Command(dlg, ID_BTN_PAUSE);
            dlg.CloseMediaFile();
        }
        stErr = testing::internal::GetCapturedStderr();
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
    EXPECT_EQ(ProgramLines(stErr), c.expected) << stErr;
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, Trace,
    testing::Values(TraceCase{"All",
                              FakeVariant::All,
                              {"FileOpen = 0", "DLL_GetFileLengthSec = 90", "EnableAudio = 0",
                               "Play = 0", "Pause = 0", "FileClose = 0", "EnableAudio = 0"}},
                    // No Pause nor EnableAudio: nothing is called, so nothing is traced.
                    TraceCase{
                        "Some",
                        FakeVariant::Some,
                        {"FileOpen = 0", "DLL_GetFileLengthSec = 90", "Play = 0", "FileClose = 0"}},
                    TraceCase{"FileOpenFails", FakeVariant::FileOpenFails, {"FileOpen = 3"}}),
    [](const auto& info) { return std::string(info.param.pszName); });

} // namespace
