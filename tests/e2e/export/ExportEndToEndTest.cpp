// The evidence exports through the real decoder libraries, on a picture held paused: the
// frame's PNG holds the pixels of the BMP that "Сохранить кадр" writes, the sidecar's hashes
// are sha256sum's and `sha256sum -c SHA256SUMS` passes in the folder; a clip of the marked
// span passes the same check and opens and plays in the program.
#include "PausedRecording.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace vimbra::test;
namespace fs = std::filesystem;

namespace {

// Each entry becomes one run of the test below, and pszName ends up in the test's name, so it must
// be unique and hold only characters gtest accepts there.
const Recording kRecordings[] = {{"mpg", VIMBRA_E2E_EXPORT_MPG}, {"zlk", VIMBRA_E2E_EXPORT_ZLK}};

// The responder hands out a bare pointer into this string, so it lives at namespace scope and is
// set before each command that asks for a file name.
std::string g_stAnswer;
LPCSTR Answer(const VP_FILEDIALOGREQUEST*, void*) {
    return g_stAnswer.c_str();
}
// Texts pile up here instead of stopping the run; the test expects it empty after each export, so
// a failed comparison prints what the box said.
std::string g_stBoxes;
int NoteBox(const VP_MSGBOXREQUEST* r, void*) {
    g_stBoxes += r->text;
    return IDOK;
}

// Returns standard output only. The exit status is dropped and a failed popen gives an empty
// string, so callers must tell a failure from the text itself.
std::string Shell(const std::string& stCommand) {
    std::string out;
    if (FILE* p = popen(stCommand.c_str(), "r")) {
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// A picture file's pixels as ffmpeg decodes them, RGB bytes.
std::string Pixels(const std::string& stPath) {
    // Raw video carries no header, so pictures from different file formats can be compared byte
    // for byte.
    return Shell("ffmpeg -v error -i '" + stPath + "' -f rawvideo -pix_fmt rgb24 -");
}

std::string Sha256Sum(const std::string& stPath) {
    // Keeps the 64 hex digits and drops the newline, so the result can be spliced into a sidecar
    // line.
    return Shell("sha256sum '" + stPath + "' | cut -c1-64 | tr -d '\\n'");
}

std::string ReadText(const std::string& stPath) {
    std::ifstream in(stPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ExportEndToEnd : public PausedRecordingTest {
protected:
    void SetUp() override {
        PausedRecordingTest::SetUp();
        m_stOut = m_stDir + "/exports";
        fs::create_directories(m_stOut);
        VpSetFileDialogResponder(&Answer, nullptr);
        VpSetMessageBoxResponder(&NoteBox, nullptr);
        g_stBoxes.clear();
    }
    void TearDown() override {
        VpSetMessageBoxResponder(nullptr, nullptr);
        PausedRecordingTest::TearDown();
    }
    std::string m_stOut;
};

TEST_P(ExportEndToEnd, FrameAndClipAreCheckableAndExact) {
    AtAPausedFrame([&](TestVimbraDlg& dlg, int64_t) {
        g_stAnswer = m_stDir + "/saved.bmp";
        dlg.SendMessage(WM_COMMAND, ID_BTN_SAVE_FRAME);
        g_stAnswer = m_stOut + "/frame.png";
        dlg.OnExportFrame();
        ASSERT_EQ(g_stBoxes, "");
        const std::string stPixels = Pixels(m_stOut + "/frame.png");
        // Two failed decodes would both be empty and compare equal below.
        ASSERT_FALSE(stPixels.empty());
        // Comparing inside EXPECT_TRUE keeps the raw pixels out of the failure message.
        EXPECT_TRUE(stPixels == Pixels(m_stDir + "/saved.bmp"))
            << "the PNG and the BMP hold different pixels";
        const std::string stSidecar = ReadText(m_stOut + "/frame.txt");
        EXPECT_NE(stSidecar.find("picture_sha256: " + Sha256Sum(m_stOut + "/frame.png") + "\n"),
                  std::string::npos);
        EXPECT_NE(stSidecar.find("source_sha256: " + Sha256Sum(GetParam().pszPath) + "\n"),
                  std::string::npos);
        EXPECT_EQ(stSidecar.find("recording_time: unknown"), std::string::npos);

        dlg.LandAt(1000);
        dlg.OnMarkIn();
        dlg.LandAt(2500);
        dlg.OnMarkOut();
        const std::string stExt = fs::path(GetParam().pszPath).extension().string();
        g_stAnswer = m_stOut + "/clip" + stExt;
        dlg.OnExportClip();
        ASSERT_EQ(g_stBoxes, "");
        // Counts the lines that don't end in ": OK", with errors merged in, so a missing list
        // counts too. If cd fails nothing is printed, which also differs from "0\n".
        EXPECT_EQ(Shell("cd '" + m_stOut + "' && sha256sum -c SHA256SUMS 2>&1 | grep -vc ': OK$'"),
                  "0\n");
        // The check above covers only files that are listed, so the clip's own entry is looked for
        // here.
        EXPECT_NE(ReadText(m_stOut + "/SHA256SUMS").find("  clip" + stExt + "\n"),
                  std::string::npos);
        ASSERT_TRUE(dlg.PlayMediaFile((m_stOut + "/clip" + stExt).c_str(), dlg, TRUE));
        EXPECT_EQ(dlg.m_nState, STATE_PLAYING);
        EXPECT_GE(dlg.m_iFileLength, 1);
    });
}

INSTANTIATE_TEST_SUITE_P(Recordings, ExportEndToEnd, testing::ValuesIn(kRecordings),
                         [](const testing::TestParamInfo<Recording>& info) {
                             return std::string(info.param.pszName);
                         });

} // namespace
