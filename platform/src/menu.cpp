// Menus: our own item lists (HMENU), shown by the toolkit as the top-level window's menu bar
// and as popup menus. Opening a popup sends WM_INITMENUPOPUP before it shows; choosing an
// item posts WM_COMMAND.
#include "internal.h"
#include "toolkit.h"
#include "window.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace vp {

// Keeps each menu as an object in the handle table, whose items name their popups by handle, so a
// menu is a tree that is looked up again at every step. Menus are built empty and filled by
// appendMenu, one by one or from a template in LoadMenuA. SetMenu then ties one to a top-level
// window, recording the link on both sides: the window's menu and the menu's barOf. Later changes
// find the item, alter it in place and have the toolkit refresh the bars.
static std::shared_ptr<Menu> menuOf(HMENU h) {
    return handles().get<Menu>(h, Kind::Menu);
}

// The item by command id (searching popups too) or by position.
static Menu::Item* findItem(HMENU h, UINT id, UINT flags, HMENU* owner = nullptr) {
    auto m = menuOf(h);
    if (!m)
        return nullptr;
    if (flags & MF_BYPOSITION) {
        if (id >= m->items.size())
            return nullptr;
        if (owner)
            *owner = h;
        // Points into the menu's own vector: it holds only until an item is appended or the menu
        // is destroyed.
        return &m->items[id];
    }
    for (auto& it : m->items) {
        // A separator is never found by id, though appendMenu stores the id it was given. Popups
        // and separators can be reached by position only.
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == id) {
            if (owner)
                *owner = h;
            return &it;
        }
        // The search goes depth first, so with duplicate ids the first in item order wins, and
        // owner receives the popup that holds it rather than the menu asked about.
        if (it.sub)
            if (Menu::Item* found = findItem(it.sub, id, flags, owner))
                return found;
    }
    return nullptr;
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
    auto m = isUiThread() ? menuOf(h) : nullptr;
    if (!m)
        return FALSE;
    // Popups go first, as their handles are read from this menu's items. The shared pointer m
    // keeps those items alive during the recursion.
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
    // For a popup the id argument is the submenu's handle, otherwise the command id. A dead handle
    // is refused before anything is added.
    if (flags & MF_POPUP) {
        it.sub = (HMENU)id;
        if (!menuOf(it.sub))
            return FALSE;
    } else {
        it.id = (UINT)id;
    }
    if (text && !(flags & MF_SEPARATOR))
        it.text = text;
    // A menu being built may be filled anywhere; one on a window's bar is the UI thread's.
    if (m->barOf && !isUiThread())
        return FALSE;
    m->items.push_back(it);
    if (m->barOf)
        toolkit::menuBarChanged(m->barOf);
    return TRUE;
}

VP_API HMENU LoadMenuA(HINSTANCE, LPCSTR name) {
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const VP_MENUTEMPLATE* t = VpFindMenuTemplate((UINT)(ULONG_PTR)name);
    if (!t)
        return nullptr;
    HMENU bar = CreateMenu();
    // stack[n] is the menu that takes items of level n. For levels 0 (a popup), 1, 0 the first
    // goes into the bar and pushes its popup, the second goes into that popup, and the third cuts
    // the stack back to the bar.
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
            // The popup is attached while still empty. That works because the item holds its
            // handle, so items added later show up in it.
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
    auto w = isUiThread() ? windowRecord(h) : nullptr;
    // The window may still hold the handle of a destroyed menu, so it is looked up before it is
    // returned.
    return w && w->isTopLevel() && menuOf(w->menu) ? w->menu : nullptr;
}

VP_API BOOL SetMenu(HWND h, HMENU menu) {
    auto w = isUiThread() ? windowRecord(h) : nullptr;
    if (!w || !w->isTopLevel() || (menu && !menuOf(menu)))
        return FALSE;
    // The old link is cleared before the new one is set: when the same menu is set again, the
    // other order would leave it without its window. The old menu is not destroyed.
    if (auto old = menuOf(w->menu))
        old->barOf = nullptr;
    w->menu = menu;
    if (auto m = menuOf(menu))
        m->barOf = h;
    toolkit::menuBarChanged(h);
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
    // Without a buffer the answer is the full text length, without the terminator.
    if (!buf || n <= 0)
        return (int)it->text.size();
    // Room is kept for the terminator: 8 characters into a buffer of 5 copy 4 and return 4.
    int len = std::min<int>((int)it->text.size(), n - 1);
    memcpy(buf, it->text.data(), (size_t)len);
    buf[len] = '\0';
    return len;
}

// The menu passed in is not used: every window with a menu is refreshed, whichever one holds the
// item.
static void menuChanged(HMENU) {
    // A change to an item shows in the menu bar at once.
    for (HWND h : allWindows()) {
        auto w = windowRecord(h);
        if (w && w->menu)
            toolkit::menuStatesChanged(h);
    }
}

VP_API BOOL EnableMenuItem(HMENU h, UINT id, UINT enable) {
    if (!isUiThread())
        return (BOOL)-1;
    HMENU owner = nullptr;
    Menu::Item* it = findItem(h, id, enable & MF_BYPOSITION, &owner);
    if (!it)
        return (BOOL)-1;
    UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so passing neither enables the item. The old bits are the
    // return value, and -1 means that no item was found.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    menuChanged(owner);
    return (BOOL)old;
}

VP_API DWORD CheckMenuItem(HMENU h, UINT id, UINT check) {
    if (!isUiThread())
        return (DWORD)-1;
    HMENU owner = nullptr;
    Menu::Item* it = findItem(h, id, check & MF_BYPOSITION, &owner);
    if (!it)
        return (DWORD)-1;
    DWORD old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    menuChanged(owner);
    return old;
}

VP_API BOOL ModifyMenuA(HMENU h, UINT pos, UINT flags, UINT_PTR idNew, LPCSTR text) {
    // Popups and separators are refused both as the new kind and as the existing item, so an item
    // never changes its kind here.
    if (!isUiThread() || (flags & (MF_POPUP | MF_SEPARATOR)))
        return FALSE;
    HMENU owner = nullptr;
    Menu::Item* it = findItem(h, pos, flags & MF_BYPOSITION, &owner);
    if (!it || (it->flags & (MF_POPUP | MF_SEPARATOR)))
        return FALSE;
    it->id = (UINT)idNew;
    it->text = text ? text : "";
    // The state is replaced, not merged: a call without MF_CHECKED also removes the check mark.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED | MF_CHECKED)) |
                (flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED));
    menuChanged(owner);
    return TRUE;
}

VP_API BOOL TrackPopupMenu(HMENU h, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
    if (!isUiThread() || !menuOf(h) || !IsWindow(hwnd))
        return FALSE;
    // The owner may set the items' states first, as when a popup of the bar opens.
    if (!(flags & TPM_NONOTIFY))
        SendMessageA(hwnd, WM_INITMENUPOPUP, (WPARAM)h, MAKELPARAM(0, FALSE));
    // A result of 0 counts as nothing chosen.
    UINT chosen = toolkit::popupMenu(h, x, y, hwnd);
    if (flags & TPM_RETURNCMD)
        return (BOOL)chosen;
    // Posted, not sent: the command is handled from the message loop after this call has returned.
    // With TPM_RETURNCMD the caller gets the id instead and no message is posted.
    if (chosen)
        PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return chosen ? TRUE : FALSE;
}

Menu::Item* vp::findMenuItem(HMENU h, UINT id, UINT flags) {
    return findItem(h, id, flags);
}
