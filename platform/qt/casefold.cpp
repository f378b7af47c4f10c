// Letter case of UTF-8 text beyond ASCII (Cyrillic paths, say): each well-formed sequence is
// decoded, mapped by Unicode's simple case mapping and encoded again; bytes that do not form a
// sequence stay as they are.
#include "internal.h"

#include <QChar>

namespace vp {

namespace {
// The code point of the well-formed sequence at s[i], or -1; len is its length.
long decode(std::string_view s, size_t i, size_t& len) {
    auto b = [&](size_t k) { return (unsigned char)s[k]; };
    unsigned char c = b(i);
    len = 1;
    if (c < 0x80)
        return c;
    size_t n;
    long cp;
    long min;
    if ((c & 0xE0) == 0xC0) {
        n = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return -1;
    }
    if (i + n > s.size())
        return -1;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return -1;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    len = n;
    return cp;
}

void encode(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back((char)cp);
    } else if (cp < 0x800) {
        out.push_back((char)(0xC0 | (cp >> 6)));
        out.push_back((char)(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back((char)(0xE0 | (cp >> 12)));
        out.push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back((char)(0x80 | (cp & 0x3F)));
    } else {
        out.push_back((char)(0xF0 | (cp >> 18)));
        out.push_back((char)(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back((char)(0x80 | (cp & 0x3F)));
    }
}
} // namespace

std::string caseMapped(std::string_view s, bool upper) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t len;
        long cp = decode(s, i, len);
        if (cp < 0) {
            out.push_back(s[i]);
        } else {
            char32_t c = (char32_t)cp;
            encode(out, upper ? QChar::toUpper(c) : QChar::toLower(c));
        }
        i += len;
    }
    return out;
}

int compareNoCase(std::string_view a, std::string_view b) {
    int c = caseMapped(a, false).compare(caseMapped(b, false));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace vp

VP_API int lstrcmpiA(LPCSTR a, LPCSTR b) {
    return vp::compareNoCase(a ? a : "", b ? b : "");
}
