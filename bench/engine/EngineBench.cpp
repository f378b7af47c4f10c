// Google Benchmark of the engine's own paths on the bundled samples (build/samples):
// open to first picture, exact seek, step back (from the cache and past it), and the
// per-picture scale for the window. Engine work runs on its own threads, so those
// benchmarks measure wall time. Peers are compared by bench/engine/run.sh.
#include "BenchSupport.h"
#include "Picture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace enginebench;

namespace {

std::string sample(const char* ext) {
    if (const char* dir = std::getenv("VIMBRA_BENCH_SAMPLES"))
        return std::string(dir) + "/sample." + ext;
    return std::string(VIMBRA_SAMPLES_DIR) + "/sample." + ext;
}

const char* kExt[] = {"mpg", "zlk"};

std::unique_ptr<vimbra::engine::Engine> openEngine(const std::string& path,
                                                   std::shared_ptr<Counters> c) {
    int error = 0;
    vimbra::engine::EngineOptions opt;
    opt.audio = false;
    return vimbra::engine::Engine::open(openSource(path, error),
                                        std::make_unique<MemorySink>(c, 720, 576), opt, error);
}

void BM_OpenToFirstPicture(benchmark::State& state) {
    std::string path = sample(kExt[state.range(0)]);
    for (auto _ : state) {
        auto e = openEngine(path, std::make_shared<Counters>());
        if (!e) {
            state.SkipWithError("cannot open the sample");
            return;
        }
        state.PauseTiming();
        e.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToFirstPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExactSeek(benchmark::State& state) {
    auto e = openEngine(sample(kExt[state.range(0)]), std::make_shared<Counters>());
    if (!e) {
        state.SkipWithError("cannot open the sample");
        return;
    }
    // Far apart and off the key frames, so no seek is served from the cache.
    const int64_t targets[] = {31'460, 7'220, 52'980, 18'340, 44'100};
    size_t i = 0;
    for (auto _ : state)
        e->seek(targets[i++ % 5]);
}
BENCHMARK(BM_ExactSeek)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Step back right after a seek onto a key frame: the GOP before it must be decoded again.
void BM_StepBackPastTheCache(benchmark::State& state) {
    auto e = openEngine(sample(kExt[state.range(0)]), std::make_shared<Counters>());
    if (!e) {
        state.SkipWithError("cannot open the sample");
        return;
    }
    const int64_t keys[] = {20'000, 40'000};
    size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e->seek(keys[i++ % 2]);
        state.ResumeTiming();
        e->stepBack();
    }
}
BENCHMARK(BM_StepBackPastTheCache)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Step back after stepping forward (as after pausing playback): from the cache.
void BM_StepBackFromTheCache(benchmark::State& state) {
    auto e = openEngine(sample(kExt[state.range(0)]), std::make_shared<Counters>());
    if (!e) {
        state.SkipWithError("cannot open the sample");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        if (n++ % 30 == 0) {
            state.PauseTiming();
            e->seek(30'000);
            for (int i = 0; i < 30; ++i)
                e->stepForward();
            state.ResumeTiming();
        }
        e->stepBack();
    }
}
BENCHMARK(BM_StepBackFromTheCache)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One decoded picture (YUV 4:2:0) to the window: the engine's scaler (libyuv for this
// format) against libswscale alone, side by side in one run (the last argument 1).
void BM_ScaleToWindow(benchmark::State& state) {
    const int sw = int(state.range(0)), sh = int(state.range(1));
    const int w = int(state.range(2)), h = int(state.range(3));
    vimbra::engine::FramePtr f(av_frame_alloc());
    f->format = AV_PIX_FMT_YUV420P;
    f->width = sw;
    f->height = sh;
    av_frame_get_buffer(f.get(), 0);
    for (int p = 0; p < 3; ++p)
        std::memset(f->data[p], 100 + p * 20, size_t(f->linesize[p]) * size_t(p ? sh / 2 : sh));
    vimbra::engine::Scaler scaler(state.range(4) != 0);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        scaler.scale(f.get(), {}, {}, w, h, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(state.range(4) ? "libswscale" : "engine");
}
BENCHMARK(BM_ScaleToWindow)
    ->ArgNames({"sw", "sh", "w", "h", "swscale"})
    ->ArgsProduct({{720}, {576}, {720}, {576}, {0, 1}})
    ->ArgsProduct({{720}, {576}, {360}, {288}, {0, 1}})
    ->ArgsProduct({{720}, {576}, {324}, {245}, {0, 1}}) // the default window's picture
    ->ArgsProduct({{1920}, {1080}, {324}, {245}, {0, 1}})
    ->ArgsProduct({{720}, {576}, {1024}, {768}, {0, 1}})
    ->ArgsProduct({{720}, {576}, {1920}, {1080}, {0, 1}})
    ->ArgsProduct({{1920}, {1080}, {640}, {360}, {0, 1}})
    ->ArgsProduct({{1920}, {1080}, {1280}, {720}, {0, 1}});

// The same picture with the adjustments (lookup tables before the conversion) against plain,
// side by side (the last argument 1: adjusted).
void BM_ScaleAdjusted(benchmark::State& state) {
    const int sw = int(state.range(0)), sh = int(state.range(1));
    const int w = int(state.range(2)), h = int(state.range(3));
    vimbra::engine::FramePtr f(av_frame_alloc());
    f->format = AV_PIX_FMT_YUV420P;
    f->width = sw;
    f->height = sh;
    av_frame_get_buffer(f.get(), 0);
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < (p ? sh / 2 : sh); ++y)
            for (int x = 0; x < f->linesize[p]; ++x)
                f->data[p][y * f->linesize[p] + x] = uint8_t(x * 7 + y * 3 + p * 50);
    vimbra::engine::Scaler scaler;
    vimbra::engine::VideoAdjust adjust;
    if (state.range(4))
        adjust = {20, 30, 40, 25};
    std::vector<uint8_t> out;
    for (auto _ : state) {
        scaler.scale(f.get(), {}, adjust, w, h, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(state.range(4) ? "adjusted" : "plain");
}
BENCHMARK(BM_ScaleAdjusted)
    ->ArgNames({"sw", "sh", "w", "h", "adjusted"})
    ->ArgsProduct({{1920}, {1080}, {1920}, {1080}, {0, 1}})
    ->ArgsProduct({{1920}, {1080}, {640}, {360}, {0, 1}})
    ->ArgsProduct({{720}, {576}, {720}, {576}, {0, 1}});

} // namespace

BENCHMARK_MAIN();
