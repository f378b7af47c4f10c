// Test support (vp_test.h) for what the user sees of menus, the pointer and tooltips: the bar's
// popups opened as a click opens them, an item chosen, the item states an open popup shows.
#include "layer.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolTip>

#include <algorithm>
#include <cstring>

using namespace vptesting;

namespace {
// The item with this command in a popup menu or its submenus, as Qt shows it.
QAction* commandAction(QMenu* menu, UINT id) {
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            if (QAction* f = commandAction(a->menu(), id))
                return f;
        } else if (!a->isSeparator() && a->data().isValid() && a->data().toUInt() == id) {
            return a;
        }
    }
    return nullptr;
}
} // namespace

VP_API BOOL VpOpenMenuBarPopup(HWND h, UINT index) {
    auto w = uiWindow(topLevelOf(h));
    if (!w || !w->frame || !w->frame->menuBar())
        return FALSE;
    auto bar = menuOf(w->menu);
    if (!bar || index >= bar->items.size() || !bar->items[index].sub)
        return FALSE;
    // The bar's actions stand for our items except the separators.
    int ai = 0;
    for (UINT i = 0; i < index; ++i)
        if (!(bar->items[i].flags & MF_SEPARATOR))
            ++ai;
    QMenuBar* qbar = w->frame->menuBar();
    QAction* a = qbar->actions().value(ai);
    if (!a || !a->menu() || !a->isEnabled())
        return FALSE;
    qbar->setActiveAction(a); // opens the popup: aboutToShow sends WM_INITMENUPOPUP
    return a->menu()->isVisible() ? TRUE : FALSE;
}

VP_API BOOL VpGetPopupMenuItemState(UINT id, BOOL* pEnabled, BOOL* pChecked) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return FALSE;
    QAction* a = commandAction(menu, id);
    if (!a)
        return FALSE;
    if (pEnabled)
        *pEnabled = a->isEnabled() ? TRUE : FALSE;
    if (pChecked)
        *pChecked = a->isCheckable() && a->isChecked() ? TRUE : FALSE;
    return TRUE;
}

// The widget's cursor (Qt takes a parent's when the widget has none of its own) as the handle
// of the standard cursor of that shape.
VP_API HCURSOR VpGetShownCursor(HWND h) {
    auto w = uiWindow(h);
    if (!w || !w->widget)
        return nullptr;
    int shape = w->widget->cursor().shape();
    for (UINT id = 32512; id <= 32660; ++id) {
        HCURSOR c = LoadCursorA(nullptr, MAKEINTRESOURCE(id));
        auto cur = c ? layer().cursor(c) : nullptr;
        if (cur && cur->cursorShape == shape)
            return c;
    }
    return nullptr;
}

VP_API BOOL VpChoosePopupMenuItem(UINT id) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return FALSE;
    if (id == 0) {
        menu->close();
        return TRUE;
    }
    QAction* a = commandAction(menu, id);
    if (!a || !a->isEnabled())
        return FALSE;
    a->trigger();
    menu->close();
    return TRUE;
}

VP_API int VpGetShownToolTip(LPSTR buf, int n) {
    if (!QToolTip::isVisible())
        return 0;
    QByteArray text = QToolTip::text().toUtf8();
    if (buf && n > 0) {
        int len = std::min<int>((int)text.size(), n - 1);
        memcpy(buf, text.constData(), (size_t)len);
        buf[len] = '\0';
    }
    return (int)text.size();
}
