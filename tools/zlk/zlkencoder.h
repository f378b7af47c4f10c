// ZlkEncoder: pictures and sound in, a finished zlk recording out (H.264 by libx264,
// G.711 mu-law). Shared by the sample maker and `zlk convert`.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct AVFrame;

namespace zlktools {

struct ZlkEncoderOptions {
    int width = 704, height = 576;
    int fpsNum = 25, fpsDen = 1;
    int gop = 50;
    bool audio = true; // mu-law, 8 kHz, mono
    std::string channelName;
    int64_t startTimeUnixMs = 0;
    std::string preset = "veryfast"; // libx264 preset
    int crf = 23;
    // False when the caller hands over H.264 access units itself (addH264): no encoder.
    bool encodeVideo = true;
    // Time of the first sound sample from the recording's start.
    int64_t audioStartUs = 0;
};

class ZlkEncoder {
public:
    // Null (with a reason in error) when the file or the encoder cannot be set up.
    static std::unique_ptr<ZlkEncoder> create(const std::string& path, const ZlkEncoderOptions& o,
                                              std::string& error);
    ~ZlkEncoder();
    ZlkEncoder(const ZlkEncoder&) = delete;
    ZlkEncoder& operator=(const ZlkEncoder&) = delete;

    // A YUV420P picture of the set size; pts counts frames from the start.
    bool addVideo(AVFrame* frame, int64_t pts);
    // An H.264 access unit in Annex B form, as it goes into the file (encodeVideo false).
    bool addH264(bool key, int64_t timestampUs, std::span<const uint8_t> data);
    // Mono 16-bit samples at 8 kHz, continuing the sound so far.
    bool addAudio(const int16_t* samples, size_t count);
    // Drains the encoder and writes the index.
    bool finish();

private:
    ZlkEncoder() = default;
    bool openEncoder(std::string& error);
    struct Impl;
    std::unique_ptr<Impl> m;
};

// G.711 mu-law of one 16-bit sample.
uint8_t muLaw(int16_t sample);

// A recording's start as the tools take it (--start): milliseconds since 1970 UTC, or
// "YYYY-MM-DD hh:mm:ss[.mmm]" (a T for the space allowed) read as UTC. False for anything
// else, an impossible date or time included.
bool parseStartTime(const std::string& text, int64_t& unixMs);

} // namespace zlktools
