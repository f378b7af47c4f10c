// The player's state machine: the transport operations and the button bar's command
// handlers, each acting only in the states where its command makes sense.
#include "app/VimbraDlg.h"
#include "transport/StatusText.h"
#include "res/Texts.h"

namespace {

// Image 9 of the strip is the loudspeaker, 10 the crossed-out one.
constexpr int kImageSoundOn = 9;
constexpr int kImageSoundOff = 10;

} // namespace

void CVimbraDlg::DoPlay() {
    PlayBlock play{1.0f, m_Video.GetSafeHwnd(), {0, 1}};
    CallEntry(*m_pDecoder, &DecoderLibrary::Play, play);
    m_nState = STATE_PLAYING;
    CheckButton(ID_BTN_PLAY, TRUE);
    CheckButton(ID_BTN_PAUSE, FALSE);
    CheckButton(ID_BTN_STOP, FALSE);
    SetTimer(kPositionTimer, kPositionPeriodMs);
    ApplySpeed();
    m_StateLabel.SetText(ResText(IDS_STATE_PLAYING), TRUE);
}

// Every Play starts at normal speed, so the stored step is replayed one step at a time.
void CVimbraDlg::ApplySpeed() {
    for (int n = m_iSpeed; n != 0;) {
        DecoderTagBlock block{0, 1};
        if (n > 0) {
            --n;
            CallEntry(*m_pDecoder, &DecoderLibrary::Speedup, block);
        } else {
            ++n;
            CallEntry(*m_pDecoder, &DecoderLibrary::Speeddown, block);
        }
    }
}

void CVimbraDlg::DoPause() {
    PauseBlock pause{{0, 1}, {1, {}}};
    CallEntry(*m_pDecoder, &DecoderLibrary::Pause, pause);
    m_nState = STATE_PAUSED;
    CheckButton(ID_BTN_PAUSE, TRUE);
    CheckButton(ID_BTN_PLAY, FALSE);
    CheckButton(ID_BTN_STOP, FALSE);
    KillTimer(kPositionTimer);
    m_StateLabel.SetText(ResText(IDS_STATE_PAUSED), TRUE);
}

void CVimbraDlg::DoStop() {
    DecoderTagBlock block{0, 1};
    CallEntry(*m_pDecoder, &DecoderLibrary::Stop, block);
    m_nState = STATE_STOPPED;
    CheckButton(ID_BTN_STOP, TRUE);
    CheckButton(ID_BTN_PLAY, FALSE);
    CheckButton(ID_BTN_PAUSE, FALSE);
    m_Slider.SetPos(0);
    KillTimer(kPositionTimer);
    ShowTime(0);
    m_StateLabel.SetText(ResText(IDS_STATE_STOPPED), TRUE);
    FollowPlayedTime();
}

// One second of the slider back; the library's own StepBack is never called.
void CVimbraDlg::DoStepBack() {
    int iPos = m_Slider.GetPos();
    if (iPos == 0)
        return;
    --iPos;
    m_Slider.SetPos(iPos);
    SetPlayedTimeBlock seek{{0, 1}, iPos * 1000};
    CallEntry(*m_pDecoder, &DecoderLibrary::DLL_SetPlayedFileTime, seek);
    ShowTime(iPos);
    FollowPlayedTime();
}

void CVimbraDlg::DoStepForward() {
    DecoderTagBlock block{0, 1};
    CallEntry(*m_pDecoder, &DecoderLibrary::StepForward, block);
    const int32_t iMs = CallEntry(*m_pDecoder, &DecoderLibrary::DLL_GetPlayedFileTime, block);
    m_Slider.SetPos(iMs / 1000);
    ShowTime(iMs / 1000);
    // The step's own question already told the new picture's time.
    ShowRecordingClock(iMs);
}

void CVimbraDlg::DoSpeedDown() {
    if (m_iSpeed == -4)
        return;
    --m_iSpeed;
    DecoderTagBlock block{0, 1};
    CallEntry(*m_pDecoder, &DecoderLibrary::Speeddown, block);
    ShowSpeed();
    FollowPlayedTime();
}

void CVimbraDlg::DoSpeedUp() {
    if (m_iSpeed == 4)
        return;
    ++m_iSpeed;
    DecoderTagBlock block{0, 1};
    CallEntry(*m_pDecoder, &DecoderLibrary::Speedup, block);
    ShowSpeed();
    FollowPlayedTime();
}

void CVimbraDlg::EnableSound(BOOL bOn) {
    if (m_pDecoder == nullptr)
        return;
    EnableAudioBlock audio{{static_cast<uint8_t>(bOn ? 1 : 0), {}}, {0, 1}, {1, {}}};
    CallEntry(*m_pDecoder, &DecoderLibrary::EnableAudio, audio);
}

void CVimbraDlg::ShowSpeed() {
    m_SpeedLabel.SetText(SpeedText(m_iSpeed), TRUE);
}

void CVimbraDlg::OnPlay() {
    if (m_nState == STATE_PAUSED || m_nState == STATE_STOPPED)
        DoPlay();
}

void CVimbraDlg::OnPause() {
    if (m_nState == STATE_PLAYING) {
        DoPause();
        // The picture held is up to a tick later than the clock shows.
        FollowPlayedTime();
    }
}

void CVimbraDlg::OnStop() {
    if (m_nState == STATE_PLAYING || m_nState == STATE_PAUSED) {
        DoStop();
        Invalidate(TRUE);
    }
}

void CVimbraDlg::OnSpeedDown() {
    if (m_nState == STATE_PLAYING || m_nState == STATE_PAUSED)
        DoSpeedDown();
}

void CVimbraDlg::OnSpeedUp() {
    if (m_nState == STATE_PLAYING || m_nState == STATE_PAUSED)
        DoSpeedUp();
}

void CVimbraDlg::OnStepBack() {
    if (m_nState != STATE_PLAYING && m_nState != STATE_PAUSED)
        return;
    if (m_nState == STATE_PLAYING)
        DoPause();
    DoStepBack();
}

void CVimbraDlg::OnStepForward() {
    if (m_nState != STATE_PLAYING && m_nState != STATE_PAUSED)
        return;
    if (m_nState == STATE_PLAYING)
        DoPause();
    DoStepForward();
}

void CVimbraDlg::OnSound() {
    if (m_nState == STATE_CLOSED || m_pDecoder->EnableAudio == nullptr)
        return;
    m_bSound = !m_bSound;
    SetButtonImage(ID_BTN_SOUND, m_bSound ? kImageSoundOn : kImageSoundOff);
    // Pressed while the sound is off.
    CheckButton(ID_BTN_SOUND, !m_bSound);
    EnableSound(m_bSound);
}
