// Menus: our own item lists (HMENU), shown as the top-level window's QMenuBar. Opening a popup
// sends WM_INITMENUPOPUP before it shows; choosing an item posts WM_COMMAND.
#include "backend.h"
#include "testhooks.h"
#include "widgets.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>

#include <cstring>
#include <functional>

namespace vp {

// Keeps menus as item lists behind handles and mirrors them into Qt, with the lists as the source
// of truth. Attaching a menu builds a whole bar from its list; later changes to an item's flags
// are copied onto the existing actions, both at once and again each time a popup is about to show.
// A chosen bar item travels back as a posted WM_COMMAND. A context menu is instead built afresh
// for each call and runs its own message loop until it hides. Handles are looked up at each use,
// so one that no longer resolves ends the operation early.
static std::shared_ptr<Menu> menuOf(HMENU h) {
    return handles().get<Menu>(h, Kind::Menu);
}

// The item by command id (searching popups too) or by position.
static Menu::Item* findItem(HMENU h, UINT id, UINT flags, HMENU* owner = nullptr) {
    // The result points into the menu's own item vector, so use it before anything appends to that
    // menu or destroys it. On failure the owner is left untouched.
    auto m = menuOf(h);
    if (!m)
        return nullptr;
    if (flags & MF_BYPOSITION) {
        if (id >= m->items.size())
            return nullptr;
        if (owner)
            *owner = h;
        return &m->items[id];
    }
    // The search is depth first in item order, so of two items with the same id the earlier one is
    // found. Popup entries never match by id; they can be reached only by position.
    for (auto& it : m->items) {
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == id) {
            if (owner)
                *owner = h;
            return &it;
        }
        if (it.sub)
            if (Menu::Item* found = findItem(it.sub, id, flags, owner))
                return found;
    }
    return nullptr;
}

static void fillQMenu(QMenu* qm, HMENU h, HWND hwnd);

// Pairs action i with item i, which holds because fillQMenu adds exactly one action per item,
// separators included. Items appended since the fill have no action yet, and the double bound
// leaves them out.
static void syncActions(QMenu* qm, HMENU h) {
    auto m = menuOf(h);
    if (!m)
        return;
    auto actions = qm->actions();
    for (int i = 0; i < actions.size() && i < (int)m->items.size(); ++i) {
        const Menu::Item& it = m->items[(size_t)i];
        QAction* a = actions[i];
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        // Qt ignores setChecked on an action that is not checkable, so the action is made
        // checkable first. An unchecked one is then made plain again, so that clicking it does not
        // put a mark on it that the item's flags lack.
        a->setCheckable(true);
        a->setChecked(it.flags & MF_CHECKED);
        if (!(it.flags & MF_CHECKED))
            a->setCheckable(false);
        if (!(it.flags & MF_SEPARATOR))
            a->setText(QString::fromUtf8(it.text.c_str()));
    }
}

static void fillQMenu(QMenu* qm, HMENU h, HWND hwnd) {
    auto m = menuOf(h);
    if (!m)
        return;
    qm->clear();
    for (auto& it : m->items) {
        if (it.flags & MF_SEPARATOR) {
            qm->addSeparator();
            continue;
        }
        if (it.flags & MF_POPUP) {
            QMenu* sub = qm->addMenu(QString::fromUtf8(it.text.c_str()));
            // The lambda outlives this loop, so it takes the handle by value instead of a
            // reference to the item.
            HMENU subH = it.sub;
            fillQMenu(sub, subH, hwnd);
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, subH, hwnd, h] {
                auto parent = menuOf(h);
                // The position is looked up when the popup opens, since it goes into the message's
                // low word; it stays 0 if the parent no longer lists this popup.
                int index = 0;
                if (parent)
                    for (size_t i = 0; i < parent->items.size(); ++i)
                        if (parent->items[i].sub == subH)
                            index = (int)i;
                // Sent, not posted: the handler must finish changing the items before syncActions
                // copies their states.
                SendMessageA(hwnd, WM_INITMENUPOPUP, (WPARAM)subH, MAKELPARAM(index, FALSE));
                syncActions(sub, subH);
            });
            continue;
        }
        QAction* a = qm->addAction(QString::fromUtf8(it.text.c_str()));
        a->setData(QVariant((uint)it.id)); // the command, as the popup menus' items carry it
        UINT id = it.id;
        // Posted, so the command runs from the message loop and not inside Qt's signal. The high
        // word 0 marks it as coming from a menu.
        QObject::connect(a, &QAction::triggered, a,
                         [hwnd, id] { PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0); });
    }
    syncActions(qm, h);
}

namespace {
// The menu bar is reached from the keyboard as on Windows whatever the widget style says: Alt
// pressed and released alone selects it, then the arrows, Enter and Escape work in it.
class MenuBarKeys : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};
} // namespace

// Builds the bar anew each time instead of patching it. When the window's menu handle no longer
// resolves, the bar is removed, and either way the geometry is notified because the bar takes up
// height.
void buildMenuBar(Window& w) {
    if (!w.frame)
        return;
    auto m = menuOf(w.menu);
    if (!m) {
        w.frame->setMenuBar(nullptr);
        notifyTopLevelGeometry(w);
        return;
    }
    auto* bar = new QMenuBar;
    auto* style = new MenuBarKeys;
    // A widget does not own the style set on it; the parent makes the style go when the bar does.
    style->setParent(bar);
    bar->setStyle(style);
    HWND hwnd = w.hwnd;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const Menu::Item& it = m->items[i];
        if (it.flags & MF_SEPARATOR)
            continue;
        if (it.flags & MF_POPUP) {
            QMenu* qm = bar->addMenu(QString::fromUtf8(it.text.c_str()));
            HMENU sub = it.sub;
            // This is the position in the item list, with separators counted, although they get no
            // action in the bar.
            int index = (int)i;
            fillQMenu(qm, sub, hwnd);
            QObject::connect(qm, &QMenu::aboutToShow, qm, [qm, sub, hwnd, index] {
                // The handler may change the items' states before the popup shows.
                SendMessageA(hwnd, WM_INITMENUPOPUP, (WPARAM)sub, MAKELPARAM(index, FALSE));
                syncActions(qm, sub);
            });
        } else {
            QAction* a = bar->addAction(QString::fromUtf8(it.text.c_str()));
            UINT id = it.id;
            QObject::connect(a, &QAction::triggered, a,
                             [hwnd, id] { PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0); });
        }
    }
    w.frame->setMenuBar(bar);
    notifyTopLevelGeometry(w);
}

void syncMenuBar(HWND hwnd) {
    auto w = wnd(hwnd);
    if (!w || !w->frame || !w->frame->menuBar())
        return;
    auto m = menuOf(w->menu);
    if (!m)
        return;
    auto actions = w->frame->menuBar()->actions();
    // The bar has no actions for separators, so actions need their own counter. With File,
    // separator, Help, the item Help is number 2 but its action is number 1.
    int ai = 0;
    for (auto& it : m->items) {
        if (it.flags & MF_SEPARATOR)
            continue;
        if (ai >= actions.size())
            break;
        QAction* a = actions[ai++];
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        // Only this one level is refreshed; deeper popups are synced by their own aboutToShow
        // handlers.
        if (it.sub && a->menu())
            syncActions(a->menu(), it.sub);
    }
}

} // namespace vp

using namespace vp;

static HMENU newMenu(bool popup) {
    ensureInitialized();
    auto m = std::make_shared<Menu>();
    m->popup = popup;
    return static_cast<HMENU>(handles().add(m));
}

VP_API HMENU CreateMenu(void) {
    return newMenu(false);
}
VP_API HMENU CreatePopupMenu(void) {
    return newMenu(true);
}
VP_API BOOL IsMenu(HMENU h) {
    return menuOf(h) ? TRUE : FALSE;
}

VP_API BOOL DestroyMenu(HMENU h) {
    auto m = menuOf(h);
    if (!m)
        return FALSE;
    // Popups go first, each with its own nested ones. The shared pointer held here keeps the list
    // alive during the walk.
    for (auto& it : m->items)
        if (it.sub)
            DestroyMenu(it.sub);
    handles().remove(h);
    return TRUE;
}

BOOL vp::appendMenu(HMENU h, UINT flags, UINT_PTR id, LPCSTR text) {
    auto m = menuOf(h);
    if (!m)
        return FALSE;
    Menu::Item it;
    it.flags = flags & (MF_POPUP | MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED);
    // For a popup the id argument carries the submenu's handle. It is checked before the push, so
    // a bad handle leaves the menu unchanged.
    if (flags & MF_POPUP) {
        it.sub = (HMENU)id;
        if (!menuOf(it.sub))
            return FALSE;
    } else {
        it.id = (UINT)id;
    }
    if (text && !(flags & MF_SEPARATOR))
        it.text = text;
    m->items.push_back(it);
    // SetMenu marks the menu it attaches, and an append to that menu rebuilds the window's bar.
    if (m->barOf)
        if (auto w = wnd(m->barOf))
            buildMenuBar(*w);
    return TRUE;
}

VP_API HMENU LoadMenuA(HINSTANCE, LPCSTR name) {
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const VP_MENUTEMPLATE* t = VpFindMenuTemplate((UINT)(ULONG_PTR)name);
    if (!t)
        return nullptr;
    HMENU bar = CreateMenu();
    // stack[n] is the menu that takes items of level n. Level 0 popup A gives {bar, A}; a level 1
    // popup B goes into A and gives {bar, A, B}; the next level 0 item cuts the stack back to
    // {bar} and lands in the bar.
    std::vector<HMENU> stack{bar};
    for (int i = 0; i < t->itemCount; ++i) {
        const VP_MENUITEM& it = t->items[i];
        int level = std::max(0, it.level);
        if ((size_t)level >= stack.size())
            level = (int)stack.size() - 1; // an item deeper than any popup above it
        stack.resize((size_t)level + 1);
        HMENU into = stack.back();
        if (it.flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            appendMenu(into, MF_POPUP | (it.flags & (MF_GRAYED | MF_DISABLED)), (UINT_PTR)sub,
                       it.text);
            stack.push_back(sub);
        } else {
            appendMenu(into, it.flags, it.id, it.text);
        }
    }
    return bar;
}

VP_API HMENU GetMenu(HWND h) {
    auto w = wnd(h);
    return w && w->isTopLevel() && menuOf(w->menu) ? w->menu : nullptr;
}

VP_API BOOL SetMenu(HWND h, HMENU menu) {
    auto w = uiWindow(h);
    if (!w || !w->isTopLevel() || (menu && !menuOf(menu)))
        return FALSE;
    // The old mark is cleared before the new one is set, so attaching the same menu again still
    // leaves it marked.
    if (auto old = menuOf(w->menu))
        old->barOf = nullptr;
    w->menu = menu;
    if (auto m = menuOf(menu))
        m->barOf = h;
    buildMenuBar(*w);
    return TRUE;
}

VP_API HMENU GetSubMenu(HMENU h, int pos) {
    auto m = menuOf(h);
    if (!m || pos < 0 || (size_t)pos >= m->items.size())
        return nullptr;
    return m->items[(size_t)pos].sub;
}

VP_API int GetMenuStringA(HMENU h, UINT id, LPSTR buf, int n, UINT flags) {
    Menu::Item* it = findItem(h, id, flags);
    if (!it)
        return 0;
    // Without a usable buffer the full length in bytes is returned and nothing is written.
    // Otherwise the text is cut to fit its terminator: "Open" with n = 3 gives "Op" and returns 2.
    if (!buf || n <= 0)
        return (int)it->text.size();
    int len = std::min<int>((int)it->text.size(), n - 1);
    memcpy(buf, it->text.data(), (size_t)len);
    buf[len] = '\0';
    return len;
}

// The handle is not used: the changed item may sit in a nested popup, which has no link to its
// window, so every window with a menu is synced.
static void menuChanged(HMENU) {
    // A change to an item shows in the menu bar at once.
    for (HWND h : allWindows()) {
        auto w = wnd(h);
        if (w && w->menu)
            syncMenuBar(h);
    }
}

VP_API BOOL EnableMenuItem(HMENU h, UINT id, UINT enable) {
    HMENU owner = nullptr;
    Menu::Item* it = findItem(h, id, enable & MF_BYPOSITION, &owner);
    if (!it)
        return (BOOL)-1;
    // The old state is returned as flag bits, 0 meaning enabled. Both bits are cleared before the
    // new ones go in, so passing neither enables the item.
    UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    menuChanged(owner);
    return (BOOL)old;
}

VP_API DWORD CheckMenuItem(HMENU h, UINT id, UINT check) {
    HMENU owner = nullptr;
    Menu::Item* it = findItem(h, id, check & MF_BYPOSITION, &owner);
    if (!it)
        return (DWORD)-1;
    DWORD old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    menuChanged(owner);
    return old;
}

// ---- popup menus ----
namespace {
// Unlike fillQMenu, a triggered action only records its id, leaving TrackPopupMenu to return or
// post it. The chosen pointer must outlive the menu's actions. States are copied once, here, and
// nested popups send no WM_INITMENUPOPUP.
void fillPopup(QMenu* qm, HMENU h, HWND hwnd, UINT* chosen) {
    auto m = menuOf(h);
    if (!m)
        return;
    for (auto& it : m->items) {
        if (it.flags & MF_SEPARATOR) {
            qm->addSeparator();
            continue;
        }
        if (it.flags & MF_POPUP) {
            QMenu* sub = qm->addMenu(QString::fromUtf8(it.text.c_str()));
            sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            fillPopup(sub, it.sub, hwnd, chosen);
            continue;
        }
        QAction* a = qm->addAction(QString::fromUtf8(it.text.c_str()));
        a->setData(QVariant((uint)it.id));
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        if (it.flags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        UINT id = it.id;
        QObject::connect(a, &QAction::triggered, a, [chosen, id] { *chosen = id; });
    }
}
} // namespace

VP_API BOOL TrackPopupMenu(HMENU h, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
    if (!isUiThread() || !menuOf(h) || !IsWindow(hwnd))
        return FALSE;
    // The owner may set the items' states first, as when a popup of the bar opens.
    if (!(flags & TPM_NONOTIFY))
        SendMessageA(hwnd, WM_INITMENUPOPUP, (WPARAM)h, MAKELPARAM(0, FALSE));
    // Declared before the menu, so it is destroyed after the actions that write to it. 0 means
    // nothing was chosen.
    UINT chosen = 0;
    QMenu menu;
    fillPopup(&menu, h, hwnd, &chosen);
    bool open = true;
    QObject::connect(&menu, &QMenu::aboutToHide, &menu, [&] {
        open = false;
        // GetMessageA may be waiting when the menu hides; this empty message makes it return so
        // that the loop sees open is false.
        PostMessageA(nullptr, WM_NULL, 0, 0);
    });
    menu.popup(QPoint(x, y));
    MSG m;
    while (open && menu.isVisible()) {
        if (!GetMessageA(&m, nullptr, 0, 0)) {
            // GetMessageA has consumed the quit request, so it is put back with the same code for
            // the outer loop to end as well.
            PostQuitMessage((int)m.wParam);
            menu.close();
            break;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    // A triggered action closes the menu before its signal: take it from the queue too.
    QCoreApplication::processEvents();
    // With TPM_RETURNCMD the caller gets the id itself and no WM_COMMAND is posted.
    if (flags & TPM_RETURNCMD)
        return (BOOL)chosen;
    if (chosen)
        PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return chosen ? TRUE : FALSE;
}

Menu::Item* vp::findMenuItem(HMENU h, UINT id, UINT flags) {
    return findItem(h, id, flags);
}
