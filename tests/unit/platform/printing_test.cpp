// Printing without a printer: movable global memory as the print dialogs hand it over, and the
// dialogs' answers when the CUPS server has no destinations (the tests' server does not exist).
// With a real server and printers: tests/e2e/print.
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <unistd.h>

// Exercises global memory handles and the print calls built on them, first with no printer and
// then against a private print server. Device modes and device names travel as global blocks, so
// the later tests lock, read and free handles by the rules the first two tests fix. Dialog answers
// come from a process-wide responder, whose findings land in g_asked and g_printer; a test that
// sets one clears it at its end. The PrinterContext tests skip unless VIMBRA_PRINT_JOBS is set,
// and the document test judges success by counting the PDFs that appear there.
TEST(GlobalMemory, MovableBlocksAreZeroedCountTheirLocksAndGoStale) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA));
    ASSERT_NE(h, nullptr);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<void*>(p), h) << "a movable block's handle is no address";
    for (size_t i = 0; i < sizeof(DEVMODEA); ++i)
        ASSERT_EQ(p[i], 0) << i;
    p[10] = 7;
    // Every lock adds one to the count and gives the same address. With the first lock and the one
    // on the next line the count is 3, so the unlocks go 3 to 2 and 2 to 1 (TRUE), then 1 to 0
    // (FALSE).
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(static_cast<unsigned char*>(GlobalLock(h))[10], 7);
    EXPECT_TRUE(GlobalUnlock(h));  // two locks left
    EXPECT_TRUE(GlobalUnlock(h));  // one
    EXPECT_FALSE(GlobalUnlock(h)); // none left
    // An unlock at count zero answers FALSE as well, so the result alone does not tell the last
    // unlock from one too many.
    EXPECT_FALSE(GlobalUnlock(h));
    // GlobalFree answers null for success and the handle itself for failure; the second call below
    // returns h because it fails.
    EXPECT_EQ(GlobalFree(h), nullptr);
    // Freed: the handle fails cleanly.
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalFree(h), h);
}

TEST(GlobalMemory, FixedBlocksAreTheirAddressAndOtherHandlesAreLeftAlone) {
    // GPTR asks for fixed, zeroed memory: the handle is the pointer, which is why memset may write
    // through h without using a lock's result.
    HGLOBAL h = GlobalAlloc(GPTR, 16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalLock(h), h);
    std::memset(h, 0x5a, 16);
    EXPECT_EQ(GlobalFree(h), nullptr);
    // Another object's handle is no block: freeing it fails and the object stays.
    HWND w = CreateWindowExA(0, vptest::testClass(), "w", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GlobalFree(w), w);
    EXPECT_EQ(GlobalLock(w), nullptr);
    EXPECT_TRUE(IsWindow(w));
    DestroyWindow(w);
    EXPECT_EQ(GlobalAlloc(0x8000, 4), nullptr);
}

namespace {
int g_asked = 0;
// Accepts, as acceptPrint does further down; the count alone shows whether a dialog call got as
// far as asking.
BOOL countAsked(const VP_PRINTDIALOGREQUEST*, void*) {
    ++g_asked;
    return TRUE;
}
} // namespace

TEST(PrintDialogs, WithoutPrintersTheyFailWithTheirErrors) {
    g_asked = 0;
    VpSetPrintDialogResponder(countAsked, nullptr);
    // PSD_RETURNDEFAULT wants the default printer's settings without a dialog, and both handles
    // must then be null on entry. The last row breaks that rule and gets PDERR_RETDEFFAILURE, not
    // PDERR_NODEFAULTPRN, so the input check has to win over the missing printer.
    struct PsdCase {
        DWORD size, flags;
        bool withDevMode;
        DWORD error;
    } psdCases[] = {
        {sizeof(PAGESETUPDLGA), PSD_RETURNDEFAULT, false, PDERR_NODEFAULTPRN},
        {84, PSD_RETURNDEFAULT, false, CDERR_STRUCTSIZE},
        {sizeof(PAGESETUPDLGA), 0, false, CDERR_INITIALIZATION},
        {sizeof(PAGESETUPDLGA), PSD_RETURNDEFAULT, true, PDERR_RETDEFFAILURE},
    };
    for (const PsdCase& c : psdCases) {
        PAGESETUPDLGA psd{};
        psd.lStructSize = c.size;
        psd.Flags = c.flags;
        HGLOBAL given = c.withDevMode ? GlobalAlloc(GHND, sizeof(DEVMODEA)) : nullptr;
        psd.hDevMode = given;
        EXPECT_FALSE(PageSetupDlgA(&psd));
        EXPECT_EQ(CommDlgExtendedError(), c.error) << c.size << " " << c.flags;
        // A failed call neither frees nor replaces the caller's device mode, so the block is still
        // the test's to free.
        EXPECT_EQ(psd.hDevMode, given);
        EXPECT_EQ(psd.hDevNames, nullptr);
        GlobalFree(given);
    }
    struct PdCase {
        DWORD size;
        DWORD error;
    } pdCases[] = {{sizeof(PRINTDLGA), PDERR_NODEFAULTPRN}, {66, CDERR_STRUCTSIZE}};
    for (const PdCase& c : pdCases) {
        PRINTDLGA pd{};
        pd.lStructSize = c.size;
        // Without PD_RETURNDEFAULT this is the path that would show a dialog; the missing printer
        // has to be noticed before the responder is asked.
        pd.Flags = PD_RETURNDC;
        EXPECT_FALSE(PrintDlgA(&pd));
        EXPECT_EQ(CommDlgExtendedError(), c.error) << c.size;
        EXPECT_EQ(pd.hDC, nullptr);
    }
    EXPECT_EQ(g_asked, 0) << "no dialog without a printer";
    VpSetPrintDialogResponder(nullptr, nullptr);
}

TEST(PrintDialogs, DocumentsNeedAPrinterContext) {
    HDC mem = CreateCompatibleDC(nullptr);
    DOCINFOA di{sizeof di, "doc", nullptr, nullptr, 0};
    // SP_ERROR is negative, while a started document or page gives a positive number; the
    // successful calls further down are therefore tested with "greater than 0", not for truth.
    EXPECT_EQ(StartDocA(mem, &di), SP_ERROR);
    EXPECT_EQ(StartPage(mem), SP_ERROR);
    EXPECT_EQ(EndPage(mem), SP_ERROR);
    EXPECT_EQ(EndDoc(mem), SP_ERROR);
    EXPECT_EQ(GetDeviceCaps(mem, LOGPIXELSX), 96) << "a memory context answers for the screen";
    DeleteDC(mem);
}

// Under tests/e2e/print/cupsd.sh (ctest: Printing.PrivateCups): its default queue "vimbra600"
// is A4 at 600 dpi with 12-point margins, "vimbra300" the same at 300 dpi; each job lands as a
// PDF in $VIMBRA_PRINT_JOBS.
namespace {
// Null when the variable is unset. JobCount hands the result to opendir, so a test checks it and
// skips before counting.
const char* PrintJobs() {
    return std::getenv("VIMBRA_PRINT_JOBS");
}
// The count takes in jobs left by earlier runs or tests, so only the difference from an earlier
// reading means something. A directory that cannot be opened counts as 0.
int JobCount() {
    int n = 0;
    if (DIR* d = opendir(PrintJobs())) {
        while (dirent* e = readdir(d))
            n += strstr(e->d_name, ".pdf") != nullptr;
        closedir(d);
    }
    return n;
}
std::string g_printer;
// A request without a printer name is kept as an empty string, since a std::string cannot be built
// from null.
BOOL acceptPrint(const VP_PRINTDIALOGREQUEST* r, void*) {
    g_printer = r->printer ? r->printer : "";
    return TRUE;
}
// wDeviceOffset counts characters from the start of the block, which are bytes in the ANSI form.
// The name is copied out before the unlock, because a movable block's address holds only while it
// is locked. The handle must be a live DEVNAMES block.
std::string DevNamesDevice(HGLOBAL h) {
    auto* p = static_cast<const char*>(GlobalLock(h));
    std::string s = p + reinterpret_cast<const DEVNAMES*>(p)->wDeviceOffset;
    GlobalUnlock(h);
    return s;
}
} // namespace

TEST(PrinterContext, TheDefaultPrinterAndThePrintersDots) {
    if (!PrintJobs())
        GTEST_SKIP() << "runs under tests/e2e/print/cupsd.sh (ctest: Printing.PrivateCups)";
    PAGESETUPDLGA psd{};
    psd.lStructSize = sizeof psd;
    psd.Flags = PSD_RETURNDEFAULT;
    ASSERT_TRUE(PageSetupDlgA(&psd));
    EXPECT_EQ(DevNamesDevice(psd.hDevNames), "vimbra600");
    EXPECT_EQ(psd.ptPaperSize.x, 21000); // A4 in hundredths of mm
    EXPECT_EQ(psd.ptPaperSize.y, 29700);
    // 12 * 2540 / 72 = 423.3 hundredths of a millimetre, hence the tolerance of 1.
    EXPECT_NEAR(psd.rtMinMargin.left, 423, 1); // 12 pt
    // Both handles were null on entry, so the call allocated these blocks and the caller has to
    // free them.
    GlobalFree(psd.hDevMode);
    GlobalFree(psd.hDevNames);

    // The sheet is 595 by 842 points; less 12 on each side, 571 by 818 can be printed. At 600 dpi
    // that is 571 * 600 / 72 = 4758 dots across and 818 * 600 / 72 = 6816 down, with an offset of
    // 12 * 600 / 72 = 100. At 300 dpi each is half.
    struct Case {
        const char* printer;
        int dpi, horzres, vertres, offset;
    } cases[] = {{"vimbra600", 600, 4758, 6816, 100}, {"vimbra300", 300, 2379, 3408, 50}};
    VpSetPrintDialogResponder(acceptPrint, nullptr);
    for (const Case& c : cases) {
        // The printer named in the device mode, which the dialog fills in place.
        HGLOBAL dm = GlobalAlloc(GHND, sizeof(DEVMODEA));
        auto* p = static_cast<DEVMODEA*>(GlobalLock(dm));
        strcpy(reinterpret_cast<char*>(p->dmDeviceName), c.printer);
        p->dmCopies = 2;
        GlobalUnlock(dm);
        PRINTDLGA pd{};
        pd.lStructSize = sizeof pd;
        pd.hDevMode = dm;
        // The last flag leaves the number of copies to the device mode, so the 2 set above has to
        // come back in dmCopies.
        pd.Flags = PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE;
        ASSERT_TRUE(PrintDlgA(&pd)) << CommDlgExtendedError();
        EXPECT_EQ(g_printer, c.printer);
        EXPECT_EQ(pd.hDevMode, dm);
        p = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode));
        EXPECT_EQ(p->dmCopies, 2);
        // The block was handed over zeroed with dmSize unset, so the right size here shows that
        // the dialog filled it in.
        EXPECT_EQ(p->dmSize, sizeof(DEVMODEA));
        GlobalUnlock(pd.hDevMode);
        EXPECT_EQ(DevNamesDevice(pd.hDevNames), c.printer);
        ASSERT_NE(pd.hDC, nullptr);
        EXPECT_EQ(GetDeviceCaps(pd.hDC, LOGPIXELSX), c.dpi) << c.printer;
        EXPECT_EQ(GetDeviceCaps(pd.hDC, LOGPIXELSY), c.dpi);
        EXPECT_NEAR(GetDeviceCaps(pd.hDC, HORZRES), c.horzres, 1);
        EXPECT_NEAR(GetDeviceCaps(pd.hDC, VERTRES), c.vertres, 1);
        EXPECT_NEAR(GetDeviceCaps(pd.hDC, PHYSICALOFFSETX), c.offset, 1);
        // The whole sheet with its margins: 600 * 595 / 72 = 4958 dots, 100 more on each side than
        // HORZRES.
        EXPECT_NEAR(GetDeviceCaps(pd.hDC, PHYSICALWIDTH), c.dpi * 595 / 72, 1);
        EXPECT_NEAR(GetDeviceCaps(pd.hDC, HORZSIZE), 201, 1); // 571 pt in mm
        EXPECT_TRUE(DeleteDC(pd.hDC));
        GlobalFree(pd.hDevMode);
        GlobalFree(pd.hDevNames);
    }
    VpSetPrintDialogResponder(nullptr, nullptr);
}

// Only an ended document is printed; one into a file goes there and not to the queue.
TEST(PrinterContext, OnlyEndedDocumentsArePrinted) {
    if (!PrintJobs())
        GTEST_SKIP() << "runs under tests/e2e/print/cupsd.sh (ctest: Printing.PrivateCups)";
    VpSetPrintDialogResponder(acceptPrint, nullptr);
    // With no device mode given, the default queue is used. The two blocks are freed at once, and
    // the context outlives them until the caller deletes it.
    auto printerDC = [] {
        PRINTDLGA pd{};
        pd.lStructSize = sizeof pd;
        pd.Flags = PD_RETURNDC;
        pd.nCopies = 1;
        EXPECT_TRUE(PrintDlgA(&pd));
        GlobalFree(pd.hDevMode);
        GlobalFree(pd.hDevNames);
        return pd.hDC;
    };
    const int before = JobCount();
    char file[] = "/tmp/vp_print_XXXXXX";
    // mkstemp has already created the file, empty, and only its name is needed. Its existence
    // proves nothing later; its first bytes do.
    close(mkstemp(file));
    struct Case {
        const char* name;
        bool ended; // EndDoc, or DeleteDC only
        const char* output;
        int jobs;
    } cases[] = {{"never ended", false, nullptr, 0},
                 {"into a file", true, file, 0},
                 {"ended", true, nullptr, 1}};
    int expected = before;
    for (const Case& c : cases) {
        HDC dc = printerDC();
        DOCINFOA di{sizeof di, "doc", c.output, nullptr, 0};
        EXPECT_GT(StartDocA(dc, &di), 0) << c.name;
        // The refused second start must leave the first document open, as the page calls after it
        // still succeed.
        EXPECT_EQ(StartDocA(dc, &di), SP_ERROR) << "one document at a time";
        EXPECT_GT(StartPage(dc), 0);
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bmp = CreateCompatibleBitmap(dc, 4, 4);
        HGDIOBJ old = SelectObject(mem, bmp);
        EXPECT_TRUE(StretchBlt(dc, 0, 0, 400, 400, mem, 0, 0, 4, 4, SRCCOPY));
        // GDI does not delete a bitmap that is selected into a context, so the old one goes back
        // first.
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
        EXPECT_GT(EndPage(dc), 0);
        if (c.ended) {
            EXPECT_GT(EndDoc(dc), 0) << c.name;
        }
        DeleteDC(dc);
        expected += c.jobs;
        // Waits at most 100 * 50 ms = 5 s. A case that adds no job has its count already and does
        // not wait, so a late job of its own shows only in a later comparison, at the latest after
        // the pause below.
        for (int i = 0; i < 100 && JobCount() < expected; ++i)
            usleep(50000);
        EXPECT_EQ(JobCount(), expected) << c.name;
    }
    usleep(300000); // a stray job would have come by now
    EXPECT_EQ(JobCount(), expected);
    std::ifstream in(file, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-") << "the document printed into the file";
    unlink(file);
    VpSetPrintDialogResponder(nullptr, nullptr);
}

// Without a responder the real print dialog runs in our loop; Escape cancels it.
TEST(PrinterContext, TheRealDialogRunsAndCancels) {
    if (!PrintJobs())
        GTEST_SKIP() << "runs under tests/e2e/print/cupsd.sh (ctest: Printing.PrivateCups)";
    VpSetPrintDialogResponder(nullptr, nullptr);
    static bool pressed = false;
    // Set before PrintDlgA, which returns only once the dialog is closed; the timer fires inside
    // the dialog's loop. The callback is a plain function pointer and can capture nothing, hence
    // the static flag.
    SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
        // Timers repeat until killed; this one is to press a single Escape.
        KillTimer(nullptr, id);
        pressed = VpKeyPressToModal(VK_ESCAPE);
    });
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE;
    pd.nCopies = 1;
    EXPECT_FALSE(PrintDlgA(&pd));
    EXPECT_TRUE(pressed);
    // Cancelling also returns FALSE, and only the zero error tells it from a failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(pd.hDC, nullptr);
}
