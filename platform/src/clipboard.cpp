// The clipboard's rules (who has it open, which blocks it owns, the two text formats) over the
// toolkit's clipboard, which holds the text itself (UTF-16).
#include "internal.h"
#include "toolkit.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vp {
namespace {

// Runs the clipboard calls against one shared state on the UI thread. OpenClipboard sets the flag
// that closing, emptying, setting and getting all require; the availability check works without
// it. Text handed in is decoded from the caller's block to UTF-16 and passed to the toolkit, and
// the block is kept under its format. Text read out is encoded into a fresh block that lasts until
// the clipboard is closed or emptied.
struct ClipboardState {
    bool open = false;
    std::map<UINT, HGLOBAL> owned; // by format: the blocks SetClipboardData was given
    std::vector<HGLOBAL> lent;     // blocks made for GetClipboardData, freed at close
};
ClipboardState& state() {
    static ClipboardState s; // UI thread
    return s;
}

void freeAll(std::vector<HGLOBAL>& blocks) {
    for (HGLOBAL h : blocks)
        GlobalFree(h);
    // Forgetting the handles keeps the next close or empty from freeing them a second time.
    blocks.clear();
}
void freeAll(std::map<UINT, HGLOBAL>& blocks) {
    for (auto [format, h] : blocks)
        GlobalFree(h);
    blocks.clear();
}

// UTF-8 to UTF-16; a byte that starts no well-formed sequence becomes U+FFFD.
std::u16string fromUtf8(const unsigned char* s, size_t n) {
    std::u16string out;
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        char32_t cp = 0xFFFD;
        size_t len = 1;
        // The bounds test comes first, so a sequence cut off by the end of the input is never read
        // past n.
        auto cont = [&](size_t k) { return i + k < n && (s[i + k] & 0xC0) == 0x80; };
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && cont(1)) {
            char32_t v = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            // Refuses overlong forms: C1 81 gives 0x41, below 0x80, so len stays 1 and both bytes
            // come out as U+FFFD.
            if (v >= 0x80)
                cp = v, len = 2;
        } else if ((c & 0xF0) == 0xE0 && cont(1) && cont(2)) {
            char32_t v = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            // Besides overlong forms this refuses encoded surrogates, which would otherwise put
            // lone halves into the UTF-16.
            if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF))
                cp = v, len = 3;
        } else if ((c & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
            char32_t v = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) |
                         ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            if (v >= 0x10000 && v <= 0x10FFFF)
                cp = v, len = 4;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction; its upper ten bits give D83D and its
            // lower ten DE00.
            out += (char16_t)(0xD800 + ((cp - 0x10000) >> 10));
            out += (char16_t)(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += (char16_t)cp;
        }
        // After a bad sequence len is still 1, so decoding tries again at the very next byte.
        i += len;
    }
    return out;
}

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string toUtf8(const std::u16string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            // Reverses the split in fromUtf8: D83D DE00 becomes 0x10000 + 0xF400 + 0x200 =
            // U+1F600. The extra step of i skips the low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += (char)cp;
        } else if (cp < 0x800) {
            out += (char)(0xC0 | (cp >> 6));
            out += (char)(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // U+20AC comes out as E2 82 AC.
            out += (char)(0xE0 | (cp >> 12));
            out += (char)(0x80 | ((cp >> 6) & 0x3F));
            out += (char)(0x80 | (cp & 0x3F));
        } else {
            out += (char)(0xF0 | (cp >> 18));
            out += (char)(0x80 | ((cp >> 12) & 0x3F));
            out += (char)(0x80 | ((cp >> 6) & 0x3F));
            out += (char)(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// A block's text up to its NUL or its end.
bool textOfBlock(UINT format, HGLOBAL h, std::u16string& text) {
    SIZE_T size = globalSize(h);
    auto* p = static_cast<const unsigned char*>(GlobalLock(h));
    if (!p || size == 0)
        return false;
    if (format == CF_TEXT) {
        // Bounded by the block size, since the text need not end in a NUL.
        size_t n = strnlen(reinterpret_cast<const char*>(p), size);
        text = fromUtf8(p, n);
    } else {
        // The division drops an odd last byte: 5 bytes hold 2 units.
        size_t units = size / sizeof(char16_t), n = 0;
        text.clear();
        for (; n < units; ++n) {
            char16_t u;
            memcpy(&u, p + n * sizeof u, sizeof u);
            if (!u)
                break;
            text += u;
        }
    }
    GlobalUnlock(h);
    return true;
}

// Returns a new block holding a copy of the bytes, or null when the allocation fails; the caller
// must see that it gets freed.
HGLOBAL blockOf(const void* bytes, size_t n) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    if (!h)
        return nullptr;
    memcpy(GlobalLock(h), bytes, n);
    GlobalUnlock(h);
    return h;
}

bool isText(UINT format) {
    return format == CF_TEXT || format == CF_UNICODETEXT;
}

} // namespace
} // namespace vp

using namespace vp;

VP_API BOOL OpenClipboard(HWND) {
    if (!ensureInitialized() || !isUiThread() || state().open)
        return FALSE;
    state().open = true;
    return TRUE;
}

VP_API BOOL CloseClipboard(void) {
    if (!isUiThread() || !state().open)
        return FALSE;
    state().open = false;
    // Handles from GetClipboardData die here, so a caller has to copy the text before closing. The
    // owned blocks stay until they are replaced or the clipboard is emptied.
    freeAll(state().lent);
    return TRUE;
}

VP_API BOOL EmptyClipboard(void) {
    if (!isUiThread() || !state().open)
        return FALSE;
    toolkit::clearClipboard();
    freeAll(state().owned);
    freeAll(state().lent);
    return TRUE;
}

VP_API HANDLE SetClipboardData(UINT format, HANDLE hMem) {
    std::u16string text;
    // When any of these tests fails the block is not taken over and still belongs to the caller.
    if (!isUiThread() || !state().open || !isText(format) || !hMem ||
        !textOfBlock(format, hMem, text))
        return nullptr;
    toolkit::setClipboardText(text);
    // The format's earlier block goes; both formats hold the same text until the next empty.
    HGLOBAL& held = state().owned[format];
    // Setting the same handle again must not free the block that is about to be kept.
    if (held && held != hMem)
        GlobalFree(held);
    held = hMem;
    return hMem;
}

VP_API HANDLE GetClipboardData(UINT format) {
    std::u16string text;
    if (!isUiThread() || !state().open || !isText(format) || !toolkit::clipboardText(text))
        return nullptr;
    HGLOBAL h;
    if (format == CF_TEXT) {
        std::string s = toUtf8(text);
        // The extra byte copies the terminating NUL, by which readers find the end of the text.
        h = blockOf(s.c_str(), s.size() + 1);
    } else {
        h = blockOf(text.c_str(), (text.size() + 1) * sizeof(char16_t));
    }
    if (h)
        state().lent.push_back(h);
    return h;
}

VP_API BOOL IsClipboardFormatAvailable(UINT format) {
    std::u16string text;
    // Either text format is available whenever the toolkit has text, because GetClipboardData
    // converts on demand; the fetched text is thrown away.
    return ensureInitialized() && isUiThread() && isText(format) && toolkit::clipboardText(text);
}
