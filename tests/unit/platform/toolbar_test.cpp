// The button bar as the program builds it: an image strip with a mask colour, buttons and
// separators with their widths, states, clicks, and tooltips shown on hover.
#include "testutil.h"

#include <gtest/gtest.h>

using namespace vptest;

namespace {
// A 24-bit BMP strip of `count` 18 x 18 images: magenta background, image n with a solid
// 6 x 6 square of colour (n * 20, 0, 0) in its middle.
std::vector<BYTE> strip(int count) {
    // BMP rows are padded to a multiple of 4 bytes: 11 images give w = 198, so 594 bytes of pixels
    // and a stride of 596.
    int w = 18 * count, h = 18, stride = ((w * 3 + 3) / 4) * 4;
    // The pixels start at 54, after a 14-byte file header and a 40-byte info header. Header fields
    // not set below stay 0, which for the compression means plain RGB.
    std::vector<BYTE> b(54 + (size_t)stride * h, 0);
    // memcpy, because offsets such as 2 and 10 are not aligned for a 32-bit store.
    auto put32 = [&](size_t at, uint32_t v) { memcpy(&b[at], &v, 4); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, (uint32_t)b.size());
    put32(10, 54);
    put32(14, 40);
    put32(18, (uint32_t)w);
    put32(22, (uint32_t)h);
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A positive height means the rows are stored bottom-up, so y = 0 goes to the last
            // row, 17.
            BYTE* p = &b[54 + (size_t)(h - 1 - y) * stride + (size_t)x * 3];
            // For example x = 60 is column 6 of image 3, the left edge of its square.
            int n = x / 18, lx = x % 18;
            bool square = lx >= 6 && lx < 12 && y >= 6 && y < 12;
            p[0] = square ? 0 : 255;              // blue
            p[1] = 0;                             // green
            p[2] = square ? (BYTE)(n * 20) : 255; // red
        }
    return b;
}
// Must outlive the registration and keep its size: g_res holds a bare pointer into this buffer.
std::vector<BYTE> g_strip = strip(11);
VP_RAWRESOURCE g_res[] = {{2, 9129, nullptr, 0}};

// Builds the whole bar anew for a test. The order matters: the strip is registered before the
// image list loads it by number, and the buttons are inserted before their rectangles are read for
// the tooltips. Clicks come back as WM_COMMAND to the top window, whose handler records them in
// commands.
struct Bar {
    std::vector<std::pair<UINT, UINT>> commands;
    HWND top;
    CToolBar bar;
    CToolTipCtrl tips;
    CImageList* images = nullptr;
    Bar() {
        g_res[0].data = g_strip.data();
        g_res[0].size = (DWORD)g_strip.size();
        VpRegisterRawResources(g_res, 1);
        top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200, nullptr, 0,
                     [this](HWND, UINT m, WPARAM w, LPARAM, LRESULT&) {
                         if (m == WM_COMMAND)
                             commands.emplace_back(LOWORD(w), HIWORD(w));
                         // False lets the default procedure handle the message as well, so
                         // recording changes nothing.
                         return false;
                     });
        CWnd* parent = CWnd::FromHandle(top);
        EXPECT_TRUE(
            bar.Create(parent, WS_CHILD | WS_VISIBLE | CBRS_TOOLTIPS | CBRS_SIZE_FIXED, 0xE800));
        bar.ModifyStyle(0, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT);
        bar.SetBarStyle(bar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_FIXED);
        CToolBarCtrl& c = bar.GetToolBarCtrl();
        c.SetButtonSize(CSize(18, 18));
        images = new CImageList;
        EXPECT_TRUE(images->Create(9129, 18, 0, RGB(255, 0, 255)));
        c.SetImageList(images);
        // For a separator the image field is its width in pixels, here 2, 4, 6 and 8. Image 9 is
        // left out so that a test can switch to it.
        struct Item {
            int image;
            int id;
            bool sep;
        } items[] = {{0, 1001, false}, {1, 1002, false}, {2, 1003, false}, {2, 0, true},
                     {3, 1004, false}, {4, 1005, false}, {4, 0, true},     {5, 1006, false},
                     {6, 1007, false}, {6, 0, true},     {7, 1010, false}, {8, 1011, false},
                     {8, 0, true},     {10, 1014, false}};
        for (int i = 0; i < 14; ++i) {
            // fsState stays 0, without TBSTATE_ENABLED, so the buttons start disabled.
            TBBUTTON b{};
            b.iBitmap = items[i].image;
            b.idCommand = items[i].id;
            b.fsStyle = items[i].sep ? TBSTYLE_SEP : TBSTYLE_BUTTON;
            EXPECT_TRUE(c.InsertButton(i, &b));
        }
        c.CheckButton(1014, TRUE);
        EXPECT_TRUE(tips.Create(&bar));
        const char* texts[] = {"Воспроизведение", "Пауза", "Стоп", "Уменьшить скорость"};
        int ids[] = {1001, 1002, 1003, 1004};
        for (int i = 0; i < 4; ++i) {
            // Tools are rectangles in the bar's client area, copied from the layout at this
            // moment; they would not follow buttons inserted later.
            CRect r;
            c.GetRect(ids[i], &r);
            tips.AddTool(&bar, texts[i], &r, (UINT_PTR)ids[i]);
        }
        c.SetToolTips(&tips);
        bar.MoveWindow(0, 100, 276, 36);
        pump();
    }
    ~Bar() {
        // The window goes first, while the members its handler and toolbar use still exist; the
        // image list is deleted only once no toolbar can draw from it.
        DestroyWindow(top);
        delete images;
    }
};
} // namespace

TEST(Toolbar, ItemsSeparatorsImagesAndStates) {
    Bar b;
    CToolBarCtrl& c = b.bar.GetToolBarCtrl();
    EXPECT_EQ(c.GetButtonCount(), 14);
    EXPECT_EQ(b.images->GetImageCount(), 11);
    EXPECT_EQ(c.GetImageList()->m_hImageList, b.images->m_hImageList) << "fetched back to delete";
    // Buttons are the image plus the control's 7 x 6 frame; separators as wide as their image.
    CRect r;
    ASSERT_TRUE(c.GetRect(1001, &r));
    EXPECT_EQ(r.Width(), 25);
    EXPECT_EQ(r.Height(), 24);
    c.GetRect(1004, &r);
    EXPECT_EQ(r.left, 3 * 25 + 2);
    c.GetRect(1014, &r);
    // Ten buttons and all four separators: 250 + 20 = 270.
    EXPECT_EQ(r.right, 10 * 25 + 2 + 4 + 6 + 8);
    EXPECT_FALSE(c.IsButtonEnabled(1001)) << "created disabled";
    EXPECT_TRUE(c.IsButtonChecked(1014));
    EXPECT_EQ(b.bar.GetBarStyle() & (CBRS_TOOLTIPS | CBRS_FLYBY),
              (DWORD)(CBRS_TOOLTIPS | CBRS_FLYBY));
    EXPECT_EQ(b.bar.GetStyle() & TBSTYLE_FLAT, (DWORD)TBSTYLE_FLAT);
    // The image shows at the button's middle; the magenta around it is transparent.
    c.EnableButton(1004, TRUE);
    // Paints now, so that the pixels read below show the button enabled rather than in its
    // disabled look.
    UpdateWindow(b.bar.m_hWnd);
    c.GetRect(1004, &r);
    CPoint mid = r.CenterPoint();
    // Image 3 has the red value 3 * 20 = 60.
    EXPECT_EQ(VpGetClientPixel(b.bar.m_hWnd, mid.x, mid.y), RGB(60, 0, 0));
    EXPECT_EQ(VpGetClientPixel(b.bar.m_hWnd, r.left + 4, r.top + 4), GetSysColor(COLOR_BTNFACE));
    // The sound button's image changes through TB_SETBUTTONINFO.
    TBBUTTONINFO info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_IMAGE;
    info.iImage = 9;
    c.SetButtonInfo(1014, &info);
    // Overwritten so that the 9 read back can only come from the control, not from the value left
    // in info.
    info.iImage = -1;
    c.GetButtonInfo(1014, &info);
    EXPECT_EQ(info.iImage, 9);
}

TEST(Toolbar, ClicksOnEnabledButtonsSendTheirCommand) {
    Bar b;
    CToolBarCtrl& c = b.bar.GetToolBarCtrl();
    CRect r;
    c.GetRect(1002, &r);
    // The same point serves both clicks, so only the enabled state differs between them.
    VpMouseClick(b.bar.m_hWnd, r.CenterPoint().x, r.CenterPoint().y, VP_BUTTON_LEFT);
    pump(20);
    EXPECT_TRUE(b.commands.empty()) << "disabled";
    c.EnableButton(1002, TRUE);
    VpMouseClick(b.bar.m_hWnd, r.CenterPoint().x, r.CenterPoint().y, VP_BUTTON_LEFT);
    pump(20);
    EXPECT_EQ(b.commands, (std::vector<std::pair<UINT, UINT>>{{1002, BN_CLICKED}}));
    // Pressed and released elsewhere: no command.
    b.commands.clear();
    VpMouseDown(b.bar.m_hWnd, r.CenterPoint().x, r.CenterPoint().y, VP_BUTTON_LEFT);
    pump(10);
    // Button 1002 spans x 25 to 50, so the release at 90 falls on 1004, which is still disabled
    // and sends nothing of its own.
    VpMouseUp(b.bar.m_hWnd, r.right + 40, r.CenterPoint().y, VP_BUTTON_LEFT);
    pump(10);
    EXPECT_TRUE(b.commands.empty());
    EXPECT_FALSE(c.IsButtonPressed(1002));
}

TEST(Toolbar, HoveringShowsTheToolsText) {
    Bar b;
    EXPECT_EQ(b.tips.GetToolCount(), 4);
    CString text;
    b.tips.GetText(text, &b.bar, 1004);
    EXPECT_STREQ(text, "Уменьшить скорость");
    CRect r;
    b.bar.GetToolBarCtrl().GetRect(1004, &r);
    // No button is enabled in this test: the tip depends on the tool's rectangle, not on the
    // button's state.
    VpMouseMove(b.bar.m_hWnd, r.CenterPoint().x, r.CenterPoint().y, 0);
    char shown[64] = {};
    // The tip comes after a delay, so the loop is pumped until some text shows, for 3 seconds at
    // most.
    EXPECT_TRUE(VpPumpUntilFn([&] { return VpGetShownToolTip(shown, sizeof shown) > 0; }, 3000));
    EXPECT_STREQ(shown, "Уменьшить скорость");
    b.bar.GetToolBarCtrl().GetRect(1001, &r);
    VpMouseMove(b.bar.m_hWnd, r.CenterPoint().x, r.CenterPoint().y, 0);
    EXPECT_TRUE(VpPumpUntilFn(
        [&] {
            // The text is compared too, because the tip of 1004 may still be up just after the
            // move and a length alone would accept it.
            return VpGetShownToolTip(shown, sizeof shown) > 0 &&
                   std::string(shown) == "Воспроизведение";
        },
        3000));
    // Off the tools: none (Qt fades a tip out in a moment).
    VpMouseMove(b.bar.m_hWnd, 274, 30, 0);
    // x = 274 is past the last button's edge at 270 but inside the 276-wide bar, so the mouse
    // leaves the tools without leaving the window.
    EXPECT_TRUE(VpPumpUntilFn([&] { return VpGetShownToolTip(shown, sizeof shown) == 0; }, 3000));
}
