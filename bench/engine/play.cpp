// vimbra-bench-play: runs one piece of the engine's work on a recording, the way the
// peers (ffmpeg, ffplay, mpv) are run on the same file by bench/engine/run.sh.
//
//   vimbra-bench-play first FILE            open until the first picture is drawn
//   vimbra-bench-play decode FILE           every picture decoded (stepped), none drawn
//   vimbra-bench-play play FILE [SECONDS]   normal-speed playback with sound (to the end)
//   vimbra-bench-play fast FILE             16 times faster to the end; pictures drawn
//   vimbra-bench-play seek FILE MS,MS,...   exact seeks, the time of each in ms
//   vimbra-bench-play backstep FILE MS,...  seek to each, then one step back, timed
//   vimbra-bench-play backsecond FILE MS    paused at MS, ten one-second steps back (seeks
//                                           to the whole second before, as the program's
//                                           button does), the first at once, then IDLE ms
//                                           apart (--idle, 500), timed
//   vimbra-bench-play zoom FILE MS          paused at MS, 100 zoom steps (as the mouse wheel
//                                           makes them, exact levels 2..16 and back about a
//                                           moving point), each timed from the call to the
//                                           picture drawn; then as many plain redraws
// Options: --threads N (decoder threads), --size WxH (window; default the picture size),
// --cache-mb N (the step-back cache's budget), --adjust B,C,S,G (picture adjustments:
// brightness, contrast, saturation, gamma), --deinterlace on|off (on by default),
// --smooth (the zoom's smooth mode).
#include "BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <thread>

using namespace enginebench;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

std::vector<int64_t> parseList(const std::string& s) {
    std::vector<int64_t> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ','))
        out.push_back(std::atoll(item.c_str()));
    return out;
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vimbra-bench-play first|decode|play|fast|seek|backstep FILE "
                             "[ARG] [--threads N] [--size WxH]\n");
        return 2;
    }
    std::string mode = argv[1], file = argv[2], arg;
    vimbra::engine::EngineOptions opt;
    int w = -1, h = -1, idleMs = 500;
    vimbra::engine::VideoAdjust adjust;
    bool deinterlace = true, smooth = false;
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--deinterlace" && i + 1 < argc) {
            deinterlace = std::string(argv[++i]) != "off";
            continue;
        }
        if (a == "--smooth") {
            smooth = true;
            continue;
        }
        if (a == "--threads" && i + 1 < argc)
            opt.videoThreads = std::atoi(argv[++i]);
        else if (a == "--idle" && i + 1 < argc)
            idleMs = std::atoi(argv[++i]);
        else if (a == "--cache-mb" && i + 1 < argc)
            opt.cacheBytes = size_t(std::atoll(argv[++i])) << 20;
        else if (a == "--adjust" && i + 1 < argc)
            std::sscanf(argv[++i], "%d,%d,%d,%d", &adjust.brightness, &adjust.contrast,
                        &adjust.saturation, &adjust.gamma);
        else if (a == "--size" && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &w, &h);
        else
            arg = a;
    }
    if (mode == "decode") {
        opt.audio = false;
        w = h = 0;
    }

    auto t0 = Clock::now();
    int error = 0;
    auto source = openSource(file, error);
    if (!source) {
        std::fprintf(stderr, "cannot open %s: %d\n", file.c_str(), error);
        return 1;
    }
    auto counters = std::make_shared<Counters>();
    if (w < 0) {
        w = source->videoParameters()->width;
        h = source->videoParameters()->height;
    }
    auto engine = vimbra::engine::Engine::open(
        std::move(source), std::make_unique<MemorySink>(counters, w, h), opt, error);
    if (!engine) {
        std::fprintf(stderr, "cannot play %s: %d\n", file.c_str(), error);
        return 1;
    }
    double openMs = msSince(t0);
    engine->setAdjust(adjust);
    engine->setDeinterlace(deinterlace);

    if (mode == "first") {
        std::printf("first_picture_ms %.2f\n", openMs);
    } else if (mode == "decode") {
        auto t1 = Clock::now();
        int frames = 1;
        while (engine->stepForward())
            ++frames;
        double s = msSince(t1) / 1000;
        std::printf("frames %d seconds %.3f fps %.1f\n", frames, s, frames / s);
    } else if (mode == "play" || mode == "fast") {
        engine->enableAudio(mode == "play");
        engine->play();
        if (mode == "fast")
            for (int i = 0; i < 4; ++i)
                engine->speedUp();
        auto t1 = Clock::now();
        int limitMs = arg.empty() ? 3'600'000 : std::atoi(arg.c_str()) * 1000;
        counters->waitEnd(limitMs);
        double s = msSince(t1) / 1000;
        std::lock_guard lock(counters->mutex);
        std::printf("pictures_drawn %d seconds %.3f position_ms %lld\n", counters->draws, s,
                    (long long)engine->positionMs());
    } else if (mode == "backsecond") {
        int64_t t = std::atoll(arg.c_str()) / 1000 * 1000;
        engine->seek(t);
        std::vector<double> times;
        for (int i = 0; i < 10 && t >= 1000; ++i) {
            // The first press comes at once: it finds nothing before the picture cached.
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
            t -= 1000;
            auto t1 = Clock::now();
            engine->seek(t);
            times.push_back(msSince(t1));
            std::printf("back to %lld ms %.2f shown %lld\n", (long long)t, times.back(),
                        (long long)engine->positionMs());
        }
        double first = times.empty() ? 0 : times.front();
        if (!times.empty())
            times.erase(times.begin());
        std::printf("first_ms %.2f median_after_first_ms %.2f max_after_first_ms %.2f\n", first,
                    median(times),
                    times.empty() ? 0 : *std::max_element(times.begin(), times.end()));
    } else if (mode == "zoom") {
        engine->seek(std::atoll(arg.c_str()));
        engine->pause();
        const int pw = engine->width(), ph = engine->height();
        const double levels[] = {2, 3, 4, 6, 8, 12, 16, 12, 8, 6, 4, 3};
        auto timed = [&](auto&& change) {
            int before = 0;
            {
                std::lock_guard lock(counters->mutex);
                before = counters->draws;
            }
            auto t1 = Clock::now();
            change();
            counters->waitDraws(before, 5000);
            return msSince(t1);
        };
        std::vector<double> zoomMs, plainMs;
        for (int i = 0; i < 100; ++i) {
            vimbra::engine::ZoomView z;
            z.mode = smooth ? vimbra::engine::ZoomMode::Smooth : vimbra::engine::ZoomMode::Exact;
            z.scale = levels[i % std::size(levels)];
            z.centreX = pw * (0.3 + 0.4 * (i % 7) / 6.0);
            z.centreY = ph * (0.3 + 0.4 * (i % 5) / 4.0);
            zoomMs.push_back(timed([&] { engine->setZoom(z); }));
        }
        engine->setZoom({});
        for (int i = 0; i < 100; ++i)
            plainMs.push_back(timed([&] { engine->redraw(); }));
        auto p95 = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[std::min(v.size() - 1, size_t(double(v.size()) * 0.95))];
        };
        std::printf("zoom_median_ms %.2f zoom_p95_ms %.2f plain_median_ms %.2f plain_p95_ms %.2f\n",
                    median(zoomMs), p95(zoomMs), median(plainMs), p95(plainMs));
    } else if (mode == "seek" || mode == "backstep") {
        std::vector<double> times;
        for (int64_t t : parseList(arg)) {
            if (mode == "backstep") {
                engine->seek(t);
                auto t1 = Clock::now();
                engine->stepBack();
                times.push_back(msSince(t1));
            } else {
                auto t1 = Clock::now();
                engine->seek(t);
                times.push_back(msSince(t1));
            }
            std::printf("%s %lld ms %.2f shown %lld\n", mode.c_str(), (long long)t, times.back(),
                        (long long)engine->positionMs());
        }
        std::printf("median_ms %.2f\n", median(times));
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
        return 2;
    }
    return 0;
}
