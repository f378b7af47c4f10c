// The built-in controls as the program uses them: the trackbar's WM_HSCROLL codes for each
// user action, owner-drawn and notifying statics, and the parent context over children.
#include "testutil.h"

#include <gtest/gtest.h>

using namespace vptest;

namespace {
// One WM_HSCROLL as the parent got it. The position is asked of the track inside the handler, so
// it is where the control already stood when it sent the code, not a figure taken from wParam.
struct Scroll {
    UINT code;
    int pos;
};

// A top window with one trackbar in it, ranged 0 to 100 with a page of 10. The window's handler
// appends to the three vectors while messages are pumped, so a test acts, pumps, then reads them,
// and clears them before a second act. The handler captures this, so a Fixture must stay at the
// address where it was built.
struct Fixture {
    std::vector<Scroll> scrolls;
    std::vector<std::pair<UINT, UINT>> commands; // (id, code)
    std::vector<DRAWITEMSTRUCT> draws;
    HWND top = nullptr;
    HWND track = nullptr;
    Fixture() {
        top = create(
            WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200, nullptr, 0,
            [this](HWND, UINT m, WPARAM w, LPARAM l, LRESULT& r) {
                if (m == WM_HSCROLL) {
                    // The message carries the handle of the control in lParam. The member track is
                    // assigned after the top window exists, and the lambda reads it through this
                    // when the message comes.
                    EXPECT_EQ((HWND)l, track);
                    scrolls.push_back({LOWORD(w), (int)SendMessageA(track, TBM_GETPOS, 0, 0)});
                }
                if (m == WM_COMMAND)
                    commands.emplace_back(LOWORD(w), HIWORD(w));
                // The structure behind lParam belongs to the sender and lasts for the message, so
                // a copy is kept. In that copy the type, id, window and rectangle stay readable
                // later; the hDC is for use here only. The black fill gives the test a pixel to
                // look for.
                if (m == WM_DRAWITEM) {
                    draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
                    auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
                    FillRect(d->hDC, &d->rcItem, (HBRUSH)GetStockObject(BLACK_BRUSH));
                    // The one branch that sets the result and returns true; the recording of
                    // WM_HSCROLL and WM_COMMAND falls through to false.
                    r = TRUE;
                    return true;
                }
                return false;
            });
        // The track is 340 x 24 pixels in its own client coordinates; the mouse tests rely on that
        // size for their fixed points.
        track = CreateWindowExA(0, TRACKBAR_CLASS, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10,
                                340, 24, top, (HMENU)1008, nullptr, nullptr);
        SendMessageA(track, TBM_SETRANGEMIN, FALSE, 0);
        SendMessageA(track, TBM_SETRANGEMAX, FALSE, 100);
        SendMessageA(track, TBM_SETPAGESIZE, 0, 10);
        pump();
    }
    // Destroying the top window takes the child controls with it. The body of the destructor runs
    // before the vectors go, so messages sent during the destruction still find them.
    ~Fixture() { DestroyWindow(top); }
    // Drops the positions, so that a test can compare the whole sequence of codes with a literal
    // list.
    std::vector<UINT> codes() const {
        std::vector<UINT> c;
        for (auto& s : scrolls)
            c.push_back(s.code);
        return c;
    }
};
} // namespace

// The cases build on one another, so their order matters: 50 goes to 51, back to 50, to 60, to 50,
// to 100, to 0. The last one, Up at 0, stays at 0 yet still sends its code.
TEST(Trackbar, KeysGiveTheirCodesThenEndTrack) {
    Fixture f;
    SetFocus(f.track);
    SendMessageA(f.track, TBM_SETPOS, TRUE, 50);
    struct Case {
        UINT vk;
        UINT code;
        int pos;
    } cases[] = {{VK_RIGHT, TB_LINEDOWN, 51}, {VK_LEFT, TB_LINEUP, 50}, {VK_NEXT, TB_PAGEDOWN, 60},
                 {VK_PRIOR, TB_PAGEUP, 50},   {VK_END, TB_BOTTOM, 100}, {VK_HOME, TB_TOP, 0},
                 {VK_UP, TB_LINEUP, 0}};
    for (const Case& c : cases) {
        f.scrolls.clear();
        // The key is given to the top window; the track gets it because it has the focus.
        VpKeyPress(f.top, c.vk);
        pump(20);
        // An assertion, since the next line reads scrolls[0]. The exact list also rules out a
        // repeated code for a single press.
        ASSERT_EQ(f.codes(), (std::vector<UINT>{c.code, TB_ENDTRACK})) << c.vk;
        EXPECT_EQ(f.scrolls[0].pos, c.pos) << c.vk;
    }
}

// A drag from the thumb's centre, then a click on the channel. The positions are checked within
// limits where they depend on the thumb's width, and exactly where they depend on the page size.
TEST(Trackbar, MouseDragsTheThumbAndPagesOnTheChannel) {
    Fixture f;
    SendMessageA(f.track, TBM_SETPOS, TRUE, 0);
    RECT thumb;
    SendMessageA(f.track, TBM_GETTHUMBRECT, 0, (LPARAM)&thumb);
    // The rectangle is in the track's client coordinates, the same that the mouse helpers take
    // with f.track.
    int tx = (thumb.left + thumb.right) / 2, ty = (thumb.top + thumb.bottom) / 2;
    VpMouseDown(f.track, tx, ty, VP_BUTTON_LEFT);
    pump(20);
    // Two moves, so that tracking is seen before the final place. The second is 170 pixels from
    // the start, half of the 340 pixel control. The thumb travels somewhat less than the full
    // width, so the position comes out near or a little above 50, hence the limits 40 and 70
    // below.
    VpMouseMove(f.track, tx + 100, ty, VP_BUTTON_LEFT);
    pump(20);
    VpMouseMove(f.track, tx + 170, ty, VP_BUTTON_LEFT);
    pump(20);
    VpMouseUp(f.track, tx + 170, ty, VP_BUTTON_LEFT);
    pump(20);
    std::vector<UINT> c = f.codes();
    // The last two codes are indexed from the end, because the number of TB_THUMBTRACK messages in
    // between is left open.
    ASSERT_GE(c.size(), 4u);
    EXPECT_EQ(c[0], (UINT)TB_THUMBTRACK);
    EXPECT_EQ(c[c.size() - 2], (UINT)TB_THUMBPOSITION);
    EXPECT_EQ(c.back(), (UINT)TB_ENDTRACK);
    int pos = (int)SendMessageA(f.track, TBM_GETPOS, 0, 0);
    EXPECT_GT(pos, 40);
    EXPECT_LT(pos, 70);
    // The drag must give up the mouse capture on button up, or later clicks would still go to the
    // track.
    EXPECT_EQ(GetCapture(), nullptr);

    f.scrolls.clear();
    // At 335 the point is inside the 340 pixel width and past the thumb, which stands below 70.
    // One page of 10 from there cannot reach 100, so the sum checked below is not clamped.
    VpMouseClick(f.track, 335, ty, VP_BUTTON_LEFT); // right of the thumb: a page forward
    pump(20);
    EXPECT_EQ(f.codes(), (std::vector<UINT>{TB_PAGEDOWN, TB_ENDTRACK}));
    EXPECT_EQ(f.scrolls[0].pos, pos + 10);
}

// The point lies well to the right of a thumb at 0, where an enabled track would page forward.
// Both the silence and the unchanged position are checked.
TEST(Trackbar, DisabledIgnoresTheMouse) {
    Fixture f;
    EnableWindow(f.track, FALSE);
    VpMouseClick(f.track, 300, 12, VP_BUTTON_LEFT);
    pump(20);
    EXPECT_TRUE(f.scrolls.empty());
    EXPECT_EQ(SendMessageA(f.track, TBM_GETPOS, 0, 0), 0);
}

namespace {
// What a trackbar of these styles shows: the pixels outside its thumb and channel that are
// not the face colour (tick marks), and how far its thumb stands from the top and bottom.
struct TrackLook {
    int nTickPixels = 0;
    int nAbove = 0, nBelow = 0;
};
// Builds a window of its own for each call, so no look depends on the one before, and returns
// plain numbers that outlive it.
TrackLook lookOf(DWORD styles) {
    HWND top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200);
    HWND track = CreateWindowExA(0, TRACKBAR_CLASS, "", WS_CHILD | WS_VISIBLE | styles, 10, 10, 300,
                                 30, top, (HMENU)1008, nullptr, nullptr);
    // The low word is the minimum and the high word the maximum: 0 to 10, eleven positions, few
    // enough for separate ticks.
    SendMessageA(track, TBM_SETRANGE, FALSE, MAKELPARAM(0, 10));
    // The middle position keeps the thumb away from the ticks at both ends.
    SendMessageA(track, TBM_SETPOS, TRUE, 5);
    pump(10);
    TrackLook look;
    RECT thumb{}, channel{}, rc{};
    SendMessageA(track, TBM_GETTHUMBRECT, 0, (LPARAM)&thumb);
    SendMessageA(track, TBM_GETCHANNELRECT, 0, (LPARAM)&channel);
    GetClientRect(track, &rc);
    look.nAbove = thumb.top - rc.top;
    look.nBelow = rc.bottom - thumb.bottom;
    for (int y = 0; y < rc.bottom; ++y)
        for (int x = 0; x < rc.right; ++x) {
            const bool onThumb =
                x >= thumb.left && x < thumb.right && y >= thumb.top && y < thumb.bottom;
            // Whole rows are left out here, one more on each side of the channel for its edge,
            // whatever x is. A mark counts as a tick only above or below that band.
            const bool onChannel = y >= channel.top - 1 && y < channel.bottom + 1;
            if (!onThumb && !onChannel &&
                VpGetClientPixel(track, x, y) != GetSysColor(COLOR_BTNFACE))
                ++look.nTickPixels;
        }
    DestroyWindow(top);
    return look;
}
} // namespace

// Tick marks at the first and last positions unless TBS_NOTICKS (TBS_AUTOTICKS: at every
// position), and the thumb in the middle, two-sided, with TBS_BOTH.
TEST(Trackbar, TicksAndTheThumbFollowTheStyles) {
    // The default case has to stay before TBS_AUTOTICKS: its pixel count is stored on the way and
    // compared there. In the other order the comparison would be with 0 and would prove little.
    struct Case {
        const char* name;
        DWORD styles;
        bool ticks, twoSided;
    } cases[] = {
        {"default: ticks below, the thumb pointing down", 0, true, false},
        {"TBS_AUTOTICKS", TBS_AUTOTICKS, true, false},
        {"TBS_NOTICKS", TBS_NOTICKS, false, false},
        {"TBS_BOTH", TBS_BOTH, true, true},
        {"the program's slider", TBS_NOTICKS | TBS_BOTH | TBS_ENABLESELRANGE, false, true},
    };
    int nDefaultTicks = 0;
    for (const Case& c : cases) {
        const TrackLook look = lookOf(c.styles);
        EXPECT_EQ(look.nTickPixels > 0, c.ticks) << c.name << ": " << look.nTickPixels;
        if (c.twoSided) {
            // A tolerance of one pixel, since the space left over by the thumb may be an odd
            // number and cannot then be split evenly.
            EXPECT_NEAR(look.nAbove, look.nBelow, 1) << c.name;
        } else {
            EXPECT_LT(look.nAbove, look.nBelow) << c.name << ": room for the ticks below";
        }
        if (c.styles == 0)
            nDefaultTicks = look.nTickPixels;
        if (c.styles == TBS_AUTOTICKS) {
            EXPECT_GT(look.nTickPixels, nDefaultTicks) << "a tick at every position";
        }
    }
}

// The fixture's handler serves the first half. For the clicks it is replaced by one that also
// counts the button messages reaching the parent.
TEST(Statics, OwnerDrawnAsksTheParentAndNotifyingOnesReportClicks) {
    Fixture f;
    // WS_EX_STATICEDGE takes one pixel on each side, so a 100 x 50 window has the client area of
    // 98 x 48 that the item rectangle must show.
    HWND video =
        CreateWindowExA(WS_EX_STATICEDGE, "Static", "", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 20,
                        60, 100, 50, f.top, (HMENU)1009, nullptr, nullptr);
    pump();
    ASSERT_FALSE(f.draws.empty());
    // A reference into the vector: another WM_DRAWITEM recorded by the fixture could move the
    // elements, so it is read before anything more is created or pumped.
    const DRAWITEMSTRUCT& d = f.draws.back();
    EXPECT_EQ(d.CtlType, (UINT)ODT_STATIC);
    EXPECT_EQ(d.CtlID, 1009u);
    EXPECT_EQ(d.hwndItem, video);
    EXPECT_EQ(d.rcItem.right, 98);
    EXPECT_EQ(d.rcItem.bottom, 48);
    // The colour is read from the static itself, which shows that the parent's fill landed in the
    // child.
    EXPECT_EQ(VpGetClientPixel(video, 10, 10), RGB(0, 0, 0));

    // A plain static is transparent to the mouse; with SS_NOTIFY it reports the click.
    HWND plain = CreateWindowExA(0, "Static", "x", WS_CHILD | WS_VISIBLE, 150, 60, 40, 20, f.top,
                                 (HMENU)7, nullptr, nullptr);
    HWND notify = CreateWindowExA(0, "Static", "y", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 200, 60, 40,
                                  20, f.top, (HMENU)8, nullptr, nullptr);
    int parentClicks = 0;
    // Takes the place of the fixture's handler, so draws and scrolls are no longer recorded from
    // here. It returns false for each message it sees.
    handlers()[f.top] = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT&) {
        if (m == WM_LBUTTONDOWN)
            ++parentClicks;
        if (m == WM_COMMAND)
            f.commands.emplace_back(LOWORD(w), HIWORD(w));
        return false;
    };
    VpMouseClick(plain, 5, 5, VP_BUTTON_LEFT);
    VpMouseClick(notify, 5, 5, VP_BUTTON_LEFT);
    pump(20);
    // One of two clicks: the one on plain falls through to the parent, the one on notify is kept
    // by the control and comes back as WM_COMMAND with id 8.
    EXPECT_EQ(parentClicks, 1);
    EXPECT_EQ(f.commands, (std::vector<std::pair<UINT, UINT>>{{8, STN_CLICKED}}));
}

// The drag figure: an inverting PatBlt on the parent's GetDC shows over its children, and a
// second one at the same place removes it.
TEST(Overlay, InvertingOnTheParentShowsOverChildren) {
    Fixture f;
    // The pane paints itself white, a known colour to invert. The top window has no
    // WS_CLIPCHILDREN, which would keep its drawing off the pane.
    HWND pane = create(WS_CHILD | WS_VISIBLE, 100, 80, 80, 60, f.top, 3,
                       [](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
                           if (m != WM_PAINT)
                               return false;
                           PAINTSTRUCT ps;
                           // BeginPaint validates the window; without it WM_PAINT would keep
                           // coming back.
                           HDC dc = BeginPaint(h, &ps);
                           RECT r{0, 0, 80, 60};
                           FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
                           EndPaint(h, &ps);
                           return true;
                       });
    pump();
    ASSERT_EQ(VpGetClientPixel(pane, 10, 10), RGB(255, 255, 255));
    HDC dc = GetDC(f.top);
    // PATINVERT combines the selected brush with what is there by exclusive or. A white brush
    // flips each bit, so white becomes black, and the same call again restores it.
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    // In the parent's coordinates the square runs from (105, 85) to (115, 95). The pane starts at
    // (100, 80), so it covers 5 to 15 there: (10, 10) is inside and (30, 30) is not.
    PatBlt(dc, 105, 85, 10, 10, PATINVERT);
    pump(20);
    EXPECT_EQ(VpGetClientPixel(pane, 10, 10), RGB(0, 0, 0)) << "inverted over the child";
    EXPECT_EQ(VpGetClientPixel(pane, 30, 30), RGB(255, 255, 255));
    PatBlt(dc, 105, 85, 10, 10, PATINVERT);
    ReleaseDC(f.top, dc);
    pump(20);
    EXPECT_EQ(VpGetClientPixel(pane, 10, 10), RGB(255, 255, 255)) << "removed by the second draw";
}

// A context menu: WM_INITMENUPOPUP first, the choice returned with TPM_RETURNCMD or posted as
// WM_COMMAND, nothing when it is closed without a choice or the item is grayed.
TEST(PopupMenu, ReturnsOrPostsTheChoice) {
    // TrackPopupMenu does not return until the menu closes, so the choice is made by a timer set
    // beforehand, which fires while the menu is up.
    std::vector<UINT> commands;
    int inits = 0;
    HWND top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, 0,
                      [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT&) {
                          if (m == WM_INITMENUPOPUP)
                              ++inits;
                          if (m == WM_COMMAND)
                              commands.push_back(LOWORD(w));
                          return false;
                      });
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    AppendMenuA(menu.m_hMenu, MF_STRING, 201, "Удалить");
    AppendMenuA(menu.m_hMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu.m_hMenu, MF_STRING | MF_GRAYED, 202, "Закрыть");
    // With TPM_RETURNCMD the result is the chosen id and no command follows; without it the result
    // is just TRUE and the id comes as WM_COMMAND. The last row picks the grayed item and gets 0.
    struct Case {
        UINT choose;
        UINT flags;
        BOOL result;
        std::vector<UINT> posted;
    } cases[] = {{201, TPM_RETURNCMD, 201, {}},
                 {201, 0, TRUE, {201}},
                 {0, TPM_RETURNCMD, 0, {}},
                 {202, TPM_RETURNCMD, 0, {}}};
    for (const Case& c : cases) {
        commands.clear();
        inits = 0;
        // Static, because a lambda used as a timer procedure cannot capture.
        static UINT s_choose;
        static bool s_done;
        s_choose = c.choose;
        s_done = false;
        SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
            // The timer is periodic, so it is stopped before anything else and makes one choice
            // per case.
            KillTimer(nullptr, id);
            if (!VpChoosePopupMenuItem(s_choose))
                VpChoosePopupMenuItem(0); // a grayed item cannot be chosen: close instead
            s_done = true;
        });
        EXPECT_EQ(menu.TrackPopupMenu(c.flags, 50, 50, CWnd::FromHandle(top)), c.result)
            << c.choose;
        EXPECT_TRUE(s_done);
        EXPECT_EQ(inits, 1);
        // The command is posted, not sent: it is still in the queue when TrackPopupMenu returns
        // and needs this pump to arrive.
        pump(10);
        EXPECT_EQ(commands, c.posted) << c.choose;
    }
    DestroyWindow(top);
}

namespace {
// The first number is the level: one popup at level 0 and its seven entries at level 1, two of
// them separators. Separators count as items, which is why the test expects 7.
const VP_MENUITEM kContextMenu[] = {
    {0, "PlayList", 0, MF_POPUP},
    {1, "Добавть файлы...", 32787, 0},
    {1, "Добавть папку...", 32791, 0},
    {1, nullptr, 0, MF_SEPARATOR},
    {1, "Удалить файлы из списка", 32792, 0},
    {1, "Очистить список", 32793, 0},
    {1, nullptr, 0, MF_SEPARATOR},
    {1, "Закрыть", 32797, 0},
};
const VP_MENUTEMPLATE kContextMenus[] = {{9133, kContextMenu, VP_COUNT(kContextMenu)}};
const VP_RESOURCES kContextResources = {nullptr, 0, kContextMenus, VP_COUNT(kContextMenus),
                                        nullptr};
VP_REGISTER_RESOURCES(kContextResources);
} // namespace

// A context menu from the resources, its items grayed by command before it shows: the choice
// comes back with TPM_RETURNCMD, a grayed item cannot be chosen, a dismissed menu gives 0.
TEST(PopupMenu, FromResourcesWithItemsGrayedByCommand) {
    HWND top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    // The row that grays only Delete and then chooses Clear shows that the state belongs to one
    // item. The last row chooses Close while both others are grayed.
    struct Case {
        bool grayDelete, grayClear;
        UINT choose;
        UINT result;
    } cases[] = {
        {false, false, 32787, 32787}, {true, true, 32792, 0},       {true, true, 32793, 0},
        {true, false, 32793, 32793},  {false, false, 32792, 32792}, {false, false, 0, 0},
        {true, true, 32797, 32797},
    };
    for (const Case& c : cases) {
        // Loaded anew for each case, so items grayed in one case are enabled again in the next.
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(9133));
        // The popup belongs to menu and is valid only while menu is.
        CMenu* popup = menu.GetSubMenu(0);
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(GetMenuItemCount(popup->m_hMenu), 7);
        if (c.grayDelete)
            popup->EnableMenuItem(32792, MF_BYCOMMAND | MF_GRAYED);
        if (c.grayClear)
            popup->EnableMenuItem(32793, MF_BYCOMMAND | MF_GRAYED);
        EXPECT_EQ((GetMenuState(popup->m_hMenu, 32792, MF_BYCOMMAND) & MF_GRAYED) != 0,
                  c.grayDelete);
        static UINT s_choose;
        static BOOL s_accepted;
        s_choose = c.choose;
        SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR id, DWORD) {
            KillTimer(nullptr, id);
            s_accepted = VpChoosePopupMenuItem(s_choose);
            if (!s_accepted)
                VpChoosePopupMenuItem(0);
        });
        POINT pt;
        ASSERT_TRUE(GetCursorPos(&pt));
        UINT got = (UINT)popup->TrackPopupMenu(TPM_RETURNCMD | TPM_VERTICAL | TPM_RIGHTBUTTON, pt.x,
                                               pt.y, CWnd::FromHandle(top));
        EXPECT_EQ(got, c.result) << c.choose;
        // Dismissing with 0 is accepted and also returns 0, so the result alone does not tell a
        // refusal from a dismissal; this line does.
        EXPECT_EQ(s_accepted, c.result != 0 || c.choose == 0) << "a grayed item is refused";
    }
    EXPECT_EQ(TPM_RETURNCMD | TPM_VERTICAL | TPM_RIGHTBUTTON, 0x142);
    DestroyWindow(top);
}
