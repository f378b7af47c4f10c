// The list view's painting: only the rows in view, with the parent's custom drawing asked for
// each. Its scroll bars are the toolkit's (drawn in its widget style).
#include "listview.h"

#include <algorithm>
#include <cmath>

namespace vp::listview {

namespace {
// The contrast ratio of two colours by their relative luminance (WCAG), 1 to 21.
double contrastRatio(COLORREF a, COLORREF b) {
    auto luminance = [](COLORREF c) {
        // Undoes the sRGB curve for one channel. Dark values lie on its straight part and the rest
        // on the power part: 10 / 255 is about 0.039 and is divided, 11 / 255 is about 0.043 and
        // takes the power.
        auto linear = [](int v) {
            const double x = v / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(GetRValue(c)) + 0.7152 * linear(GetGValue(c)) +
               0.0722 * linear(GetBValue(c));
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. The 0.05
    // keeps black from dividing by zero: white on black gives 1.05 / 0.05 = 21, two equal colours
    // give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
} // namespace

// ---- painting ----
void paint(HWND h, ListState& s) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc)
        return;
    RECT rc = client(h);
    DWORD style = styleOf(h);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
    HFONT font = (HFONT)SendMessageA(h, WM_GETFONT, 0, 0);
    HGDIOBJ oldFont = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);

    // Kept to the end of the paint: the same structure carries the CDDS_POSTPAINT call. The answer
    // decides whether anything below is drawn, whether the parent is asked for each row, and
    // whether it is called again at the end.
    NMLVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = rc;
    LRESULT answer = notify(h, NM_CUSTOMDRAW, &cd.nmcd.hdr);
    if (!(answer & CDRF_SKIPDEFAULT)) {
        Layout lay = layout(h, s);
        int right = lay.view.right;
        int hh = headerHeight(h, s);
        if (hh) {
            RECT hr{0, 0, right, hh};
            FillRect(dc, &hr, GetSysColorBrush(COLOR_BTNFACE));
            // The header scrolls sideways with the rows: both start at -s.left and advance by the
            // column widths, so titles stay above their texts.
            int x = -s.left;
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            for (const Column& c : s.columns) {
                RECT cr{x + kTextMargin, 0, x + c.cx - kTextMargin, hh};
                DrawTextA(dc, c.text.c_str(), (int)c.text.size(), &cr,
                          DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
                x += c.cx;
            }
        }
        bool focused = GetFocus() == h;
        bool showSel = focused || (style & LVS_SHOWSELALWAYS);
        // One row more than a full page, for the row the bottom edge cuts: with top 10 and 5 per
        // page, rows 10 to 15 are tried. The count caps it, as the deque is indexed unchecked.
        int last = std::min(count(s), s.top + lay.perPage + 1);
        for (int i = s.top; i < last; ++i) {
            const ListItem& it = s.items[(size_t)i];
            RECT row = rowRect(h, s, i);
            if (row.top >= lay.view.bottom)
                break;
            bool sel = (it.state & LVIS_SELECTED) && showSel;
            COLORREF defText = GetSysColor(COLOR_WINDOWTEXT);
            NMLVCUSTOMDRAW ic{};
            ic.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
            ic.nmcd.hdc = dc;
            ic.nmcd.rc = RECT{0, row.top, right, row.bottom};
            ic.nmcd.dwItemSpec = (DWORD_PTR)i;
            // The parent is told the item's real selection, even when sel is false because the
            // list has no focus and does not show it.
            ic.nmcd.uItemState = ((it.state & LVIS_SELECTED) ? CDIS_SELECTED : 0) |
                                 ((focused && s.focus == i) ? CDIS_FOCUS : 0);
            ic.nmcd.lItemlParam = it.param;
            // The parent may overwrite both colours in its answer. They start as the defaults, so
            // a later difference from the default means that the parent chose one.
            ic.clrText = defText;
            ic.clrTextBk = GetSysColor(COLOR_WINDOW);
            // Stays 0 when the parent did not ask for item drawing, which gives the default row
            // and no post-paint call.
            LRESULT itemAnswer = 0;
            if (answer & CDRF_NOTIFYITEMDRAW)
                itemAnswer = notify(h, NM_CUSTOMDRAW, &ic.nmcd.hdr);
            if (!(itemAnswer & CDRF_SKIPDEFAULT)) {
                // Without full-row selection the highlight ends with the first column: 120 pixels
                // wide and scrolled by 30, it ends at 90.
                int selRight = (s.exStyle & LVS_EX_FULLROWSELECT)
                                   ? (int)row.right
                                   : (s.columns.empty() ? 0 : s.columns[0].cx) - s.left;
                RECT hl{std::max(0, (int)row.left), row.top, std::min(right, selRight), row.bottom};
                // A colour the parent chose that the selection's fill would make unreadable
                // (the current row's red on blue) keeps its own background, and the selection
                // is drawn as a frame around the row instead.
                const int selColour = focused ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW;
                const bool framed = sel && ic.clrText != defText &&
                                    contrastRatio(ic.clrText, GetSysColor(selColour)) < 3.0;
                if (sel && !framed) {
                    FillRect(dc, &hl, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
                } else if (ic.clrTextBk != GetSysColor(COLOR_WINDOW)) {
                    // This brush is made for the one row and must be deleted here. Those from
                    // GetSysColorBrush belong to the system and must not be.
                    HBRUSH b = CreateSolidBrush(ic.clrTextBk);
                    FillRect(dc, &hl, b);
                    DeleteObject(b);
                }
                // A colour the parent chose stays, selected or not; the default one turns
                // into the highlight's text colour.
                COLORREF text = ic.clrText;
                if (sel && focused && text == defText)
                    text = GetSysColor(COLOR_HIGHLIGHTTEXT);
                SetTextColor(dc, text);
                int x = -s.left;
                // A list without columns still gets one pass, which draws the item's first text
                // across the whole view.
                for (size_t c = 0; c < s.columns.size() || (c == 0 && s.columns.empty()); ++c) {
                    int cx = s.columns.empty() ? right : s.columns[c].cx;
                    const std::string t = c < it.texts.size() ? it.texts[c] : std::string();
                    RECT tr{x + kTextMargin, row.top, std::min(x + cx - kTextMargin, right),
                            row.bottom};
                    UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
                    int just =
                        s.columns.empty() ? LVCFMT_LEFT : s.columns[c].fmt & LVCFMT_JUSTIFYMASK;
                    if (just == LVCFMT_RIGHT)
                        fmt |= DT_RIGHT;
                    else if (just == LVCFMT_CENTER)
                        fmt |= DT_CENTER;
                    // The margins can use up a narrow column: 10 pixels wide, the text would run
                    // from x + 6 to x + 4, so nothing is drawn.
                    if (tr.right > tr.left)
                        DrawTextA(dc, t.c_str(), (int)t.size(), &tr, fmt);
                    x += cx;
                    if (x >= right)
                        break;
                }
                if (focused && s.focus == i)
                    FrameRect(dc, &hl, GetSysColorBrush(COLOR_GRAYTEXT));
                if (framed) {
                    // A second frame one pixel further in makes the border two pixels thick.
                    RECT inner{hl.left + 1, hl.top + 1, hl.right - 1, hl.bottom - 1};
                    FrameRect(dc, &hl, GetSysColorBrush(selColour));
                    FrameRect(dc, &inner, GetSysColorBrush(selColour));
                }
            }
            if (itemAnswer & CDRF_NOTIFYPOSTPAINT) {
                // The same structure goes back, with whatever the parent stored in it. This call
                // comes even when the parent drew the row itself with CDRF_SKIPDEFAULT.
                ic.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
                notify(h, NM_CUSTOMDRAW, &ic.nmcd.hdr);
            }
        }
        // Drawn after the rows, as the last row may reach below the view's bottom edge.
        paintBars(h, s, dc);
    }
    if (answer & CDRF_NOTIFYPOSTPAINT) {
        cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
        notify(h, NM_CUSTOMDRAW, &cd.nmcd.hdr);
    }
    // The old font goes back in before EndPaint releases the context.
    SelectObject(dc, oldFont);
    EndPaint(h, &ps);
}

} // namespace vp::listview
