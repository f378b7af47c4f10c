// Letter case of UTF-8 text beyond ASCII (Cyrillic paths, say): each well-formed sequence is
// decoded, mapped by Unicode's simple case mapping and encoded again; bytes that do not form a
// sequence stay as they are.
#include "internal.h"
#include "toolkit.h"

#include <cstring>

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

// The UTF-8 encoding of cp into out (4 bytes of room); its length.
int encode(char* out, char32_t cp) {
    if (cp < 0x80) {
        out[0] = (char)cp;
        return 1;
    }
    if (cp < 0x800) {
        out[0] = (char)(0xC0 | (cp >> 6));
        out[1] = (char)(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = (char)(0xE0 | (cp >> 12));
        out[1] = (char)(0x80 | ((cp >> 6) & 0x3F));
        out[2] = (char)(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = (char)(0xF0 | (cp >> 18));
    out[1] = (char)(0x80 | ((cp >> 12) & 0x3F));
    out[2] = (char)(0x80 | ((cp >> 6) & 0x3F));
    out[3] = (char)(0x80 | (cp & 0x3F));
    return 4;
}

// The bytes of the case-mapped text one at a time, without building it: what comparing
// needs, since the playlist compares each new path with every entry.
class Mapped {
public:
    Mapped(std::string_view s, bool upper, size_t from = 0) : m_s(s), m_upper(upper), m_i(from) {}
    int next() { // the next byte, or -1 at the end
        if (m_k < m_n)
            return (unsigned char)m_buf[m_k++];
        if (m_i >= m_s.size())
            return -1;
        unsigned char c = (unsigned char)m_s[m_i];
        if (c < 0x80) {
            ++m_i;
            if (m_upper)
                return (c >= 'a' && c <= 'z') ? c - 32 : c;
            return (c >= 'A' && c <= 'Z') ? c + 32 : c;
        }
        size_t len;
        long cp = decode(m_s, m_i, len);
        m_i += len;
        if (cp < 0)
            return c; // not UTF-8: the byte as it is
        char32_t m = toolkit::mapCase((char32_t)cp, m_upper);
        m_n = encode(m_buf, m);
        m_k = 1;
        return (unsigned char)m_buf[0];
    }

private:
    std::string_view m_s;
    bool m_upper;
    size_t m_i;
    char m_buf[4] = {};
    int m_n = 0, m_k = 0;
};
} // namespace

std::string caseMapped(std::string_view s, bool upper) {
    std::string out;
    out.reserve(s.size());
    Mapped m(s, upper);
    for (int c; (c = m.next()) >= 0;)
        out.push_back((char)c);
    return out;
}

// Where both texts start to differ, at the start of a character that the bytes before do not
// decide: the characters before it are the same in both, so they map alike.
size_t commonStart(std::string_view a, std::string_view b) {
    size_t d = 0, n = std::min(a.size(), b.size());
    while (d + 8 <= n && memcmp(a.data() + d, b.data() + d, 8) == 0)
        d += 8;
    while (d < n && a[d] == b[d])
        ++d;
    // A byte that is no continuation byte always starts a character; back to one before the
    // character that may reach d, then forward by whole characters that end before d.
    auto continuation = [&](size_t i) { return ((unsigned char)a[i] & 0xC0) == 0x80; };
    size_t p = d > 4 ? d - 4 : 0;
    for (int k = 0; k < 3 && p > 0 && continuation(p); ++k)
        --p;
    if (continuation(p) && p > 0)
        return 0; // a long run of stray continuation bytes: start over
    while (p < d) {
        unsigned char c = (unsigned char)a[p];
        size_t lead = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4; // the bytes decode reads
        if (p + lead > d)
            break;
        size_t len;
        decode(a, p, len);
        p += len;
    }
    return p;
}

int compareNoCase(std::string_view a, std::string_view b) {
    size_t from = commonStart(a, b);
    Mapped x(a, false, from), y(b, false, from);
    for (;;) {
        int p = x.next(), q = y.next();
        if (p != q)
            return p < q ? -1 : 1; // the end (-1) before any byte
        if (p < 0)
            return 0;
    }
}

} // namespace vp
