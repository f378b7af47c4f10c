// libFuzzer target for the zlk reader: any bytes must open or fail cleanly, and reading,
// seeking and key-frame lookups must stay inside the input and never trap.
#include "zlk.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zlk::OpenError err{};
    auto r = zlk::Reader::openMemory({data, size}, err);
    if (!r) {
        if (err == zlk::OpenError::None)
            __builtin_trap();
        return 0;
    }
    if (r->dataStart() > r->dataEnd() || r->dataEnd() > size)
        __builtin_trap();
    uint64_t damaged = 0;
    r->setDamageHandler([&](const zlk::Damage& d) {
        if (d.fileOffset > size || d.length > size - d.fileOffset)
            __builtin_trap();
        damaged += d.length;
    });
    auto readSome = [&](int limit) {
        zlk::Record rec;
        uint64_t last = 0;
        for (int i = 0; i < limit && r->next(rec); ++i) {
            if (rec.fileOffset < r->dataStart() || rec.fileOffset < last ||
                rec.fileOffset + 28 + rec.payload.size() > r->dataEnd())
                __builtin_trap();
            last = rec.fileOffset + 1;
        }
    };
    readSome(1 << 16);
    for (const auto& k : r->keyFrames()) {
        if (!r->seekTo(k.fileOffset))
            __builtin_trap(); // the index only names offsets inside the records
        readSome(2);
    }
    // Seeks to arbitrary offsets resynchronise.
    for (size_t i = 0; i + 8 <= size && i < 64; i += 8) {
        uint64_t off = 0;
        for (int k = 0; k < 8; ++k)
            off |= uint64_t(data[i + size_t(k)]) << (8 * k);
        if (r->seekTo(r->dataStart() + off % (r->dataEnd() - r->dataStart() + 1)))
            readSome(3);
    }
    return 0;
}
