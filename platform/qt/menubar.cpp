// The toolkit's menus (toolkit.h): a window's item lists shown as its QMenuBar, kept in step
// with the items' states, and popup menus run in our own loop.
#include "backend.h"
#include "widgets.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>

namespace vp {

// Turns menu item lists into Qt menus in two ways. For the menu bar, buildMenuBar makes new
// widgets, fillQMenu fills the submenus recursively, and a triggered command is posted to the
// window as WM_COMMAND. Later state changes rebuild nothing: syncMenuBar and syncActions copy the
// items' states onto the existing actions, paired by position, so both lists must keep the same
// order. popupMenu instead fills a temporary menu, pumps messages until it closes and returns the
// chosen id to its caller.
static std::shared_ptr<Menu> menuOf(HMENU h) {
    return handles().get<Menu>(h, Kind::Menu);
}

static void fillQMenu(QMenu* qm, HMENU h, HWND hwnd);

static void syncActions(QMenu* qm, HMENU h) {
    auto m = menuOf(h);
    if (!m)
        return;
    auto actions = qm->actions();
    // fillQMenu adds one action per item, separators and submenus included, so equal positions
    // mean the same entry. If the item list has changed length since the fill, only the common
    // part is updated.
    for (int i = 0; i < actions.size() && i < (int)m->items.size(); ++i) {
        const Menu::Item& it = m->items[(size_t)i];
        QAction* a = actions[i];
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        // The action must be checkable for its mark to be set or cleared. Unchecked items then
        // become non-checkable again, or Qt would toggle a mark on them by itself when they are
        // clicked.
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
            HMENU subH = it.sub;
            fillQMenu(sub, subH, hwnd);
            // The submenu's position is looked up in its parent each time it opens, since items
            // may have moved since the fill; it falls back to 0 when the parent or the entry is
            // gone.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, subH, hwnd, h] {
                auto parent = menuOf(h);
                int index = 0;
                if (parent)
                    for (size_t i = 0; i < parent->items.size(); ++i)
                        if (parent->items[i].sub == subH)
                            index = (int)i;
                SendMessageA(hwnd, WM_INITMENUPOPUP, (WPARAM)subH, MAKELPARAM(index, FALSE));
                syncActions(sub, subH);
            });
            continue;
        }
        QAction* a = qm->addAction(QString::fromUtf8(it.text.c_str()));
        a->setData(QVariant((uint)it.id)); // the command, as the popup menus' items carry it
        // Copied out of the item, because the lambda outlives this loop's reference to it.
        UINT id = it.id;
        QObject::connect(a, &QAction::triggered, a,
                         [hwnd, id] { PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(id, 0), 0); });
    }
    // The loop above sets only texts and structure; the enabled and checked states come from here.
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
    // QWidget::setStyle does not take ownership, so the bar is made the style's parent and frees
    // it.
    style->setParent(bar);
    bar->setStyle(style);
    HWND hwnd = w.hwnd;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const Menu::Item& it = m->items[i];
        // Separators get no action in the bar, so action positions can run behind item positions:
        // with File, a separator and Help, Help is item 2 but action 1. WM_INITMENUPOPUP carries
        // the item position, and syncMenuBar has to skip the same items.
        if (it.flags & MF_SEPARATOR)
            continue;
        if (it.flags & MF_POPUP) {
            QMenu* qm = bar->addMenu(QString::fromUtf8(it.text.c_str()));
            HMENU sub = it.sub;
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
    int ai = 0;
    for (auto& it : m->items) {
        if (it.flags & MF_SEPARATOR)
            continue;
        if (ai >= actions.size())
            break;
        QAction* a = actions[ai++];
        a->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
        // Only the first level below the bar is refreshed here; deeper submenus are synced by
        // their own aboutToShow handlers.
        if (it.sub && a->menu())
            syncActions(a->menu(), it.sub);
    }
}

namespace {
// Unlike fillQMenu, this sets the states once while filling and connects no aboutToShow handler. A
// triggered item writes its id through chosen, which therefore has to outlive the menu.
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

} // namespace vp

void vp::toolkit::menuBarChanged(HWND h) {
    if (auto w = wnd(h))
        buildMenuBar(*w);
}

void vp::toolkit::menuStatesChanged(HWND h) {
    syncMenuBar(h);
}

// Returns the chosen command's id, or 0 when the menu is dismissed without a choice. No WM_COMMAND
// is posted from here, so acting on the id is left to the caller.
UINT vp::toolkit::popupMenu(HMENU h, int x, int y, HWND hwnd) {
    UINT chosen = 0;
    QMenu menu;
    fillPopup(&menu, h, hwnd, &chosen);
    bool open = true;
    QObject::connect(&menu, &QMenu::aboutToHide, &menu, [&] {
        open = false;
        // Wakes GetMessageA below, which could otherwise go on waiting after the menu has gone.
        PostMessageA(nullptr, WM_NULL, 0, 0);
    });
    menu.popup(QPoint(x, y));
    MSG m;
    while (open && menu.isVisible()) {
        if (!GetMessageA(&m, nullptr, 0, 0)) {
            // WM_QUIT was meant for the outer message loop too, so it is posted again with its
            // exit code before this loop ends.
            PostQuitMessage((int)m.wParam);
            menu.close();
            break;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    // A triggered action closes the menu before its signal: take it from the queue too.
    QCoreApplication::processEvents();
    return chosen;
}
