// What the engine benchmarks share: opening a recording by its extension, and a sink
// that does what a window blit costs (a copy of the scaled picture) and counts pictures.
#pragma once

#include "Av.h"
#include "AvSource.h"
#include "Engine.h"
#include "ZlkSource.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace enginebench {

inline std::unique_ptr<vimbra::engine::Source> openSource(const std::string& path, int& error) {
    bool zlk = path.size() > 4 && path.compare(path.size() - 4, 4, ".zlk") == 0;
    return zlk ? vimbra::zelkor::openZlkSource(path, error)
               : vimbra::tarnwell::openAvSource(path, error);
}

struct Counters {
    std::mutex mutex;
    std::condition_variable cv;
    int draws = 0;
    bool ended = false;
    // Until more than `after` pictures have been drawn.
    bool waitDraws(int after, int timeoutMs) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return draws > after; });
    }
    bool waitEnd(int timeoutMs) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return ended; });
    }
};

class MemorySink final : public vimbra::engine::FrameSink {
public:
    // width 0 draws nothing (decode-only runs).
    MemorySink(std::shared_ptr<Counters> c, int width, int height)
        : m_c(std::move(c)), m_w(width), m_h(height) {}
    bool targetSize(int& w, int& h) override {
        w = m_w;
        h = m_h;
        return m_w > 0 && m_h > 0;
    }
    void draw(const uint8_t* pixels, int w, int h) override {
        m_surface.resize(size_t(w) * size_t(h) * 4);
        std::memcpy(m_surface.data(), pixels, m_surface.size());
        std::lock_guard lock(m_c->mutex);
        ++m_c->draws;
        m_c->cv.notify_all();
    }
    void playEnded() override {
        std::lock_guard lock(m_c->mutex);
        m_c->ended = true;
        m_c->cv.notify_all();
    }
    // Nothing more will come: what waits for the end stops waiting.
    void playFailed() override { playEnded(); }

private:
    std::shared_ptr<Counters> m_c;
    int m_w, m_h;
    std::vector<uint8_t> m_surface;
};

} // namespace enginebench
