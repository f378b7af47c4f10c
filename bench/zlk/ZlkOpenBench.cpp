// Opening and seeking a long zlk recording without its index (a recorder that lost power),
// against the same recording with its index as the peer, in one run from a warm cache.
//
//   vimbra-bench-zlk-open [--hours H] [--dir DIR] [--rounds N]
//
// Writes DIR/bench-24h.zlk (H hours at 25 fps, GOP 50, mu-law sound in 40 ms records;
// small frames, since the open reads no payloads), the same without its index, a file of
// ten million empty records, one with 48 MB of false sync markers in the middle, and one
// key frame followed by 1.5 million empty sound records (the length search walks back over
// all of them); then times each open and 200 seeks to random times, and prints medians and
// the ratios. The files are removed at the end.
#include "zlk.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int64_t kPeriod = 40000;
constexpr int kGop = 50;

zlk::FileHeader header() {
    zlk::FileHeader h;
    h.channelName = "bench";
    h.width = 704;
    h.height = 576;
    h.audioCodec = zlk::AudioCodec::PcmMulaw;
    h.audioSampleRate = 8000;
    h.audioChannels = 1;
    return h;
}

// frames video frames (with sound unless emptyRecords, then records carry no payload).
bool writeRecording(const fs::path& p, int64_t frames, bool emptyRecords, bool index) {
    auto w = zlk::Writer::create(p.string(), header());
    if (!w)
        return false;
    std::vector<uint8_t> key(emptyRecords ? 0 : 1500, 0x11), frame(emptyRecords ? 0 : 120, 0x22),
        sound(emptyRecords ? 0 : 320, 0xFF);
    for (int64_t f = 0; f < frames; ++f) {
        const int64_t t = f * kPeriod;
        if (!w->write(f % kGop ? zlk::RecordType::Video : zlk::RecordType::VideoKey, t,
                      f % kGop ? frame : key))
            return false;
        if (!emptyRecords && !w->write(zlk::RecordType::Audio, t, sound))
            return false;
    }
    return index ? w->finish() : true;
}

// One key frame, then `records` empty sound records, no index.
bool writeSoundTail(const fs::path& p, int64_t records) {
    auto w = zlk::Writer::create(p.string(), header());
    if (!w || !w->write(zlk::RecordType::VideoKey, 0, {}))
        return false;
    for (int64_t i = 0; i < records; ++i)
        if (!w->write(zlk::RecordType::Audio, i * kPeriod, {}))
            return false;
    return true;
}

// Copies `from` without its index, with `markers` bytes of "ZLKR" at the middle record.
bool stripIndex(const fs::path& from, const fs::path& to, size_t markers) {
    zlk::OpenError err{};
    auto r = zlk::Reader::open(from.string(), err);
    if (!r)
        return false;
    uint64_t middle = r->dataEnd();
    if (markers) {
        r->seekToKeyFrame(r->durationUs() / 2);
        middle = r->position();
    }
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = std::fopen(to.c_str(), "wb");
    if (!in || !out)
        return false;
    std::vector<char> buf(1 << 20);
    auto copy = [&](uint64_t n) {
        while (n > 0) {
            const size_t k = size_t(std::min<uint64_t>(n, buf.size()));
            if (std::fread(buf.data(), 1, k, in) != k || std::fwrite(buf.data(), 1, k, out) != k)
                return false;
            n -= k;
        }
        return true;
    };
    bool ok = copy(middle);
    if (markers) {
        std::vector<char> z(markers);
        for (size_t i = 0; i + 4 <= markers; i += 4)
            std::memcpy(&z[i], "ZLKR", 4);
        ok = ok && std::fwrite(z.data(), 1, z.size(), out) == z.size() &&
             copy(r->dataEnd() - middle);
    }
    std::fclose(in);
    return std::fclose(out) == 0 && ok;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Result {
    double openMs = 0, seekMs = 0;
    int64_t lengthUs = 0;
    bool indexed = false, ok = false;
};

Result measure(const fs::path& p, int rounds) {
    Result res;
    std::vector<double> opens, seeks;
    std::mt19937_64 rng(5);
    for (int i = 0; i < rounds; ++i) {
        zlk::OpenError err{};
        const auto t0 = Clock::now();
        auto r = zlk::Reader::open(p.string(), err);
        opens.push_back(msSince(t0));
        if (!r)
            return res;
        res.lengthUs = r->durationUs();
        res.indexed = r->indexFromFile();
        for (int s = 0; s < 20; ++s) {
            const int64_t t = int64_t(rng() % uint64_t(std::max<int64_t>(1, res.lengthUs)));
            zlk::Record rec;
            const auto t1 = Clock::now();
            const bool landed = r->seekToKeyFrame(t) && r->next(rec);
            seeks.push_back(msSince(t1));
            // The key frame of t's GOP, exactly.
            if (!landed || rec.timestampUs != t / (kGop * kPeriod) * (kGop * kPeriod))
                return res;
        }
    }
    res.openMs = median(opens);
    res.seekMs = median(seeks);
    res.ok = true;
    return res;
}

} // namespace

int main(int argc, char** argv) {
    double hours = 24;
    int rounds = 10;
    fs::path dir = fs::temp_directory_path();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--hours")
            hours = std::atof(argv[i + 1]);
        else if (a == "--dir")
            dir = argv[i + 1];
        else if (a == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    const std::string tag = std::to_string(::getpid());
    const fs::path indexed = dir / ("bench-zlk-" + tag + "-indexed.zlk");
    const fs::path unindexed = dir / ("bench-zlk-" + tag + "-unindexed.zlk");
    const fs::path markers = dir / ("bench-zlk-" + tag + "-markers.zlk");
    const fs::path empty = dir / ("bench-zlk-" + tag + "-empty.zlk");
    const fs::path sound = dir / ("bench-zlk-" + tag + "-sound.zlk");
    const int64_t frames = int64_t(hours * 3600 * 25);
    std::printf("writing %.1f h (%lld frames and as many sound records) ...\n", hours,
                static_cast<long long>(frames));
    bool ok = writeRecording(indexed, frames, false, true) && stripIndex(indexed, unindexed, 0) &&
              stripIndex(indexed, markers, 48u << 20) &&
              writeRecording(empty, 10000000, true, false) && writeSoundTail(sound, 1500000);
    if (!ok) {
        std::fprintf(stderr, "vimbra-bench-zlk-open: cannot write the files in %s\n", dir.c_str());
        return 2;
    }
    struct Row {
        const char* name;
        fs::path path;
    };
    const Row rows[] = {
        {"indexed (peer)", indexed},
        {"unindexed", unindexed},
        {"unindexed + 48 MB false markers", markers},
        {"unindexed, 10M empty records", empty},
        {"unindexed, 1 frame + 1.5M sound", sound},
    };
    // One untimed open of each warms the page cache.
    for (const Row& row : rows)
        measure(row.path, 1);
    std::printf("%-34s %10s %12s %12s %10s %10s\n", "file", "size MB", "length s", "open ms",
                "seek ms", "open/peer");
    double peerOpen = 0;
    int failures = 0;
    for (const Row& row : rows) {
        const Result r = measure(row.path, rounds);
        if (!r.ok) {
            std::printf("%-34s FAILED (refused, or a seek landed on the wrong key frame)\n",
                        row.name);
            ++failures;
            continue;
        }
        if (peerOpen == 0)
            peerOpen = r.openMs;
        std::printf("%-34s %10.1f %12.3f %12.3f %10.3f %10.2f\n", row.name,
                    double(fs::file_size(row.path)) / 1e6, double(r.lengthUs) / 1e6, r.openMs,
                    r.seekMs, peerOpen > 0 ? r.openMs / peerOpen : 0.0);
    }
    for (const Row& row : rows)
        fs::remove(row.path);
    return failures ? 1 : 0;
}
