// The readout: from 4x on, the recording pixel under the pointer and its colour, as the open
// file's library reads them from the picture it shows (DLL_ReadPixel, by the conversion of
// "Сохранить кадр"), in a tooltip that follows the pointer over the picture.
#include "app/VimbraDlg.h"

#include "res/Texts.h"

namespace {

// The readout's tool in its own tooltip control.
constexpr UINT_PTR kReadoutToolId = 1;

// Below and right of the pointer, clear of its arrow.
constexpr int kReadoutOffsetX = 16;
constexpr int kReadoutOffsetY = 20;

} // namespace

// No trace line: this runs at every move of the mouse.
CString CVimbraDlg::ReadoutAt(CPoint ptMain) const {
    CString stText;
    ZoomPoint ptVideo;
    const CSize size = VideoClientSize();
    if (m_nState == STATE_CLOSED || m_pDecoder == nullptr ||
        m_Zoom.ScaleFor(size.cx, size.cy) < kReadoutScale || !VideoPointOf(ptMain, ptVideo))
        return stText;
    const OptionalEntryPoints* pEntries = OptionalEntriesOf(m_pDecoder);
    if (pEntries == nullptr || pEntries->DLL_ReadPixel == nullptr)
        return stText;
    PixelReadBlock block{};
    block.tag = {0, 1};
    block.ptWindow = {static_cast<LONG>(ptVideo.x), static_cast<LONG>(ptVideo.y)};
    if (pEntries->DLL_ReadPixel(&block) == DECODER_OK && block.bInside)
        stText.Format(ResText(IDS_READOUT), static_cast<int>(block.nX), static_cast<int>(block.nY),
                      block.bRed, block.bGreen, block.bBlue);
    return stText;
}

void CVimbraDlg::UpdateReadout(CPoint ptMain) {
    const CString stText = ReadoutAt(ptMain);
    CPoint ptScreen = ptMain;
    ClientToScreen(&ptScreen);
    ShowReadout(stText, CPoint(ptScreen.x + kReadoutOffsetX, ptScreen.y + kReadoutOffsetY));
}

// The pointer's place now: after a zoom the pixel under it is another.
void CVimbraDlg::UpdateReadoutAtPointer() {
    CPoint pt;
    if (!::GetCursorPos(&pt))
        return;
    ScreenToClient(&pt);
    UpdateReadout(pt);
}

// The readout's one tool, tracked: shown only where the program puts it, and kept whole on
// the screen near its edges.
TOOLINFOA CVimbraDlg::ReadoutTool(LPCSTR pszText) const {
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_TRACK;
    tool.hwnd = GetSafeHwnd();
    tool.uId = kReadoutToolId;
    tool.lpszText = const_cast<LPSTR>(pszText);
    return tool;
}

void CVimbraDlg::CreateReadoutTip() {
    if (!m_ReadoutTip.Create(this))
        return;
    TOOLINFOA tool = ReadoutTool("");
    m_ReadoutTip.SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void CVimbraDlg::ShowReadout(const CString& stText, CPoint ptScreen) {
    const bool bWasShown = !m_stReadout.IsEmpty();
    m_stReadout = stText;
    if (!::IsWindow(m_ReadoutTip.GetSafeHwnd()))
        return;
    TOOLINFOA tool = ReadoutTool(m_stReadout.GetString());
    if (m_stReadout.IsEmpty()) {
        if (bWasShown)
            m_ReadoutTip.SendMessage(TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
        return;
    }
    m_ReadoutTip.SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    m_ReadoutTip.SendMessage(TTM_TRACKPOSITION, 0, MAKELPARAM(ptScreen.x, ptScreen.y));
    if (!bWasShown)
        m_ReadoutTip.SendMessage(TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}
