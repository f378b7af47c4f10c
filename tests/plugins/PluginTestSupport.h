// Shared pieces of the plug-in tests: a sink that keeps what the engine draws, the
// sample recordings made at build time, and reading the burned-in frame number.
#pragma once

#include "Engine.h"
#include "framecode.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace plugintest {

struct Sample {
    const char* name;
    std::string path;
    int width, height;
    int frames; // pictures in the recording
    int gop;    // pictures per key frame
    bool zlk;
};

inline void PrintTo(const Sample& s, std::ostream* os) {
    *os << s.name;
}

// The recordings made for these tests (see CMakeLists.txt): 10 s at 25 fps.
inline Sample mpgSample() {
    return {"mpg", VIMBRA_TEST_MPG, 720, 576, 250, 12, false};
}
inline Sample zlkSample() {
    return {"zlk", VIMBRA_TEST_ZLK, 704, 576, 250, 50, true};
}
// Above SD, where seeks and fast playback change to a threaded decoder and back.
inline Sample hdSample() {
    return {"hd", VIMBRA_TEST_HD, 1280, 720, 250, 25, true};
}

// What the engine drew, shared between a test and the sink the engine owns.
struct Screen {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    int draws = 0;
    int ends = 0;
    int failures = 0;                          // the engine said it cannot go on
    int targetWidth = 360, targetHeight = 288; // device pixels
    int ratio = 1;                             // device pixels per window pixel
    // With keepDrawn, the frame number of every picture drawn, in order.
    bool keepDrawn = false;
    std::vector<int64_t> drawn;

    // The frame number in the last picture drawn, -1 when none can be read.
    int64_t frame() {
        std::lock_guard lock(mutex);
        if (pixels.empty())
            return -1;
        return framecode::read(
            {pixels.data(), width, height, width * 4, framecode::PixelFormat::Bgra32});
    }
    int drawCount() {
        std::lock_guard lock(mutex);
        return draws;
    }
    int endCount() {
        std::lock_guard lock(mutex);
        return ends;
    }
    int failureCount() {
        std::lock_guard lock(mutex);
        return failures;
    }
    // Waits until pred() holds (under the lock) or the timeout passes.
    template <typename P> bool waitFor(P pred, int timeoutMs = 20000) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return pred(*this); });
    }
};

class CaptureSink final : public vimbra::engine::FrameSink {
public:
    explicit CaptureSink(std::shared_ptr<Screen> screen) : m_screen(std::move(screen)) {}
    bool targetSize(int& w, int& h) override {
        std::lock_guard lock(m_screen->mutex);
        w = m_screen->targetWidth;
        h = m_screen->targetHeight;
        return true;
    }
    int pixelRatio() override {
        std::lock_guard lock(m_screen->mutex);
        return m_screen->ratio;
    }
    void draw(const uint8_t* pixels, int w, int h) override {
        std::lock_guard lock(m_screen->mutex);
        m_screen->pixels.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
        m_screen->width = w;
        m_screen->height = h;
        ++m_screen->draws;
        if (m_screen->keepDrawn)
            m_screen->drawn.push_back(
                framecode::read({pixels, w, h, w * 4, framecode::PixelFormat::Bgra32}));
        m_screen->cv.notify_all();
    }
    void playEnded() override {
        std::lock_guard lock(m_screen->mutex);
        ++m_screen->ends;
        m_screen->cv.notify_all();
    }
    void playFailed() override {
        std::lock_guard lock(m_screen->mutex);
        ++m_screen->failures;
        m_screen->cv.notify_all();
    }

private:
    std::shared_ptr<Screen> m_screen;
};

// The engine's options for the tests. Under ThreadSanitizer the decoders run without
// FFmpeg's own worker threads: FFmpeg is not instrumented, so its hand-overs (atomics) are
// invisible and would be reported as races; the engine's own threads are all still there.
inline vimbra::engine::EngineOptions testOptions() {
    vimbra::engine::EngineOptions o;
#if defined(__SANITIZE_THREAD__)
    o.videoThreads = 1;
#endif
    return o;
}

std::unique_ptr<vimbra::engine::Source> openSource(const Sample& s, const std::string& path,
                                                   int& error);

// Failures to provoke inside the engine: draws that throw, a container read that throws.
struct Faults {
    std::atomic<int> drawsToFail{0};
    std::atomic<bool> readsFail{false};
};

// The real container, but reading throws once readsFail is set: the demux thread ends on
// that error, and the engine cannot go on.
class FailingSource final : public vimbra::engine::Source {
public:
    FailingSource(std::unique_ptr<vimbra::engine::Source> inner, std::shared_ptr<Faults> faults)
        : m_inner(std::move(inner)), m_faults(std::move(faults)) {}
    const AVCodecParameters* videoParameters() const override { return m_inner->videoParameters(); }
    const AVCodecParameters* audioParameters() const override { return m_inner->audioParameters(); }
    int64_t durationUs() const override { return m_inner->durationUs(); }
    int64_t framePeriodUs() const override { return m_inner->framePeriodUs(); }
    bool read(AVPacket& pkt, vimbra::engine::StreamKind& kind) override {
        if (m_faults->readsFail)
            throw std::runtime_error("the disk has gone");
        return m_inner->read(pkt, kind);
    }
    bool seek(int64_t tUs) override { return m_inner->seek(tUs); }
    void interrupt() override { m_inner->interrupt(); }

private:
    std::unique_ptr<vimbra::engine::Source> m_inner;
    std::shared_ptr<Faults> m_faults;
};

// A temporary folder removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::vector<uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace plugintest
