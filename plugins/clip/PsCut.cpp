// An MPEG program stream cut pack by pack: from the pack that starts the GOP the in point's
// picture needs through the pack that completes the span's last picture. The packs are
// walked once up to the span's end, the video stream's start codes read to know where each
// picture and GOP begins and when it is shown; nothing is decoded.
#include "Output.h"
#include "clip.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace clip {

namespace {

using detail::MappedFile;
using detail::msBetween;

constexpr int64_t kNoPts = INT64_MIN;
constexpr int kTypeI = 1, kTypeB = 3;

struct Picture {
    int gop = -1;
    int tref = 0;
    int type = 0;
    int64_t pts90 = kNoPts; // from its PES header, when it starts the PES's first picture
    int64_t shownUs = kNoPts;
    uint64_t end = 0; // where a copy that holds the whole picture may stop
};

struct Gop {
    uint64_t pack = 0; // the pack where its sequence header (or GOP header) starts
    bool closed = false;
    int first = 0; // its first picture, in coded order
};

// The video elementary stream's start codes as the packs deliver its bytes. A start code
// may straddle two PES packets (and packs): what matters is where its first byte lies.
class Scanner {
public:
    std::vector<Picture> pictures;
    std::vector<Gop> gops;
    int rateCode = 0;

    void pes(uint64_t pack, uint64_t packEnd, int64_t pts90, const uint8_t* p, size_t n) {
        ++m_serial;
        m_prevPts = m_pts;
        m_pts = pts90;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t b = p[i];
            if (m_want > 0) {
                m_field[m_got++] = b;
                if (m_got == m_want)
                    fieldDone();
            }
            if (m_codeNext) {
                m_codeNext = false;
                code(b);
            }
            if (b == 0) {
                m_older = m_newer;
                m_newer = {pack, packEnd, i == 0, m_serial};
                ++m_zeros;
                continue;
            }
            if (b == 1 && m_zeros >= 2) {
                m_code = m_older;
                m_codeNext = true;
            }
            m_zeros = 0;
        }
    }

    // The stream ends: the last picture is complete where the file ends.
    void finish(uint64_t fileEnd) { closePicture(fileEnd); }

private:
    struct Byte {
        uint64_t pack = 0, packEnd = 0;
        bool pesStart = false;
        uint64_t serial = 0;
    };

    void code(uint8_t c) {
        const bool slice = c >= 0x01 && c <= 0xAF;
        if (slice || c == 0xB5 || c == 0xB2)
            return; // slices, extensions and user data belong to what came before
        // A picture ends where the next start code other than those begins: a copy up to
        // the end of that pack holds it, or up to its start where the code opens the PES.
        closePicture(m_code.pesStart ? m_code.pack : m_code.packEnd);
        if (c == 0xB3) {
            m_seqPack = m_code.pack;
            m_haveSeq = true;
            want(4, Field::Sequence);
        } else if (c == 0xB8) {
            Gop g;
            g.pack = m_haveSeq ? m_seqPack : m_code.pack;
            g.first = int(pictures.size());
            gops.push_back(g);
            m_haveSeq = false;
            want(4, Field::Gop);
        } else if (c == 0x00) {
            m_haveSeq = false;
            Picture pic;
            pic.gop = int(gops.size()) - 1;
            // A PES's time is that of the first picture whose start code begins in it.
            if (m_code.serial == m_serial && m_pts != kNoPts) {
                pic.pts90 = m_pts;
                m_pts = kNoPts;
            } else if (m_code.serial + 1 == m_serial && m_prevPts != kNoPts) {
                pic.pts90 = m_prevPts;
                m_prevPts = kNoPts;
            }
            pictures.push_back(pic);
            m_open = true;
            want(2, Field::Picture);
        }
    }

    enum class Field { Sequence, Gop, Picture };
    void want(int n, Field f) {
        m_want = n;
        m_got = 0;
        m_what = f;
    }
    void fieldDone() {
        m_want = 0;
        const uint8_t* f = m_field;
        switch (m_what) {
        case Field::Sequence:
            rateCode = f[3] & 0x0F;
            break;
        case Field::Gop:
            if (!gops.empty())
                gops.back().closed = (f[3] & 0x40) != 0;
            break;
        case Field::Picture:
            if (!pictures.empty()) {
                pictures.back().tref = (f[0] << 2) | (f[1] >> 6);
                pictures.back().type = (f[1] >> 3) & 7;
            }
            break;
        }
    }
    void closePicture(uint64_t end) {
        if (m_open && !pictures.empty())
            pictures.back().end = end;
        m_open = false;
    }

    uint64_t m_serial = 0;
    int64_t m_pts = kNoPts, m_prevPts = kNoPts; // this PES's and the one before's, unused
    int m_zeros = 0;
    Byte m_older, m_newer, m_code;
    bool m_codeNext = false;
    uint64_t m_seqPack = 0;
    bool m_haveSeq = false;
    bool m_open = false;
    int m_want = 0, m_got = 0;
    Field m_what = Field::Sequence;
    uint8_t m_field[4] = {};
};

bool startCodeAt(const uint8_t* d, size_t size, size_t i) {
    return i + 4 <= size && d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1;
}

// The next pack header at or after i, or size.
size_t nextPack(const uint8_t* d, size_t size, size_t i) {
    while (i + 4 <= size) {
        const void* z = std::memchr(d + i + 3, 0xBA, size - i - 3);
        if (!z)
            return size;
        const size_t at = size_t(static_cast<const uint8_t*>(z) - d) - 3;
        if (startCodeAt(d, size, at))
            return at;
        i = at + 1;
    }
    return size;
}

int64_t readPts(const uint8_t* p) {
    return (int64_t(p[0] & 0x0E) << 29) | (int64_t(p[1]) << 22) | (int64_t(p[2] & 0xFE) << 14) |
           (int64_t(p[3]) << 7) | (int64_t(p[4]) >> 1);
}

// Walks the packs, handing the video PES payloads to the scanner, while goOn(the pack's
// offset) holds. Returns where the walk stopped.
template <typename GoOn> size_t walk(const uint8_t* d, size_t size, Scanner& sc, GoOn&& goOn) {
    size_t pos = nextPack(d, size, 0);
    while (pos < size && goOn(pos)) {
        const size_t pack = pos;
        if (d[pos + 3] != 0xBA || pos + 14 > size) {
            pos = nextPack(d, size, pos + 1);
            continue;
        }
        if ((d[pos + 4] & 0xC0) == 0x40)
            pos += 14 + (d[pos + 13] & 7); // MPEG-2
        else if ((d[pos + 4] & 0xF0) == 0x20)
            pos += 12; // MPEG-1
        else {
            pos = nextPack(d, size, pos + 1);
            continue;
        }
        const size_t packEnd = nextPack(d, size, pos);
        while (pos + 6 <= packEnd && startCodeAt(d, packEnd, pos) && d[pos + 3] >= 0xBB) {
            const uint8_t id = d[pos + 3];
            const size_t len = size_t(d[pos + 4]) << 8 | d[pos + 5];
            const size_t body = pos + 6;
            const size_t end = std::min(packEnd, body + len);
            if (id >= 0xE0 && id <= 0xEF && body < end) {
                size_t at = body;
                int64_t pts = kNoPts;
                if ((d[at] & 0xC0) == 0x80) { // MPEG-2 PES header
                    if (at + 3 > end)
                        break;
                    const size_t hdr = 3 + d[at + 2];
                    if ((d[at + 1] & 0x80) && at + 8 <= end)
                        pts = readPts(d + at + 3);
                    at += hdr;
                } else { // MPEG-1: stuffing, buffer size, then the times
                    while (at < end && d[at] == 0xFF)
                        ++at;
                    if (at < end && (d[at] & 0xC0) == 0x40)
                        at += 2;
                    if (at < end && (d[at] & 0xE0) == 0x20) {
                        if (at + 5 <= end)
                            pts = readPts(d + at);
                        at += (d[at] & 0x10) ? 10 : 5;
                    } else {
                        ++at;
                    }
                }
                if (at < end)
                    sc.pes(pack, packEnd, pts, d + at, end - at);
            }
            pos = body + len;
        }
        pos = packEnd;
    }
    return pos;
}

// 90 kHz ticks per picture by the sequence header's frame rate code.
int64_t periodTicks(int code) {
    static const int num[] = {0, 24000, 24, 25, 30000, 30, 50, 60000, 60};
    static const int den[] = {1, 1001, 1, 1, 1001, 1, 1, 1001, 1};
    if (code < 1 || code > 8)
        return 3600;
    return int64_t(90000) * den[code] / num[code];
}

int64_t ticksToUs(int64_t t) {
    return (t * 1'000'000 + 45'000) / 90'000;
}

// Every picture's display time, by its GOP's pictures that carry one and their temporal
// references; a GOP without any continues the one before.
void assignTimes(Scanner& sc) {
    const int64_t period = periodTicks(sc.rateCode);
    int64_t nextT0 = kNoPts;
    for (size_t g = 0; g < sc.gops.size(); ++g) {
        const int first = sc.gops[g].first;
        const int last = g + 1 < sc.gops.size() ? sc.gops[g + 1].first : int(sc.pictures.size());
        int64_t t0 = kNoPts;
        for (int i = first; i < last && t0 == kNoPts; ++i)
            if (sc.pictures[size_t(i)].pts90 != kNoPts)
                t0 = sc.pictures[size_t(i)].pts90 - sc.pictures[size_t(i)].tref * period;
        if (t0 == kNoPts)
            t0 = nextT0;
        if (t0 == kNoPts)
            continue;
        int maxRef = -1;
        for (int i = first; i < last; ++i) {
            Picture& p = sc.pictures[size_t(i)];
            p.shownUs = ticksToUs(t0 + p.tref * period);
            maxRef = std::max(maxRef, p.tref);
        }
        nextT0 = t0 + (maxRef + 1) * period;
    }
}

// Whether the decoder skips the picture when decoding starts at its GOP: a B picture shown
// before its open GOP's I picture refers to the GOP before.
bool leading(const Scanner& sc, const Picture& p) {
    if (p.type != kTypeB || p.gop < 0 || sc.gops[size_t(p.gop)].closed)
        return false;
    const int first = sc.gops[size_t(p.gop)].first;
    for (size_t i = size_t(first); i < sc.pictures.size() && sc.pictures[i].gop == p.gop; ++i)
        if (sc.pictures[i].type == kTypeI)
            return p.tref < sc.pictures[i].tref;
    return false;
}

} // namespace

Result cutProgramStream(const std::string& source, const std::string& target, int64_t inMs,
                        int64_t outMs, const Progress& progress) {
    Result res;
    res.method = Method::Packs;
    if (sameFile(source, target)) {
        res.outcome = Outcome::SameFile;
        return res;
    }
    MappedFile src(source);
    if (!src.data()) {
        res.outcome = src.error();
        return res;
    }
    if (inMs < 0 || outMs < inMs) {
        res.outcome = Outcome::BadSpan;
        return res;
    }
    Scanner sc;
    const uint8_t* d = src.data();
    const size_t size = src.size();
    // The walk stops once pictures come well past the out point (their times, from the first
    // one's, as a GOP's pictures lie within seconds of each other): nothing of the span
    // follows. It takes the progress's first tenth; a cancel ends it at once.
    detail::ProgressGate gate(progress);
    bool cancelled = false;
    const size_t stoppedAt = walk(d, size, sc, [&](size_t pos) {
        if (gate.cancelled(pos / 10, size)) {
            cancelled = true;
            return false;
        }
        int64_t firstPts = kNoPts, lastPts = kNoPts;
        for (const Picture& p : sc.pictures)
            if (p.pts90 != kNoPts) {
                firstPts = p.pts90;
                break;
            }
        for (auto it = sc.pictures.rbegin();
             it != sc.pictures.rend() && it - sc.pictures.rbegin() < 4; ++it)
            if (it->pts90 != kNoPts) {
                lastPts = it->pts90;
                break;
            }
        return firstPts == kNoPts || lastPts == kNoPts ||
               ticksToUs(lastPts - firstPts) <= (outMs + 5000) * 1000;
    });
    if (cancelled) {
        res.outcome = Outcome::Cancelled;
        return res;
    }
    sc.finish(stoppedAt);
    assignTimes(sc);
    if (sc.pictures.empty() || sc.gops.empty()) {
        res.outcome = Outcome::NoVideo;
        return res;
    }
    // The first picture the library shows: the first GOP's first one that decodes.
    int64_t originUs = kNoPts;
    int originGop = -1;
    for (const Picture& p : sc.pictures) {
        if (p.gop < 0 || p.shownUs == kNoPts || leading(sc, p))
            continue;
        if (originGop >= 0 && p.gop != originGop)
            break;
        originGop = p.gop;
        if (originUs == kNoPts || p.shownUs < originUs)
            originUs = p.shownUs;
    }
    if (originUs == kNoPts) {
        res.outcome = Outcome::NoVideo;
        return res;
    }
    auto shownMs = [&](const Picture& p) { return msBetween(p.shownUs, originUs); };
    // The in point's picture: the last one shown at or before it.
    const Picture* in = nullptr;
    const Picture* out = nullptr;
    for (const Picture& p : sc.pictures) {
        if (p.gop < 0 || p.shownUs == kNoPts || p.shownUs < originUs)
            continue;
        const int64_t ms = shownMs(p);
        if (ms <= inMs && (!in || p.shownUs > in->shownUs))
            in = &p;
        if (ms <= outMs && (!out || p.shownUs > out->shownUs))
            out = &p;
    }
    if (!in) // before the first picture: the first one
        for (const Picture& p : sc.pictures)
            if (p.gop >= 0 && p.shownUs == originUs) {
                in = &p;
                break;
            }
    if (!in || !out || out->shownUs < in->shownUs) {
        res.outcome = Outcome::BadSpan;
        return res;
    }
    int startGop = in->gop;
    if (leading(sc, *in) && startGop > 0)
        --startGop;
    const uint64_t from = sc.gops[size_t(startGop)].pack;
    // Every picture shown up to the out picture, decoded in the order they come: the copy
    // ends with the last of them in the file.
    uint64_t until = 0;
    int64_t firstUs = kNoPts;
    for (size_t i = size_t(sc.gops[size_t(startGop)].first); i < sc.pictures.size(); ++i) {
        const Picture& p = sc.pictures[i];
        if (p.shownUs == kNoPts)
            continue;
        const bool decodes = !(p.gop == startGop && leading(sc, p));
        if (decodes && (firstUs == kNoPts || p.shownUs < firstUs))
            firstUs = p.shownUs;
        if (p.shownUs <= out->shownUs)
            until = std::max<uint64_t>(until, p.end);
    }
    until = std::min<uint64_t>(until, size);
    if (until <= from) {
        res.outcome = Outcome::BadSpan;
        return res;
    }
    detail::TargetFile file(target);
    if (!file.ok()) {
        res.outcome = Outcome::WriteFailed;
        res.detail = "the target cannot be created";
        return res;
    }
    constexpr size_t kChunk = 4u << 20;
    for (uint64_t at = from; at < until;) {
        const size_t n = size_t(std::min<uint64_t>(kChunk, until - at));
        if (!file.write(d + at, n)) {
            res.outcome = Outcome::WriteFailed;
            res.detail = "writing the target failed";
            return res;
        }
        at += n;
        const uint64_t span = until - from + 1;
        if (gate.cancelled(span / 10 + (at - from) * 9 / 10, span)) {
            res.outcome = Outcome::Cancelled;
            return res;
        }
    }
    if (!file.commit()) {
        res.outcome = Outcome::WriteFailed;
        res.detail = "flushing the target failed";
        return res;
    }
    if (progress && progress(1000)) {
        std::remove(target.c_str());
        res.outcome = Outcome::Cancelled;
        return res;
    }
    res.bytes = file.size();
    res.firstMs = msBetween(firstUs, originUs);
    res.lastMs = shownMs(*out);
    return res;
}

} // namespace clip
