// The zlk reader and writer. The byte layout is documented in docs/zlk-format.md; the
// constants below are the only other place it is written down.
#include "zlk.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zlk {

namespace {

// One fuzz build turns the checksums off, so that mutated sizes, offsets and counts reach
// the bounds checks behind them instead of stopping at a checksum.
#ifdef ZLK_FUZZ_WITHOUT_CHECKSUMS
constexpr bool kChecksums = false;
#else
constexpr bool kChecksums = true;
#endif

constexpr std::array<uint8_t, 8> kMagic = {0x89, 'Z', 'L', 'K', '\r', '\n', 0x1A, '\n'};
constexpr size_t kHeaderFixed = 42; // file header bytes before the channel name
constexpr size_t kRecordHeader = 28;
constexpr size_t kIndexFixed = 20; // index block without its entries
constexpr size_t kIndexEntry = 16;
constexpr size_t kTrailer = 24;
constexpr uint32_t kRecordSync = 0x524B4C5A;   // "ZLKR"
constexpr uint32_t kIndexMagic = 0x494B4C5A;   // "ZLKI"
constexpr uint32_t kTrailerMagic = 0x544B4C5A; // "ZLKT"
constexpr uint32_t kTrailerEnd = 0x5A4C4B54;   // "TKLZ"

void put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
void put64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
uint16_t get16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint64_t get64(const uint8_t* p) {
    return uint64_t(get32(p)) | (uint64_t(get32(p + 4)) << 32);
}

// Slice-by-8 tables: the payload checksum runs over every byte played, so it should cost
// well under the decoder's time even at 16 times the normal speed.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;
const CrcTables& crcTables() {
    static const CrcTables tables = [] {
        CrcTables t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (uint32_t i = 0; i < 256; ++i)
            for (size_t k = 1; k < 8; ++k)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
        return t;
    }();
    return tables;
}

bool knownType(uint8_t t) {
    return t >= 1 && t <= 3;
}

} // namespace

// A period beyond 10 s is no camera's: a header that says so is damage, and the length is
// counted with the usual 25 pictures a second instead (the player bounds it the same way).
int64_t framePeriodUs(const FileHeader& h) {
    constexpr int64_t kMaxPeriodUs = 10'000'000, kUsualPeriodUs = 40'000;
    if (h.frameRateNum == 0)
        return 0;
    const auto period =
        int64_t((1000000ull * h.frameRateDen + h.frameRateNum / 2) / h.frameRateNum);
    return period > kMaxPeriodUs ? kUsualPeriodUs : period;
}

namespace {

// The length rule shared by the writer (stored in the index) and the reader, which finds
// the last video record walking back from the end, so that both agree: the span from the
// first record's time to the end of the last video record in file order (not the latest
// time). Times are at most 2 * kMaxTimeSpanUs and a frame period at most 2^32 s, so no sum
// here comes near overflow.
struct DurationTracker {
    int64_t first = -1;
    int64_t lastVideo = 0;
    int64_t audioEnd = 0;
    bool video = false;
    void add(const FileHeader& h, RecordType type, int64_t ts, uint32_t size) {
        if (first < 0)
            first = ts;
        if (type == RecordType::Audio)
            audioEnd = std::max(audioEnd, audioRecordEnd(h, ts, size));
        else {
            video = true;
            lastVideo = ts;
        }
    }
    int64_t duration(const FileHeader& h) const {
        return span(first, video ? lastVideo + framePeriodUs(h) : audioEnd);
    }
    static int64_t span(int64_t first, int64_t end) {
        return std::max<int64_t>(0, end - std::max<int64_t>(0, first));
    }
    static int64_t audioRecordEnd(const FileHeader& h, int64_t ts, uint32_t size) {
        const uint64_t perSecond = uint64_t(h.audioSampleRate) * h.audioChannels;
        return ts + (perSecond ? int64_t(size * 1000000ull / perSecond) : 0);
    }
};

// The latest valid time once the first valid record's time is known.
int64_t timeLimitAfter(int64_t first) {
    return first + kMaxTimeSpanUs;
}

class FileSource final : public Reader {
public:
    explicit FileSource(int fd) : m_fd(fd) {}
    ~FileSource() override { ::close(m_fd); }

protected:
    bool readAt(uint64_t offset, void* dst, size_t n) override {
        auto* p = static_cast<uint8_t*>(dst);
        while (n > 0) {
            const ssize_t got = ::pread(m_fd, p, n, off_t(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            p += got;
            n -= size_t(got);
            offset += uint64_t(got);
        }
        return true;
    }

private:
    int m_fd;
};

class MemorySource final : public Reader {
public:
    explicit MemorySource(std::span<const uint8_t> data) : m_data(data) {}

protected:
    bool readAt(uint64_t offset, void* dst, size_t n) override {
        if (offset > m_data.size() || n > m_data.size() - offset)
            return false;
        if (n)
            std::memcpy(dst, m_data.data() + offset, n);
        return true;
    }

private:
    std::span<const uint8_t> m_data;
};

} // namespace

uint32_t crc32(std::span<const uint8_t> data, uint32_t crc) {
    const CrcTables& t = crcTables();
    crc = ~crc;
    const uint8_t* p = data.data();
    size_t n = data.size();
    for (; n >= 8; p += 8, n -= 8) {
        const uint32_t lo = get32(p) ^ crc, hi = get32(p + 4);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    for (; n > 0; ++p, --n)
        crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

namespace {
// True when a stored checksum does not match the data.
bool badCrc(std::span<const uint8_t> data, uint32_t stored, uint32_t seed = 0) {
    return kChecksums && crc32(data, seed) != stored;
}
} // namespace

struct RecordHeader {
    uint8_t type = 0;
    int64_t timestampUs = 0;
    uint32_t size = 0;
    uint32_t payloadCrc = 0;
};

// ---------------------------------------------------------------- Reader

Reader::~Reader() = default;

std::unique_ptr<Reader> Reader::open(const std::string& path, OpenError& err) {
    // O_NONBLOCK: a FIFO given as a recording must not block the open (it is refused below).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        err = (errno == ENOENT || errno == ENOTDIR) ? OpenError::NotFound : OpenError::Unreadable;
        return nullptr;
    }
    std::unique_ptr<FileSource> r(new FileSource(fd));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        err = OpenError::Unreadable;
        return nullptr;
    }
    r->m_fileSize = uint64_t(st.st_size);
    err = r->init();
    if (err != OpenError::None)
        return nullptr;
    return r;
}

std::unique_ptr<Reader> Reader::openMemory(std::span<const uint8_t> data, OpenError& err) {
    std::unique_ptr<MemorySource> r(new MemorySource(data));
    r->m_fileSize = data.size();
    err = r->init();
    if (err != OpenError::None)
        return nullptr;
    return r;
}

OpenError Reader::init() {
    // What the open reads is kept until it ends, so that the walk back from the end reads
    // none of it again.
    m_keepReads = true;
    const OpenError err = initKeeping();
    m_keepReads = false;
    m_kept.clear();
    m_kept.shrink_to_fit();
    return err;
}

OpenError Reader::initKeeping() {
    std::array<uint8_t, kHeaderFixed> fixed{};
    const size_t first = size_t(std::min<uint64_t>(m_fileSize, kHeaderFixed));
    if (m_fileSize < kMagic.size() || !read(0, fixed.data(), first))
        return OpenError::NotZlk;
    if (std::memcmp(fixed.data(), kMagic.data(), kMagic.size()) != 0)
        return OpenError::NotZlk;
    if (m_fileSize < kHeaderFixed)
        return OpenError::Damaged;
    const uint16_t version = get16(&fixed[8]);
    if (version > kVersion)
        return OpenError::UnsupportedVersion;
    const uint16_t headerSize = get16(&fixed[10]);
    const uint16_t nameLen = get16(&fixed[40]);
    if (version == 0 || nameLen > kMaxChannelName || headerSize != kHeaderFixed + nameLen + 4)
        return OpenError::Damaged;
    std::vector<uint8_t> rest(nameLen + 4u);
    if (!read(kHeaderFixed, rest.data(), rest.size()))
        return OpenError::Damaged;
    if (badCrc(std::span(rest.data(), nameLen), get32(&rest[nameLen]), crc32(fixed)))
        return OpenError::Damaged;

    FileHeader& h = m_header;
    h.version = version;
    h.startTimeUnixMs = int64_t(get64(&fixed[12]));
    h.videoCodec = VideoCodec(fixed[20]);
    h.audioCodec = AudioCodec(fixed[21]);
    h.audioChannels = fixed[22];
    h.width = get16(&fixed[24]);
    h.height = get16(&fixed[26]);
    h.frameRateNum = get32(&fixed[28]);
    h.frameRateDen = get32(&fixed[32]);
    h.audioSampleRate = get32(&fixed[36]);
    h.channelName.assign(reinterpret_cast<const char*>(rest.data()), nameLen);
    if (h.frameRateNum == 0 || h.frameRateDen == 0)
        return OpenError::Damaged;

    m_dataStart = headerSize;
    m_pos = m_dataStart;
    m_dataEnd = m_fileSize;
    findFirstRecord();
    if (!loadIndex()) {
        // Records run to the end of the file; only the last ones are looked at.
        m_keyFrames.clear();
        m_dataEnd = m_fileSize;
        m_durationUs = measure(m_dataEnd);
        m_indexFromFile = false;
    }
    return OpenError::None;
}

bool Reader::read(uint64_t offset, void* dst, size_t n) {
    if (n == 0 || n > UINT64_MAX - offset) {
        ++m_readCalls;
        return readAt(offset, dst, n);
    }
    auto* out = static_cast<uint8_t*>(dst);
    const uint64_t end = offset + n;
    uint64_t pos = offset;
    while (pos < end) {
        // Copy from a kept read that holds pos, else read up to the next kept one.
        uint64_t gapEnd = end;
        const Kept* holder = nullptr;
        for (const Kept& k : m_kept) {
            if (k.offset <= pos && pos - k.offset < k.bytes.size())
                holder = &k;
            else if (k.offset > pos)
                gapEnd = std::min(gapEnd, k.offset);
        }
        if (holder) {
            const size_t from = size_t(pos - holder->offset);
            const size_t len = size_t(std::min<uint64_t>(end - pos, holder->bytes.size() - from));
            std::memcpy(out + (pos - offset), holder->bytes.data() + from, len);
            pos += len;
            continue;
        }
        ++m_readCalls;
        m_bytesRead += gapEnd - pos;
        if (!readAt(pos, out + (pos - offset), size_t(gapEnd - pos)))
            return false;
        pos = gapEnd;
    }
    if (m_keepReads && n > 0 && n <= kKeptReadMax)
        m_kept.push_back({offset, std::vector<uint8_t>(out, out + n)});
    return true;
}

// The first record whose header is valid sets the time limit for all the others; a first
// time beyond kMaxTimeSpanUs is itself damage (records count from the recording's start).
void Reader::findFirstRecord() {
    RecordHeader rh;
    uint64_t at = m_dataStart;
    if (headerAt(at, rh, m_dataEnd) || resync(at + 1, m_dataEnd, at)) {
        headerAt(at, rh, m_dataEnd);
        m_firstUs = rh.timestampUs;
        m_timeLimit = timeLimitAfter(rh.timestampUs);
    }
}

bool Reader::loadIndex() {
    if (m_fileSize < m_dataStart + kIndexFixed + kTrailer)
        return false;
    std::array<uint8_t, kTrailer> t{};
    if (!read(m_fileSize - kTrailer, t.data(), t.size()))
        return false;
    if (get32(&t[0]) != kTrailerMagic || get32(&t[20]) != kTrailerEnd ||
        badCrc(std::span(t.data(), 16), get32(&t[16])))
        return false;
    const uint64_t indexSize = get32(&t[4]);
    const uint64_t indexOffset = get64(&t[8]);
    const uint64_t room = m_fileSize - kTrailer - m_dataStart;
    if (indexSize < kIndexFixed || indexSize > room ||
        indexOffset != m_fileSize - kTrailer - indexSize)
        return false;
    std::vector<uint8_t> idx(indexSize);
    if (!read(indexOffset, idx.data(), idx.size()))
        return false;
    const uint32_t count = get32(&idx[4]);
    if (get32(&idx[0]) != kIndexMagic || indexSize != kIndexFixed + uint64_t(count) * kIndexEntry ||
        badCrc(std::span(idx.data(), indexSize - 4), get32(&idx[indexSize - 4])))
        return false;
    std::vector<IndexEntry> keys(count);
    uint64_t prev = m_dataStart;
    int64_t prevTime = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = &idx[16 + size_t(i) * kIndexEntry];
        keys[i].timestampUs = int64_t(get64(e));
        keys[i].fileOffset = get64(e + 8);
        // Seeking looks entries up by time, so they must be valid times in order.
        if (keys[i].fileOffset < prev || keys[i].fileOffset > indexOffset - kRecordHeader ||
            keys[i].timestampUs < prevTime || keys[i].timestampUs > m_timeLimit)
            return false;
        prev = keys[i].fileOffset;
        prevTime = keys[i].timestampUs;
    }
    // The first and last entries must name key frames of their times (an index shifted
    // against its records would send every seek astray), and the stored length is trusted
    // only where the records bear it out.
    for (size_t i : {size_t(0), size_t(count) - 1}) {
        RecordHeader rh;
        if (count &&
            (!headerAt(keys[i].fileOffset, rh, indexOffset) ||
             rh.type != uint8_t(RecordType::VideoKey) || rh.timestampUs != keys[i].timestampUs))
            return false;
    }
    const int64_t length = measure(indexOffset);
    if (int64_t(get64(&idx[8])) != length)
        return false;
    m_keyFrames = std::move(keys);
    m_durationUs = length;
    m_dataEnd = indexOffset;
    m_indexFromFile = true;
    return true;
}

// The length of the records before end: from the first valid record's time to the end of
// the last valid video record found walking back, or without one, to the latest end of an
// audio record.
int64_t Reader::measure(uint64_t end) {
    const uint64_t savedEnd = m_dataEnd;
    m_dataEnd = end;
    int64_t audioEnd = 0;
    uint64_t before = end;
    RecordHeader rh;
    uint64_t at = 0;
    int64_t length = -1;
    BackWindow window; // shared by the steps, so that each byte is read once
    while (length < 0 && findBack(before, at, rh, window)) {
        before = at;
        if (rh.type == uint8_t(RecordType::VideoKey) || rh.type == uint8_t(RecordType::Video))
            length = rh.timestampUs + framePeriodUs(m_header);
        else if (rh.type == uint8_t(RecordType::Audio))
            audioEnd = std::max(audioEnd,
                                DurationTracker::audioRecordEnd(m_header, rh.timestampUs, rh.size));
    }
    m_dataEnd = savedEnd;
    m_hasVideo = length >= 0;
    return DurationTracker::span(m_firstUs, length < 0 ? audioEnd : length);
}

// True when the 28 bytes at b are a valid record header: sync marker, payload size, CRC,
// and a time inside the recording's span. Cheapest checks first: a run of false markers
// is passed over without a checksum each.
bool Reader::parseHeader(const uint8_t* b, RecordHeader& rh) const {
    if (get32(b) != kRecordSync)
        return false;
    rh.size = get32(b + 16);
    if (rh.size > kMaxPayload || badCrc(std::span(b, 24), get32(b + 24)))
        return false;
    rh.type = b[4];
    rh.timestampUs = int64_t(get64(b + 8));
    rh.payloadCrc = get32(b + 20);
    return rh.timestampUs >= 0 && rh.timestampUs <= m_timeLimit;
}

// True when a valid record header starts at offset and fits before end (its payload may
// still run past end: the caller checks rh.size).
bool Reader::headerAt(uint64_t offset, RecordHeader& rh, uint64_t end) {
    std::array<uint8_t, kRecordHeader> b{};
    if (offset > end || end - offset < kRecordHeader || !read(offset, b.data(), b.size()))
        return false;
    return parseHeader(b.data(), rh);
}

// True at the start of an index block: where records end in a file whose trailer is
// missing or damaged.
bool Reader::indexAt(uint64_t offset) {
    std::array<uint8_t, 4> b{};
    return read(offset, b.data(), b.size()) && get32(b.data()) == kIndexMagic;
}

// Finds the next offset in [from, end) where a valid record header starts (and fits
// before end). Headers are checked in the buffer, so damage costs one read per chunk.
bool Reader::resync(uint64_t from, uint64_t end, uint64_t& found) {
    constexpr size_t kChunk = 64 * 1024;
    constexpr size_t kOverlap = kRecordHeader - 1; // a header may straddle two chunks
    if (from >= end)
        return false;
    std::vector<uint8_t> buf(size_t(std::min<uint64_t>(kChunk + kOverlap, end - from)));
    RecordHeader rh;
    uint64_t pos = from;
    while (end - pos >= kRecordHeader) {
        const size_t n = size_t(std::min<uint64_t>(kChunk + kOverlap, end - pos));
        if (!read(pos, buf.data(), n))
            return false;
        const uint8_t* p = buf.data();
        const uint8_t* last = p + (n - kRecordHeader); // last start whose header is whole
        while (p <= last) {
            p = static_cast<const uint8_t*>(std::memchr(p, 'Z', size_t(last - p) + 1));
            if (!p)
                break;
            if (parseHeader(p, rh)) {
                found = pos + uint64_t(p - buf.data());
                return true;
            }
            ++p;
        }
        pos += n - kOverlap;
    }
    return false;
}

// Finds the last offset before `before` (and at or after the first record) where a valid
// record header starts whose whole record lies before m_dataEnd. The window holds the bytes
// read by earlier calls of one walk back (with `before` falling inside it); it grows
// downward by whole chunks, each read once, keeping only the few bytes that headers
// starting in the next chunk down reach into.
bool Reader::findBack(uint64_t before, uint64_t& found, RecordHeader& rh, BackWindow& w) {
    constexpr uint64_t kChunk = 256 * 1024;
    constexpr size_t kReach = kRecordHeader - 1; // a header's bytes past its first
    uint64_t hi = std::min(before, m_dataEnd);
    if (hi <= m_dataStart)
        return false;
    // Candidates start in [lo, hi); their headers reach up to 27 bytes past hi.
    const uint64_t readEnd = std::min(m_dataEnd, hi + kReach);
    if (w.bytes.empty() || hi < w.lo || readEnd > w.lo + w.bytes.size()) {
        const uint64_t lo = hi - std::min(kChunk, hi - m_dataStart);
        w.lo = lo;
        w.bytes.resize(size_t(readEnd - lo));
        if (!read(lo, w.bytes.data(), w.bytes.size()))
            return false;
    }
    while (true) {
        const size_t size = w.bytes.size();
        size_t i = size < kRecordHeader ? 0 : std::min<size_t>(size_t(hi - w.lo), size - kReach);
        while (i > 0) {
            const void* z = ::memrchr(w.bytes.data(), 'Z', i);
            if (!z)
                break;
            i = size_t(static_cast<const uint8_t*>(z) - w.bytes.data());
            const uint64_t at = w.lo + i;
            if (parseHeader(w.bytes.data() + i, rh) && rh.size <= m_dataEnd - at - kRecordHeader) {
                found = at;
                return true;
            }
        }
        if (w.lo <= m_dataStart)
            return false;
        // The next chunk down, followed by the start of this one.
        const uint64_t lo = w.lo - std::min(kChunk, w.lo - m_dataStart);
        const size_t keep = std::min(kReach, size);
        std::vector<uint8_t> next(size_t(w.lo - lo) + keep);
        std::memcpy(next.data() + (w.lo - lo), w.bytes.data(), keep);
        if (!read(lo, next.data(), size_t(w.lo - lo)))
            return false;
        hi = w.lo;
        w.lo = lo;
        w.bytes = std::move(next);
    }
}

// The first key frame whose record starts in [from, limit), walking the record headers
// from `from` (resynchronising where it is not at a record).
bool Reader::firstKeyFrom(uint64_t from, uint64_t limit, IndexEntry& key) {
    // Headers starting before limit end at most 27 bytes after it.
    const uint64_t searchEnd = std::min(m_dataEnd, limit + kRecordHeader - 1);
    RecordHeader rh;
    uint64_t at = from;
    while (at < limit) {
        if (!headerAt(at, rh, m_dataEnd)) {
            if (indexAt(at) || !resync(at + 1, searchEnd, at))
                return false;
            continue;
        }
        if (rh.size > m_dataEnd - at - kRecordHeader)
            return false; // the cut
        if (rh.type == uint8_t(RecordType::VideoKey)) {
            key = {rh.timestampUs, at};
            return true;
        }
        at += kRecordHeader + rh.size;
    }
    return false;
}

void Reader::report(Damage::Kind kind, uint64_t offset, uint64_t length) {
    if (m_onDamage)
        m_onDamage(Damage{kind, offset, length});
}

bool Reader::next(Record& out) {
    return advance(out, true);
}

bool Reader::nextHeader(Record& out) {
    return advance(out, false);
}

bool Reader::advance(Record& out, bool withPayload) {
    RecordHeader rh;
    while (!m_atEnd) {
        if (m_dataEnd - m_pos < kRecordHeader) {
            if (m_pos < m_dataEnd)
                report(Damage::Kind::Cut, m_pos, m_dataEnd - m_pos);
            m_atEnd = true;
            break;
        }
        if (!headerAt(m_pos, rh, m_dataEnd)) {
            if (indexAt(m_pos)) {
                m_atEnd = true;
                break;
            }
            uint64_t found = 0;
            if (!resync(m_pos + 1, m_dataEnd, found)) {
                report(Damage::Kind::BadRecordHeader, m_pos, m_dataEnd - m_pos);
                m_atEnd = true;
                break;
            }
            report(Damage::Kind::BadRecordHeader, m_pos, found - m_pos);
            m_pos = found;
            continue;
        }
        const uint64_t body = m_pos + kRecordHeader;
        if (rh.size > m_dataEnd - body) {
            report(Damage::Kind::Cut, m_pos, m_dataEnd - m_pos);
            m_atEnd = true;
            break;
        }
        out.payload.resize(withPayload ? rh.size : 0);
        if (withPayload && !read(body, out.payload.data(), rh.size)) {
            m_atEnd = true;
            break;
        }
        const uint64_t start = m_pos;
        m_pos = body + rh.size;
        if (withPayload && badCrc(out.payload, rh.payloadCrc)) {
            report(Damage::Kind::BadPayload, start, kRecordHeader + rh.size);
            continue;
        }
        if (!knownType(rh.type))
            continue; // a later writer's record kind: not ours to play
        out.type = RecordType(rh.type);
        out.timestampUs = rh.timestampUs;
        out.fileOffset = start;
        return true;
    }
    out.payload.clear();
    return false;
}

bool Reader::seekTo(uint64_t fileOffset) {
    if (fileOffset < m_dataStart || fileOffset > m_dataEnd)
        return false;
    m_pos = fileOffset;
    m_atEnd = false;
    return true;
}

bool Reader::seekToKeyFrame(int64_t tUs) {
    if (m_indexFromFile) {
        auto it =
            std::upper_bound(m_keyFrames.begin(), m_keyFrames.end(), tUs,
                             [](int64_t t, const IndexEntry& e) { return t < e.timestampUs; });
        return seekTo(it == m_keyFrames.begin() ? m_dataStart : std::prev(it)->fileOffset);
    }
    // The key frame wanted starts in [lo, hi); every probe at least halves the range.
    uint64_t lo = m_dataStart, hi = m_dataEnd, best = m_dataStart;
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo) / 2;
        IndexEntry key;
        if (firstKeyFrom(mid, hi, key) && key.timestampUs <= tUs) {
            best = key.fileOffset;
            lo = key.fileOffset + 1;
        } else {
            hi = mid;
        }
    }
    return seekTo(best);
}

// ---------------------------------------------------------------- Writer

struct Writer::Impl {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file;
    FileHeader header;
    uint64_t offset = 0;
    std::vector<IndexEntry> keys;
    DurationTracker duration;
    int64_t timeLimit = kMaxTimeSpanUs;
    bool anyRecord = false;
    bool failed = false;

    bool put(const void* p, size_t n) {
        if (n == 0) // an empty payload may come as a null pointer
            return !failed;
        if (failed || std::fwrite(p, 1, n, file.get()) != n)
            failed = true;
        else
            offset += n;
        return !failed;
    }
};

Writer::~Writer() = default;

std::unique_ptr<Writer> Writer::create(const std::string& path, const FileHeader& header) {
    if (header.width == 0 || header.height == 0 || header.frameRateNum == 0 ||
        header.frameRateDen == 0)
        return nullptr;
    std::unique_ptr<Writer> w(new Writer());
    w->m_impl = std::make_unique<Impl>();
    Impl& m = *w->m_impl;
    m.file.reset(std::fopen(path.c_str(), "wb"));
    if (!m.file)
        return nullptr;
    std::setvbuf(m.file.get(), nullptr, _IOFBF, 1 << 20);
    m.header = header;
    m.header.version = kVersion;
    std::string& name = m.header.channelName;
    if (name.size() > kMaxChannelName) {
        // Cut before a whole character, so the name stays valid UTF-8.
        size_t n = kMaxChannelName;
        while (n > 0 && (uint8_t(name[n]) & 0xC0) == 0x80)
            --n;
        name.resize(n);
    }
    const FileHeader& h = m.header;
    const size_t nameLen = h.channelName.size();
    std::vector<uint8_t> b(kHeaderFixed + nameLen + 4);
    std::memcpy(b.data(), kMagic.data(), kMagic.size());
    put16(&b[8], kVersion);
    put16(&b[10], uint16_t(b.size()));
    put64(&b[12], uint64_t(h.startTimeUnixMs));
    b[20] = uint8_t(h.videoCodec);
    b[21] = uint8_t(h.audioCodec);
    b[22] = h.audioChannels;
    put16(&b[24], h.width);
    put16(&b[26], h.height);
    put32(&b[28], h.frameRateNum);
    put32(&b[32], h.frameRateDen);
    put32(&b[36], h.audioSampleRate);
    put16(&b[40], uint16_t(nameLen));
    std::memcpy(&b[kHeaderFixed], h.channelName.data(), nameLen);
    put32(&b[kHeaderFixed + nameLen], crc32(std::span(b.data(), kHeaderFixed + nameLen)));
    if (!m.put(b.data(), b.size()))
        return nullptr;
    return w;
}

bool Writer::write(RecordType type, int64_t timestampUs, std::span<const uint8_t> payload) {
    Impl& m = *m_impl;
    if (!m.file || m.failed || payload.size() > kMaxPayload || !knownType(uint8_t(type)))
        return false;
    // What a reader would skip as damage is refused; so are video times going back, which
    // would leave the index's key frames out of order.
    const bool video = type != RecordType::Audio;
    if (timestampUs < 0 || timestampUs > m.timeLimit ||
        (video && m.duration.video && timestampUs < m.duration.lastVideo))
        return false;
    std::array<uint8_t, kRecordHeader> b{};
    put32(&b[0], kRecordSync);
    b[4] = uint8_t(type);
    put64(&b[8], uint64_t(timestampUs));
    put32(&b[16], uint32_t(payload.size()));
    put32(&b[20], crc32(payload));
    put32(&b[24], crc32(std::span(b.data(), 24)));
    const uint64_t start = m.offset;
    if (!m.put(b.data(), b.size()) || !m.put(payload.data(), payload.size()))
        return false;
    if (type == RecordType::VideoKey)
        m.keys.push_back({timestampUs, start});
    m.duration.add(m.header, type, timestampUs, uint32_t(payload.size()));
    if (!m.anyRecord)
        m.timeLimit = timeLimitAfter(timestampUs);
    m.anyRecord = true;
    return true;
}

bool Writer::finish() {
    Impl& m = *m_impl;
    if (!m.file)
        return false;
    const uint64_t indexOffset = m.offset;
    const size_t indexSize = kIndexFixed + m.keys.size() * kIndexEntry;
    std::vector<uint8_t> idx(indexSize);
    put32(&idx[0], kIndexMagic);
    put32(&idx[4], uint32_t(m.keys.size()));
    put64(&idx[8], uint64_t(m.duration.duration(m.header)));
    for (size_t i = 0; i < m.keys.size(); ++i) {
        put64(&idx[16 + i * kIndexEntry], uint64_t(m.keys[i].timestampUs));
        put64(&idx[24 + i * kIndexEntry], m.keys[i].fileOffset);
    }
    put32(&idx[indexSize - 4], crc32(std::span(idx.data(), indexSize - 4)));
    std::array<uint8_t, kTrailer> t{};
    put32(&t[0], kTrailerMagic);
    put32(&t[4], uint32_t(indexSize));
    put64(&t[8], indexOffset);
    put32(&t[16], crc32(std::span(t.data(), 16)));
    put32(&t[20], kTrailerEnd);
    bool ok = m.put(idx.data(), idx.size()) && m.put(t.data(), t.size());
    ok = ok && std::fflush(m.file.get()) == 0 && ::fsync(::fileno(m.file.get())) == 0;
    ok = (std::fclose(m.file.release()) == 0) && ok;
    return ok;
}

} // namespace zlk
