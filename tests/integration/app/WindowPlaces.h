// Where the main window's children stand, and sizing its client area as a user dragging its
// border does: what the layout, splitter and settings tests compare.
#pragma once

#include "ModalRun.h"

#include <ostream>

namespace vimbra::test {

// A window's place in its parent's client area: x, y, width, height.
struct Place {
    int x, y, cx, cy;
    bool operator==(const Place&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Place& p) {
    return os << "(" << p.x << ", " << p.y << ", " << p.cx << ", " << p.cy << ")";
}

inline Place PlaceOf(CWnd& parent, const CWnd& child) {
    CRect rc;
    child.GetWindowRect(&rc);
    parent.ScreenToClient(&rc);
    return {rc.left, rc.top, rc.Width(), rc.Height()};
}

// Resizes the window so that its client area is cx x cy.
inline void SetClientSize(CWnd& dlg, int cx, int cy) {
    CRect rcWindow, rcClient;
    dlg.GetWindowRect(&rcWindow);
    dlg.GetClientRect(&rcClient);
    dlg.SetWindowPos(nullptr, 0, 0, cx + rcWindow.Width() - rcClient.Width(),
                     cy + rcWindow.Height() - rcClient.Height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Settle();
}

} // namespace vimbra::test
