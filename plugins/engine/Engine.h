// The playback engine shared by the decoder plug-ins (Tarnwell.so, zelkor.so).
//
// A plug-in supplies a Source (its container: packets with microsecond timestamps) and a
// FrameSink (where pictures go: the video window, or a capturing sink in the tests); the
// engine decodes with libavcodec, times the pictures against the audio clock or a system
// clock, plays sound through SDL2 and draws scaled BGRA pictures into the sink.
// Threads, queues, clocks and the step-back cache: docs/engine.md.
//
// Callers: plugins/engine/PluginHost (the 25 entry points) and the engine tests. All
// public member functions may be called from any one thread at a time; none throws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

extern "C" {
struct AVCodecParameters;
struct AVPacket;
}

namespace vimbra::engine {

enum class StreamKind { Video, Audio };

// A container: what the demux thread reads. Timestamps are microseconds on the
// container's own scale (not necessarily starting at 0); AV_NOPTS_VALUE when unknown.
class Source {
public:
    virtual ~Source() = default;
    // The video stream's codec parameters; never null for an opened source.
    virtual const AVCodecParameters* videoParameters() const = 0;
    // The audio stream's codec parameters; null when the recording has no sound.
    virtual const AVCodecParameters* audioParameters() const = 0;
    // Length of the recording in microseconds (0 when unknown). Called from any thread, and
    // again after the first pictures have been read: it may be known better by then.
    virtual int64_t durationUs() const = 0;
    // Nominal time between two pictures, microseconds (0 when unknown).
    virtual int64_t framePeriodUs() const = 0;
    // Fills pkt with the next packet (pts/dts in microseconds). False at the end.
    virtual bool read(AVPacket& pkt, StreamKind& kind) = 0;
    // Positions reading at a key frame at or before tUs (or at the start when there is
    // none). False when the container cannot move at all.
    virtual bool seek(int64_t tUs) = 0;
    // Asks a blocking read to give up soon; called from another thread while closing.
    virtual void interrupt() {}
};

// Where pictures go. Called from the engine's presentation thread only.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // The size to draw at now (the window's current client area); false to draw nothing.
    virtual bool targetSize(int& width, int& height) = 0;
    // Device pixels per window (client coordinate) pixel, as targetSize last found it.
    virtual int pixelRatio() { return 1; }
    // A top-down 32-bit BGRA picture of exactly that size; stride is width * 4.
    virtual void draw(const uint8_t* pixels, int width, int height) = 0;
    // The last picture of the recording has been shown during playback.
    virtual void playEnded() = 0;
    // The engine cannot go on (one of its threads failed): called once, after which every
    // call is answered at once with an error. Not for a single command that failed or timed
    // out, and not while the engine is being closed.
    virtual void playFailed() = 0;
};

// One buffer the sound device has taken from the engine, as seen by EngineOptions::onSound.
struct SoundBuffer {
    // When the device asked for it (steady clock, microseconds, as std::chrono::steady_clock),
    // and how long the device's own buffer is (SDL's buffer size): the first sample is heard
    // that much later.
    int64_t wallUs = 0;
    int64_t latencyUs = 0;
    int rate = 0;
    int channels = 0;
    // The whole buffer, silence included: frames * channels signed 16-bit samples.
    const int16_t* samples = nullptr;
    int frames = 0;
    // The media time of its first sample (the recording's own timestamps; silence standing
    // for a gap in the recording's sound counts as sound of that time), or INT64_MIN when
    // the buffer holds nothing of the recording (the sound has not come yet).
    int64_t ptsUs = INT64_MIN;
};

struct EngineOptions {
    // Decoder threads; 0 chooses per recording (DecoderThreads.h: one where it keeps up).
    int videoThreads = 0;
    // Open an audio device for recordings with sound.
    bool audio = true;
    // Memory for decoded pictures kept around the shown one (step back, short seeks): at
    // 1080p some 40 pictures, more than the second that "Кадр назад" goes back. The
    // history is most of the program's memory (docs/engine.md).
    size_t cacheBytes = size_t(128) << 20;
    // ... and at most this much time of them behind it (two GOPs when those are longer):
    // the one-second step back and five single steps from there without decoding. Stepping
    // back past that decodes one GOP again (while paused the history is prepared again in
    // the background), and every picture held is memory touched the first time at the cost
    // of page faults on the decoder's threads.
    int64_t historyUs = 1'200'000;
    // How long a command waits for the decoder's next picture before it gives up on a
    // stalled or damaged stream: a step forward, the open's first picture, and each picture
    // of a seek (which decodes on for as long as pictures keep coming). The calls wait
    // longer than their commands, so that these answer first: an open up to twice this
    // (kOpenWaitBounds), any other call up to three times this since the presentation
    // thread last took a picture (kCallWaitBounds), after which it fails.
    int commandTimeoutMs = 5000;
    // Called from the sound device's thread each time the sound heard has set the clock
    // (media microseconds); lets a test see that the sound is what drives the pictures.
    std::function<void(int64_t heardUs)> onSoundClock;
    // Called from the presentation thread each time pictures decoded in the background
    // while paused have been added to the front of the step-back history (the first one's
    // media microseconds); lets a test know the history is there before it steps back.
    std::function<void(int64_t fromUs)> onHistoryPrepared;
    // Called from the sound device's thread with every buffer it takes while the sound is
    // on: what tests and benchmarks see of the sound handed to the device, and when.
    std::function<void(const SoundBuffer&)> onSound;
};

// The engine's diagnostics: the failures it recovers from (an exception inside one of its
// threads or commands) and FFmpeg's warnings and errors, one line each, ending in '\n'.
// Process-wide and off (null) by default; the plug-ins connect it to OutputDebugStringA.
// The hook may be called from any of the engine's threads at once.
using TraceHook = void (*)(const char* line);
void setTraceHook(TraceHook hook);

enum class PlayState { Playing, Paused, Stopped };

// Picture adjustments, each -100..100, 0 neutral; their definitions: docs/engine.md.
struct VideoAdjust {
    int brightness = 0;
    int contrast = 0;
    int saturation = 0;
    int gamma = 0;
    bool operator==(const VideoAdjust&) const = default;
};

// The part of the picture to show, in the recording's pixels; empty shows all of it.
struct Crop {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const Crop&) const = default;
};

// The zoomed view: the crop follows from the scale, the centre and the window's size at each
// draw (ViewGeometry.h). Exact shows each recording pixel as a uniform block of whole size,
// smooth interpolates.
enum class ZoomMode { Exact, Smooth };
struct ZoomView {
    ZoomMode mode = ZoomMode::Exact;
    double scale = 0;                // window pixels per recording pixel; 0 not zoomed
    double centreX = 0, centreY = 0; // the recording point at the window's centre
    bool active() const { return scale > 0; }
    bool operator==(const ZoomView&) const = default;
};

// What the window shows at a point: the recording pixel and its colour by the capture's
// conversion, of the picture as decoded.
struct PixelReading {
    int x = 0, y = 0;
    uint8_t red = 0, green = 0, blue = 0;
};

class Engine {
public:
    // Opens the source, starts the threads and shows the first picture. On failure
    // returns null and sets error to a DecoderResult code; nothing is left running.
    static std::unique_ptr<Engine> open(std::unique_ptr<Source> source,
                                        std::unique_ptr<FrameSink> sink,
                                        const EngineOptions& options, int& error);
    // Stops and joins every thread; nothing is drawn afterwards.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The calls that wait for the presentation thread answer with a DecoderResult code:
    // DECODER_OK when carried out; DECODER_ERR_RESOURCE when the call failed inside (an
    // exception, no answer within its bound) or the engine cannot go on (one of its
    // threads ended on an error; every later call is then answered at once).

    // Starts or resumes at normal speed.
    int play();
    // Holds the picture.
    int pause();
    // Back to the first picture, held.
    int stop();
    // Shows the next picture, paused. False at the end or on failure (then result, when
    // given, is the code).
    bool stepForward(int* result = nullptr);
    // Shows the previous picture exactly, paused. False at the first picture or on failure.
    bool stepBack(int* result = nullptr);
    // One power-of-two step faster or slower, -4..+4 (16 times either way).
    int speedUp();
    int speedDown();
    int speedStep() const;
    // Shows the picture at or just before ms from the start; playback continues if it
    // was running.
    int seek(int64_t ms);
    // Milliseconds from the start to the picture shown.
    int64_t positionMs() const;
    int64_t durationMs() const;
    int enableAudio(bool on);
    bool audioEnabled() const;
    bool hasAudio() const;
    // Draws the shown picture again at the window's current size (asynchronous).
    void redraw();
    // Drawing on or off; decoding and timing go on either way.
    void setDrawing(bool on);
    void setAdjust(const VideoAdjust& adjust);
    VideoAdjust adjust() const;
    // The specified crop, stretched to the window; it ends the zoomed view, and the zoomed
    // view ends it.
    void setCrop(const Crop& crop);
    void setZoom(const ZoomView& zoom);
    // Interlaced pictures shown deinterlaced (the default) or as recorded.
    void setDeinterlace(bool on);
    // The recording pixel the window shows at (x, y), client coordinates, mapped through the
    // view last drawn; false where it shows none (outside the window, nothing drawn yet).
    bool readPixel(int x, int y, PixelReading& out) const;
    // Writes the shown picture as a 24-bit BMP at the recording's own size; done when it
    // returns. False when nothing is shown or the file cannot be written.
    bool capture(const std::string& path) const;
    // Writes the shown picture as a PNG: the recording's own picture at its own size (by the
    // capture's conversion), or with view the picture as the window last showed it (crop,
    // adjustments, size). False when nothing is shown or the file cannot be written (then it
    // is removed). ptsUs: the picture's time on the source's scale; width, height: the PNG's.
    struct Exported {
        int width = 0, height = 0;
        int64_t timeMs = 0;  // from the first picture
        int64_t picture = 0; // its number from the first picture by the frame period
    };
    bool exportPicture(const std::string& path, bool view, Exported& out) const;
    PlayState state() const;
    // Size of the picture shown (the recording's pictures).
    int width() const;
    int height() const;

    struct Impl;

private:
    explicit Engine(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace vimbra::engine
