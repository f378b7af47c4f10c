#include "app/VimbraDlg.h"

#include "app/VimbraApp.h"
#include "res/Texts.h"

namespace {

// The status strip along the bottom of the client area, under the button bar.
constexpr int kStatusStripHeight = 18;

} // namespace

CVimbraDlg::CVimbraDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_hIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME)), m_iFileLength(0),
      m_iSpeed(0), m_nState(STATE_CLOSED), m_bSound(FALSE), m_pDecoder(nullptr),
      m_PlayList(nullptr), m_AdjustDlg(*this) {}

// The records are normally freed when the window is destroyed; a window that was never
// created (or whose destruction did not run) must not leak them either.
CVimbraDlg::~CVimbraDlg() {
    FreeDecoders();
}

BEGIN_MESSAGE_MAP(CVimbraDlg, CDialog)
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_COMMAND(ID_FILE_EXIT, &CVimbraDlg::OnFileExit)
ON_COMMAND(ID_FILE_OPEN_MEDIA, &CVimbraDlg::OnFileOpen)
ON_COMMAND(ID_FILE_CLOSE_MEDIA, &CVimbraDlg::OnFileClose)
ON_COMMAND(ID_VIEW_PLAYLIST, &CVimbraDlg::OnViewPlayList)
ON_COMMAND(ID_VIEW_3X4, &CVimbraDlg::OnView3x4)
ON_COMMAND(ID_RECORDING_GOTO, &CVimbraDlg::OnRecordingGoTo)
ON_COMMAND(ID_RECORDING_INFO, &CVimbraDlg::OnRecordingInfo)
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_PLAY_END, &CVimbraDlg::OnPlayEnd)
ON_MESSAGE(WM_PLAY_ERROR, &CVimbraDlg::OnPlayError)
ON_COMMAND(ID_BTN_PLAY, &CVimbraDlg::OnPlay)
ON_COMMAND(ID_BTN_PAUSE, &CVimbraDlg::OnPause)
ON_COMMAND(ID_BTN_STOP, &CVimbraDlg::OnStop)
ON_COMMAND(ID_BTN_SPEED_DOWN, &CVimbraDlg::OnSpeedDown)
ON_COMMAND(ID_BTN_SPEED_UP, &CVimbraDlg::OnSpeedUp)
ON_COMMAND(ID_BTN_STEP_BACK, &CVimbraDlg::OnStepBack)
ON_COMMAND(ID_BTN_STEP_FORWARD, &CVimbraDlg::OnStepForward)
ON_COMMAND(ID_BTN_SOUND, &CVimbraDlg::OnSound)
ON_COMMAND(ID_BTN_SAVE_FRAME, &CVimbraDlg::OnSaveFrame)
ON_COMMAND(ID_BTN_PRINT_FRAME, &CVimbraDlg::OnPrintFrame)
ON_WM_TIMER()
ON_WM_HSCROLL()
ON_WM_DRAWITEM()
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_MOUSELEAVE, &CVimbraDlg::OnMouseLeave)
ON_COMMAND(ID_IMAGE_ZOOM_IN, &CVimbraDlg::OnImageZoomIn)
ON_COMMAND(ID_IMAGE_ZOOM_OUT, &CVimbraDlg::OnImageZoomOut)
ON_COMMAND(ID_IMAGE_ZOOM_WHOLE, &CVimbraDlg::OnImageZoomWhole)
ON_COMMAND(ID_IMAGE_ZOOM_EXACT, &CVimbraDlg::OnImageZoomExact)
ON_COMMAND(ID_IMAGE_ZOOM_SMOOTH, &CVimbraDlg::OnImageZoomSmooth)
ON_COMMAND(ID_IMAGE_ADJUST, &CVimbraDlg::OnImageAdjust)
ON_COMMAND(ID_IMAGE_DEINTERLACE, &CVimbraDlg::OnImageDeinterlace)
ON_COMMAND(ID_IMAGE_NEXT_FRAME, &CVimbraDlg::OnImageNextFrame)
ON_COMMAND(ID_IMAGE_PREV_FRAME, &CVimbraDlg::OnImagePrevFrame)
ON_WM_MOUSEWHEEL()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

void CVimbraDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SLIDER, m_Slider);
    DDX_Control(pDX, IDC_VIDEO, m_Video);
}

BOOL CVimbraDlg::OnInitDialog() {
    // The template's controls exist and are bound from here on.
    CDialog::OnInitDialog();

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    SetWindowText(ResText(IDS_APP_TITLE));

    // The picture is drawn by the decoder library: its repaints are asked of this window
    // (WM_DRAWITEM), which hands them on.
    m_Video.ModifyStyle(0, SS_OWNERDRAW);

    // Placed by the layout; until then their rectangles are empty.
    m_TimeLabel.Create(this, CRect(0, 0, 0, 0));
    m_StateLabel.Create(this, CRect(0, 0, 0, 0));
    m_SpeedLabel.Create(this, CRect(0, 0, 0, 0));
    m_ClockLabel.Create(this, CRect(0, 0, 0, 0));
    m_ScaleLabel.Create(this, CRect(0, 0, 0, 0));
    // The button bar's tooltip control keeps one tool per button: the clock has its own.
    m_ClockTip.Create(this);

    // The pane starts hidden; it is shown once it is known to be wanted.
    m_PlayList.Create(IDD_PLAYLIST, this);

    ReadSettings();
    m_Options.Load();

    m_XSplitter.CreateFromControl(this, IDC_SPLITTER);
    m_XSplitter.SetMinSizes(100, 50);
    if (m_PlayList.m_bShowPlayList) {
        m_XSplitter.ShowWindow(SW_SHOW);
        m_PlayList.ShowWindow(SW_SHOW);
    } else {
        m_XSplitter.ShowWindow(SW_HIDE);
    }
    // No panes yet: this only invalidates the window.
    m_XSplitter.RecalcPanes();
    m_XSplitter.AddLeftPane(&m_Video);
    m_XSplitter.AddRightPane(&m_PlayList);

    CreateButtons();
    // Size changes until here placed nothing: the layout waits for the button bar.
    LayoutControls();

    LoadDecoders();
    ReadViewOptions();
    OpenCommandLineFile();

    return TRUE;
}

void CVimbraDlg::OpenCommandLineFile() {
    const CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr || pApp->m_lpCmdLine == nullptr || pApp->m_lpCmdLine[0] == '\0')
        return;
    // The whole command line is one path; blanks in it need no quoting, but a quoted one is
    // unquoted. A lone opening quote stays part of the path.
    CString stPath = pApp->m_lpCmdLine;
    const int nLength = stPath.GetLength();
    if (nLength >= 2 && stPath[0] == '"' && stPath[nLength - 1] == '"')
        stPath = stPath.Mid(1, nLength - 2);
    // A shell hands over the path as typed; start-up has since made the program's folder
    // current, so a relative one is taken from where the program was started.
    stPath = ResolvePathFrom(theApp.m_stStartFolder, stPath);

    // A file the playlist refuses is passed over without a word.
    if (!m_PlayList.AddFile(stPath, TRUE))
        return;
    // Nothing is open yet: there is nothing to close first.
    PlayMediaFile(stPath, *this, FALSE);
}

void CVimbraDlg::OnPaint() {
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

        const int cxIcon = GetSystemMetrics(SM_CXICON);
        const int cyIcon = GetSystemMetrics(SM_CYICON);
        CRect rect;
        GetClientRect(&rect);
        const int x = (rect.Width() - cxIcon + 1) / 2;
        const int y = (rect.Height() - cyIcon + 1) / 2;
        dc.DrawIcon(x, y, m_hIcon);
    } else {
        CDialog::OnPaint();
    }

    CRect rcStrip;
    GetClientRect(&rcStrip);
    rcStrip.top = rcStrip.bottom - kStatusStripHeight;
    {
        CClientDC dc(this);
        dc.FillSolidRect(&rcStrip, RGB(0, 0, 0));
    }
    m_TimeLabel.Draw();
    m_StateLabel.Draw();
    m_SpeedLabel.Draw();
    m_ClockLabel.Draw();
    m_ScaleLabel.Draw();
}

void CVimbraDlg::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    LayoutControls();
}

HCURSOR CVimbraDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

void CVimbraDlg::OnDestroy() {
    CDialog::OnDestroy();
    if (::IsWindow(m_AdjustDlg.GetSafeHwnd()))
        m_AdjustDlg.DestroyWindow();
    if (m_nState != STATE_CLOSED)
        CloseMediaFile();
    DeleteButtonImages();
    FreeDecoders();
    WriteSettings();
}

void CVimbraDlg::OnFileExit() {
    EndDialog(0);
}

// The libraries themselves stay loaded until the process ends: a library may still
// have posted messages or threads winding down that refer to its code.
void CVimbraDlg::FreeDecoders() {
    for (INT_PTR i = 0; i < m_Decoders.GetSize(); ++i)
        delete static_cast<DecoderLibrary*>(m_Decoders[i]);
    m_Decoders.RemoveAll();
    m_OptionalEntries.clear();
    m_pDecoder = nullptr;
}
