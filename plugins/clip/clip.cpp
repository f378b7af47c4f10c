#include "clip.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <vector>

#include <sys/stat.h>

namespace clip {

bool looksLikeZlk(const std::string& path) {
    static const uint8_t kMagic[8] = {0x89, 'Z', 'L', 'K', '\r', '\n', 0x1A, '\n'};
    std::ifstream in(path, std::ios::binary);
    uint8_t b[8] = {};
    in.read(reinterpret_cast<char*>(b), sizeof b);
    return in.gcount() == 8 && std::memcmp(b, kMagic, 8) == 0;
}

// Two MPEG-1 or MPEG-2 pack headers, marker bits and all, in the first 256 KiB: program
// streams carry one every few KiB from wherever they are cut. Tarnwell's source asks the same
// before it opens a file with the program stream demuxer.
bool looksLikeProgramStream(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b(256 * 1024);
    in.read(reinterpret_cast<char*>(b.data()), std::streamsize(b.size()));
    b.resize(size_t(in.gcount()));
    int packs = 0;
    for (size_t i = 0; i + 14 <= b.size() && packs < 2; ++i) {
        const uint8_t* p = &b[i];
        if (p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xBA)
            continue;
        const bool mpeg2 = (p[4] & 0xC4) == 0x44 && (p[6] & 0x04) && (p[8] & 0x04) &&
                           (p[9] & 0x01) && (p[12] & 0x03) == 0x03;
        const bool mpeg1 = (p[4] & 0xF1) == 0x21 && (p[6] & 0x01) && (p[8] & 0x01) &&
                           (p[9] & 0x80) && (p[11] & 0x01);
        packs += mpeg2 || mpeg1;
    }
    return packs >= 2;
}

bool sameFile(const std::string& source, const std::string& target) {
    struct stat a {
    }, b{};
    return ::stat(source.c_str(), &a) == 0 && ::stat(target.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

Result cut(const std::string& source, const std::string& target, int64_t inMs, int64_t outMs,
           const Progress& progress) {
    // The evidence is never written to: a target that is the source is refused first.
    if (sameFile(source, target)) {
        Result r;
        r.outcome = Outcome::SameFile;
        return r;
    }
    if (looksLikeZlk(source))
        return cutZlk(source, target, inMs, outMs, progress);
    if (looksLikeProgramStream(source)) {
        Result r = cutProgramStream(source, target, inMs, outMs, progress);
        // A program stream of other video (H.264) has no MPEG picture headers to cut by.
        if (r.outcome != Outcome::NoVideo)
            return r;
    }
    return remux(source, target, inMs, outMs, progress);
}

namespace {

bool digits(const std::string& s, size_t from, size_t to, int64_t& v) {
    if (from >= to || to - from > 12)
        return false;
    v = 0;
    for (size_t i = from; i < to; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
        v = v * 10 + (s[i] - '0');
    }
    return true;
}

// "s" or "s.fff" (up to three places) as milliseconds.
bool seconds(const std::string& s, size_t from, size_t to, int64_t& ms) {
    const size_t dot = s.find('.', from);
    int64_t whole = 0, frac = 0;
    if (dot == std::string::npos || dot >= to)
        return digits(s, from, to, whole) && (ms = whole * 1000, true);
    const size_t places = to - dot - 1;
    if (!digits(s, from, dot, whole) || places == 0 || places > 3 || !digits(s, dot + 1, to, frac))
        return false;
    for (size_t i = places; i < 3; ++i)
        frac *= 10;
    ms = whole * 1000 + frac;
    return true;
}

} // namespace

bool parseClipTime(const std::string& text, int64_t& ms) {
    const size_t c1 = text.find(':');
    if (c1 == std::string::npos)
        return seconds(text, 0, text.size(), ms);
    const size_t c2 = text.find(':', c1 + 1);
    int64_t h = 0, m = 0, s = 0;
    if (c2 == std::string::npos) {
        if (!digits(text, 0, c1, m) || !seconds(text, c1 + 1, text.size(), s) || s >= 60000)
            return false;
    } else {
        if (!digits(text, 0, c1, h) || !digits(text, c1 + 1, c2, m) || m >= 60 ||
            !seconds(text, c2 + 1, text.size(), s) || s >= 60000)
            return false;
    }
    ms = (h * 60 + m) * 60000 + s;
    return true;
}

} // namespace clip
