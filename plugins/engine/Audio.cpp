#include "Audio.h"

#include "TimeMath.h"
#include "Tuning.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace vimbra::engine {

namespace {

// The subsystem is shared with anything else in the process that uses SDL audio;
// SDL counts the init and quit calls.
bool initAudioSubsystem() {
    // SDL must not take over SIGINT/SIGTERM from the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

// Nothing to play on: no sound server's socket and no ALSA playback device. SDL would try
// its drivers in turn, and ALSA's library writes eight lines of failure to stderr on a machine
// without a card; there the dummy driver is taken at once. A driver the user names
// (SDL_AUDIODRIVER) is always tried.
bool machineWithoutSound() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (std::getenv("PULSE_SERVER") || fs::exists("/run/pulse/native", ec))
        return false;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const fs::path dir(runtime);
        if (fs::exists(dir / "pulse" / "native", ec) || fs::exists(dir / "pipewire-0", ec))
            return false;
    }
    for (const auto& entry : fs::directory_iterator("/dev/snd", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("pcmC", 0) == 0 && name.back() == 'p')
            return false;
    }
    return true;
}

} // namespace

std::unique_ptr<AudioOutput> AudioOutput::open(int sampleRate, int channels, Clock& clock,
                                               ClockHook onClock) {
    if (sampleRate <= 0 || channels <= 0)
        return nullptr;
    channels = std::min(channels, 2);
    std::unique_ptr<AudioOutput> out(new AudioOutput(clock));
    out->m_onClock = std::move(onClock);

    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = uint8_t(channels);
    int samples = 256;
    while (samples < sampleRate / 50)
        samples *= 2;
    want.samples = uint16_t(samples);
    want.callback = &AudioOutput::callback;
    want.userdata = out.get();

    SDL_AudioSpec have{};
    uint32_t dev = 0;
    const bool named = SDL_GetHint(SDL_HINT_AUDIODRIVER) != nullptr;
    if ((named || !machineWithoutSound()) && initAudioSubsystem()) {
        dev =
            SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (dev == 0)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (dev == 0) {
        // No sound hardware or server: the dummy driver keeps real-time pacing.
        const char* previous = SDL_GetHint(SDL_HINT_AUDIODRIVER);
        std::string saved = previous ? previous : "";
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        if (initAudioSubsystem()) {
            dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                      SDL_AUDIO_ALLOW_FREQUENCY_CHANGE |
                                          SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
            if (dev == 0)
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        SDL_SetHint(SDL_HINT_AUDIODRIVER, previous ? saved.c_str() : nullptr);
    }
    if (dev == 0)
        return nullptr;
    if (have.format != AUDIO_S16SYS || have.channels < 1 || have.channels > 2) {
        SDL_CloseAudioDevice(dev);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    out->m_device = dev;
    out->m_rate = have.freq;
    out->m_channels = have.channels;
    out->m_deviceBytes = have.size;
    AudioOutput* self = out.get();
    clock.setOnChange([self] {
        std::lock_guard lock(self->m_mutex);
        self->m_cv.notify_all();
    });
    return out;
}

AudioOutput::~AudioOutput() {
    abort();
    m_clock.setOnChange({});
    if (m_device) {
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioOutput::setActive(bool on, int64_t floorUs) {
    {
        std::lock_guard lock(m_mutex);
        if (on == m_active)
            return;
        m_active = on;
        if (on) {
            m_floorUs = floorUs;
            m_nextUs = floorUs;
            rewindLocked(floorUs);
        }
        m_cv.notify_all();
    }
    // The sound starts at the picture shown, and the clock with it: at another speed it may
    // have run ahead of the pictures (decoding behind), which would then be drawn before
    // their sound.
    if (on && subTime(m_clock.now(), floorUs) > kSoundClockAheadUs)
        m_clock.set(floorUs);
    // Pausing waits for a running callback, which takes m_mutex: never hold it here.
    SDL_PauseAudioDevice(m_device, on ? 0 : 1);
}

void AudioOutput::setSerial(int serial, bool keepSound) {
    std::lock_guard lock(m_mutex);
    const int old = m_serial;
    m_serial = serial;
    m_serialAnchors = m_clock.anchors();
    if (keepSound) {
        std::erase_if(m_chunks, [&](const AudioChunk& c) { return c.serial != old; });
        int64_t until = m_keptUntilUs;
        for (auto* list : {&m_chunks, &m_played})
            for (auto& c : *list) {
                c.serial = serial;
                until = std::max(until, addTime(c.ptsUs, bytesToUs(c.data.size())));
            }
        m_keptUntilUs = until;
    } else {
        m_keptUntilUs = INT64_MIN;
        m_played.clear();
        m_playedUs = 0;
        std::erase_if(m_chunks, [&](const AudioChunk& c) { return c.serial != serial; });
        m_offset = 0;
    }
    m_queuedUs = 0;
    for (auto& c : m_chunks)
        m_queuedUs += bytesToUs(c.data.size());
    m_cv.notify_all();
}

void AudioOutput::pruneLocked(int64_t beforeUs) {
    while (!m_chunks.empty()) {
        auto& c = m_chunks.front();
        if (c.serial == m_serial && addTime(c.ptsUs, bytesToUs(c.data.size())) > beforeUs)
            break;
        retireFrontLocked();
    }
}

void AudioOutput::retireFrontLocked() {
    AudioChunk& c = m_chunks.front();
    int64_t us = bytesToUs(c.data.size());
    m_queuedUs -= us;
    if (c.serial == m_serial) {
        m_playedUs += us;
        m_played.push_back(std::move(c));
        while (m_playedUs > kSoundKeptUs && !m_played.empty()) {
            m_playedUs -= bytesToUs(m_played.front().data.size());
            m_played.pop_front();
        }
    }
    m_chunks.pop_front();
    m_offset = 0;
}

void AudioOutput::rewindLocked(int64_t floorUs) {
    // The front chunk from its start: the skip in fill() finds the floor inside it.
    if (!m_chunks.empty() && m_chunks.front().serial == m_serial)
        m_offset = 0;
    while (!m_played.empty()) {
        AudioChunk& c = m_played.back();
        if (addTime(c.ptsUs, bytesToUs(c.data.size())) <= floorUs)
            break;
        int64_t us = bytesToUs(c.data.size());
        m_playedUs -= us;
        m_queuedUs += us;
        m_chunks.push_front(std::move(c));
        m_played.pop_back();
        m_offset = 0;
    }
}

bool AudioOutput::push(AudioChunk chunk) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_abort)
            return false;
        if (chunk.serial != m_serial)
            return true;
        if (m_keptUntilUs != INT64_MIN) {
            // What repeats the sound kept goes; the first sound after it follows on.
            const int64_t endUs = addTime(chunk.ptsUs, bytesToUs(chunk.data.size()));
            if (endUs <= m_keptUntilUs)
                return true;
            if (chunk.ptsUs < m_keptUntilUs) {
                const size_t frame = size_t(m_channels) * 2;
                const size_t cut = std::min(
                    chunk.data.size(),
                    size_t(subTime(m_keptUntilUs, chunk.ptsUs) * m_rate / 1'000'000) * frame);
                chunk.data.erase(chunk.data.begin(), chunk.data.begin() + ptrdiff_t(cut));
                chunk.ptsUs = addTime(chunk.ptsUs, bytesToUs(cut));
            }
            m_keptUntilUs = INT64_MIN;
        }
        // Silent sound the pictures have passed goes; while a seek is under way the clock
        // still stands at the old position, and the new sound waits for the new one.
        if (!m_active && m_clock.anchors() != m_serialAnchors)
            pruneLocked(m_clock.now());
        if (m_queuedUs < kSoundQueueUs || m_chunks.empty())
            break;
        if (m_active) {
            // Playing: every buffer the device takes wakes this.
            m_cv.wait(lock);
            continue;
        }
        // Silent: the queue drains only by the pictures moving on, so this sleeps until the
        // clock passes the sound at the front, or, while the clock stands, until it is
        // changed (never more than a second, whatever the times say).
        const AudioChunk& front = m_chunks.front();
        const int64_t frontEndUs = addTime(front.ptsUs, bytesToUs(front.data.size()));
        if (!m_clock.running() || m_clock.anchors() == m_serialAnchors)
            m_cv.wait_for(lock, std::chrono::microseconds(kMaxSleepUs));
        else
            m_cv.wait_for(lock, std::chrono::microseconds(std::clamp<int64_t>(
                                    m_clock.wallUntil(frontEndUs) + 1000, 1000, kMaxSleepUs)));
    }
    m_queuedUs += bytesToUs(chunk.data.size());
    m_chunks.push_back(std::move(chunk));
    return true;
}

void AudioOutput::setTap(Tap tap) {
    std::lock_guard lock(m_mutex);
    m_tap = std::move(tap);
}

void AudioOutput::abort() {
    std::lock_guard lock(m_mutex);
    m_abort = true;
    m_cv.notify_all();
}

void AudioOutput::callback(void* self, uint8_t* stream, int len) {
    static_cast<AudioOutput*>(self)->fill(stream, len);
}

void AudioOutput::fill(uint8_t* stream, int len) {
    const int64_t asked = Clock::wallUs();
    std::memset(stream, 0, size_t(len));
    std::unique_lock lock(m_mutex);
    if (!m_active || m_abort)
        return;
    size_t frameBytes = size_t(m_channels) * 2;
    size_t want = size_t(len);
    size_t written = 0;
    int64_t endPts = INT64_MIN;
    int64_t firstPts = INT64_MIN;
    while (written < want && !m_chunks.empty()) {
        auto& c = m_chunks.front();
        if (c.serial != m_serial) {
            m_queuedUs -= bytesToUs(c.data.size());
            m_chunks.pop_front();
            m_offset = 0;
            continue;
        }
        // Skip what lies before the picture shown when the sound was switched on.
        int64_t pos = addTime(c.ptsUs, bytesToUs(m_offset));
        if (pos < m_floorUs) {
            // No chunk holds an hour: a longer distance (crafted times) skips the chunk.
            int64_t aheadUs = std::min<int64_t>(subTime(m_floorUs, pos), 3'600'000'000);
            size_t skip = size_t(aheadUs * m_rate / 1'000'000) * frameBytes;
            m_offset = std::min(c.data.size(), m_offset + std::max(skip, frameBytes));
        } else if (pos > addTime(m_nextUs, kSoundGapSlackUs) && subTime(pos, m_nextUs) <= kJumpUs) {
            // A gap in the sound (after a seek, the container's sound may start after the
            // picture): silence for it, so that the sound comes at its own time. Longer gaps are
            // discontinuities, played at once.
            size_t gap = size_t(subTime(pos, m_nextUs) * m_rate / 1'000'000) * frameBytes;
            size_t n = std::min(want - written, std::max(gap, frameBytes));
            if (firstPts == INT64_MIN)
                firstPts = m_nextUs;
            written += n;
            m_nextUs = addTime(m_nextUs, bytesToUs(n));
            endPts = m_nextUs; // the clock follows the silence as it would the sound
            continue;
        } else {
            size_t n = std::min(want - written, c.data.size() - m_offset);
            std::memcpy(stream + written, c.data.data() + m_offset, n);
            if (firstPts == INT64_MIN)
                firstPts = pos;
            written += n;
            m_offset += n;
            endPts = addTime(c.ptsUs, bytesToUs(m_offset));
            m_nextUs = endPts;
        }
        if (m_offset >= c.data.size())
            retireFrontLocked();
    }
    const bool tapped = bool(m_tap);
    m_cv.notify_all();
    lock.unlock();
    if (tapped) {
        // m_tap is set once before any sound exists, so it is read here without the lock.
        SoundBuffer b;
        b.wallUs = asked;
        b.latencyUs = bytesToUs(m_deviceBytes);
        b.rate = m_rate;
        b.channels = m_channels;
        b.samples = reinterpret_cast<const int16_t*>(stream);
        b.frames = int(want / frameBytes);
        b.ptsUs = firstPts;
        m_tap(b);
    }
    if (endPts != INT64_MIN) {
        // What is heard now lies this callback's buffer and the device's own buffer
        // behind the last sample handed over.
        int64_t heard = subTime(endPts, bytesToUs(written + m_deviceBytes));
        if (m_clock.syncToAudio(heard) && m_onClock)
            m_onClock(heard);
    }
}

} // namespace vimbra::engine
