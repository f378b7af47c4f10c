// The engine's insides: one type per thread, each holding that thread's own state and a
// reference to Shared, the only state the threads have in common. Engine.cpp opens, closes
// and is the callers' side; the threads' loops are DemuxThread.cpp, VideoThread.cpp,
// AudioThread.cpp and the presentation thread's (Presentation.h).
#pragma once

#include "Presentation.h"
#include "Shared.h"

#include <future>
#include <optional>
#include <thread>

namespace vimbra::engine {

// Reads packets from the source into the packet queues, tagged with the seek serial they
// were read under; carries out the presentation thread's seek requests.
class Demux {
public:
    explicit Demux(Shared& shared) : shared(shared) {}
    void loop();

private:
    Shared& shared;
};

// Decodes the video packets into pictures for the presentation thread.
class VideoDecode {
public:
    // decoder: the one-threaded decoder opened with the file.
    VideoDecode(Shared& shared, CodecPtr decoder) : shared(shared), video(std::move(decoder)) {}
    void loop();

private:
    Shared& shared;
    // The one-threaded decoder opened with the file (the threaded one is the loop's own).
    CodecPtr video;
};

// Decodes the sound and converts it to the device's format for the sound output.
class AudioDecode {
public:
    AudioDecode(Shared& shared, CodecPtr decoder, SwrPtr resampler)
        : shared(shared), audio(std::move(decoder)), swr(std::move(resampler)) {}
    void loop();

private:
    Shared& shared;
    CodecPtr audio;
    SwrPtr swr;
};

struct Engine::Impl {
    explicit Impl(const EngineOptions& options) : shared(options), demux(shared) {}
    ~Impl();
    void shutdown();
    // Posts a command and waits for its answer (redraws are not waited for).
    Answer run(CommandKind kind, int64_t value = 0);

    Shared shared;
    // Each thread's own part: made at open, touched by its thread alone once it runs.
    Demux demux;
    std::optional<VideoDecode> video;
    std::optional<AudioDecode> audio;
    std::optional<Presentation> present;
    std::thread demuxThread, videoThread, audioThread, presentThread;
};

} // namespace vimbra::engine
