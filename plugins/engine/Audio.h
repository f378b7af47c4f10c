// Sound output through SDL2's audio subsystem (only that subsystem, reference-counted
// with the other users in the process; SDL_Quit is never called). Decoded, resampled
// sound waits in a short queue of chunks; the device callback plays them and keeps the
// presentation clock on the sound heard. With no usable device SDL's dummy driver
// consumes the sound in real time, so timing stays the same and the recording plays on.
#pragma once

#include "Clock.h"
#include "Engine.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vimbra::engine {

struct AudioChunk {
    int serial = 0;
    int64_t ptsUs = 0;
    std::vector<uint8_t> data; // interleaved signed 16-bit samples at the device format
};

class AudioOutput {
public:
    // Called from the device callback whenever the clock has been set to the sound heard.
    using ClockHook = std::function<void(int64_t heardUs)>;
    // Null when not even the dummy driver can be opened.
    static std::unique_ptr<AudioOutput> open(int sampleRate, int channels, Clock& clock,
                                             ClockHook onClock = {});
    ~AudioOutput(); // closes the device, then releases the subsystem
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    int sampleRate() const { return m_rate; }
    int channels() const { return m_channels; }

    // Sound on or off; when switched on it starts with the picture shown at floorUs: sound
    // before it is skipped, and sound after it that was played or passed over already
    // (handed over but not yet heard at a pause, or a seek back served from the kept
    // pictures) is played again.
    void setActive(bool on, int64_t floorUs);
    // Only chunks of this serial are played. With keepSound (the decoder is sent back only
    // to prepare pictures before the shown one, as the history is, while paused) the sound
    // held for the shown picture onwards stays, and the new serial's sound up to its end,
    // which repeats it, is dropped: the resume starts with it at once.
    void setSerial(int serial, bool keepSound = false);
    // Sees every buffer the device takes while the sound is on (tests, benchmarks). Set
    // once, before the first chunk is pushed.
    using Tap = std::function<void(const SoundBuffer&)>;
    void setTap(Tap tap);
    // Blocks while the queue holds enough sound; while silent, sound the pictures have
    // passed is dropped meanwhile. False on abort.
    bool push(AudioChunk chunk);
    void abort();

private:
    AudioOutput(Clock& clock) : m_clock(clock) {}
    static void callback(void* self, uint8_t* stream, int len);
    void fill(uint8_t* stream, int len);
    int64_t bytesToUs(size_t n) const {
        return int64_t(n) * 1'000'000 / (int64_t(m_rate) * m_channels * 2);
    }
    void pruneLocked(int64_t beforeUs);
    // The front chunk leaves the queue, into the sound played.
    void retireFrontLocked();
    // Puts back at the front the sound played since floorUs.
    void rewindLocked(int64_t floorUs);

    Clock& m_clock;
    ClockHook m_onClock;
    uint32_t m_device = 0;
    int m_rate = 0;
    int m_channels = 0;
    size_t m_deviceBytes = 0;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<AudioChunk> m_chunks;
    size_t m_offset = 0; // bytes of the front chunk already played
    // The sound of this serial played or passed over, latest last (bounded).
    std::deque<AudioChunk> m_played;
    int64_t m_playedUs = 0;
    int64_t m_queuedUs = 0;
    int m_serial = 0;
    int64_t m_floorUs = 0;
    // The media time of the next sample the device is to get: a chunk that starts later
    // (a gap in the recording's sound) is preceded by silence for the gap.
    int64_t m_nextUs = 0;
    // The clock's anchor count when the serial changed: until the clock is anchored again
    // it still reads the time before the seek, which says nothing about the new sound.
    uint64_t m_serialAnchors = 0;
    // After setSerial(keepSound): the end of the sound kept, which the serial's own sound
    // repeats up to there.
    int64_t m_keptUntilUs = INT64_MIN;
    bool m_active = false;
    bool m_abort = false;
    Tap m_tap;
};

} // namespace vimbra::engine
