// The readout: from 4x on, the recording pixel under the pointer and its colour, as the open
// file's library reads them from the picture it shows (DLL_ReadPixel, by the conversion of
// "Сохранить кадр"), in a tooltip that follows the pointer over the picture.
#include "app/VimbraDlg.h"

#include "res/Texts.h"

namespace {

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

void CVimbraDlg::ShowReadout(const CString& stText, CPoint) {
    m_stReadout = stText;
}
