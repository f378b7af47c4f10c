// zlk to zlk: the records from the key frame at or before the in point through the last
// picture at or before the out point, rebased, with a fresh index (docs/zlk-format.md).
#include "Output.h"
#include "clip.h"
#include "zlk.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace clip {

namespace {

Outcome openOutcome(zlk::OpenError e) {
    switch (e) {
    case zlk::OpenError::NotFound:
        return Outcome::NoSource;
    case zlk::OpenError::Unreadable:
        return Outcome::Unreadable;
    default:
        return Outcome::NotRecording;
    }
}

// Whole milliseconds, rounded down (record times are never negative).
int64_t floorMs(int64_t us) {
    return us / 1000;
}

} // namespace

Result cutZlk(const std::string& source, const std::string& target, int64_t inMs, int64_t outMs,
              const Progress& progress) {
    Result res;
    res.method = Method::Records;
    if (sameFile(source, target)) {
        res.outcome = Outcome::SameFile;
        return res;
    }
    zlk::OpenError err{};
    auto reader = zlk::Reader::open(source, err);
    if (!reader) {
        res.outcome = openOutcome(err);
        return res;
    }
    if (!reader->hasVideo()) {
        res.outcome = Outcome::NoVideo;
        return res;
    }
    if (inMs < 0 || outMs < inMs) {
        res.outcome = Outcome::BadSpan;
        return res;
    }
    // Times count from the first picture, as the library plays the recording.
    zlk::Record rec;
    int64_t originUs = -1;
    while (reader->nextHeader(rec))
        if (rec.type != zlk::RecordType::Audio) {
            originUs = rec.timestampUs;
            break;
        }
    if (originUs < 0) {
        res.outcome = Outcome::NoVideo;
        return res;
    }
    // A picture is at a millisecond as the library shows its position: rounded down.
    const int64_t limitMs = zlk::kMaxTimeSpanUs / 1000;
    const int64_t inUs = originUs + std::min(inMs, limitMs) * 1000 + 999;
    const int64_t outUs = originUs + std::min(outMs, limitMs) * 1000 + 999;
    if (!reader->seekToKeyFrame(inUs)) {
        res.outcome = Outcome::Unreadable;
        return res;
    }
    // The key frame: where the seek landed, or the first one after (a file whose first
    // records are no key frame).
    int64_t keyUs = -1;
    uint64_t keyAt = 0;
    while (reader->nextHeader(rec))
        if (rec.type == zlk::RecordType::VideoKey) {
            keyUs = rec.timestampUs;
            keyAt = rec.fileOffset;
            break;
        }
    if (keyUs < 0 || keyUs > outUs) {
        res.outcome = Outcome::BadSpan;
        return res;
    }
    // A recorder writes sound ahead of the pictures of its time: the sound of the key frame's
    // time on may lie before it in the file. It is taken from up to a few seconds back and
    // written after the key frame, so that the export starts with its first picture.
    std::vector<zlk::Record> lead;
    constexpr int64_t kLeadUs = 5'000'000;
    constexpr size_t kLeadBytes = 16u << 20;
    size_t leadBytes = 0;
    // (A time before every key frame reaches back to the first record.)
    if (reader->seekToKeyFrame(keyUs - kLeadUs))
        while (reader->position() < keyAt && reader->next(rec) && rec.fileOffset < keyAt)
            if (rec.type == zlk::RecordType::Audio && rec.timestampUs >= keyUs &&
                rec.timestampUs <= outUs && leadBytes + rec.payload.size() <= kLeadBytes) {
                leadBytes += rec.payload.size();
                lead.push_back(std::move(rec));
            }
    if (!reader->seekTo(keyAt)) {
        res.outcome = Outcome::Unreadable;
        return res;
    }
    // Where the span's records end, for the progress: the first key frame after the out
    // point when the index tells, else the end of the records.
    const uint64_t from = keyAt;
    uint64_t until = reader->dataEnd();
    for (const zlk::IndexEntry& k : reader->keyFrames())
        if (k.timestampUs > outUs) {
            until = k.fileOffset;
            break;
        }

    zlk::FileHeader header = reader->header();
    const int64_t period = zlk::framePeriodUs(header);
    const int64_t baseUs = floorMs(keyUs) * 1000;
    header.startTimeUnixMs += floorMs(keyUs);
    bool videoDone = false;
    int64_t lastUs = keyUs, endUs = 0;
    auto writer = zlk::Writer::create(target, header);
    auto fail = [&](Outcome o, const char* detail) {
        writer.reset();
        std::remove(target.c_str());
        res.outcome = o;
        res.detail = detail;
        return res;
    };
    if (!writer)
        return fail(Outcome::WriteFailed, "the target cannot be created");
    detail::ProgressGate gate(progress);
    bool first = true;
    while (reader->next(rec)) {
        const bool video = rec.type != zlk::RecordType::Audio;
        if (video) {
            if (rec.timestampUs > outUs) {
                videoDone = true;
                endUs = lastUs + period;
            }
            if (videoDone)
                continue;
            lastUs = rec.timestampUs;
        } else {
            // Sound from the key frame's time on, up to the end of the last picture.
            if (rec.timestampUs < keyUs)
                continue;
            if (videoDone && rec.timestampUs >= endUs)
                break;
            if (!videoDone && rec.timestampUs > outUs + period)
                continue;
        }
        if (!writer->write(rec.type, rec.timestampUs - baseUs, rec.payload))
            return fail(Outcome::WriteFailed, "writing the target failed");
        if (first) {
            first = false;
            for (const zlk::Record& a : lead)
                if (!writer->write(a.type, a.timestampUs - baseUs, a.payload))
                    return fail(Outcome::WriteFailed, "writing the target failed");
        }
        if (gate.cancelled(rec.fileOffset - std::min(rec.fileOffset, from), until - from + 1))
            return fail(Outcome::Cancelled, "cancelled");
        // Records of the two streams interleave only roughly: past the out point by a
        // second of either, nothing of the span can follow.
        if (videoDone && rec.timestampUs > endUs + 1'000'000)
            break;
    }
    if (first)
        return fail(Outcome::BadSpan, "no picture in the span");
    if (!writer->finish())
        return fail(Outcome::WriteFailed, "writing the target failed");
    writer.reset();
    if (progress && progress(1000))
        return fail(Outcome::Cancelled, "cancelled");
    std::FILE* f = std::fopen(target.c_str(), "rb");
    if (f) {
        std::fseek(f, 0, SEEK_END);
        res.bytes = std::ftell(f);
        std::fclose(f);
    }
    res.firstMs = floorMs(keyUs - originUs);
    res.lastMs = floorMs(lastUs - originUs);
    res.startShiftMs = floorMs(keyUs);
    return res;
}

} // namespace clip
