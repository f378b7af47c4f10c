// Fonts and text: Windows face names mapped to the fonts Debian ships, font objects, and the
// text calls (DrawTextA, TextOutA, GetTextExtentPoint32A).
#include "gdi.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cstring>

namespace vp {

// A LOGFONTA is resolved to a QFont once, when the font object is made, and both stay together in
// a Font behind a handle. The text calls take the context's font handle, get the QFont through
// dcFont, measure with QFontMetrics and then paint inside withTarget, which supplies the image,
// the origin offset and the clip. Measuring and painting use the same QFont, so the sizes reported
// by GetTextExtentPoint32A and DT_CALCRECT agree with what is drawn. Text comes in as UTF-8 bytes,
// and a negative length means up to the terminator.
std::shared_ptr<Font> fontObject(HFONT h) {
    return obj<Font>(h, Kind::Font);
}

// Windows face names map to fonts Debian ships with similar metrics, so that fixed label
// rectangles hold their texts: the narrow UI faces to PT Sans, then DejaVu Sans Condensed.
QFont resolveFont(const LOGFONTA& lf) {
    // The lower-case copy serves the comparisons; the name as given is kept for the last branch,
    // where an unlisted face is asked for by its own name before the substitutes.
    std::string face = lf.lfFaceName;
    std::string lower = face;
    for (char& c : lower)
        c = (char)tolower((unsigned char)c);
    QStringList families;
    if (lower.empty() || lower == "tahoma" || lower == "ms shell dlg" ||
        lower == "ms shell dlg 2" || lower == "microsoft sans serif" || lower == "ms sans serif" ||
        lower == "segoe ui" || lower == "arial" || lower == "verdana")
        families = {"PT Sans", "DejaVu Sans Condensed", "DejaVu Sans"};
    else if (lower == "courier new" || lower == "courier" || lower == "consolas" ||
             lower == "lucida console")
        families = {"DejaVu Sans Mono", "Liberation Mono"};
    else if (lower == "times new roman" || lower == "times")
        families = {"DejaVu Serif", "Liberation Serif"};
    else
        families = {QString::fromUtf8(face.c_str()), "PT Sans", "DejaVu Sans"};
    QFont f;
    f.setFamilies(families);
    // 600 and up is bold, 1 to 349 light, the rest normal: 700 gives bold, 300 light, and both 400
    // and 0 (no preference) normal.
    f.setWeight(lf.lfWeight >= 600
                    ? QFont::Bold
                    : (lf.lfWeight > 0 && lf.lfWeight < 350 ? QFont::Light : QFont::Normal));
    f.setItalic(lf.lfItalic);
    f.setUnderline(lf.lfUnderline);
    f.setStrikeOut(lf.lfStrikeOut);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    int h = lf.lfHeight;
    // MulDiv rounds 8 * 96 / 72 = 10.67 to 11, so h becomes -12 and the next branch sets an em of
    // 12 pixels.
    if (h == 0)
        h = -MulDiv(8, 96, 72) - 1; // the default: about 8 points
    if (h < 0) {
        f.setPixelSize(-h); // negative: the em height
    } else {
        // positive: the cell height (ascent plus descent)
        QFont probe = f;
        // The ratio of cell to em is measured at 100 pixels, where rounding matters little. If the
        // cell is 117 there, a wanted height of 16 gives 16 * 100 / 117 = 13 pixels.
        probe.setPixelSize(100);
        QFontMetricsF m(probe);
        double cell = m.ascent() + m.descent();
        int px = cell > 0 ? (int)(h * 100.0 / cell) : h;
        f.setPixelSize(std::max(1, px));
        // QFontMetrics works in whole pixels, so the estimate's cell can still come out above h;
        // the size goes down one pixel at a time until it fits or reaches 1.
        while (px > 1) {
            QFontMetrics mm(f);
            if (mm.ascent() + mm.descent() <= h)
                break;
            f.setPixelSize(--px);
        }
    }
    // Needs the pixel size set above, as the stretch is a percentage of the natural average width:
    // lfWidth 8 against an average of 6.4 gives 125. Width 0 keeps the natural proportions.
    if (lf.lfWidth > 0) {
        QFontMetricsF m(f);
        double avg = m.averageCharWidth();
        if (avg > 0)
            f.setStretch(std::clamp((int)(lf.lfWidth * 100.0 / avg), 1, 4000));
    }
    return f;
}

HFONT defaultGuiFont() {
    // g_stock is an empty vector until this has run, so indexing it first would read out of range.
    makeStockObjects();
    return (HFONT)g_stock[DEFAULT_GUI_FONT];
}

} // namespace vp

using namespace vp;

VP_API HFONT CreateFontIndirectA(const LOGFONTA* lf) {
    if (!lf || !ensureInitialized())
        return nullptr;
    auto f = std::make_shared<Font>();
    // The LOGFONTA is kept next to the QFont because GetObjectA hands it back to the program.
    f->lf = *lf;
    // A caller may fill the whole array without a terminator, and resolveFont reads the name as a
    // C string.
    f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    f->qfont = resolveFont(f->lf);
    return static_cast<HFONT>(handles().add(f));
}

VP_API HFONT CreateFontA(int h, int w, int esc, int orient, int weight, DWORD italic,
                         DWORD underline, DWORD strike, DWORD charset, DWORD outPrec,
                         DWORD clipPrec, DWORD quality, DWORD pitch, LPCSTR face) {
    LOGFONTA lf{};
    lf.lfHeight = h;
    lf.lfWidth = w;
    lf.lfEscapement = esc;
    lf.lfOrientation = orient;
    lf.lfWeight = weight;
    lf.lfItalic = (BYTE)italic;
    lf.lfUnderline = (BYTE)underline;
    lf.lfStrikeOut = (BYTE)strike;
    lf.lfCharSet = (BYTE)charset;
    lf.lfOutPrecision = (BYTE)outPrec;
    lf.lfClipPrecision = (BYTE)clipPrec;
    lf.lfQuality = (BYTE)quality;
    lf.lfPitchAndFamily = (BYTE)pitch;
    // At most LF_FACESIZE - 1 bytes are copied into the zeroed struct, so the name stays
    // terminated. A null face leaves it empty, which resolveFont treats like the standard UI
    // faces.
    if (face)
        strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

static QFont dcFont(const DC& dc) {
    // The look-up fails when the font was deleted while its handle was still selected; the text
    // then gets the default font instead of failing.
    if (auto f = fontObject(dc.font))
        return f->qfont;
    return resolveFont(LOGFONTA{});
}

// The text without '&' prefixes (unless DT_NOPREFIX); "&&" is one '&'.
static QString stripPrefix(const QString& s, bool keep) {
    if (keep)
        return s;
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        // Skips the '&' and copies the character after it unexamined, which is how "&&" yields
        // one: "&Open && Save" becomes "Open & Save". A lone '&' at the end is dropped below.
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
        } else if (s[i] == '&') {
            continue;
        }
        out += s[i];
    }
    return out;
}

// Lines of a DT_WORDBREAK text: break between words; a word wider than the rectangle stays
// whole on its own line (and is clipped), it is never split.
static QStringList breakLines(const QString& text, const QFontMetrics& fm, int width, bool wrap) {
    QStringList lines;
    const QStringList paragraphs = text.split('\n');
    for (QString para : paragraphs) {
        // Splitting at '\n' leaves the '\r' of a CR LF pair at the end of the paragraph, where it
        // would be measured and drawn.
        para.remove('\r');
        if (!wrap) {
            lines << para;
            continue;
        }
        QString line;
        int i = 0;
        const int n = para.size();
        if (n == 0) {
            lines << QString();
            continue;
        }
        while (i < n) {
            int j = i;
            while (j < n && para[j] != ' ')
                ++j;
            QString word = para.mid(i, j - i);
            // Words are rejoined with one space, so runs of spaces shrink to one and leading or
            // trailing ones vanish. With width 60, if "one two" measures 50 and "one two three"
            // 85, the lines are "one two" and "three".
            QString candidate = line.isEmpty() ? word : line + ' ' + word;
            // The test for an empty line lets an overlong first word through; without it an empty
            // line would be put out before that word.
            if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
                lines << line;
                line = word;
            } else {
                line = candidate;
            }
            i = j;
            while (i < n && para[i] == ' ')
                ++i;
        }
        lines << line;
    }
    return lines;
}

VP_API int DrawTextA(HDC hdc, LPCSTR str, int n, LPRECT rc, UINT fmt) {
    auto dc = dcOf(hdc);
    if (!dc || !str || !rc)
        return 0;
    QString text = QString::fromUtf8(str, n < 0 ? (int)strlen(str) : n);
    if (fmt & DT_EXPANDTABS)
        text.replace('\t', "        ");
    // Must come before measuring, or the widths would include the prefix characters.
    text = stripPrefix(text, fmt & DT_NOPREFIX);
    QFont font = dcFont(*dc);
    QFontMetrics fm(font);
    int width = rc->right - rc->left;
    bool single = fmt & DT_SINGLELINE;
    QStringList lines = single ? QStringList{QString(text).replace('\n', ' ').remove('\r')}
                               : breakLines(text, fm, width, fmt & DT_WORDBREAK);
    int lineH = fm.height();
    int total = lineH * (int)lines.size();
    // Measures without drawing: left and top stay, right and bottom move to fit the text. Wrapped
    // text was broken at the width passed in, so the caller must set that first; a word wider than
    // it makes the result wider.
    if (fmt & DT_CALCRECT) {
        int w = 0;
        for (const QString& l : lines)
            w = std::max(w, fm.horizontalAdvance(l));
        if (!(fmt & DT_WORDBREAK) || single)
            rc->right = rc->left + w;
        else
            rc->right = rc->left + std::max(w, 0);
        rc->bottom = rc->top + total;
        return total;
    }
    int top = rc->top;
    // Vertical placement applies to single lines; other text starts at the top. A 14 pixel line in
    // a 20 pixel rectangle moves down by 3, and in a 10 pixel one up by 2, sticking out equally at
    // both ends.
    if (single && (fmt & DT_VCENTER))
        top = rc->top + ((rc->bottom - rc->top) - lineH) / 2;
    else if (single && (fmt & DT_BOTTOM))
        top = rc->bottom - lineH;
    QRect box(rc->left, rc->top, width, rc->bottom - rc->top);
    withTarget(*dc, [&](QImage& img, QPoint o, QRect clip) {
        QPainter p(&img);
        QRect c = clip;
        // The rectangle is in context coordinates and the clip in image pixels, hence the shift by
        // the origin. With DT_NOCLIP the target's own clip still holds.
        if (!(fmt & DT_NOCLIP))
            c &= box.translated(o);
        if (c.isEmpty())
            return;
        p.setClipRect(c);
        p.setFont(font);
        int y = top;
        for (const QString& l : lines) {
            int w = fm.horizontalAdvance(l);
            int x = rc->left;
            if (fmt & DT_CENTER)
                x = rc->left + (width - w) / 2;
            else if (fmt & DT_RIGHT)
                x = rc->right - w;
            // The background covers the measured width of the line, not the whole rectangle.
            if (dc->bkMode == OPAQUE)
                p.fillRect(QRect(x + o.x(), y + o.y(), w, lineH), toQColor(dc->bkColor));
            p.setPen(toQColor(dc->textColor));
            // Qt places text by its baseline, while y is the top of the line, so the ascent is
            // added.
            p.drawText(QPoint(x + o.x(), y + o.y() + fm.ascent()), l);
            y += lineH;
        }
    });
    return total;
}

VP_API BOOL TextOutA(HDC hdc, int x, int y, LPCSTR str, int n) {
    auto dc = dcOf(hdc);
    if (!dc || !str)
        return FALSE;
    // The text is drawn as it stands on one line: '&' is not a prefix here and line breaks are not
    // acted on, unlike in DrawTextA.
    QString text = QString::fromUtf8(str, n < 0 ? (int)strlen(str) : n);
    QFont font = dcFont(*dc);
    QFontMetrics fm(font);
    withTarget(*dc, [&](QImage& img, QPoint o, QRect clip) {
        QPainter p(&img);
        p.setClipRect(clip);
        p.setFont(font);
        if (dc->bkMode == OPAQUE)
            p.fillRect(QRect(x + o.x(), y + o.y(), fm.horizontalAdvance(text), fm.height()),
                       toQColor(dc->bkColor));
        p.setPen(toQColor(dc->textColor));
        p.drawText(QPoint(x + o.x(), y + o.y() + fm.ascent()), text);
    });
    return TRUE;
}

VP_API BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR str, int n, LPSIZE sz) {
    auto dc = dcOf(hdc);
    if (!dc || !str || !sz)
        return FALSE;
    QFontMetrics fm(dcFont(*dc));
    QString text = QString::fromUtf8(str, n < 0 ? (int)strlen(str) : n);
    sz->cx = fm.horizontalAdvance(text);
    sz->cy = fm.height();
    return TRUE;
}

// Maps one code point to one code point, so a letter whose capital form is several letters, such
// as the German sharp s, is not expanded.
char32_t vp::toolkit::mapCase(char32_t cp, bool upper) {
    return upper ? QChar::toUpper(cp) : QChar::toLower(cp);
}
