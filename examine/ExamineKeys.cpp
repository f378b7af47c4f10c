// The main window's own keys, taken before its controls see them: `,` and `.` one picture
// back and forward, Space play and pause, `+` `-` `0` the zoom. By the key's place, so that
// they work whatever the keyboard layout types there; the keypad's do the same.
#include "app/VimbraDlg.h"

namespace {

bool HeldDown(int nVirtKey) {
    return (GetKeyState(nVirtKey) & 0x8000) != 0;
}

} // namespace

BOOL CVimbraDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && TakeKey(static_cast<UINT>(pMsg->wParam), pMsg->hwnd))
        return TRUE;
    // Ctrl+G (recording/GoToWindow.cpp).
    if (HandleRecordingKey(*pMsg))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

// The keys with Ctrl or Alt held are left to the menus and their accelerators.
BOOL CVimbraDlg::TakeKey(UINT nKey, HWND hFrom) {
    if (HeldDown(VK_CONTROL) || HeldDown(VK_MENU))
        return FALSE;
    switch (nKey) {
    case VK_OEM_COMMA:
        OnImagePrevFrame();
        return TRUE;
    case VK_OEM_PERIOD:
    case VK_DECIMAL:
        OnImageNextFrame();
        return TRUE;
    case VK_OEM_PLUS:
    case VK_ADD:
        OnImageZoomIn();
        return TRUE;
    case VK_OEM_MINUS:
    case VK_SUBTRACT:
        OnImageZoomOut();
        return TRUE;
    case '0':
    case VK_NUMPAD0:
        OnImageZoomWhole();
        return TRUE;
    case VK_SPACE: {
        // In the playlist Space keeps its list meaning.
        const HWND hList = m_PlayList.GetSafeHwnd();
        if (hList != nullptr && (hFrom == hList || ::IsChild(hList, hFrom)))
            return FALSE;
        if (m_nState == STATE_PLAYING)
            OnPause();
        else if (m_nState == STATE_PAUSED || m_nState == STATE_STOPPED)
            OnPlay();
        return m_nState != STATE_CLOSED;
    }
    default:
        return FALSE;
    }
}
