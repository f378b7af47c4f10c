// The presentation clock: media time in microseconds that runs at the playback speed.
// The presentation thread anchors it at every start, seek and speed change; at normal
// speed with sound the audio callback keeps it on the sound actually heard.
#pragma once

#include "TimeMath.h"
#include "Tuning.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

namespace vimbra::engine {

class Clock {
public:
    static int64_t wallUs() {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }

    int64_t now() const {
        std::lock_guard lock(m_mutex);
        return nowLocked(wallUs());
    }
    void set(int64_t mediaUs) {
        {
            std::lock_guard lock(m_mutex);
            m_baseMedia = mediaUs;
            m_baseWall = wallUs();
            ++m_anchors;
        }
        changed();
    }
    // Counts set(): the sound output sees by it when the clock has been put on a new
    // position (after a seek, the clock reads the old one until then).
    uint64_t anchors() const {
        std::lock_guard lock(m_mutex);
        return m_anchors;
    }
    void setRunning(bool running) {
        {
            std::lock_guard lock(m_mutex);
            int64_t w = wallUs();
            m_baseMedia = nowLocked(w);
            m_baseWall = w;
            m_running = running;
        }
        changed();
    }
    bool running() const {
        std::lock_guard lock(m_mutex);
        return m_running;
    }
    void setSpeedStep(int step) {
        {
            std::lock_guard lock(m_mutex);
            int64_t w = wallUs();
            m_baseMedia = nowLocked(w);
            m_baseWall = w;
            m_step = step;
        }
        changed();
    }
    // Called (without the clock's lock) whenever the presentation thread sets, starts, stops
    // or changes the speed of the clock: the silent sound output sleeps until the clock
    // passes its sound, and a clock that stands still wakes it only so. Set while no other
    // thread uses the clock (at open, and at the output's end).
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }
    // Follows the audio position, ignoring readings far off (damaged timestamps, or sound
    // from before a seek) so that they cannot drag the pictures away. True when followed.
    bool syncToAudio(int64_t mediaUs) {
        std::lock_guard lock(m_mutex);
        int64_t w = wallUs();
        if (!m_running || m_step != 0)
            return false;
        int64_t d = subTime(mediaUs, nowLocked(w));
        if (d <= -kSoundTrustUs || d >= kSoundTrustUs)
            return false;
        m_baseMedia = mediaUs;
        m_baseWall = w;
        return true;
    }
    // Wall-clock microseconds until the clock reaches mediaUs at the current speed.
    int64_t wallUntil(int64_t mediaUs) const {
        std::lock_guard lock(m_mutex);
        int64_t d = subTime(mediaUs, nowLocked(wallUs()));
        if (d <= 0)
            return 0;
        if (m_step >= 0)
            return d >> m_step;
        return d > (INT64_MAX >> -m_step) ? INT64_MAX : d << -m_step;
    }

private:
    void changed() {
        if (m_onChange)
            m_onChange();
    }
    int64_t nowLocked(int64_t w) const {
        if (!m_running)
            return m_baseMedia;
        int64_t e = w - m_baseWall; // wall time since the anchor: never near the limits
        return addTime(m_baseMedia, m_step >= 0 ? e << m_step : e >> -m_step);
    }

    mutable std::mutex m_mutex;
    int64_t m_baseMedia = 0;
    int64_t m_baseWall = 0;
    int m_step = 0;
    bool m_running = false;
    uint64_t m_anchors = 0;
    std::function<void()> m_onChange;
};

} // namespace vimbra::engine
