// Printing without a printer: movable global memory as the print dialogs hand it over, and the
// dialogs' answers when the CUPS server has no destinations (the tests' server does not exist).
// With a real server and printers: tests/e2e/print.
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(GlobalMemory, MovableBlocksAreZeroedCountTheirLocksAndGoStale) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), sizeof(DEVMODEA));
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<void*>(p), h) << "a movable block's handle is no address";
    for (size_t i = 0; i < sizeof(DEVMODEA); ++i)
        ASSERT_EQ(p[i], 0) << i;
    p[10] = 7;
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(static_cast<unsigned char*>(GlobalLock(h))[10], 7);
    EXPECT_TRUE(GlobalUnlock(h));  // two locks left
    EXPECT_TRUE(GlobalUnlock(h));  // one
    EXPECT_FALSE(GlobalUnlock(h)); // none left
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_LOCKED);
    EXPECT_EQ(GlobalFree(h), nullptr);
    // Freed: the handle fails cleanly.
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
}

TEST(GlobalMemory, FixedBlocksAreTheirAddressAndOtherHandlesAreLeftAlone) {
    HGLOBAL h = GlobalAlloc(GPTR, 16);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalLock(h), h);
    std::memset(h, 0x5a, 16);
    EXPECT_EQ(GlobalSize(h), 16u);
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
BOOL countAsked(const VP_PRINTDIALOGREQUEST*, void*) {
    ++g_asked;
    return TRUE;
}
} // namespace

TEST(PrintDialogs, WithoutPrintersTheyFailWithTheirErrors) {
    g_asked = 0;
    VpSetPrintDialogResponder(countAsked, nullptr);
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
    EXPECT_EQ(StartDocA(mem, &di), SP_ERROR);
    EXPECT_EQ(StartPage(mem), SP_ERROR);
    EXPECT_EQ(EndPage(mem), SP_ERROR);
    EXPECT_EQ(EndDoc(mem), SP_ERROR);
    EXPECT_EQ(GetDeviceCaps(mem, LOGPIXELSX), 96) << "a memory context answers for the screen";
    DeleteDC(mem);
}
