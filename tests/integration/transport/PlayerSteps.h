// What the player tests share: driving the real main window as its buttons and slider do
// (commands, scroll codes, ticks), bringing it into a playback state, and reading back
// what a user sees (pressed buttons, label texts, whether the position timer runs) and
// what the fake libraries were asked (calls matched field by field).
#pragma once

#include "DecoderScenario.h"
#include "ModalRun.h"

#include <vp_test.h>

#include <ostream>
#include <string>
#include <vector>

namespace vimbra::test {

// A click on a button of the bar, as the bar reports it.
void Command(CVimbraDlg& dlg, UINT nID);
// The slider moved to iPos, reported with the scroll code.
void Scroll(CVimbraDlg& dlg, int iPos, UINT nCode);
// One tick of the position timer.
void Tick(CVimbraDlg& dlg);

// Whether timer 0 of the window runs (it is left as it was).
bool TimerRunning(CVimbraDlg& dlg);
// The buttons among play, pause and stop that show pressed.
std::vector<UINT> PressedTransport(CVimbraDlg& dlg);
bool ButtonEnabled(CVimbraDlg& dlg, UINT nID);
bool ButtonChecked(CVimbraDlg& dlg, UINT nID);
int ButtonImage(CVimbraDlg& dlg, UINT nID);

// Opens stPath through the window's own operation and, on success, plays it as every
// caller of the opening does.
bool OpenAndPlay(CVimbraDlg& dlg, const std::string& stPath);

enum class PlayState { Closed, Stopped, Playing, Paused };
const char* SetupName(PlayState setup);
void PrintTo(PlayState state, std::ostream* os);
// Brings the window into the state: Closed opens nothing; the others open stPath, play,
// and pause or stop as needed.
void Reach(CVimbraDlg& dlg, PlayState setup, const std::string& stPath);

// The window's title.
std::string Title(CWnd& wnd);
// The paths the fake libraries were asked to open, in order.
std::vector<std::string> Opened(const DecoderScenario& scenario);

// The message boxes shown, answered with OK, while the object lives.
struct MessageBoxSeen {
    int nShown = 0;
    std::string stText, stCaption;
    UINT nType = 0;
    HWND hOwner = nullptr;
};
int AnswerMessageBox(const VP_MSGBOXREQUEST* pRequest, void* pContext);
class MessageBoxes {
public:
    explicit MessageBoxes(MessageBoxSeen& seen) {
        VpSetMessageBoxResponder(&AnswerMessageBox, &seen);
    }
    ~MessageBoxes() { VpSetMessageBoxResponder(nullptr, nullptr); }
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;
};

// Expected calls as "Entry field=value ...": each call must have the entry point and every
// field given; fields not given are not compared. "$video" stands for the video window.
void ExpectCalls(const std::vector<FakeCall>& calls, const std::vector<std::string>& expected,
                 HWND hVideo);

} // namespace vimbra::test
