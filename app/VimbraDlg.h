// The main window: one modal dialog (template 102) holding the picture, the playlist pane,
// the slider, the button bar and the status texts. It owns every other object of the
// program and the decoder library records. Run by CVimbraApp; its members are defined by
// the folders of the subsystems (decoder/: binding, opening and closing; transport/: the
// player's commands; video/, playlist/, splitter/: their windows).
#pragma once

#include "afx.h"
#include "decoder/DecoderLibrary.h"
#include "decoder/OptionalEntryPoints.h"
#include "examine/AdjustDlg.h"
#include "examine/ZoomView.h"
#include "options/OptionsFile.h"
#include "playlist/PlayListDlg.h"
#include "recording/GoToPlace.h"
#include "recording/ProbeCache.h"
#include "recording/RecordingClock.h"
#include "res/resource.h"
#include "splitter/XYSplitterWnd.h"
#include "transport/TextLabel.h"
#include "video/VideoStatic.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Playback state m_nState.
enum {
    STATE_CLOSED = 0, // no file open
    STATE_PLAYING = 1,
    STATE_PAUSED = 2,
    STATE_STOPPED = 3, // also right after a file opens
};

// Timer 0 of the main window: the only timer, running exactly while playback runs; each tick
// polls the played time.
constexpr UINT_PTR kPositionTimer = 0;
constexpr UINT kPositionPeriodMs = 500;

class CVimbraDlg : public CDialog {
public:
    enum { IDD = IDD_VIMBRA_DIALOG };

    explicit CVimbraDlg(CWnd* pParent = nullptr);
    ~CVimbraDlg() override;

    HICON m_hIcon;
    int m_iFileLength;      // seconds
    CString m_stFileLength; // "%.2d:%.2d:%.2d"
    int m_iSpeed;           // -4..+4, 0 normal
    CString m_stFilter;     // open-dialog filter, NULs counted in its length
    CPtrArray m_Decoders;   // DecoderLibrary*, owned, in table order
    int m_nState;
    BOOL m_bSound;
    DecoderLibrary* m_pDecoder; // record of the open file, one of m_Decoders
    CPlayListDlg m_PlayList;
    CToolBar m_ToolBar;
    CToolTipCtrl m_ToolTip;
    CSliderCtrl m_Slider;
    CVideoStatic m_Video;
    CTextLabel m_TimeLabel;
    CTextLabel m_StateLabel;
    CTextLabel m_SpeedLabel;
    CXSplitterWnd m_XSplitter;

    // Beyond the above: the settings file beside Settings.dat, the libraries' optional entry
    // points (one per record of m_Decoders, in its order), and the open recording's own clock
    // with its label in the status strip and a tooltip control of its own.
    COptionsFile m_Options;
    std::vector<OptionalEntryPoints> m_OptionalEntries;
    CRecordingClock m_RecordingClock;
    CTextLabel m_ClockLabel;
    CToolTipCtrl m_ClockTip;

    // Examining the picture (examine/): the zoomed view, the deinterlacing choice and the
    // adjustments (brightness, contrast, saturation, gamma; each -100..100, 0 neutral, every
    // start neutral), and the scale label right of the clock's in the status strip, which
    // also marks a view that is not the recording's own.
    CZoomView m_Zoom;
    BOOL m_bDeinterlace = TRUE;
    int m_aiAdjust[4] = {0, 0, 0, 0};
    CTextLabel m_ScaleLabel;
    CAdjustDlg m_AdjustDlg;

    // Loads and binds the libraries of the decoder table and builds m_stFilter
    // (decoder/DecoderLoading.cpp).
    void LoadDecoders();

    // Opening and closing one recording (decoder/MediaFile.cpp). OpenMediaFile expects no
    // file open and shows nothing; its callers close first and start playback after.
    BOOL OpenMediaFile(const CString& stPath);
    void CloseMediaFile();
    // What every caller that plays a path does: closes the open file (when bCloseFirst), opens
    // stPath and then runs fnBeforePlay, DoPlay and fnAfterPlay; a file that does not open is
    // reported by wndBoxOwner, the window the user started the open in, and nothing of the
    // caller's steps runs. TRUE when the file plays.
    BOOL PlayMediaFile(const CString& stPath, CWnd& wndBoxOwner, BOOL bCloseFirst,
                       const std::function<void()>& fnBeforePlay = {},
                       const std::function<void()>& fnAfterPlay = {});

    // The player's state machine (transport/Transport.cpp). Each drives the open file's
    // library, m_nState, the pressed buttons, the state label and timer 0.
    void DoPlay();
    void ApplySpeed();
    void DoPause();
    void DoStop();
    void DoStepBack();
    void DoStepForward();
    void DoSpeedDown();
    void DoSpeedUp();
    void EnableSound(BOOL bOn);
    void ShowSpeed();

    // The clock text "position/length" in the time label (transport/Position.cpp).
    void ShowTime(int iSeconds);

    // The recording's clock (recording/ClockWindow.cpp). LearnRecordingStart asks the open
    // file's library what it holds (its one new call at open, where it has the entry point)
    // and reads the file's name; ShowRecordingClock shows the clock for a played time;
    // FollowPlayedTime reads the played time once more after a command that moved the
    // picture, only while the clock is known. ForgetRecordingClock empties the label.
    void LearnRecordingStart(const CString& stPath);
    void ForgetRecordingClock();
    void ShowRecordingClock(int32_t iPlayedMs);
    void FollowPlayedTime();
    // Sets a recordings folder's (a canonical absolute path) correction and zone, writes the
    // settings file and, when it is the open recording's folder, applies them at once. FALSE
    // when the file could not be written (the change holds for this run).
    BOOL SetFolderClock(const std::string& stFolder, const FolderClock& clock);
    const OptionalEntryPoints* OptionalEntriesOf(const DecoderLibrary* pLib) const;
    // Sets a recording's start by hand (the first picture's shown time, ms since 1970 UTC),
    // or forgets it (nothing): kept for its path for this run, applied at once when it is the
    // open one. No correction applies to it.
    void SetManualStart(const CString& stPath, std::optional<int64_t> iStartUtcMs);
    // The open recording's folder, canonical; empty when none is open or it cannot be found.
    const std::string& GetClockFolder() const { return m_stClockFolder; }

    // Going to a time (recording/GoToWindow.cpp). GoToTypedTime finds what the user typed
    // across the playlist and lands there; a text it cannot read or a time that is no
    // picture is told in a box owned by wndBoxOwner. TRUE when it landed. LandAt seeks the
    // open recording exactly, as the slider does, and leaves it playing when it played,
    // paused otherwise.
    BOOL GoToTypedTime(const CString& stTyped, CWnd& wndBoxOwner);
    GoToPlace FindTimeInPlayList(const GoToTime& what);
    void LandAt(int64_t iPositionMs);
    // What the library of stPath reports of it without opening it for playback, cached;
    // nothing where it cannot tell.
    std::optional<MediaInfo> ProbeRecording(const CString& stPath);
    // The "Запись" popup's items: going to a time wants a recording open or listed, the
    // information an open one.
    void InitRecordingMenu(CMenu& menu);
    // Ctrl+G, by the key's place: TRUE when msg was it and went to the time.
    BOOL HandleRecordingKey(const MSG& msg);
    afx_msg void OnRecordingGoTo();
    afx_msg void OnRecordingInfo();

    // Examining the picture (examine/ExamineWindow.cpp). ReadViewOptions takes the modes from
    // the settings file at start-up and, with deinterlacing off, tells each loaded library so
    // (its one call there); StartExamining and StopExamining follow the open file; ApplyZoom
    // hands the view to the open file's library; SetAdjustments sets the adjustments in every
    // loaded library; ShowScale writes the scale label.
    void ReadViewOptions();
    void StartExamining();
    void StopExamining();
    void ApplyZoom();
    void SetAdjustments(const int aiValues[4]);
    BOOL IsAdjusted() const;
    // The open file's pictures are interlaced and its library shows them deinterlaced.
    BOOL IsShownDeinterlaced() const;
    void SetZoomMode(ZoomMode mode);
    // What the main window's mouse handler hands on: a move over its client area.
    void TrackPicturePointer(CPoint point);
    // The readout (examine/Readout.cpp): its text for a point of the main window's client
    // area, empty where none shows (below kReadoutScale, off the picture, no library answer);
    // shown or hidden by the pointer's moves and the zoom's changes.
    static constexpr double kReadoutScale = 4;
    CString ReadoutAt(CPoint ptMain) const;
    void UpdateReadout(CPoint ptMain);
    void UpdateReadoutAtPointer();
    void ShowReadout(const CString& stText, CPoint ptScreen);
    CString m_stReadout; // the text shown, empty while hidden
    CToolTipCtrl m_ReadoutTip;
    void ShowScale();
    CSize VideoClientSize() const;
    void DoStepToPrevious();

    afx_msg void OnImageZoomIn();
    afx_msg void OnImageZoomOut();
    afx_msg void OnImageZoomWhole();
    afx_msg void OnImageZoomExact();
    afx_msg void OnImageZoomSmooth();
    afx_msg void OnImageAdjust();
    afx_msg void OnImageDeinterlace();
    afx_msg void OnImageNextFrame();
    afx_msg void OnImagePrevFrame();
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);

    // The button bar and its tooltips (transport/ButtonBar.cpp).
    void CreateButtons();

    // Saving and printing the picture shown (video/FrameCapture.cpp).
    afx_msg void OnSaveFrame();
    afx_msg void OnPrintFrame();
    BOOL CanCaptureFrame() const;
    BOOL CaptureFrame(CString& stTemp);
    void PrintFrameFile(const CString& stBitmap);

    // Places every child window and status label from the client area's size (app/Layout.cpp).
    void LayoutControls();
    // Settings.dat (app/Settings.cpp): applied at initialisation, written at destruction.
    void ReadSettings();
    void WriteSettings();

    // View > Playlist, also the playlist's own "Закрыть": hides or shows the pane and the bar.
    afx_msg void OnViewPlayList();
    // View > 3x4 proportion: the picture keeps 4:3 inside the video window, or fills it.
    afx_msg void OnView3x4();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Enter must not close the player.
    void OnOK() override {}
    // The main window's own keys (examine/ExamineKeys.cpp).
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL TakeKey(UINT nKey, HWND hFrom);

    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnFileExit();
    afx_msg void OnFileOpen();
    afx_msg void OnFileClose();
    afx_msg LRESULT OnPlayEnd(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPlayError(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPlay();
    afx_msg void OnPause();
    afx_msg void OnStop();
    afx_msg void OnSpeedDown();
    afx_msg void OnSpeedUp();
    afx_msg void OnStepBack();
    afx_msg void OnStepForward();
    afx_msg void OnSound();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void FreeDecoders();
    // The recording named on the command line, opened and played at start-up.
    void OpenCommandLineFile();
    // The button bar's looks (transport/ButtonBar.cpp).
    void EnableButton(UINT nID, BOOL bEnable);
    void CheckButton(UINT nID, BOOL bCheck);
    void SetButtonImage(UINT nID, int iImage);
    void DeleteButtonImages();
    // The clock label's tool: its text after the clock changed, its place after the layout.
    void UpdateClockTip();
    void PlaceClockTip();
    void RelayToClockTip(UINT nMsg, WPARAM wParam, LPARAM lParam);

    // The picture's part under a point of the main window's client area, in the video
    // window's client coordinates; false outside it.
    bool VideoPointOf(CPoint ptMain, ZoomPoint& ptVideo) const;
    void InitImageMenu(CMenu* pPopupMenu);
    // A left-button drag over the zoomed picture (examine/ExamineWindow.cpp); the wheel's
    // part of a notch not yet turned into a step.
    BOOL m_bPanning = FALSE;
    CPoint m_ptPanStart;
    int m_nWheelRest = 0;

    std::string m_stClockFolder;   // the open recording's folder, canonical
    std::string m_stClockFileName; // and its name

public:
    // The open recording: its path, and what its library said of it at open (m_bOpenInfo).
    CString m_stOpenPath;
    MediaInfo m_OpenInfo{};
    BOOL m_bOpenInfo = FALSE;
    // Starts set by hand this run, by path: the first picture's shown time.
    std::map<std::string, int64_t> m_ManualStarts;
    CProbeCache m_ProbeCache;
};
