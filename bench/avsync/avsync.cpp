// vimbra-bench-avsync: how far apart a picture and its sound reach the user. The samples
// carry a 1 kHz tone for the first 100 ms of every second and a frame code in every
// picture; for each second this measures the wall-clock time at which the tone's first
// samples are heard (the time the sound device took the buffer holding them, plus the
// device's own buffer as SDL reports it, plus their place in the buffer) against the time
// the second's first picture (frame code a multiple of the frame rate) was drawn.
//
//   vimbra-bench-avsync [--seconds N] [--dir DIR] [--samples PATH-TO-vimbra-samples]
//
// makes DIR/avsync-<N>s.mpg and .zlk (N = 600 by default: a 10-minute play) when missing,
// plays each through the engine (at 1x after open, after seeks, after pause and resume,
// after x16 back to x1, then on to the end) and prints, per point, the offset (sound minus
// picture, ms; positive: the sound comes later) median / min / max, and how many seconds
// lay beyond +-20 ms. Run with
// SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null (or dummy): both take sound at the
// device's pace.
#include "BenchSupport.h"
#include "framecode.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace enginebench;
using vimbra::engine::Engine;
using vimbra::engine::EngineOptions;
using vimbra::engine::SoundBuffer;

namespace {

int64_t wallUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// What was handed over, tagged with the point of the run it belongs to.
struct Record {
    std::mutex mutex;
    std::atomic<int> point{0};
    struct Mark {
        int64_t wallUs; // when the picture was drawn, or the tone heard
        int point;
        int64_t second; // of the recording, from the frame code or the sound's timestamps
    };
    std::vector<Mark> pictures, tones;
    int64_t originUs = 0; // the first picture's time, on the timestamps of the sound
    // The tone detector, on the device's thread only: samples since the last loud one.
    int64_t quietSamples = 0;
    int64_t expectPts = INT64_MIN;
};

class TimingSink final : public vimbra::engine::FrameSink {
public:
    TimingSink(std::shared_ptr<Record> r, std::shared_ptr<Counters> c, int fps)
        : m_r(std::move(r)), m_c(std::move(c)), m_fps(fps) {}
    bool targetSize(int& w, int& h) override {
        w = 360;
        h = 288;
        return true;
    }
    void draw(const uint8_t* pixels, int w, int h) override {
        int64_t t = wallUs();
        int64_t frame = framecode::read({pixels, w, h, w * 4, framecode::PixelFormat::Bgra32});
        if (frame >= 0 && frame % m_fps == 0 && frame != m_last) {
            std::lock_guard lock(m_r->mutex);
            m_r->pictures.push_back({t, m_r->point.load(), frame / m_fps});
        }
        m_last = frame;
    }
    void playEnded() override {
        std::lock_guard lock(m_c->mutex);
        m_c->ended = true;
        m_c->cv.notify_all();
    }
    // Nothing more will come: what waits for the end stops waiting.
    void playFailed() override { playEnded(); }

private:
    std::shared_ptr<Record> m_r;
    std::shared_ptr<Counters> m_c;
    int m_fps;
    int64_t m_last = -1;
};

// Finds the tone's first loud sample after at least 200 ms without one in continuous sound.
void onSound(Record& r, const SoundBuffer& b) {
    if (b.ptsUs == INT64_MIN) {
        r.quietSamples = 0;
        r.expectPts = INT64_MIN;
        return;
    }
    // Sound that does not follow on (a seek, a resume) starts the silence count again.
    if (r.expectPts == INT64_MIN || std::llabs(b.ptsUs - r.expectPts) > 5'000)
        r.quietSamples = 0;
    r.expectPts = b.ptsUs + int64_t(b.frames) * 1'000'000 / b.rate;
    // Loud: a quarter of the tone's amplitude, reached within a quarter period of its start;
    // coding noise around the onset (MPEG audio's pre-echo) stays below it.
    const int64_t needQuiet = b.rate / 5;
    for (int i = 0; i < b.frames; ++i) {
        if (std::abs(int(b.samples[size_t(i) * size_t(b.channels)])) < 4000) {
            ++r.quietSamples;
            continue;
        }
        if (r.quietSamples >= needQuiet) {
            int64_t heard = b.wallUs + b.latencyUs + int64_t(i) * 1'000'000 / b.rate;
            int64_t pts = b.ptsUs + int64_t(i) * 1'000'000 / b.rate;
            int64_t second = (pts - r.originUs + 500'000) / 1'000'000;
            std::lock_guard lock(r.mutex);
            r.tones.push_back({heard, r.point.load(), second});
        }
        r.quietSamples = 0;
    }
}

const char* const kPoints[] = {"1x after open", "after seek", "after pause and resume",
                               "after x16 back to x1", "whole play"};

// The earliest of the first pictures' times (B pictures follow their key frame).
int64_t firstPictureUs(const std::string& path) {
    int error = 0;
    auto source = openSource(path, error);
    int64_t first = INT64_MAX;
    vimbra::engine::PacketPtr pkt(av_packet_alloc());
    vimbra::engine::StreamKind kind;
    for (int n = 0; source && n < 30 && source->read(*pkt, kind);) {
        if (kind == vimbra::engine::StreamKind::Video && pkt->pts != AV_NOPTS_VALUE) {
            first = std::min(first, pkt->pts);
            ++n;
        }
        av_packet_unref(pkt.get());
    }
    return first == INT64_MAX ? 0 : first;
}

void waitPosition(Engine& e, int64_t ms) {
    int64_t end = wallUs() + 60'000'000;
    while (e.positionMs() < ms && wallUs() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

struct Row {
    std::vector<double> offsets;
};

// Plays one recording through every point; offsets (ms) per point.
std::map<int, Row> run(const std::string& path, int seconds) {
    std::map<int, Row> rows;
    int error = 0;
    auto source = openSource(path, error);
    if (!source) {
        std::fprintf(stderr, "cannot open %s (error %d)\n", path.c_str(), error);
        return rows;
    }
    auto record = std::make_shared<Record>();
    record->originUs = firstPictureUs(path);
    auto counters = std::make_shared<Counters>();
    EngineOptions o;
    o.onSound = [record](const SoundBuffer& b) { onSound(*record, b); };
    auto engine = Engine::open(std::move(source),
                               std::make_unique<TimingSink>(record, counters, 25), o, error);
    if (!engine || !engine->hasAudio()) {
        std::fprintf(stderr, "cannot play %s with sound (error %d)\n", path.c_str(), error);
        return rows;
    }
    auto at = [&](int point) { record->point = point; };
    engine->enableAudio(true);
    at(0);
    engine->play();
    waitPosition(*engine, 4300);
    at(1);
    for (int64_t t : {20'500, 7'300, 40'500, 12'500}) {
        if (t / 1000 + 4 >= seconds)
            continue;
        engine->seek(t);
        waitPosition(*engine, t + 3300);
    }
    at(2);
    for (int i = 0; i < 3; ++i) {
        engine->pause();
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        engine->play();
        waitPosition(*engine, engine->positionMs() + 2300);
    }
    at(3);
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 4; ++k)
            engine->speedUp();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (int k = 0; k < 4; ++k)
            engine->speedDown();
        waitPosition(*engine, engine->positionMs() + 2300);
    }
    // The whole recording from its start at 1x: does the sound stay with the pictures?
    at(4);
    engine->seek(0);
    counters->waitEnd((seconds + 30) * 1000);
    engine.reset();

    // Each tone with the picture of its own second drawn nearest to it at the same point
    // (a second is shown more than once after seeks back).
    std::lock_guard lock(record->mutex);
    for (const auto& tone : record->tones) {
        const Record::Mark* best = nullptr;
        for (const auto& p : record->pictures)
            if (p.point == tone.point && p.second == tone.second &&
                (!best ||
                 std::llabs(p.wallUs - tone.wallUs) < std::llabs(best->wallUs - tone.wallUs)))
                best = &p;
        if (best)
            rows[tone.point].offsets.push_back(double(tone.wallUs - best->wallUs) / 1000.0);
    }
    return rows;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    int seconds = 600;
    std::string dir = "avsync-samples";
    std::string maker = VIMBRA_SAMPLES_TOOL;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--seconds")
            seconds = std::max(30, std::atoi(argv[i + 1]));
        else if (a == "--dir")
            dir = argv[i + 1];
        else if (a == "--samples")
            maker = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: %s [--seconds N] [--dir DIR] [--samples TOOL]\n", argv[0]);
            return 2;
        }
    }
    std::filesystem::create_directories(dir);
    std::printf("%-4s %-24s %6s %9s %9s %9s %9s\n", "file", "point", "n", "median", "min", "max",
                "out");
    bool allWithin = true;
    for (const char* ext : {"mpg", "zlk"}) {
        std::string path = dir + "/avsync-" + std::to_string(seconds) + "s." + ext;
        if (!std::filesystem::exists(path)) {
            std::string cmd = maker + " --file " + path + " --seconds " + std::to_string(seconds);
            if (std::system(cmd.c_str()) != 0) {
                std::fprintf(stderr, "could not make %s\n", path.c_str());
                return 1;
            }
        }
        auto rows = run(path, seconds);
        for (int p = 0; p < int(std::size(kPoints)); ++p) {
            auto it = rows.find(p);
            if (it == rows.end() || it->second.offsets.empty()) {
                std::printf("%-4s %-24s %6d %9s %9s %9s %9s\n", ext, kPoints[p], 0, "-", "-", "-",
                            "-");
                allWithin = false;
                continue;
            }
            auto& v = it->second.offsets;
            auto [lo, hi] = std::minmax_element(v.begin(), v.end());
            allWithin = allWithin && *lo >= -20 && *hi <= 20;
            auto out = std::count_if(v.begin(), v.end(), [](double d) { return std::abs(d) > 20; });
            std::printf("%-4s %-24s %6zu %+9.1f %+9.1f %+9.1f %9zu\n", ext, kPoints[p], v.size(),
                        median(v), *lo, *hi, size_t(out));
        }
    }
    std::printf(
        "offset = sound heard minus picture drawn, ms (out: beyond +-20); aim within +-20 at "
        "every point: %s\n",
        allWithin ? "met" : "NOT met");
    return 0;
}
