// Crafting zlk files with chosen field values behind valid checksums, as a hostile or
// broken recorder could write them. Used by the reader's tests, the plug-in's tests and the
// fuzzer's seed maker, so all three try the same cases.
#pragma once

#include "zlk.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace zlkcraft {

using Bytes = std::vector<uint8_t>;

inline void put32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4); // the tests run on little-endian machines only
}
inline void put64(uint8_t* p, uint64_t v) {
    std::memcpy(p, &v, 8);
}
inline uint32_t get32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint64_t get64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

struct RecordAt {
    zlk::RecordType type;
    int64_t timestampUs;
    uint64_t offset;
};

// The intact records of a file, in file order.
inline std::vector<RecordAt> records(const Bytes& b) {
    zlk::OpenError err{};
    std::vector<RecordAt> out;
    auto r = zlk::Reader::openMemory(b, err);
    zlk::Record rec;
    while (r && r->next(rec))
        out.push_back({rec.type, rec.timestampUs, rec.fileOffset});
    return out;
}

// Sets a record's time and makes its header checksum right again.
inline void setRecordTime(Bytes& b, uint64_t offset, int64_t t) {
    uint8_t* h = &b[offset];
    put64(h + 8, uint64_t(t));
    put32(h + 24, zlk::crc32(std::span<const uint8_t>(h, 24)));
}

// Where the index block starts (from the trailer) and its size; 0 without a trailer.
inline uint64_t indexOffset(const Bytes& b) {
    return b.size() < 24 ? 0 : get64(&b[b.size() - 16]);
}
inline uint32_t indexSize(const Bytes& b) {
    return b.size() < 24 ? 0 : get32(&b[b.size() - 20]);
}

inline void fixIndexCrc(Bytes& b) {
    uint8_t* idx = &b[indexOffset(b)];
    const uint32_t n = indexSize(b);
    put32(idx + n - 4, zlk::crc32(std::span<const uint8_t>(idx, n - 4)));
}

// The length stored in the index.
inline void setIndexLength(Bytes& b, int64_t len) {
    put64(&b[indexOffset(b) + 8], uint64_t(len));
    fixIndexCrc(b);
}

// The time of index entry k (from the end when k is negative).
inline void setIndexKeyTime(Bytes& b, int k, int64_t t) {
    const uint32_t count = get32(&b[indexOffset(b) + 4]);
    const uint32_t at = k < 0 ? uint32_t(int64_t(count) + k) : uint32_t(k);
    put64(&b[indexOffset(b) + 16 + 16 * uint64_t(at)], uint64_t(t));
    fixIndexCrc(b);
}

// The file as a recorder that lost power before writing the index leaves it.
inline Bytes withoutIndex(const Bytes& b) {
    return Bytes(b.begin(), b.begin() + long(indexOffset(b)));
}

// `n` bytes of record sync markers ("ZLKR") whose headers are all wrong, as a stretch
// of damage a reader must pass over without stopping at each one. With `plausible`, each
// 28 bytes look like a small record up to the checksum, so only the checksum rejects them.
inline Bytes falseMarkers(size_t n, bool plausible) {
    Bytes out(n);
    for (size_t i = 0; i + 4 <= n; i += plausible ? 28 : 4) {
        std::memcpy(&out[i], "ZLKR", 4);
        if (plausible && i + 28 <= n) {
            out[i + 4] = 1;
            put32(&out[i + 16], 16);
            put32(&out[i + 24], 0xBADC0DE);
        }
    }
    return out;
}

inline void insertAt(Bytes& b, uint64_t offset, const Bytes& what) {
    b.insert(b.begin() + long(offset), what.begin(), what.end());
}

inline constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

} // namespace zlkcraft
