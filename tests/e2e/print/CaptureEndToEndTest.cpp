// The picture shown, saved and printed through the real decoder libraries. Saving: the BMP file
// holds the frame the window showed. Printing (only under tests/e2e/print/cupsd.sh, which starts
// a CUPS server of its own): one job, the document "Bitmap Printing Cadr", one PDF page with the
// frame shown at its place, measured on the rendered page.
#include "PausedRecording.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <cups/cups.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vimbra::test;
namespace fs = std::filesystem;

namespace {

const Recording kRecordings[] = {{"mpg", VIMBRA_E2E_CAPTURE_MPG}, {"zlk", VIMBRA_E2E_CAPTURE_ZLK}};
std::string RecordingName(const testing::TestParamInfo<Recording>& info) {
    return info.param.pszName;
}

std::string g_stAnswer;
LPCSTR AnswerSave(const VP_FILEDIALOGREQUEST*, void*) {
    return g_stAnswer.c_str();
}
int g_nPrintDialogs = 0;
VP_PRINTDIALOGREQUEST g_printRequest{};
std::string g_stPrinter;
BOOL AnswerPrint(const VP_PRINTDIALOGREQUEST* r, void*) {
    ++g_nPrintDialogs;
    g_printRequest = *r;
    g_stPrinter = r->printer ? r->printer : "";
    return TRUE;
}

BOOL CancelPrint(const VP_PRINTDIALOGREQUEST*, void*) {
    ++g_nPrintDialogs;
    return FALSE;
}

std::string Shell(const std::string& stCommand) {
    std::string out;
    if (FILE* p = popen(stCommand.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

class CaptureEndToEnd : public PausedRecordingTest {
protected:
    void TearDown() override {
        VpSetPrintDialogResponder(nullptr, nullptr);
        PausedRecordingTest::TearDown();
    }
};

TEST_P(CaptureEndToEnd, SavesTheFrameShownAsABitmap) {
    g_stAnswer = m_stDir + "/frame";
    VpSetFileDialogResponder(&AnswerSave, nullptr);
    AtAPausedFrame([&](TestVimbraDlg& dlg, int64_t nShown) {
        dlg.SendMessage(WM_COMMAND, ID_BTN_SAVE_FRAME);
        framecode::Bitmap bmp;
        ASSERT_TRUE(framecode::loadBmp(m_stDir + "/frame.bmp", bmp));
        EXPECT_GE(bmp.width, 352); // the recording's own size
        EXPECT_EQ(bmp.height, 576);
        EXPECT_EQ(framecode::read(bmp.image()), nShown);
    });
}

// The printed page, rendered at the printer's resolution: where the picture is, in dots from
// the paper's corner, and its size.
struct Placement {
    int x, y, cx, cy;
};
struct PrintCase {
    const char* pszPrinter;
    int nDpi;
    Placement expected; // from the paper's corner: 12 pt unprintable margins, then the place
};

class PrintEndToEnd : public CaptureEndToEnd {};

TEST_P(PrintEndToEnd, PrintsTheFrameShownOnOnePage) {
    const char* pszJobs = std::getenv("VIMBRA_PRINT_JOBS");
    if (!pszJobs)
        GTEST_SKIP() << "runs under tests/e2e/print/cupsd.sh (ctest: PrintFrame.PrivateCups)";
    // A4 with 12 pt margins: 4758 x 6816 dots printable at 600 dpi, where the picture fits
    // ten times enlarged; at 300 dpi (2379 x 3408) it is scaled by 2379 / 4020.
    const PrintCase cases[] = {
        {"vimbra600", 600, {100 + 250, 100 + 370, 3520, 2880}},
        {"vimbra300", 300, {50 + 148, 50 + 219, 2083, 1704}},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.pszPrinter);
        ASSERT_EQ(Shell(std::string("lpadmin -d ") + c.pszPrinter + " 2>&1"), "");
        for (const auto& e : fs::directory_iterator(pszJobs))
            fs::remove(e.path());
        g_nPrintDialogs = 0;
        VpSetPrintDialogResponder(&AnswerPrint, nullptr);
        int64_t nPrinted = -1;
        AtAPausedFrame([&](TestVimbraDlg& dlg, int64_t nShown) {
            nPrinted = nShown;
            dlg.SendMessage(WM_COMMAND, ID_BTN_PRINT_FRAME);
            EXPECT_EQ(dlg.m_nState, STATE_PAUSED);
        });
        ASSERT_EQ(g_nPrintDialogs, 1);
        EXPECT_EQ(g_stPrinter, c.pszPrinter);
        EXPECT_EQ(g_printRequest.flags,
                  (DWORD)(PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS |
                          PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE));
        EXPECT_EQ(g_printRequest.nCopies, 1);
        EXPECT_EQ(g_printRequest.owner, nullptr);

        // The job reaches the queue's backend.
        std::string stJob;
        for (int i = 0; i < 200 && stJob.empty(); ++i) {
            for (const auto& e : fs::directory_iterator(pszJobs))
                if (e.path().extension() == ".pdf")
                    stJob = e.path().string();
            if (stJob.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_FALSE(stJob.empty()) << "no job was printed";
        const std::string stBase = stJob.substr(0, stJob.size() - 4);
        std::ifstream title(stBase + ".title");
        std::string stTitle;
        std::getline(title, stTitle);
        EXPECT_EQ(stTitle, "Bitmap Printing Cadr");
        const std::string stInfo = Shell("pdfinfo '" + stJob + "'");
        EXPECT_TRUE(std::regex_search(stInfo, std::regex("\nPages: +1\n"))) << stInfo;
        EXPECT_TRUE(std::regex_search(stInfo, std::regex("(^|\n)Title: +Bitmap Printing Cadr\n")))
            << stInfo;
        EXPECT_TRUE(std::regex_search(stInfo, std::regex("\nPage size: +595(\\.[0-9]+)? x 842")))
            << "A4: " << stInfo;

        // The picture's box on the page rendered at the printer's resolution.
        const std::string stPage = stBase + "-page";
        Shell("pdftoppm -r " + std::to_string(c.nDpi) + " -png -singlefile '" + stJob + "' '" +
              stPage + "'");
        std::istringstream box(
            Shell("convert '" + stPage + ".png' -fuzz 3% -trim -format '%w %h %X %Y' info:"));
        Placement got{};
        char sx = 0, sy = 0;
        box >> got.cx >> got.cy >> sx >> got.x >> sy >> got.y;
        EXPECT_NEAR(got.x, c.expected.x, 2);
        EXPECT_NEAR(got.y, c.expected.y, 2);
        EXPECT_NEAR(got.cx, c.expected.cx, 3);
        EXPECT_NEAR(got.cy, c.expected.cy, 3);
        // The frame shown is the one printed.
        Shell("convert '" + stPage + ".png' -fuzz 3% -trim +repage BMP3:'" + stPage + ".bmp'");
        framecode::Bitmap bmp;
        ASSERT_TRUE(framecode::loadBmp(stPage + ".bmp", bmp));
        EXPECT_EQ(framecode::read(bmp.image()), nPrinted);
        std::printf("%s: picture at %d, %d dots, %d x %d dots (%.1f x %.1f cm)\n", c.pszPrinter,
                    got.x, got.y, got.cx, got.cy, got.cx * 2.54 / c.nDpi, got.cy * 2.54 / c.nDpi);
        if (const char* pszKeep = std::getenv("VIMBRA_PRINT_KEEP"))
            fs::copy_file(stPage + ".png", std::string(pszKeep) + "/" + c.pszPrinter + ".png",
                          fs::copy_options::overwrite_existing);
    }
}

std::vector<VP_MSGBOXREQUEST> g_boxes;
std::vector<std::string> g_boxTexts;
int RecordBox(const VP_MSGBOXREQUEST* r, void*) {
    g_boxes.push_back(*r);
    g_boxTexts.push_back(std::string(r->text ? r->text : "") + "|" +
                         (r->caption ? r->caption : ""));
    return IDOK;
}

// After Print was pressed, a job the queue turns away is told as a failed save is; a
// cancelled dialog stays silent. Nothing reaches the backend either way.
TEST_P(PrintEndToEnd, AJobTheQueueRejectsIsReported) {
    const char* pszJobs = std::getenv("VIMBRA_PRINT_JOBS");
    if (!pszJobs)
        GTEST_SKIP() << "runs under tests/e2e/print/cupsd.sh (ctest: PrintFrame.PrivateCups)";
    ASSERT_EQ(Shell("lpadmin -d vimbra600 2>&1"), "");
    ASSERT_EQ(Shell("cupsreject vimbra600 2>&1"), "");
    for (const auto& e : fs::directory_iterator(pszJobs))
        fs::remove(e.path());
    VpSetMessageBoxResponder(&RecordBox, nullptr);
    for (BOOL bPress : {TRUE, FALSE}) {
        SCOPED_TRACE(bPress ? "Print pressed" : "cancelled");
        g_boxes.clear();
        g_boxTexts.clear();
        g_nPrintDialogs = 0;
        VpSetPrintDialogResponder(bPress ? &AnswerPrint : &CancelPrint, nullptr);
        AtAPausedFrame([&](TestVimbraDlg& dlg, int64_t) {
            dlg.SendMessage(WM_COMMAND, ID_BTN_PRINT_FRAME);
            EXPECT_EQ(g_nPrintDialogs, 1);
            if (bPress) {
                ASSERT_EQ(g_boxes.size(), 1u);
                EXPECT_EQ(g_boxTexts[0], "Не удалось распечатать кадр|Ошибка");
                EXPECT_EQ(g_boxes[0].type & MB_ICONMASK, (UINT)MB_ICONWARNING);
                EXPECT_EQ(g_boxes[0].owner, dlg.GetSafeHwnd());
            } else {
                EXPECT_EQ(g_boxes.size(), 0u);
            }
            EXPECT_EQ(dlg.m_nState, STATE_PAUSED);
        });
    }
    VpSetMessageBoxResponder(nullptr, nullptr);
    Shell("cupsaccept vimbra600");
    for (const auto& e : fs::directory_iterator(pszJobs))
        EXPECT_NE(e.path().extension(), ".pdf") << "a rejected job was printed";
}

// A print system that stops answering is given up on within a few waits of its bound: a
// server that takes connections and never replies (no printer, so nothing shows), and the
// private server stopped while the dialog is open (Print was pressed: the warning). The
// window goes on as before either way.
TEST_P(PrintEndToEnd, APrintSystemThatDoesNotAnswerIsGivenUpOn) {
    const char* pszJobs = std::getenv("VIMBRA_PRINT_JOBS");
    const char* pszCupsd = std::getenv("VIMBRA_CUPSD_PID");
    if (!pszJobs || !pszCupsd)
        GTEST_SKIP() << "runs under tests/e2e/print/cupsd.sh (ctest: PrintFrame.PrivateCups)";
    const pid_t cupsd = static_cast<pid_t>(std::atol(pszCupsd));
    ASSERT_EQ(Shell("lpadmin -d vimbra600 2>&1"), "");
    const std::string stServer = cupsServer();
    // A bound well above the layer's (a few waits of 5 s), well below a minute a call.
    constexpr auto kGivenUp = std::chrono::seconds(30);

    const std::string stSilent = m_stDir + "/silent.sock";
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(stSilent.size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, stSilent.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(fd, 16), 0);

    VpSetMessageBoxResponder(&RecordBox, nullptr);
    for (const bool bSilent : {true, false}) {
        SCOPED_TRACE(bSilent ? "silent server" : "server stopped in the dialog");
        g_boxes.clear();
        g_boxTexts.clear();
        g_nPrintDialogs = 0;
        cupsSetServer(bSilent ? stSilent.c_str() : stServer.c_str());
        static pid_t s_stop = 0;
        s_stop = bSilent ? 0 : cupsd;
        VpSetPrintDialogResponder(
            [](const VP_PRINTDIALOGREQUEST* r, void*) {
                if (s_stop > 0)
                    kill(s_stop, SIGSTOP);
                return AnswerPrint(r, nullptr);
            },
            nullptr);
        AtAPausedFrame([&](TestVimbraDlg& dlg, int64_t) {
            const auto start = std::chrono::steady_clock::now();
            dlg.SendMessage(WM_COMMAND, ID_BTN_PRINT_FRAME);
            const auto took = std::chrono::steady_clock::now() - start;
            EXPECT_LT(took, kGivenUp);
            std::printf("%s: given up after %.1f s\n", bSilent ? "silent" : "stopped",
                        std::chrono::duration<double>(took).count());
            EXPECT_EQ(g_nPrintDialogs, bSilent ? 0 : 1);
            if (bSilent) {
                EXPECT_EQ(g_boxes.size(), 0u);
            } else {
                ASSERT_EQ(g_boxes.size(), 1u);
                EXPECT_EQ(g_boxTexts[0], "Не удалось распечатать кадр|Ошибка");
            }
            EXPECT_EQ(dlg.m_nState, STATE_PAUSED);
        });
        kill(cupsd, SIGCONT);
    }
    close(fd);
    cupsSetServer(stServer.c_str());
    VpSetMessageBoxResponder(nullptr, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Recordings, CaptureEndToEnd, testing::ValuesIn(kRecordings),
                         RecordingName);
INSTANTIATE_TEST_SUITE_P(Recordings, PrintEndToEnd, testing::Values(kRecordings[0]), RecordingName);

} // namespace
