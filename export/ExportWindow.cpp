// The export items of the "Запись" popup in the main window: the in and out marks at the
// picture shown, their times in the items and as the slider's selection, the items' states
// and the keys.
#include "app/VimbraDlg.h"

#include "export/ExportText.h"
#include "res/Texts.h"

#include <string>

namespace {

bool HeldDown(int nVirtKey) {
    return (GetKeyState(nVirtKey) & 0x8000) != 0;
}

// "&Начало фрагмента: 00:01:05.120\t[" once set, the plain item before.
std::string MarkItemText(UINT nTextID, const std::optional<int32_t>& iMarkMs, char chKey) {
    std::string st = ResText(nTextID);
    if (iMarkMs)
        st += ": " + FormatPosition(*iMarkMs);
    st += '\t';
    st += chKey;
    return st;
}

} // namespace

void CVimbraDlg::SetMark(BOOL bOut) {
    if (m_nState == STATE_CLOSED || m_pDecoder == nullptr)
        return;
    DecoderTagBlock block{0, 1};
    const int32_t iMs = CallEntry(*m_pDecoder, &DecoderLibrary::DLL_GetPlayedFileTime, block);
    if (iMs < 0)
        return;
    if (bOut) {
        m_iMarkOutMs = iMs;
        if (m_iMarkInMs && *m_iMarkInMs > iMs)
            m_iMarkInMs.reset();
    } else {
        m_iMarkInMs = iMs;
        if (m_iMarkOutMs && *m_iMarkOutMs < iMs)
            m_iMarkOutMs.reset();
    }
    ShowMarks();
}

void CVimbraDlg::ForgetMarks() {
    m_iMarkInMs.reset();
    m_iMarkOutMs.reset();
    ShowMarks();
}

void CVimbraDlg::ShowMarks() {
    if (!::IsWindow(m_Slider.GetSafeHwnd()))
        return;
    if (!m_iMarkInMs && !m_iMarkOutMs) {
        m_Slider.ClearSel(TRUE);
        return;
    }
    // The slider counts seconds; a span within one second still shows as a sliver.
    const int nFrom = m_iMarkInMs ? *m_iMarkInMs / 1000 : 0;
    const int nTo = m_iMarkOutMs ? (*m_iMarkOutMs + 999) / 1000 : m_iFileLength;
    m_Slider.SetSelection(nFrom, nTo);
}

void CVimbraDlg::InitExportItems(CMenu& menu) {
    const UINT nOpen = m_nState != STATE_CLOSED ? MF_ENABLED : MF_GRAYED;
    menu.ModifyMenu(ID_RECORDING_MARK_IN, MF_BYCOMMAND | MF_STRING | nOpen, ID_RECORDING_MARK_IN,
                    MarkItemText(IDS_MARK_IN, m_iMarkInMs, '[').c_str());
    menu.ModifyMenu(ID_RECORDING_MARK_OUT, MF_BYCOMMAND | MF_STRING | nOpen, ID_RECORDING_MARK_OUT,
                    MarkItemText(IDS_MARK_OUT, m_iMarkOutMs, ']').c_str());
    menu.EnableMenuItem(ID_RECORDING_EXPORT_FRAME,
                        MF_BYCOMMAND | (CanExportFrame() ? MF_ENABLED : MF_GRAYED));
    menu.EnableMenuItem(ID_RECORDING_EXPORT_CLIP,
                        MF_BYCOMMAND | (CanExportClip() ? MF_ENABLED : MF_GRAYED));
}

BOOL CVimbraDlg::HandleExportKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || HeldDown(VK_MENU) || HeldDown(VK_SHIFT))
        return FALSE;
    // The layer gives each key the virtual key of its place: on a Russian layout the keys
    // that type "х" and "ъ" are still `[` and `]`.
    const bool bControl = HeldDown(VK_CONTROL);
    switch (msg.wParam) {
    case 'E':
        if (!bControl)
            return FALSE;
        OnExportFrame();
        return TRUE;
    case VK_OEM_4:
        if (bControl)
            return FALSE;
        OnMarkIn();
        return TRUE;
    case VK_OEM_6:
        if (bControl)
            return FALSE;
        OnMarkOut();
        return TRUE;
    default:
        return FALSE;
    }
}

void CVimbraDlg::OnMarkIn() {
    SetMark(FALSE);
}

void CVimbraDlg::OnMarkOut() {
    SetMark(TRUE);
}
