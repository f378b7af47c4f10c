// Driving the playlist pane as a user does: a right click on the list opens its context menu,
// in which a command is chosen (or found greyed).
#pragma once

#include "app/VimbraDlg.h"

#include <vp_test.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vimbra::test {

// The list's item texts; each must be its m_Files entry.
inline std::vector<std::string> Listed(CVimbraDlg& dlg) {
    std::vector<std::string> items;
    for (int i = 0; i < dlg.m_PlayList.m_List.GetItemCount(); ++i) {
        items.push_back(dlg.m_PlayList.m_List.GetItemText(i, 0).GetString());
        EXPECT_EQ(items.back(), dlg.m_PlayList.m_Files[i].GetString()) << "item " << i;
    }
    EXPECT_EQ(dlg.m_PlayList.m_Files.GetSize(), (INT_PTR)items.size());
    return items;
}

// Exactly these items selected.
inline void Select(CVimbraDlg& dlg, const std::vector<int>& items) {
    CListCtrl& list = dlg.m_PlayList.m_List;
    for (int i = 0; i < list.GetItemCount(); ++i)
        list.SetItemState(i, 0, LVIS_SELECTED);
    for (int i : items)
        list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
}

// Right-clicks the list on item iItem (-1: below the last item) and chooses nCommand in the
// menu that opens. False when the menu did not open or the command could not be chosen (it is
// greyed): the menu is then closed without a choice.
inline bool RightClickAndChoose(CVimbraDlg& dlg, int iItem, UINT nCommand) {
    static UINT s_nCommand;
    static int s_nResult; // -1: no menu seen, 0: refused, 1: chosen
    s_nCommand = nCommand;
    s_nResult = -1;
    SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        if (VpChoosePopupMenuItem(s_nCommand)) {
            s_nResult = 1;
        } else {
            // No menu at all leaves the result at -1; a greyed item closes it unchosen.
            s_nResult = VpChoosePopupMenuItem(0) ? 0 : -1;
        }
    });
    CListCtrl& list = dlg.m_PlayList.m_List;
    CRect rc;
    if (iItem >= 0) {
        list.GetItemRect(iItem, &rc, LVIR_BOUNDS);
    } else {
        // Just below the last item (above the scroll bar along the bottom).
        int nTop = 2;
        if (const int nCount = list.GetItemCount(); nCount > 0) {
            CRect rcLast;
            list.GetItemRect(nCount - 1, &rcLast, LVIR_BOUNDS);
            nTop = rcLast.bottom + 2;
        }
        rc = CRect(0, nTop, 40, nTop + 4);
    }
    VpMouseClick(list.GetSafeHwnd(), rc.left + 8, rc.CenterPoint().y, VP_BUTTON_RIGHT);
    VpPumpUntilFn([] { return s_nResult != -1; }, 2000);
    return s_nResult == 1;
}

} // namespace vimbra::test
