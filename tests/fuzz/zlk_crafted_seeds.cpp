// Writes crafted variants of a small zlk recording into the fuzz seed folder: lengths and
// times a broken or hostile recorder could write behind valid checksums, the file without
// its index, and runs of false sync markers, so that the fuzzer starts from each.
//
//   zlk_crafted_seeds IN.zlk OUT_DIR
#include "zlk_craft.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

using namespace zlkcraft;

// Reads the whole recording into memory, checks that it has enough records and an index to edit,
// notes the offsets the edits need, then builds each variant in turn and writes it to OUT_DIR
// under its table name. Exit code 2 means wrong arguments, 1 an unusable input or a failed write.
// Seeds written before a failure stay in the folder.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zlk_crafted_seeds IN.zlk OUT_DIR\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    // A stream that failed to open yields no bytes here, so the check of records and index below
    // has to reject that case too.
    const Bytes whole{std::istreambuf_iterator<char>(in), {}};
    const std::vector<RecordAt> recs = records(whole);
    if (recs.size() < 4 || indexOffset(whole) == 0) {
        std::fprintf(stderr, "zlk_crafted_seeds: %s: not an indexed recording\n", argv[1]);
        return 1;
    }
    const std::string dir = argv[2];
    // Whatever is not audio counts as video, and the last such record in file order wins.
    uint64_t lastVideo = 0;
    for (const auto& r : recs)
        if (r.type != zlk::RecordType::Audio)
            lastVideo = r.offset;
    // With 4 records this is index 2, with 9 it is index 4, so real records stand on both sides of
    // the edit.
    const uint64_t middle = recs[recs.size() / 2].offset;

    // The makers capture by reference and run only in the loop below, while the recording and
    // offsets are still in scope. Each edits its own copy, so no change leaks into the next seed.
    const std::pair<const char*, std::function<Bytes()>> seeds[] = {
        {"index_length_max",
         [&] {
             Bytes b = whole;
             setIndexLength(b, kInt64Max);
             return b;
         }},
        {"index_length_0",
         [&] {
             Bytes b = whole;
             setIndexLength(b, 0);
             return b;
         }},
        {"index_length_negative",
         [&] {
             Bytes b = whole;
             setIndexLength(b, -1);
             return b;
         }},
        {"index_key_time_max",
         [&] {
             Bytes b = whole;
             setIndexKeyTime(b, -1, kInt64Max);
             return b;
         }},
        {"record_time_max",
         [&] {
             Bytes b = whole;
             setRecordTime(b, middle, kInt64Max);
             return b;
         }},
        {"record_time_negative",
         [&] {
             Bytes b = whole;
             setRecordTime(b, middle, -1);
             return b;
         }},
        {"last_frame_near_max",
         [&] {
             Bytes b = withoutIndex(whole);
             // The offset was measured in the whole file, so this relies on withoutIndex leaving
             // the records where they were. Ten below the maximum, adding a length of more than 10
             // us no longer fits an int64_t.
             setRecordTime(b, lastVideo, kInt64Max - 10);
             return b;
         }},
        {"first_record_past_31_days",
         [&] {
             Bytes b = whole;
             // One microsecond over the limit is the smallest time beyond it.
             setRecordTime(b, recs[0].offset, zlk::kMaxTimeSpanUs + 1);
             return b;
         }},
        {"no_index", [&] { return withoutIndex(whole); }},
        {"false_markers",
         [&] {
             Bytes b = withoutIndex(whole);
             // This seed and the next differ only in the last argument of falseMarkers.
             insertAt(b, middle, falseMarkers(16384, false));
             return b;
         }},
        {"false_headers",
         [&] {
             Bytes b = withoutIndex(whole);
             insertAt(b, middle, falseMarkers(16384, true));
             return b;
         }},
    };
    for (const auto& [name, make] : seeds) {
        const Bytes b = make();
        std::ofstream out(dir + "/" + name + ".zlk", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        // Catches a failed open as well: a missing folder is not created, and the write then does
        // nothing.
        if (!out) {
            std::fprintf(stderr, "zlk_crafted_seeds: cannot write %s/%s.zlk\n", dir.c_str(), name);
            return 1;
        }
    }
    return 0;
}
