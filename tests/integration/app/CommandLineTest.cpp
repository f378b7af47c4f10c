// A recording named on the command line: opened and played at start-up when a loaded decoder
// library claims its extension, passed over silently when none does, and reported with the
// message box when it fails to open. The command line is the application's, as the platform's
// start-up sets it.
#include "DecoderScenario.h"
#include "ModalRun.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace vimbra::test;

namespace {

struct MessageBoxSeen {
    std::string stText, stCaption;
    UINT nType;
};

int RecordMessageBox(const VP_MSGBOXREQUEST* pRequest, void* pContext) {
    static_cast<std::vector<MessageBoxSeen>*>(pContext)->push_back(
        {pRequest->text ? pRequest->text : "", pRequest->caption ? pRequest->caption : "",
         pRequest->type});
    return IDOK;
}

struct CommandLineCase {
    const char* pszName;
    FakeVariant tarnwell;
    const char* pszFile;        // made in the scenario folder; null: none
    const char* pszCommandLine; // "$" stands for the scenario folder
    const char* pszOpened;      // the path handed to FileOpen ("$" as above); null: not called
    bool bPlays;
    bool bMessage;
};

void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << c.pszName;
}

std::string Expand(const char* psz, const std::string& stFolder) {
    std::string st = psz;
    for (size_t i = st.find('$'); i != std::string::npos; i = st.find('$', i + stFolder.size()))
        st.replace(i, 1, stFolder);
    return st;
}

const CommandLineCase kCases[] = {
    {"QuotedPathWithBlanksPlays", FakeVariant::All, "cam 1 night.mpg", "\"$/cam 1 night.mpg\"",
     "$/cam 1 night.mpg", true, false},
    {"UnquotedPathWithBlanksPlays", FakeVariant::All, "cam 1.mpg", "$/cam 1.mpg", "$/cam 1.mpg",
     true, false},
    {"ExtensionInCapitalsPlays", FakeVariant::All, "CAM.MPG", "$/CAM.MPG", "$/CAM.MPG", true,
     false},
    {"UnknownExtensionOpensNothingSilently", FakeVariant::All, "cam.avi", "$/cam.avi", nullptr,
     false, false},
    // Only zelkor.so would claim it, and it is not loaded.
    {"ExtensionOfAMissingLibraryOpensNothing", FakeVariant::All, "cam.zlk", "$/cam.zlk", nullptr,
     false, false},
    {"TwoQuotesAloneOpenNothing", FakeVariant::All, nullptr, "\"\"", nullptr, false, false},
    // The quote stays: no such file, which the library refuses.
    {"OpeningQuoteAloneStaysInThePath", FakeVariant::FileOpenFails, "cam.mpg", "\"$/cam.mpg",
     "\"$/cam.mpg", false, true},
    {"FileOpenFailureShowsTheMessage", FakeVariant::FileOpenFails, "cam.mpg", "$/cam.mpg",
     "$/cam.mpg", false, true},
};

class CommandLine : public testing::TestWithParam<CommandLineCase> {
protected:
    void TearDown() override {
        AfxGetApp()->m_lpCmdLine = nullptr;
        VpSetMessageBoxResponder(nullptr, nullptr);
    }
};

TEST_P(CommandLine, OpensAndPlaysAnAcceptedFileAtStartUp) {
    const CommandLineCase& c = GetParam();
    DecoderScenario scenario(c.tarnwell, std::nullopt);
    if (c.pszFile != nullptr)
        scenario.MakeFile(c.pszFile);
    std::string stCommandLine = Expand(c.pszCommandLine, scenario.Folder());
    AfxGetApp()->m_lpCmdLine = stCommandLine.data();
    std::vector<MessageBoxSeen> boxes;
    VpSetMessageBoxResponder(&RecordMessageBox, &boxes);

    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        const std::vector<FakeCall> calls = scenario.Calls();
        const std::vector<std::string> names = FakeCallNames(calls);
        if (c.pszOpened == nullptr) {
            EXPECT_TRUE(names.empty()) << names.size() << " calls, the first " << names[0];
        } else {
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls[0].stEntry, "FileOpen");
            EXPECT_EQ(calls[0]["path"], Expand(c.pszOpened, scenario.Folder()));
        }
        if (c.bPlays) {
            EXPECT_EQ(names.back(), "Play");
            EXPECT_EQ(dlg.m_nState, STATE_PLAYING);
            EXPECT_EQ(dlg.m_StateLabel.GetText().str(), "Воспроизведение");
            CString stTitle;
            dlg.GetWindowText(stTitle);
            EXPECT_EQ(stTitle.str(), std::string("Vimbra - [") + c.pszFile + "]");
        } else {
            EXPECT_EQ(dlg.m_nState, STATE_CLOSED);
            EXPECT_FALSE(dlg.m_Slider.IsWindowEnabled());
        }
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);

    if (c.bMessage) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].stText, "Не удалось открыть файл");
        EXPECT_EQ(boxes[0].stCaption, "Ошибка");
        EXPECT_EQ(boxes[0].nType & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(boxes[0].nType & MB_TYPEMASK, static_cast<UINT>(MB_OK));
    } else {
        EXPECT_TRUE(boxes.empty()) << boxes[0].stText;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

} // namespace
