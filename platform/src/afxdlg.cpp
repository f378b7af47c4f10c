// CDialog over the dialog calls of the C API: templates, the modal loop, command routing, and
// data exchange.
#include "afximpl.h"
#include "internal.h"

// ---- data exchange ----
VP_API void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // UpdateData runs the exchange when the dialog opens and again on OK. A control object that
    // already has its window is skipped, so it is not subclassed twice.
    if (!pDX || !pDX->m_pDlgWnd || rControl.m_hWnd)
        return;
    HWND h = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, nIDC);
    if (h)
        rControl.SubclassWindow(h);
}

// ---- CDialog ----
BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT id, CWnd* parent)
    : m_nIDHelp(id), m_lpszTemplateName(MAKEINTRESOURCE(id)), m_pParentWnd(parent) {}
CDialog::CDialog(LPCSTR name, CWnd* parent) : m_lpszTemplateName(name), m_pParentWnd(parent) {}

// attachHook has put the dialog in the permanent map before WM_INITDIALOG arrives, so the handle
// alone finds the object. FALSE for other messages leaves them to the dialog manager.
INT_PTR CALLBACK CDialog::DialogProc(HWND h, UINT msg, WPARAM, LPARAM) {
    if (msg != WM_INITDIALOG)
        return FALSE;
    auto* dlg = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(h));
    return dlg ? dlg->OnInitDialog() : TRUE;
}

BOOL CDialog::CreateFromTemplate(CWnd* parent) {
    if (m_hWnd || !m_lpszTemplateName)
        return FALSE;
    HWND hParent = parent ? parent->m_hWnd : nullptr;
    vp::setCreateHook(&attachHook, this);
    HWND h = CreateDialogParamA(AfxGetResourceHandle(), m_lpszTemplateName, hParent, &DialogProc,
                                (LPARAM)this);
    vp::setCreateHook(nullptr, nullptr);
    // Creation can fail after the hook has attached the window; dropping the handle lets a later
    // attempt pass the check at the top.
    if (!h && m_hWnd)
        Detach();
    return h != nullptr;
}

INT_PTR CDialog::DoModal() {
    CWnd* parent = m_pParentWnd;
    if (!parent && g_app && g_app->m_pMainWnd != this)
        parent = g_app->m_pMainWnd;
    HWND owner = nullptr;
    if (parent && parent->m_hWnd && IsWindow(parent->m_hWnd)) {
        owner = parent->m_hWnd;
        // An owner must be top-level, so a child window is replaced by its nearest ancestor
        // without WS_CHILD.
        while (owner && (GetWindowLongA(owner, GWL_STYLE) & WS_CHILD))
            owner = ::GetParent(owner);
    }
    if (!CreateFromTemplate(owner ? FromHandle(owner) : nullptr))
        return -1;
    HWND h = m_hWnd;
    // An owner already disabled, say by an outer modal dialog, stays disabled when this one ends.
    bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
    if (ownerWasEnabled)
        ::EnableWindow(owner, FALSE);
    if (IsWindow(h) && !::IsWindowVisible(h))
        ::ShowWindow(h, SW_SHOWNORMAL);
    INT_PTR r = vp::runModalLoop(h, &preTranslateUp);
    // The owner is enabled before the dialog is destroyed; otherwise Windows could not activate it
    // and would turn to another window.
    if (ownerWasEnabled)
        ::EnableWindow(owner, TRUE);
    if (IsWindow(h))
        ::DestroyWindow(h);
    return r;
}

BOOL CDialog::Create(UINT id, CWnd* parent) {
    return Create(MAKEINTRESOURCE(id), parent);
}
BOOL CDialog::Create(LPCSTR name, CWnd* parent) {
    m_lpszTemplateName = name;
    // A null parent keeps the one given to the constructor.
    if (parent)
        m_pParentWnd = parent;
    return CreateFromTemplate(m_pParentWnd);
}

void CDialog::EndDialog(int result) {
    ::EndDialog(m_hWnd, result);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}
void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}
void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* m) {
    // Keys go through the dialog manager, which turns Tab, Enter and Escape into navigation and
    // commands; other messages take the normal path.
    if (m->message >= WM_KEYFIRST && m->message <= WM_KEYLAST)
        return IsDialogMessageA(m_hWnd, m);
    return FALSE;
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* extra, void* info) {
    if (CWnd::OnCmdMsg(nID, nCode, extra, info))
        return TRUE;
    // Commands the dialog does not handle go to the application object.
    return g_app && g_app->OnCmdMsg(nID, nCode, extra, info);
}

void CDialog::NextDlgCtrl() const {
    MSG m{m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    IsDialogMessageA(m_hWnd, &m);
}
void CDialog::PrevDlgCtrl() const {
    HWND f = ::GetFocus();
    std::vector<HWND> stops;
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if ((GetWindowLongA(c, GWL_STYLE) & WS_TABSTOP) && ::IsWindowVisible(c) &&
            ::IsWindowEnabled(c))
            stops.push_back(c);
    if (stops.empty())
        return;
    // If the focus is on none of the stops, i stays 0 and the last stop is chosen. With three
    // stops and focus on the first, (0 + 3 - 1) % 3 = 2. Adding the size keeps the unsigned index
    // from wrapping below zero.
    size_t i = 0;
    for (size_t k = 0; k < stops.size(); ++k)
        if (stops[k] == f)
            i = k;
    ::SetFocus(stops[(i + stops.size() - 1) % stops.size()]);
}
