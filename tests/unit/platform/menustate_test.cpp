// Menu item states set by command while a popup opens (WM_INITMENUPOPUP) and how the open popup
// shows them: greyed or enabled, checked or not, for the bar's popups and a context menu.
#include "testutil.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vptest;

namespace {
struct Shown {
    BOOL enabled = -1, checked = -1;
    bool operator==(const Shown&) const = default;
};
Shown shown(UINT id) {
    Shown s;
    EXPECT_TRUE(VpGetPopupMenuItemState(id, &s.enabled, &s.checked)) << "no item " << id;
    return s;
}
std::ostream& operator<<(std::ostream& o, const Shown& s) {
    return o << "{enabled " << s.enabled << ", checked " << s.checked << "}";
}

// The program's rules: Close greyed while no file is open, View's marks follow two flags.
struct MenuFixture {
    bool closed = true, showList = true, b3x4 = false;
    std::vector<std::pair<HMENU, UINT>> inits;
    HMENU bar = nullptr;
    HWND top = nullptr;
    MenuFixture() {
        bar = CreateMenu();
        HMENU file = CreatePopupMenu(), view = CreatePopupMenu();
        AppendMenuA(file, MF_STRING, 32772, "&Открыть...");
        AppendMenuA(file, MF_STRING, 32774, "&Закрыть");
        AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(file, MF_STRING, 32777, "&Выход");
        AppendMenuA(view, MF_STRING, 32785, "&Плэйлист");
        AppendMenuA(view, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(view, MF_STRING, 32795, "Пропорция &3x4");
        AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "&Файл");
        AppendMenuA(bar, MF_POPUP, (UINT_PTR)view, "&Вид");
        top = create(
            WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 300, nullptr, 0,
            [this](HWND, UINT m, WPARAM w, LPARAM l, LRESULT&) {
                if (m != WM_INITMENUPOPUP)
                    return false;
                inits.emplace_back((HMENU)w, LOWORD(l));
                CMenu* popup = CMenu::FromHandle((HMENU)w);
                if (LOWORD(l) == 0)
                    popup->EnableMenuItem(32774, MF_BYCOMMAND | (closed ? MF_GRAYED : MF_ENABLED));
                if (LOWORD(l) == 1) {
                    popup->CheckMenuItem(32785,
                                         MF_BYCOMMAND | (showList ? MF_CHECKED : MF_UNCHECKED));
                    popup->CheckMenuItem(32795, MF_BYCOMMAND | (b3x4 ? MF_CHECKED : MF_UNCHECKED));
                }
                return true;
            });
        SetMenu(top, bar);
        pump(20);
    }
    ~MenuFixture() {
        VpChoosePopupMenuItem(0);
        DestroyWindow(top);
        DestroyMenu(bar);
    }
};

} // namespace

// Every combination of the flags shows in the popup that the handler prepared, each time it
// opens; the handler got the popup's own HMENU and its index in the bar.
TEST(MenuState, TheOpenBarPopupShowsWhatItsInitHandlerSet) {
    MenuFixture f;
    struct Case {
        bool closed, showList, b3x4;
    } cases[] = {
        {true, true, false}, {false, false, true}, {true, false, false}, {false, true, true}};
    for (const Case& c : cases) {
        f.closed = c.closed;
        f.showList = c.showList;
        f.b3x4 = c.b3x4;
        f.inits.clear();
        ASSERT_TRUE(VpOpenMenuBarPopup(f.top, 0));
        EXPECT_EQ(shown(32774), (Shown{!c.closed, FALSE})) << c.closed;
        EXPECT_EQ(shown(32772), (Shown{TRUE, FALSE})) << "Open is never changed";
        EXPECT_TRUE(VpChoosePopupMenuItem(0));
        pump(10);
        ASSERT_TRUE(VpOpenMenuBarPopup(f.top, 1));
        EXPECT_EQ(shown(32785), (Shown{TRUE, c.showList}));
        EXPECT_EQ(shown(32795), (Shown{TRUE, c.b3x4}));
        EXPECT_TRUE(VpChoosePopupMenuItem(0));
        pump(10);
        ASSERT_EQ(f.inits.size(), 2u);
        EXPECT_EQ(f.inits[0], std::make_pair(GetSubMenu(f.bar, 0), 0u));
        EXPECT_EQ(f.inits[1], std::make_pair(GetSubMenu(f.bar, 1), 1u));
    }
}

// A change by command through the bar's HMENU shows at once in the popup that is open.
TEST(MenuState, AChangeWhileThePopupIsOpenShowsAtOnce) {
    MenuFixture f;
    ASSERT_TRUE(VpOpenMenuBarPopup(f.top, 1));
    EXPECT_EQ(shown(32795).checked, FALSE);
    CheckMenuItem(f.bar, 32795, MF_BYCOMMAND | MF_CHECKED);
    EnableMenuItem(f.bar, 32785, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_EQ(shown(32795), (Shown{TRUE, TRUE}));
    EXPECT_EQ(shown(32785).enabled, FALSE);
    EXPECT_FALSE(VpChoosePopupMenuItem(32785)) << "a greyed item cannot be chosen";
    EXPECT_FALSE(VpGetPopupMenuItemState(32774, nullptr, nullptr)) << "not in this popup";
    EXPECT_TRUE(VpChoosePopupMenuItem(0));
    pump(10);
    EXPECT_FALSE(VpGetPopupMenuItemState(32795, nullptr, nullptr)) << "no popup is shown";
}

// A context menu opened with TrackPopupMenu shows the states its owner set in
// WM_INITMENUPOPUP (index 0).
TEST(MenuState, AContextMenuShowsTheStatesItsOwnerSet) {
    MenuFixture f;
    HMENU ctx = CreatePopupMenu();
    AppendMenuA(ctx, MF_STRING, 32774, "Закрыть");
    AppendMenuA(ctx, MF_STRING, 32772, "Открыть");
    f.closed = false;
    Shown close, open;
    soon([&] {
        close = shown(32774);
        open = shown(32772);
        VpChoosePopupMenuItem(0);
    });
    EXPECT_EQ(TrackPopupMenu(ctx, TPM_RETURNCMD, 50, 50, 0, f.top, nullptr), 0);
    EXPECT_EQ(close, (Shown{TRUE, FALSE}));
    f.closed = true;
    soon([&] {
        close = shown(32774);
        VpChoosePopupMenuItem(0);
    });
    TrackPopupMenu(ctx, TPM_RETURNCMD, 50, 50, 0, f.top, nullptr);
    EXPECT_EQ(close, (Shown{FALSE, FALSE}));
    ASSERT_FALSE(f.inits.empty());
    EXPECT_EQ(f.inits.back(), std::make_pair(ctx, 0u));
    DestroyMenu(ctx);
}
