// DLL_CheckTiming of the real libraries on an hour of recording, from a warm cache, against
// reading the same file whole (both formats) and ffprobe listing its packets' times (mpg).
//
//   vimbra-bench-timing-check [--dir DIR] [--minutes M] [--rounds N]
//
// Writes DIR/bench-1080p.zlk (M minutes at 25 fps, 1920x1080 in the header, GOP 50, frames
// of a 4 Mbit/s stream and mu-law sound in 40 ms records; the payloads are filler, since the
// check reads no payload) and DIR/bench.mpg (the 60 s sample, MPEG-2 with B pictures and
// MP2 sound, copied M times over by ffmpeg), reads each once to warm the cache, then times
// N checks of each and prints the medians, the real-time factor and the ratios to the
// peers. The files are removed at the end.
#include "DecoderOptional.h"
#include "zlk.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool writeZlk(const std::string& path, int minutes) {
    zlk::FileHeader h;
    h.channelName = "bench";
    h.width = 1920;
    h.height = 1080;
    h.audioCodec = zlk::AudioCodec::PcmMulaw;
    h.audioSampleRate = 8000;
    h.audioChannels = 1;
    h.startTimeUnixMs = 1767268800000;
    auto w = zlk::Writer::create(path, h);
    if (!w)
        return false;
    // 4 Mbit/s: a key frame of 120 KB every 50, the others 17.9 KB.
    const std::vector<uint8_t> key(120000, 0x5a), other(17900, 0x3c), sound(320, 0xff);
    const int64_t frames = int64_t(minutes) * 60 * 25;
    for (int64_t i = 0; i < frames; ++i) {
        const int64_t t = i * 40000;
        if (!w->write(i % 50 == 0 ? zlk::RecordType::VideoKey : zlk::RecordType::Video, t,
                      i % 50 == 0 ? key : other) ||
            !w->write(zlk::RecordType::Audio, t, sound))
            return false;
    }
    return w->finish();
}

double readWhole(const std::string& path) {
    const auto t0 = Clock::now();
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buf(1 << 20);
    while (in.read(buf.data(), std::streamsize(buf.size())) || in.gcount() > 0) {
    }
    return seconds(t0);
}

struct Checked {
    double seconds;
    TimingCheckBlock block;
    int32_t result;
};

Checked check(const char* library, const std::string& path) {
    void* h = dlopen((std::string(VIMBRA_BIN) + "/" + library).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        std::fprintf(stderr, "%s\n", dlerror());
        std::exit(2);
    }
    auto fn = reinterpret_cast<int32_t (*)(void*)>(dlsym(h, "DLL_CheckTiming"));
    std::vector<TimingEvent> events(64);
    Checked c{};
    c.block.pszPath = path.c_str();
    c.block.pEvents = events.data();
    c.block.nMaxEvents = int32_t(events.size());
    c.block.pfnProgress = [](void*, int32_t) -> int32_t { return 0; };
    const auto t0 = Clock::now();
    c.result = fn(&c.block);
    c.seconds = seconds(t0);
    c.block.pEvents = nullptr;
    return c;
}

void measure(const char* what, const char* library, const std::string& path, int minutes,
             int rounds, const std::string& peerCommand) {
    readWhole(path);
    std::vector<double> reads, checks;
    Checked last{};
    for (int i = 0; i < rounds; ++i) {
        reads.push_back(readWhole(path));
        last = check(library, path);
        checks.push_back(last.seconds);
    }
    const double size = double(fs::file_size(path)) / 1e9;
    std::printf("%s: %.2f GB, %d min: check %.3f s (result %d, %lld pictures, %d events), "
                "%.0fx real time; reading the file %.3f s (check / read %.2f)\n",
                what, size, minutes, median(checks), last.result,
                static_cast<long long>(last.block.nPictures), last.block.nEvents,
                minutes * 60.0 / median(checks), median(reads), median(checks) / median(reads));
    if (!peerCommand.empty()) {
        const auto t0 = Clock::now();
        if (std::system(peerCommand.c_str()) == 0) {
            const double peer = seconds(t0);
            std::printf("%s: ffprobe listing the packets' times %.3f s (check / ffprobe %.2f)\n",
                        what, peer, median(checks) / peer);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string dir = fs::temp_directory_path().string();
    int minutes = 60, rounds = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--dir")
            dir = argv[i + 1];
        else if (a == "--minutes")
            minutes = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    const std::string zlkPath = dir + "/bench-1080p.zlk", mpgPath = dir + "/bench.mpg";
    if (!writeZlk(zlkPath, minutes)) {
        std::fprintf(stderr, "cannot write %s\n", zlkPath.c_str());
        return 2;
    }
    const std::string loop = "ffmpeg -v error -y -stream_loop " + std::to_string(minutes - 1) +
                             " -i '" + VIMBRA_SAMPLE_MPG + "' -c copy -f mpeg '" + mpgPath + "'";
    if (std::system(loop.c_str()) != 0) {
        std::fprintf(stderr, "ffmpeg could not make %s\n", mpgPath.c_str());
        return 2;
    }
    measure("zlk 1080p", "zelkor.so", zlkPath, minutes, rounds, "");
    measure("mpg MPEG-2", "Tarnwell.so", mpgPath, minutes, rounds,
            "ffprobe -v error -select_streams v -show_entries packet=dts -of csv '" + mpgPath +
                "' > /dev/null");
    fs::remove(zlkPath);
    fs::remove(mpgPath);
    return 0;
}
