// A pane as the playlist has it: a dialog from a child template inside its parent, holding a
// report list view with several items selectable, its notifications reaching the pane's
// message map, custom-drawn text colours, and a long list that scrolls.
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

using namespace vptest;

namespace {
const VP_DLGITEM kPaneItems[] = {
    {WC_LISTVIEW, "", 1013, 9, 9, 105, 176,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS |
         LVS_ALIGNLEFT,
     WS_EX_STATICEDGE},
};
const VP_DLGTEMPLATE kPaneDialogs[] = {
    {9131, WS_CHILD | DS_CONTROL | WS_BORDER, WS_EX_ACCEPTFILES, 0, 0, 123, 198, 0, nullptr,
     "MS Shell Dlg", 8, kPaneItems, VP_COUNT(kPaneItems)},
};
const VP_RESOURCES kPaneResources = {kPaneDialogs, VP_COUNT(kPaneDialogs), nullptr, 0, nullptr};
VP_REGISTER_RESOURCES(kPaneResources);

class CPane : public CDialog {
public:
    CListCtrl m_List;
    int inits = 0;
    std::vector<std::pair<int, int>> sizes;
    std::vector<std::pair<UINT, int>> activations; // (code, item)
    int prepaints = 0, itemPrepaints = 0;
    int red = -1; // the item whose text is red
    LRESULT prepaintAnswer = CDRF_NOTIFYITEMDRAW;
    LRESULT itemAnswer = CDRF_DODEFAULT;
    std::vector<std::vector<std::string>> drops;
    HDROP lastDrop = nullptr;

    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, 1013, m_List);
    }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        ++inits;
        m_List.InsertColumn(0, "файл", LVCFMT_LEFT);
        m_List.SetColumnWidth(0, 1000);
        m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
        return TRUE;
    }
    afx_msg void OnSize(UINT type, int cx, int cy) {
        CDialog::OnSize(type, cx, cy);
        sizes.emplace_back(cx, cy);
        if (m_List.m_hWnd)
            m_List.MoveWindow(1, 1, cx - 2, cy - 2);
    }
    afx_msg void OnDblClk(NMHDR* n, LRESULT* r) {
        EXPECT_EQ(n->idFrom, 1013u);
        activations.emplace_back(NM_DBLCLK, reinterpret_cast<NMITEMACTIVATE*>(n)->iItem);
        *r = 0;
    }
    afx_msg void OnRClick(NMHDR* n, LRESULT* r) {
        activations.emplace_back(NM_RCLICK, reinterpret_cast<NMITEMACTIVATE*>(n)->iItem);
        *r = 0;
    }
    afx_msg void OnCustomDraw(NMHDR* n, LRESULT* r) {
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(n);
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
            ++prepaints;
            *r = prepaintAnswer;
        } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            ++itemPrepaints;
            if ((int)cd->nmcd.dwItemSpec == red)
                cd->clrText = RGB(255, 0, 0);
            *r = itemAnswer;
        } else {
            *r = 0;
        }
    }
    afx_msg void OnDropFiles(HDROP drop) {
        lastDrop = drop;
        drops.push_back(dropped(drop));
    }
    // The names as the program reads them: the count, then each name's length and the name.
    static std::vector<std::string> dropped(HDROP drop) {
        std::vector<std::string> names;
        UINT n = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            UINT len = DragQueryFileA(drop, i, nullptr, 0);
            std::string name(len + 1, '\0');
            EXPECT_EQ(DragQueryFileA(drop, i, name.data(), len + 1), len);
            name.resize(len);
            names.push_back(name);
        }
        return names;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPane, CDialog)
ON_WM_SIZE()
ON_WM_DROPFILES()
ON_NOTIFY(NM_DBLCLK, 1013, &CPane::OnDblClk)
ON_NOTIFY(NM_RCLICK, 1013, &CPane::OnRClick)
ON_NOTIFY(NM_CUSTOMDRAW, 1013, &CPane::OnCustomDraw)
END_MESSAGE_MAP()

struct Fixture {
    HWND top;
    CWnd parent;
    CPane pane;
    explicit Fixture(int items = 0) {
        top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400);
        parent.Attach(top);
        EXPECT_TRUE(pane.Create(9131, &parent));
        for (int i = 0; i < items; ++i)
            pane.m_List.InsertItem(i, ("/rec/file" + std::to_string(i) + ".mpg").c_str());
        pane.SetWindowPos(nullptr, 10, 10, 200, 330, SWP_NOZORDER | SWP_SHOWWINDOW);
        pump();
    }
    ~Fixture() {
        parent.Detach();
        DestroyWindow(top);
    }
    HWND list() const { return pane.m_List.m_hWnd; }
    POINT at(int item) const {
        RECT r;
        EXPECT_TRUE(pane.m_List.GetItemRect(item, &r, LVIR_BOUNDS));
        return POINT{r.left + 20, (r.top + r.bottom) / 2};
    }
    std::set<int> selected() const {
        std::set<int> s;
        for (int i = pane.m_List.GetNextItem(-1, LVNI_SELECTED); i >= 0;
             i = pane.m_List.GetNextItem(i, LVNI_SELECTED))
            s.insert(i);
        EXPECT_EQ(s.size(), pane.m_List.GetSelectedCount());
        return s;
    }
};
} // namespace

TEST(ChildPane, CreatedHiddenFromItsTemplateInitialisedBoundAndSized) {
    HWND top = create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400);
    CWnd parent;
    parent.Attach(top);
    CPane pane;
    ASSERT_TRUE(pane.Create(9131, &parent));
    EXPECT_EQ(pane.inits, 1);
    EXPECT_EQ(GetParent(pane.m_hWnd), top);
    DWORD style = (DWORD)GetWindowLongA(pane.m_hWnd, GWL_STYLE);
    EXPECT_EQ(style & (WS_CHILD | DS_CONTROL | WS_BORDER | WS_CAPTION),
              (DWORD)(WS_CHILD | DS_CONTROL | WS_BORDER));
    EXPECT_TRUE(GetWindowLongA(pane.m_hWnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    EXPECT_FALSE(pane.IsWindowVisible());
    ASSERT_NE(pane.m_List.m_hWnd, nullptr) << "data exchange bound the list";
    EXPECT_EQ(pane.m_List.m_hWnd, ::GetDlgItem(pane.m_hWnd, 1013));
    RECT rc, wr;
    pane.GetClientRect(&rc);
    pane.GetWindowRect(&wr);
    EXPECT_EQ(rc.right, MulDiv(123, 6, 4)); // dialog units
    EXPECT_EQ(rc.bottom, MulDiv(198, 13, 8));
    EXPECT_EQ(wr.right - wr.left, rc.right + 2) << "the thin border is outside the client area";
    pane.ShowWindow(SW_SHOW);
    EXPECT_TRUE(pane.IsWindowVisible());
    pane.sizes.clear();
    pane.MoveWindow(5, 5, 202, 302);
    ASSERT_FALSE(pane.sizes.empty());
    EXPECT_EQ(pane.sizes.back(), std::make_pair(200, 300));
    RECT lr;
    pane.m_List.GetWindowRect(&lr);
    EXPECT_EQ(lr.right - lr.left, 198);
    EXPECT_EQ(pane.m_List.GetExtendedStyle() & LVS_EX_FULLROWSELECT, (DWORD)LVS_EX_FULLROWSELECT);
    EXPECT_EQ(pane.m_List.GetColumnWidth(0), 1000);
    parent.Detach();
    DestroyWindow(top);
}

TEST(ListView, ItemsTextsStatesAndTheFirstSelected) {
    Fixture f;
    CListCtrl& l = f.pane.m_List;
    EXPECT_EQ(l.InsertItem(0, "b"), 0);
    EXPECT_EQ(l.InsertItem(0, "a"), 0) << "inserted before";
    EXPECT_EQ(l.InsertItem(99, "c"), 2) << "past the end: appended";
    EXPECT_EQ(l.GetItemCount(), 3);
    EXPECT_STREQ(l.GetItemText(1, 0), "b");
    EXPECT_STREQ(l.GetItemText(7, 0), "");
    std::string longName(3000, 'x');
    l.InsertItem(3, longName.c_str());
    EXPECT_EQ(l.GetItemText(3, 0).GetLength(), 3000);
    EXPECT_EQ(l.GetNextItem(-1, LVNI_SELECTED), -1);
    EXPECT_EQ(l.GetSelectedCount(), 0u);
    l.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    l.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(f.selected(), (std::set<int>{2, 3}));
    EXPECT_EQ(l.GetItemState(2, LVIS_SELECTED), (UINT)LVIS_SELECTED);
    EXPECT_EQ(l.GetNextItem(-1, LVNI_SELECTED), 2) << "the lowest selected";
    l.InsertItem(0, "first");
    EXPECT_EQ(f.selected(), (std::set<int>{3, 4})) << "states move with their items";
    EXPECT_TRUE(l.DeleteItem(3));
    EXPECT_FALSE(l.DeleteItem(9));
    EXPECT_EQ(f.selected(), (std::set<int>{3}));
    EXPECT_STREQ(l.GetItemText(2, 0), "b");
    // The lowest selected item follows insertions, deletions and state changes below it.
    EXPECT_EQ(l.GetNextItem(-1, LVNI_SELECTED), 3);
    l.InsertItem(0, "x");
    EXPECT_EQ(l.GetNextItem(-1, LVNI_SELECTED), 4);
    l.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(l.GetNextItem(-1, LVNI_SELECTED), 1);
    l.DeleteItem(0);
    EXPECT_EQ(l.GetNextItem(-1, LVNI_SELECTED), 0);
    l.SetItemState(0, 0, LVIS_SELECTED);
    EXPECT_EQ(l.GetNextItem(-1, LVNI_SELECTED), 3);
    EXPECT_EQ(l.GetNextItem(3, LVNI_SELECTED), -1);
    EXPECT_EQ(l.GetNextItem(-1, LVNI_ALL), 0);
    EXPECT_TRUE(l.DeleteAllItems());
    EXPECT_EQ(l.GetItemCount(), 0);
    EXPECT_EQ(l.GetSelectedCount(), 0u);
}

// Selection by mouse and keys as in a multiple-selection list on Windows.
TEST(ListView, ClicksAndKeysSelectOneOrSeveral) {
    Fixture f(10);
    HWND l = f.list();
    enum Kind { Click, RightClick, Key, BelowItems };
    struct Step {
        Kind kind;
        int itemOrKey;
        UINT mods;
        std::set<int> selected;
    } steps[] = {
        {Click, 2, 0, {2}},
        {Click, 5, 0, {5}},
        {Click, 7, VP_MOD_CTRL, {5, 7}},
        {Click, 5, VP_MOD_CTRL, {7}},              // Ctrl toggles
        {Click, 4, VP_MOD_SHIFT, {4, 5}},          // from the anchor, the last (Ctrl-)click
        {Click, 9, VP_MOD_SHIFT, {5, 6, 7, 8, 9}}, // the anchor stays
        {Click, 1, VP_MOD_SHIFT | VP_MOD_CTRL, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {RightClick, 3, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, // on the selection: kept
        {Click, 0, 0, {0}},
        {RightClick, 6, 0, {6}}, // elsewhere: that item alone
        {Key, VK_DOWN, 0, {7}},
        {Key, VK_DOWN, VP_MOD_SHIFT, {7, 8}},
        {Key, VK_DOWN, VP_MOD_SHIFT, {7, 8, 9}},
        {Key, VK_UP, VP_MOD_SHIFT, {7, 8}},
        {Key, VK_HOME, VP_MOD_SHIFT, {0, 1, 2, 3, 4, 5, 6, 7}},
        {Key, VK_END, 0, {9}},
        {Key, VK_UP, VP_MOD_CTRL, {9}}, // Ctrl moves the focus only
        {Key, VK_SPACE, VP_MOD_CTRL, {8, 9}},
        {BelowItems, 0, 0, {}},
    };
    for (const Step& s : steps) {
        if (s.kind == Key) {
            ASSERT_TRUE(VpKeyPressEx(l, (UINT)s.itemOrKey, s.mods));
        } else {
            POINT p = f.at(s.kind == BelowItems ? 9 : s.itemOrKey);
            if (s.kind == BelowItems)
                p.y += 30;
            ASSERT_TRUE(VpMouseClickEx(
                l, p.x, p.y, s.kind == RightClick ? VP_BUTTON_RIGHT : VP_BUTTON_LEFT, s.mods));
        }
        pump(5);
        EXPECT_EQ(f.selected(), s.selected) << s.kind << " " << s.itemOrKey << " " << s.mods;
    }
    EXPECT_EQ(GetFocus(), l) << "a click gives the list the focus";
}

TEST(ListView, DoubleAndRightClicksReachThePaneWithTheItem) {
    Fixture f(4);
    HWND l = f.list();
    POINT p = f.at(2);
    VpMouseDoubleClick(l, p.x, p.y, VP_BUTTON_LEFT);
    pump(5);
    p = f.at(1);
    VpMouseClick(l, p.x, p.y, VP_BUTTON_RIGHT);
    pump(5);
    p = f.at(3);
    VpMouseClick(l, p.x, p.y + 30, VP_BUTTON_RIGHT); // below the last item
    pump(5);
    EXPECT_EQ(f.pane.activations,
              (std::vector<std::pair<UINT, int>>{{NM_DBLCLK, 2}, {NM_RCLICK, 1}, {NM_RCLICK, -1}}));
    EXPECT_EQ(f.pane.m_List.GetSelectedCount(), 0u) << "a right click on no item clears";
}

namespace {
// Whether the row of the item shows a strongly red or a dark pixel.
// WCAG's contrast ratio of two colours, 1 to 21.
double contrast(COLORREF a, COLORREF b) {
    auto luminance = [](COLORREF c) {
        auto lin = [](int v) {
            double x = v / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(GetRValue(c)) + 0.7152 * lin(GetGValue(c)) + 0.0722 * lin(GetBValue(c));
    };
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
struct RowInk {
    bool red = false, dark = false;
    bool highlight = false; // some of the row in the selection colour
    double contrast = 1;    // of the text's most distinct pixel against its background
};
RowInk inkOf(const Fixture& f, int item) {
    RECT r, wr;
    f.pane.m_List.GetItemRect(item, &r, LVIR_BOUNDS);
    GetWindowRect(f.list(), &wr);
    POINT origin{0, 0}; // the client area's origin in the window's picture
    ClientToScreen(f.list(), &origin);
    int cx = 0, cy = 0;
    VpGetWindowPixels(f.list(), nullptr, 0, &cx, &cy);
    std::vector<BYTE> px((size_t)cx * (size_t)cy * 4);
    EXPECT_TRUE(VpGetWindowPixels(f.list(), px.data(), (int)px.size(), &cx, &cy));
    RECT label, client;
    f.pane.m_List.GetItemRect(item, &label, LVIR_LABEL);
    GetClientRect(f.list(), &client);
    const int dx = origin.x - wr.left;
    RowInk ink;
    // The text's background is the commonest colour there, its ink the most distinct one.
    std::map<COLORREF, int> counts;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = 0; x < cx; ++x) {
            int wy = y + origin.y - wr.top;
            if (wy < 0 || wy >= cy)
                continue;
            const BYTE* p = &px[((size_t)wy * (size_t)cx + (size_t)x) * 4];
            int b = p[0], g = p[1], rr = p[2];
            ink.red |= rr > 180 && g < 90 && b < 90;
            ink.dark |= rr < 90 && g < 90 && b < 90;
            ink.highlight |= RGB(rr, g, b) == GetSysColor(COLOR_HIGHLIGHT);
            // Around the text: the item's label as far as it is in view, inside what frames it.
            if (y >= label.top + 3 && y < label.bottom - 3 && x >= label.left + 3 + dx &&
                x < std::min(label.right, client.right) - 3 + dx)
                ++counts[RGB(rr, g, b)];
        }
    COLORREF back = 0;
    int most = 0;
    for (auto [c, n] : counts)
        if (n > most)
            std::tie(back, most) = std::make_pair(c, n);
    for (auto [c, n] : counts)
        ink.contrast = std::max(ink.contrast, contrast(c, back));

    return ink;
}
} // namespace

// The colour the parent sets at the item's pre-paint is the colour its text shows in; the
// answers decide whether items are reported and drawn.
TEST(ListView, CustomDrawColoursTheItemsTextAsThePaneAnswers) {
    Fixture f(3);
    struct Case {
        LRESULT prepaint, item;
        bool itemsReported, redOnItem1, drawn;
    } cases[] = {
        {CDRF_NOTIFYITEMDRAW, CDRF_DODEFAULT, true, true, true},
        {CDRF_DODEFAULT, CDRF_DODEFAULT, false, false, true},
        {CDRF_NOTIFYITEMDRAW, CDRF_SKIPDEFAULT, true, false, false},
    };
    for (const Case& c : cases) {
        f.pane.prepaintAnswer = c.prepaint;
        f.pane.itemAnswer = c.item;
        f.pane.red = 1;
        f.pane.prepaints = f.pane.itemPrepaints = 0;
        f.pane.m_List.Invalidate(TRUE);
        pump(10);
        EXPECT_GE(f.pane.prepaints, 1);
        EXPECT_EQ(f.pane.itemPrepaints > 0, c.itemsReported) << c.prepaint;
        RowInk one = inkOf(f, 1), zero = inkOf(f, 0);
        EXPECT_EQ(one.red, c.redOnItem1) << c.prepaint << "/" << c.item;
        EXPECT_FALSE(zero.red);
        EXPECT_EQ(zero.dark, c.drawn) << "item 0 in the default colour";
    }
    // Moving the mark: the item redrawn alone takes its new colour.
    f.pane.prepaintAnswer = CDRF_NOTIFYITEMDRAW;
    f.pane.itemAnswer = CDRF_DODEFAULT;
    f.pane.red = 2;
    f.pane.m_List.RedrawItems(1, 2);
    pump(10);
    EXPECT_FALSE(inkOf(f, 1).red);
    EXPECT_TRUE(inkOf(f, 2).red);
}

// The current row's colour on a selected row: still the parent's colour, readable against
// what is behind it (at least 3:1), and the row still shows that it is selected.
TEST(ListView, ASelectedRowInTheParentsColourStaysReadable) {
    Fixture f(3);
    f.pane.prepaintAnswer = CDRF_NOTIFYITEMDRAW;
    f.pane.itemAnswer = CDRF_DODEFAULT;
    f.pane.red = 1;
    SetFocus(f.list());
    for (int item : {1, 0}) {
        f.pane.m_List.SetItemState(-1, 0, LVIS_SELECTED);
        f.pane.m_List.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED,
                                   LVIS_SELECTED | LVIS_FOCUSED);
        pump(10);
        ASSERT_EQ(GetFocus(), f.list());
        RowInk ink = inkOf(f, item);
        EXPECT_EQ(ink.red, item == 1) << item;
        EXPECT_TRUE(ink.highlight) << "item " << item << " does not show its selection";
        EXPECT_GE(ink.contrast, 3.0) << "item " << item;
        EXPECT_FALSE(inkOf(f, 2).highlight) << "an unselected row";
    }
}

// 20,000 items: only the rows in view are drawn, and the list scrolls by keys, wheel, the
// scroll bar and EnsureVisible.
TEST(ListView, ALongListScrollsAndDrawsOnlyTheRowsInView) {
    Fixture f(20000);
    CListCtrl& l = f.pane.m_List;
    HWND h = f.list();
    int page = l.GetCountPerPage();
    ASSERT_GT(page, 5);
    f.pane.itemPrepaints = 0;
    l.Invalidate(TRUE);
    pump(10);
    EXPECT_LE(f.pane.itemPrepaints, page + 1);
    EXPECT_GT(f.pane.itemPrepaints, 0);

    l.EnsureVisible(10000, FALSE);
    EXPECT_LE(l.GetTopIndex(), 10000);
    EXPECT_GT(l.GetTopIndex() + page, 10000);
    VpMouseClick(h, f.at(l.GetTopIndex()).x, f.at(l.GetTopIndex()).y, VP_BUTTON_LEFT);
    pump(5); // the keys go to the focus, which the click gives
    VpKeyPress(h, VK_END);
    pump(5);
    EXPECT_EQ(l.GetTopIndex(), 20000 - page);
    EXPECT_EQ(f.selected(), (std::set<int>{19999}));
    VpKeyPress(h, VK_HOME);
    pump(5);
    EXPECT_EQ(l.GetTopIndex(), 0);

    // The wheel: three rows a notch.
    SendMessageA(h, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-240), 0);
    EXPECT_EQ(l.GetTopIndex(), 6);
    // The scroll bar at the right edge: a click below the thumb pages, a drag to the bottom
    // reaches the end.
    RECT rc;
    GetClientRect(h, &rc);
    int sx = rc.right - GetSystemMetrics(SM_CXVSCROLL) / 2;
    VpMouseClick(h, sx, rc.bottom - 40, VP_BUTTON_LEFT);
    pump(5);
    EXPECT_EQ(l.GetTopIndex(), 6 + page);
    // The thumb lies at the top of the bar's groove, below its arrow: a drag from there to
    // below the list reaches the end.
    bool dragged = false;
    for (int y = 2; y < 60 && !dragged; y += 3) {
        l.EnsureVisible(0, FALSE);
        VpMouseDown(h, sx, y, VP_BUTTON_LEFT);
        pump(1);
        VpMouseMove(h, sx, rc.bottom + 50, VP_BUTTON_LEFT);
        VpMouseUp(h, sx, rc.bottom + 50, VP_BUTTON_LEFT);
        pump(1);
        dragged = l.GetTopIndex() == 20000 - page;
    }
    EXPECT_TRUE(dragged);
}

// Drops from a file manager reach the window under the point that accepts files, or its
// nearest ancestor that does; each name whole (the length query tells its size), percent
// escapes undone to the path's bytes, folders without their trailing '/'. The names are freed
// once the message has been handled.
TEST(Drops, ReachTheWindowThatAcceptsFilesWithTheirNamesWhole) {
    Fixture f(3);
    std::vector<std::vector<std::string>> videoDrops;
    HWND video = create(
        WS_CHILD | WS_VISIBLE, 250, 10, 150, 100, f.top, 1009,
        [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT&) {
            if (m == WM_DROPFILES)
                videoDrops.push_back(CPane::dropped((HDROP)w));
            return false;
        },
        WS_EX_ACCEPTFILES);
    std::string longName = "/rec/" + std::string(600, 'n') + ".mpg";
    const char* names[] = {"/rec/Камера 1 #2%.mpg", "/rec/Папка/", longName.c_str(),
                           "/rec/\xE9t\xE9.zlk", "/"};
    using Names = std::vector<std::string>;
    Names expected = {"/rec/Камера 1 #2%.mpg", "/rec/Папка", longName, "/rec/\xE9t\xE9.zlk", "/"};
    int live = VpLiveHandleCount();

    POINT onList = f.at(1);
    ClientToScreen(f.list(), &onList);
    ScreenToClient(f.top, &onList);
    ASSERT_TRUE(VpDropFiles(f.top, onList.x, onList.y, names, 5))
        << "the list passes it to the pane";
    ASSERT_TRUE(VpDropFiles(video, 10, 10, names, 1));
    EXPECT_FALSE(VpDropFiles(f.top, 480, 350, names, 1)) << "the main window takes no files";
    pump(10);
    ASSERT_EQ(f.pane.drops.size(), 1u);
    EXPECT_EQ(f.pane.drops[0], expected);
    EXPECT_EQ(videoDrops, (std::vector<Names>{{names[0]}}));

    EXPECT_EQ(DragQueryFileA(f.pane.lastDrop, 0xFFFFFFFF, nullptr, 0), 0u)
        << "the drop is freed after its message";
    EXPECT_EQ(VpLiveHandleCount(), live);
}

// The queries on a drop's handle, taken from the queue before it is dispatched: the count,
// a name's length without its NUL, a copy truncated to the buffer.
TEST(Drops, TheNameQueriesCountMeasureAndTruncate) {
    Fixture f;
    HWND pane = f.pane.m_hWnd;
    const char* names[] = {"/a/b c.mpg", "/x/y"};
    ASSERT_TRUE(VpDropFiles(pane, 20, 30, names, 2));
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, pane, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
    HDROP h = (HDROP)m.wParam;
    struct Query {
        UINT index, cch;
        UINT result;
        const char* copied;
    } queries[] = {
        {0xFFFFFFFF, 0, 2, nullptr}, {0, 0, 10, nullptr}, {1, 0, 4, nullptr},
        {0, 260, 10, "/a/b c.mpg"},  {0, 5, 4, "/a/b"},   {0, 1, 0, ""},
        {2, 260, 0, nullptr},
    };
    for (const Query& q : queries) {
        char buf[300];
        memset(buf, 'X', sizeof buf);
        EXPECT_EQ(DragQueryFileA(h, q.index, q.cch ? buf : nullptr, q.cch), q.result)
            << q.index << "/" << q.cch;
        if (q.copied) {
            EXPECT_STREQ(buf, q.copied) << q.index << "/" << q.cch;
        }
    }
    DispatchMessageA(&m);
    ASSERT_EQ(f.pane.drops.size(), 1u);
    EXPECT_EQ(f.pane.drops[0], (std::vector<std::string>{"/a/b c.mpg", "/x/y"}));
    EXPECT_EQ(DragQueryFileA(h, 0xFFFFFFFF, nullptr, 0), 0u);
}

// A column wider than the list (the playlist's 1000 pixels) scrolls sideways: by the keys and
// the horizontal scroll bar, as far as the column's end and no further; clicks still find
// their items.
TEST(ListView, AWideColumnScrollsSideways) {
    Fixture f(50);
    CListCtrl& l = f.pane.m_List;
    HWND h = f.list();
    RECT rc, item;
    GetClientRect(h, &rc);
    int bar = GetSystemMetrics(SM_CXVSCROLL);
    int viewRight = rc.right - bar; // left of the vertical bar
    l.GetItemRect(0, &item, LVIR_BOUNDS);
    EXPECT_EQ(item.left, 0);
    EXPECT_EQ(item.right, 1000);
    EXPECT_EQ(l.GetCountPerPage(), (rc.bottom - bar) / (item.bottom - item.top))
        << "the horizontal bar takes a row's room";

    VpMouseClick(h, 30, f.at(2).y, VP_BUTTON_LEFT);
    pump(5);
    VpKeyPress(h, VK_RIGHT);
    VpKeyPress(h, VK_RIGHT);
    pump(5);
    l.GetItemRect(0, &item, LVIR_BOUNDS);
    EXPECT_EQ(item.left, -40);
    VpKeyPress(h, VK_LEFT);
    pump(5);
    l.GetItemRect(0, &item, LVIR_BOUNDS);
    EXPECT_EQ(item.left, -20);

    // Page clicks on the bar's right part, more than enough of them, end at the column's end.
    for (int i = 0; i < 10; ++i)
        VpMouseClick(h, viewRight - 25, rc.bottom - bar / 2, VP_BUTTON_LEFT);
    pump(5);
    l.GetItemRect(0, &item, LVIR_BOUNDS);
    EXPECT_EQ(item.right, viewRight);
    EXPECT_EQ(f.selected(), (std::set<int>{2})) << "clicks on the bar select nothing";
    VpMouseClick(h, 30, f.at(4).y, VP_BUTTON_LEFT);
    pump(5);
    EXPECT_EQ(f.selected(), (std::set<int>{4}));

    l.SetColumnWidth(0, 100); // narrower than the list: no bar, no offset
    l.GetItemRect(0, &item, LVIR_BOUNDS);
    EXPECT_EQ(item.left, 0);
    EXPECT_EQ(l.GetCountPerPage(), rc.bottom / (item.bottom - item.top));
}
