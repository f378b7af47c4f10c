/*
 * Opens and closes the playback engine and carries its callers' requests over to the threads.
 * Opening sets up the decoders and sound on the calling thread, starts the loops and waits for the
 * presentation thread's first result. After that a transport call posts a command to the mailbox
 * and blocks for its answer, while a view setting is written under the view's mutex and followed
 * by a redraw that is not waited for. Readouts and captures clone the shown frame under the same
 * mutex and work on the clone once it is released.
 */
#include "EngineImpl.h"

#include "Audio.h"
#include "DecoderBlocks.h"
#include "Picture.h"
#include "ViewGeometry.h"

#include <algorithm>
#include <future>
#include <thread>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace vimbra::engine {

// Early returns from open() end here too, so shutdown() has to cope with queues, sound output and
// threads that were never made.
Engine::Impl::~Impl() {
    shutdown();
}

void Engine::Impl::shutdown() {
    // The flag goes up before anything is woken, since a thread woken earlier could find it still
    // down and wait again. The calls that follow each end a different wait: mailbox, packet
    // queues, sound output, a blocking read and the seek wait. All of them must come before the
    // joins.
    shared.aborting = true;
    shared.mail.abort();
    if (shared.packets)
        shared.packets->abort();
    if (shared.audioOut)
        shared.audioOut->abort();
    if (shared.source)
        shared.source->interrupt();
    shared.seeks.wake();
    for (auto* t : {&presentThread, &demuxThread, &videoThread, &audioThread})
        if (t->joinable())
            t->join();
    // Kept until the joins are done, because a running thread could still be using it.
    shared.audioOut.reset();
}

// Redraw is the one kind posted without an answer: its immediate success says nothing about the
// drawing. Any other kind blocks the caller, so the presentation thread must not call this; it
// would wait for itself.
Answer Engine::Impl::run(CommandKind kind, int64_t value) {
    bool answered = kind != CommandKind::Redraw;
    uint64_t id = shared.mail.post(kind, value, answered);
    if (!answered)
        return Answer{DECODER_OK, true};
    return shared.mail.waitDone(id, shared.opt.commandTimeoutMs * kCallWaitBounds);
}

// Takes source and sink over at once, so both are gone after a failure. What the loops use has to
// be in place before the first thread starts.
std::unique_ptr<Engine> Engine::open(std::unique_ptr<Source> source,
                                     std::unique_ptr<FrameSink> sink, const EngineOptions& options,
                                     int& error) {
    error = DECODER_OK;
    // FFmpeg's warnings go to the trace hook (nowhere without one), not to stderr.
    routeFfmpegLog();
    if (!source || !sink || !source->videoParameters()) {
        error = DECODER_ERR_PARAM;
        return nullptr;
    }
    try {
        const int64_t setUpAt = Clock::wallUs();
        auto impl = std::make_unique<Impl>(options);
        Shared& sh = impl->shared;
        sh.source = std::move(source);
        // A period that is zero, negative or above kMaxFramePeriodUs is passed over, and the value
        // Shared started with stays.
        if (int64_t p = sh.source->framePeriodUs(); p > 0 && p <= kMaxFramePeriodUs)
            sh.framePeriod = p;
        const AVCodecParameters* vp = sh.source->videoParameters();
        // Gives width() and height() an answer before a picture has been decoded.
        sh.shownWidth = vp->width;
        sh.shownHeight = vp->height;

        const AVCodec* vc = avcodec_find_decoder(vp->codec_id);
        if (!vc) {
            error = DECODER_ERR_NO_DECODER;
            return nullptr;
        }
        CodecPtr video(avcodec_alloc_context3(vc));
        if (!video || avcodec_parameters_to_context(video.get(), vp) < 0) {
            error = DECODER_ERR_RESOURCE;
            return nullptr;
        }
        // Packets are stamped in microseconds, so one tick is a millionth of a second: a pts of
        // 40000 is 40 ms.
        video->pkt_timebase = AVRational{1, 1'000'000};
        sh.threads =
            chooseDecoderThreads(vp->codec_id, vp->width, vp->height, sh.framePeriod,
                                 options.videoThreads, int(std::thread::hardware_concurrency()));
        sh.bPictures = vp->video_delay > 0;
        // Both must be set before avcodec_open2, which sets up the decoder's threading from them.
        video->thread_count = sh.threads.count;
        video->thread_type = sh.threads.type;
        if (avcodec_open2(video.get(), vc, nullptr) < 0) {
            error = DECODER_ERR_NO_DECODER;
            return nullptr;
        }
        impl->video.emplace(sh, std::move(video));

        // Sound is optional: a recording whose sound cannot be decoded plays silent.
        if (const AVCodecParameters* ap = sh.source->audioParameters(); ap && options.audio) {
            const AVCodec* ac = avcodec_find_decoder(ap->codec_id);
            // Without a decoder ctx stays null and the checks below fall through. No failed check
            // in this block sets error, so the video still opens.
            CodecPtr ctx(ac ? avcodec_alloc_context3(ac) : nullptr);
            if (ctx && avcodec_parameters_to_context(ctx.get(), ap) >= 0) {
                ctx->pkt_timebase = AVRational{1, 1'000'000};
                // Some streams give only a channel count. The resampler needs a real layout, so
                // the default one for that count stands in, stereo for 2.
                if (ctx->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC &&
                    ctx->ch_layout.nb_channels > 0)
                    av_channel_layout_default(&ctx->ch_layout, ctx->ch_layout.nb_channels);
                if (avcodec_open2(ctx.get(), ac, nullptr) >= 0 && ctx->sample_rate > 0 &&
                    ctx->ch_layout.nb_channels > 0) {
                    sh.audioOut = AudioOutput::open(ctx->sample_rate, ctx->ch_layout.nb_channels,
                                                    sh.clock, options.onSoundClock);
                    if (sh.audioOut) {
                        AVChannelLayout outLayout;
                        // The conversion aims at what the opened output reports, which need not be
                        // the recording's own channels and rate.
                        av_channel_layout_default(&outLayout, sh.audioOut->channels());
                        SwrContext* swr = nullptr;
                        if (swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16,
                                                sh.audioOut->sampleRate(), &ctx->ch_layout,
                                                ctx->sample_fmt, ctx->sample_rate, 0,
                                                nullptr) == 0 &&
                            swr_init(swr) >= 0) {
                            // SwrPtr owns swr from here; in the other branch it is still a plain
                            // pointer and is freed by hand. hasAudio is set only once decoder,
                            // output and resampler all work, as the queues and the demux loop go
                            // by it.
                            impl->audio.emplace(sh, std::move(ctx), SwrPtr(swr));
                            sh.hasAudio = true;
                        } else {
                            swr_free(&swr);
                            sh.audioOut.reset();
                        }
                    }
                }
            }
        }

        trace("first picture: decoders and sound opened in %.1f ms",
              (Clock::wallUs() - setUpAt) / 1e3);
        sh.packets = std::make_unique<PacketQueues>(sh.hasAudio);
        impl->present.emplace(sh, std::move(sink));
        std::future<int> opened = impl->present->opened();
        // The threads get a plain pointer because impl itself moves into the Engine below. The
        // object stays where it is, and shutdown() joins the threads before it is destroyed.
        Impl* p = impl.get();
        impl->demuxThread =
            std::thread([p] { runThread(p->shared, "demux thread", [p] { p->demux.loop(); }); });
        impl->videoThread =
            std::thread([p] { runThread(p->shared, "video thread", [p] { p->video->loop(); }); });
        if (impl->audio)
            impl->audioThread = std::thread(
                [p] { runThread(p->shared, "audio thread", [p] { p->audio->loop(); }); });
        impl->presentThread = std::thread([p] { p->present->loop(); });

        // No result in time counts as a stream that cannot be played. Returning destroys impl,
        // which stops and joins the threads already running.
        if (opened.wait_for(std::chrono::milliseconds(
                options.commandTimeoutMs * kOpenWaitBounds)) != std::future_status::ready) {
            error = DECODER_ERR_FORMAT;
            return nullptr;
        }
        error = opened.get();
        if (error != DECODER_OK)
            return nullptr;
        // The constructor is private, out of reach of make_unique.
        return std::unique_ptr<Engine>(new Engine(std::move(impl)));
    } catch (...) {
        traceException("opening");
        error = DECODER_ERR_RESOURCE;
    }
    return nullptr;
}

Engine::Engine(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defaulted here, where Impl is a complete type; destroying it runs shutdown().
Engine::~Engine() = default;

int Engine::play() {
    return m_impl->run(CommandKind::Play).code;
}
int Engine::pause() {
    return m_impl->run(CommandKind::Pause).code;
}
int Engine::stop() {
    return m_impl->run(CommandKind::Stop).code;
}
// The code is written on success as well; only the returned value tells whether the step was made.
bool Engine::stepForward(int* result) {
    Answer a = m_impl->run(CommandKind::StepForward);
    if (result)
        *result = a.code;
    return a.ok;
}
bool Engine::stepBack(int* result) {
    Answer a = m_impl->run(CommandKind::StepBack);
    if (result)
        *result = a.code;
    return a.ok;
}
int Engine::speedUp() {
    return m_impl->run(CommandKind::SpeedUp).code;
}
int Engine::speedDown() {
    return m_impl->run(CommandKind::SpeedDown).code;
}
int Engine::speedStep() const {
    return m_impl->shared.speed;
}
int Engine::seek(int64_t ms) {
    // Past the end is the last picture: aim at the end rather than far beyond it.
    int64_t length = durationMs();
    // An unknown length (0) must not pin the seek to the start, and INT64_MAX / 1000 keeps ms *
    // 1000 from overflowing. With a length of 60000, 75000 becomes 60000 and -5 becomes 0.
    ms = std::clamp<int64_t>(ms, 0, length > 0 ? length : INT64_MAX / 1000);
    // Commands carry time on the source's scale: 2000 ms with an originUs of 500000 is posted as
    // 2500000.
    return m_impl->run(CommandKind::Seek, addTime(m_impl->shared.originUs, ms * 1000)).code;
}
// A positionUs of 2540000 with an originUs of 500000 gives 2040. A time before the origin gives 0.
int64_t Engine::positionMs() const {
    // Within the recording whatever its timestamps say.
    int64_t ms =
        std::max<int64_t>(0, subTime(m_impl->shared.positionUs, m_impl->shared.originUs) / 1000);
    int64_t length = durationMs();
    return length > 0 ? std::min(ms, length) : ms;
}
// Asked of the source each time: a container may know where the recording really starts only
// once its first picture has been read (a file cut out of a ring buffer).
int64_t Engine::durationMs() const {
    // A negative length becomes 0, which seek() and positionMs() take as unknown; so does one
    // under a millisecond.
    return std::max<int64_t>(0, m_impl->shared.source->durationUs()) / 1000;
}
int Engine::enableAudio(bool on) {
    return m_impl->run(CommandKind::Audio, on ? 1 : 0).code;
}
bool Engine::audioEnabled() const {
    return m_impl->shared.audioOn;
}
bool Engine::hasAudio() const {
    return m_impl->shared.hasAudio;
}
void Engine::redraw() {
    m_impl->run(CommandKind::Redraw);
}
void Engine::setDrawing(bool on) {
    if (m_impl->shared.drawing.exchange(on) == on)
        return;
    if (on) {
        // Pictures that came while drawing was off never reached the window, so the current one is
        // drawn now.
        redraw();
        return;
    }
    // A draw under way finishes before this returns; any later one sees drawing off.
    std::lock_guard lock(m_impl->shared.drawMutex);
}
void Engine::setAdjust(const VideoAdjust& adjust) {
    {
        // The lock ends with this block, so the redraw is posted without holding it. Unchanged
        // values cause no redraw.
        std::lock_guard lock(m_impl->shared.view.mutex);
        VideoAdjust& a = m_impl->shared.view.adjust;
        if (a == adjust)
            return;
        a = adjust;
    }
    redraw();
}
VideoAdjust Engine::adjust() const {
    std::lock_guard lock(m_impl->shared.view.mutex);
    return m_impl->shared.view.adjust;
}
void Engine::setCrop(const Crop& crop) {
    {
        std::lock_guard lock(m_impl->shared.view.mutex);
        m_impl->shared.view.crop = crop;
        // Both change under one lock, so a draw cannot see crop and zoom active together. An empty
        // crop thus ends the zoom as well and shows the whole picture.
        m_impl->shared.view.zoom = {};
    }
    redraw();
}
void Engine::setZoom(const ZoomView& zoom) {
    {
        std::lock_guard lock(m_impl->shared.view.mutex);
        m_impl->shared.view.crop = {};
        m_impl->shared.view.zoom = zoom;
    }
    redraw();
}
void Engine::setDeinterlace(bool on) {
    {
        std::lock_guard lock(m_impl->shared.view.mutex);
        if (m_impl->shared.view.deinterlace == on)
            return;
        m_impl->shared.view.deinterlace = on;
    }
    redraw();
}
// Frame, id, drawn size and geometry have to agree, so they are taken in one locked pass. The
// converted picture is kept under its frame's id, and further readings of that picture convert
// nothing.
bool Engine::readPixel(int x, int y, PixelReading& out) const {
    View& v = m_impl->shared.view;
    FramePtr frame, rgb;
    uint64_t id = 0;
    ViewGeometry g;
    int dw = 0, dh = 0;
    {
        std::lock_guard lock(v.mutex);
        if (!v.shown || v.drawnWidth <= 0 || v.drawnHeight <= 0)
            return false;
        frame = cloneFrame(v.shown.get());
        id = v.shownId;
        if (v.readout && v.readoutId == id)
            rgb = cloneFrame(v.readout.get());
        dw = v.drawnWidth;
        dh = v.drawnHeight;
        g = viewGeometry(v.zoom, v.crop, frame->width, frame->height, dw, dh, v.drawnRatio);
    }
    int px = 0, py = 0;
    if (!frame || !recordingPixelAt(g, frame->width, frame->height, dw, dh, x, y, px, py))
        return false;
    if (!rgb) {
        // Converted outside the lock: the presentation thread never waits for a readout.
        rgb = captureRgb(frame.get());
        if (!rgb)
            return false;
        std::lock_guard lock(v.mutex);
        // Another picture may have been shown during the conversion, and this readout must not be
        // stored as its own. The call still answers from the frame it cloned.
        if (v.shownId == id) {
            v.readout = cloneFrame(rgb.get());
            v.readoutId = id;
        }
    }
    // Packed blue, green, red, three bytes a pixel: px 10, py 2 with a linesize of 5760 is byte 2
    // * 5760 + 30 = 11550.
    const uint8_t* p = rgb->data[0] + ptrdiff_t(py) * rgb->linesize[0] + ptrdiff_t(px) * 3;
    out.x = px;
    out.y = py;
    out.blue = p[0];
    out.green = p[1];
    out.red = p[2];
    return true;
}
bool Engine::capture(const std::string& path) const {
    FramePtr f;
    {
        // Only the clone is made under the lock, so a slow disk does not hold up whoever needs the
        // view.
        std::lock_guard lock(m_impl->shared.view.mutex);
        f = cloneFrame(m_impl->shared.view.shown.get());
    }
    return writeBmp(f.get(), path);
}
bool Engine::exportPicture(const std::string& path, bool view, Exported& out) const {
    FramePtr f;
    int64_t pts = 0;
    {
        std::lock_guard lock(m_impl->shared.view.mutex);
        f = cloneFrame(m_impl->shared.view.shown.get());
        pts = m_impl->shared.view.shownPtsUs;
    }
    if (!f)
        return false;
    const int64_t fromFirst = std::max<int64_t>(0, subTime(pts, m_impl->shared.originUs));
    const int64_t period = m_impl->shared.framePeriod;
    out.timeMs = fromFirst / 1000;
    // Rounds to the nearest picture, as timestamps may fall a little short: with a period of
    // 40000, 119000 gives 139000 / 40000 = 3, where plain division gives 2.
    out.picture = period > 0 ? (fromFirst + period / 2) / period : 0;
    if (!view) {
        out.width = f->width;
        out.height = f->height;
        return writePng(f.get(), path);
    }
    // The presentation thread renders it as it draws (the deinterlacer's neighbours are
    // its cache's): what the window shows, whatever has been drawn since.
    const Answer a = m_impl->run(CommandKind::Snapshot);
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    {
        std::lock_guard lock(m_impl->shared.view.mutex);
        // Swapping avoids a copy and leaves the shared buffer empty, so these pixels cannot be
        // taken for a later snapshot.
        pixels.swap(m_impl->shared.view.snapshot);
        w = m_impl->shared.view.snapshotWidth;
        h = m_impl->shared.view.snapshotHeight;
    }
    // The size check keeps the writer from reading past the buffer: 1920 by 1080 needs 8294400
    // bytes.
    if (a.code != DECODER_OK || !a.ok || pixels.size() < size_t(w) * size_t(h) * 4)
        return false;
    out.width = w;
    out.height = h;
    return writePngBgra(pixels.data(), w, h, path);
}
PlayState Engine::state() const {
    // Read without a lock, so a command under way may change it right afterwards.
    return PlayState(m_impl->shared.state.load());
}
int Engine::width() const {
    return m_impl->shared.shownWidth;
}
int Engine::height() const {
    return m_impl->shared.shownHeight;
}

} // namespace vimbra::engine
