// The position timer and the slider: twice a second while playing the played time moves
// the slider and the clock; moving the slider seeks.
#include "app/VimbraDlg.h"
#include "transport/StatusText.h"

void CVimbraDlg::ShowTime(int iSeconds) {
    m_TimeLabel.SetText(FormatClock(iSeconds) + "/" + m_stFileLength, TRUE);
}

void CVimbraDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kPositionTimer) {
        // A tick queued before a pause or stop finds playback no longer running.
        if (m_nState != STATE_PLAYING) {
            KillTimer(kPositionTimer);
        } else {
            // Not through CallEntry: twice a second, its trace would bury every other line.
            int32_t iMs = 0;
            if (m_pDecoder->DLL_GetPlayedFileTime != nullptr) {
                DecoderTagBlock block{0, 1};
                iMs = m_pDecoder->DLL_GetPlayedFileTime(&block);
            }
            m_Slider.SetPos(iMs / 1000);
            ShowTime(iMs / 1000);
            ShowRecordingClock(iMs);
        }
    }
    CDialog::OnTimer(nIDEvent);
}

// Every code but the end of scrolling seeks, once per message, from the mouse or the keys.
void CVimbraDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    if (nSBCode != SB_ENDSCROLL && m_nState != STATE_CLOSED && m_nState != STATE_STOPPED) {
        KillTimer(kPositionTimer);
        // The control's own position: the message's carries only 16 bits.
        const int iPos = m_Slider.GetPos();
        SetPlayedTimeBlock seek{{0, 1}, iPos * 1000};
        CallEntry(*m_pDecoder, &DecoderLibrary::DLL_SetPlayedFileTime, seek);
        if (m_nState == STATE_PLAYING)
            SetTimer(kPositionTimer, kPositionPeriodMs);
        ShowTime(iPos);
        FollowPlayedTime();
    }
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}
