// libFuzzer target for the zlk reader: any bytes must open or fail cleanly, and reading,
// seeking (by offset and by time) and key-frame lookups must stay inside the input, return
// only valid times and never trap.
#include "timing.h"
#include "zlk.h"

#include <algorithm>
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
    // Valid times lie within two spans of the start; a length adds at most a frame period
    // (under 2^32 s) or an audio record (under 2^26 s).
    constexpr int64_t kLatest = 2 * zlk::kMaxTimeSpanUs;
    if (r->durationUs() < 0 || r->durationUs() > kLatest + (int64_t(1) << 52))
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
                rec.fileOffset + 28 + rec.payload.size() > r->dataEnd() || rec.timestampUs < 0 ||
                rec.timestampUs > kLatest)
                __builtin_trap();
            last = rec.fileOffset + 1;
        }
    };
    readSome(1 << 16);
    // The timing check's walk reads headers only: in order, inside the records, valid times,
    // and every video picture judged.
    if (!r->seekTo(r->dataStart()))
        __builtin_trap();
    {
        zlk::TimingJudge judge(zlk::framePeriodUs(r->header()));
        zlk::Record rec;
        uint64_t last = 0;
        int64_t video = 0;
        for (int i = 0; i < (1 << 16) && r->nextHeader(rec); ++i) {
            if (!rec.payload.empty() || rec.fileOffset < last || rec.fileOffset < r->dataStart() ||
                rec.fileOffset + 28 > r->dataEnd() || rec.timestampUs < 0 ||
                rec.timestampUs > kLatest)
                __builtin_trap();
            last = rec.fileOffset + 1;
            if (rec.type != zlk::RecordType::Audio) {
                judge.add(rec.timestampUs);
                ++video;
            }
        }
        if (judge.pictures() != video || judge.found() >= std::max<int64_t>(video, 1) ||
            judge.longestGapUs() < 0 || judge.longestGapUs() > kLatest)
            __builtin_trap();
    }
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
    // Seeks by time bisect when there is no index; every one lands inside the records.
    for (size_t i = 0; i + 8 <= size && i < 32; i += 8) {
        uint64_t t = 0;
        for (int k = 0; k < 8; ++k)
            t |= uint64_t(data[size - 1 - i - size_t(k)]) << (8 * k);
        if (!r->seekToKeyFrame(int64_t(t)) || r->position() < r->dataStart() ||
            r->position() > r->dataEnd())
            __builtin_trap();
        readSome(2);
    }
    for (int64_t t : {int64_t(0), r->durationUs() / 2, r->durationUs()}) {
        if (!r->seekToKeyFrame(t))
            __builtin_trap();
        readSome(2);
    }
    return 0;
}
