// The status labels as they show in the main window: white text on black in their own
// rectangle, clipped there, and nothing but black once the file is closed.
#include "PlayerSteps.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <string>

using namespace vimbra::test;

namespace {

COLORREF SurfacePixel(HWND hWnd, int x, int y) {
    const HDC hDC = GetDC(hWnd);
    const COLORREF cr = GetPixel(hDC, x, y);
    ReleaseDC(hWnd, hDC);
    return cr;
}

// Pixels of the rectangle that are neither black nor the marker colour: the text.
int TextPixels(HWND hWnd, const CRect& rc) {
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) {
            const COLORREF cr = SurfacePixel(hWnd, x, y);
            if (cr != RGB(0, 0, 0) && cr != RGB(0, 128, 255))
                ++n;
        }
    return n;
}

void Fill(HWND hWnd, const CRect& rc, COLORREF cr) {
    const HDC hDC = GetDC(hWnd);
    const HBRUSH hBrush = CreateSolidBrush(cr);
    FillRect(hDC, &rc, hBrush);
    DeleteObject(hBrush);
    ReleaseDC(hWnd, hDC);
}

TEST(TextLabel, WithoutAHostKeepsTheTextAndPaintsNothing) {
    CTextLabel label;
    label.SetText("Пауза", TRUE);
    label.Draw();
    EXPECT_EQ(label.GetText().str(), "Пауза");
}

// A long text is cut at the rectangle's edge, not wrapped inside a word onto a next line,
// and nothing is drawn outside the rectangle.
TEST(TextLabel, ClipsALongTextToItsRectangle) {
    DecoderScenario scenario(std::nullopt, std::nullopt);
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        const HWND hWnd = dlg.GetSafeHwnd();
        const CRect rcArea(20, 40, 220, 120);
        Fill(hWnd, rcArea, RGB(0, 128, 255));
        const CRect rcLabel(30, 50, 70, 90); // 40 wide, room for two lines
        CTextLabel label;
        label.Create(&dlg, rcLabel);
        label.SetText("Воспроизведение", TRUE);

        EXPECT_GT(TextPixels(hWnd, CRect(30, 50, 70, 65)), 20) << "no text in the first line";
        EXPECT_EQ(TextPixels(hWnd, CRect(30, 66, 70, 90)), 0) << "the word was split";
        EXPECT_EQ(SurfacePixel(hWnd, 69, 85), RGB(0, 0, 0)) << "the background is not black";
        // Outside: the marker colour is untouched.
        for (int y = 45; y < 95; y += 5) {
            EXPECT_EQ(SurfacePixel(hWnd, 70, y), RGB(0, 128, 255)) << y;
            EXPECT_EQ(SurfacePixel(hWnd, 100, y), RGB(0, 128, 255)) << y;
        }
        // Two words: the second goes onto the next line.
        label.SetText("x16 Воспроизведение", TRUE);
        EXPECT_GT(TextPixels(hWnd, CRect(30, 50, 70, 65)), 5);
        EXPECT_GT(TextPixels(hWnd, CRect(30, 66, 70, 90)), 5) << "no second line";

        // Moving with redraw blacks out the old place.
        label.SetBounds(CRect(120, 50, 200, 65), TRUE);
        EXPECT_EQ(TextPixels(hWnd, rcLabel), 0);
        EXPECT_GT(TextPixels(hWnd, CRect(120, 50, 200, 65)), 5);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

// The three labels at the layout's places in the black strip: text while a file plays,
// only black after it is closed, and the main window's painting redraws them.
TEST(StatusLabels, ShowWhilePlayingAndOnlyBlackAfterClose) {
    DecoderScenario scenario(FakeVariant::All, FakeVariant::All);
    const std::string stFile = scenario.MakeFile("a.zlk");
    TestVimbraDlg dlg([&](TestVimbraDlg& dlg) {
        const HWND hWnd = dlg.GetSafeHwnd();
        CRect rc;
        dlg.GetClientRect(&rc);
        const int W = rc.Width(), H = rc.Height();
        const CRect rcTime(W - 95, H - 16, W - 3, H - 1);
        const CRect rcState(3, H - 16, 100, H - 1);
        const CRect rcSpeed(W - 120, H - 16, W - 100, H - 1);
        dlg.m_TimeLabel.SetBounds(rcTime, FALSE);
        dlg.m_StateLabel.SetBounds(rcState, FALSE);
        dlg.m_SpeedLabel.SetBounds(rcSpeed, FALSE);

        ASSERT_TRUE(OpenAndPlay(dlg, stFile));
        for (const CRect& r : {rcTime, rcState, rcSpeed})
            EXPECT_GT(TextPixels(hWnd, r), 10);

        // Painting the window over redraws the strip and the labels in it.
        dlg.Invalidate(TRUE);
        dlg.UpdateWindow();
        for (const CRect& r : {rcTime, rcState, rcSpeed})
            EXPECT_GT(TextPixels(hWnd, r), 10) << "the paint did not redraw a label";

        dlg.CloseMediaFile();
        for (const CRect& r : {rcTime, rcState, rcSpeed})
            EXPECT_EQ(TextPixels(hWnd, r), 0);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), IDCANCEL);
}

} // namespace
