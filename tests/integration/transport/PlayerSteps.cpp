/*
 * Drives the player window with the messages its own controls would send and reads the outcome
 * back from its widgets, so tests run the window's real handlers. SendMessage returns only after
 * the handler has finished, so results can be checked on the next line. Reach combines OpenAndPlay
 * and Command to set up a starting state. Tests then usually clear the recorded calls, act once
 * and pass what the fake libraries recorded to ExpectCalls.
 */
#include "PlayerSteps.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vimbra::test {

void Command(CVimbraDlg& dlg, UINT nID) {
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
}

// The thumb is placed before the message goes out because a real trackbar has already moved when
// it notifies its parent. The position in the message keeps only 16 bits, while the control holds
// the full value.
void Scroll(CVimbraDlg& dlg, int iPos, UINT nCode) {
    dlg.m_Slider.SetPos(iPos);
    dlg.SendMessage(WM_HSCROLL, MAKEWPARAM(nCode, iPos),
                    reinterpret_cast<LPARAM>(dlg.m_Slider.GetSafeHwnd()));
}

void Tick(CVimbraDlg& dlg) {
    dlg.SendMessage(WM_TIMER, 0, 0);
}

bool TimerRunning(CVimbraDlg& dlg) {
    // KillTimer succeeds only if the timer exists, which makes it the probe. A running timer is
    // therefore set again, and its 500 ms countdown starts anew.
    if (!KillTimer(dlg.GetSafeHwnd(), 0))
        return false;
    SetTimer(dlg.GetSafeHwnd(), 0, 500, nullptr);
    return true;
}

std::vector<UINT> PressedTransport(CVimbraDlg& dlg) {
    std::vector<UINT> pressed;
    for (UINT nID : {ID_BTN_PLAY, ID_BTN_PAUSE, ID_BTN_STOP})
        if (ButtonChecked(dlg, nID))
            pressed.push_back(nID);
    return pressed;
}

bool ButtonEnabled(CVimbraDlg& dlg, UINT nID) {
    return dlg.m_ToolBar.GetToolBarCtrl().IsButtonEnabled(static_cast<int>(nID)) != FALSE;
}

bool ButtonChecked(CVimbraDlg& dlg, UINT nID) {
    return dlg.m_ToolBar.GetToolBarCtrl().IsButtonChecked(static_cast<int>(nID)) != FALSE;
}

int ButtonImage(CVimbraDlg& dlg, UINT nID) {
    TBBUTTONINFO info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_IMAGE;
    if (dlg.m_ToolBar.GetToolBarCtrl().GetButtonInfo(static_cast<int>(nID), &info) < 0)
        return -1;
    return info.iImage;
}

bool OpenAndPlay(CVimbraDlg& dlg, const std::string& stPath) {
    if (!dlg.OpenMediaFile(stPath.c_str()))
        return false;
    dlg.DoPlay();
    return true;
}

const char* SetupName(PlayState setup) {
    switch (setup) {
    case PlayState::Closed:
        return "Closed";
    case PlayState::Stopped:
        return "Stopped";
    case PlayState::Playing:
        return "Playing";
    case PlayState::Paused:
        return "Paused";
    }
    return "?";
}

void PrintTo(PlayState state, std::ostream* os) {
    *os << SetupName(state);
}

// Paused and Stopped are both reached through playing. A failed ASSERT_TRUE here returns only from
// this function, not from the test that called it.
void Reach(CVimbraDlg& dlg, PlayState setup, const std::string& stPath) {
    if (setup == PlayState::Closed)
        return;
    ASSERT_TRUE(OpenAndPlay(dlg, stPath));
    if (setup == PlayState::Paused)
        Command(dlg, ID_BTN_PAUSE);
    if (setup == PlayState::Stopped)
        Command(dlg, ID_BTN_STOP);
}

void ExpectCalls(const std::vector<FakeCall>& calls, const std::vector<std::string>& expected,
                 HWND hVideo) {
    std::vector<std::string> names = FakeCallNames(calls);
    std::vector<std::string> expectedNames;
    // The entry point is the text up to the first space. Without a space, as in "FileClose", find
    // gives npos and substr keeps the whole string.
    for (const std::string& st : expected)
        expectedNames.push_back(st.substr(0, st.find(' ')));
    // Comparing the names first also proves the two lists equally long, so calls[i] below stays in
    // range.
    ASSERT_EQ(names, expectedNames);
    for (size_t i = 0; i < expected.size(); ++i) {
        std::istringstream in(expected[i]);
        std::string stField;
        in >> stField; // the entry point
        // Fields are split at whitespace, so a value cannot contain a space: "tag=0,1" is one
        // field, with the name "tag" and the value "0,1".
        while (in >> stField) {
            const size_t nEq = stField.find('=');
            const std::string stName = stField.substr(0, nEq);
            std::string stValue = stField.substr(nEq + 1);
            if (stValue == "$video")
                stValue = FormatHandle(hVideo);
            EXPECT_EQ(calls[i][stName], stValue) << expected[i] << ": " << stName;
        }
    }
}

std::string Title(CWnd& wnd) {
    CString st;
    wnd.GetWindowText(st);
    return st.str();
}

std::vector<std::string> Opened(const DecoderScenario& scenario) {
    std::vector<std::string> paths;
    for (const FakeCall& call : scenario.Calls())
        if (call.stEntry == "FileOpen")
            paths.push_back(call["path"]);
    return paths;
}

int AnswerMessageBox(const VP_MSGBOXREQUEST* pRequest, void* pContext) {
    auto* pSeen = static_cast<MessageBoxSeen*>(pContext);
    ++pSeen->nShown;
    // A null text or caption is recorded as empty, since a std::string cannot be assigned from a
    // null pointer. The fields describe the latest box, while nShown counts them all.
    pSeen->stText = pRequest->text ? pRequest->text : "";
    pSeen->stCaption = pRequest->caption ? pRequest->caption : "";
    pSeen->nType = pRequest->type;
    pSeen->hOwner = pRequest->owner;
    return IDOK;
}

} // namespace vimbra::test
