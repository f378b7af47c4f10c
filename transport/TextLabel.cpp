#include "transport/TextLabel.h"

CTextLabel::CTextLabel()
    : m_pWnd(nullptr), m_rect(0, 0, 0, 0), m_crBack(RGB(0, 0, 0)), m_crText(RGB(255, 255, 255)) {
    // A positive height is the cell height: 13 pixels fit the 15-pixel strip.
    m_Font.CreateFont(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_SWISS, "Tahoma");
}

CTextLabel::~CTextLabel() {
    m_Font.DeleteObject();
}

void CTextLabel::Create(CWnd* pWnd, const CRect& rect) {
    m_pWnd = pWnd;
    m_rect = rect;
}

void CTextLabel::SetBounds(const CRect& rect, BOOL bRedraw) {
    if (bRedraw && m_pWnd != nullptr) {
        CClientDC dc(m_pWnd);
        dc.FillSolidRect(&m_rect, m_crBack);
    }
    m_rect = rect;
    if (bRedraw)
        Draw();
}

void CTextLabel::SetText(CString stText, BOOL bRedraw) {
    m_stText = std::move(stText);
    if (bRedraw)
        Draw();
}

void CTextLabel::Draw() {
    if (m_pWnd == nullptr || m_pWnd->GetSafeHwnd() == nullptr)
        return;
    CClientDC dc(m_pWnd);
    dc.FillSolidRect(&m_rect, m_crBack);
    CFont* pOldFont = dc.SelectObject(&m_Font);
    dc.SetTextColor(m_crText);
    dc.SetBkMode(TRANSPARENT);
    // Word breaks only: a word that does not fit is cut at the edge, never split.
    CRect rcText = m_rect;
    dc.DrawText(m_stText, &rcText, DT_WORDBREAK);
    dc.SelectObject(pOldFont);
}
