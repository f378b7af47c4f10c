#include "EngineImpl.h"

#include "Audio.h"
#include "DecoderBlocks.h"

#include <algorithm>
#include <future>
#include <thread>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace vimbra::engine {

Engine::Impl::~Impl() {
    shutdown();
}

void Engine::Impl::shutdown() {
    aborting = true;
    mail.abort();
    if (packets)
        packets->abort();
    if (audioOut)
        audioOut->abort();
    if (source)
        source->interrupt();
    {
        std::lock_guard lock(seekMutex);
        seekCv.notify_all();
    }
    for (auto* t : {&presentThread, &demuxThread, &videoThread, &audioThread})
        if (t->joinable())
            t->join();
    audioOut.reset();
}

Answer Engine::Impl::run(CommandKind kind, int64_t value) {
    bool answered = kind != CommandKind::Redraw;
    uint64_t id = mail.post(kind, value, answered);
    if (!answered)
        return Answer{DECODER_OK, true};
    return mail.waitDone(id, opt.commandTimeoutMs * 3);
}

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
        auto impl = std::make_unique<Impl>(options);
        impl->source = std::move(source);
        impl->sink = std::move(sink);
        if (int64_t p = impl->source->framePeriodUs(); p > 0 && p <= kMaxFramePeriodUs)
            impl->framePeriod = p;
        impl->shownWidth = impl->source->videoParameters()->width;
        impl->shownHeight = impl->source->videoParameters()->height;

        const AVCodecParameters* vp = impl->source->videoParameters();
        const AVCodec* vc = avcodec_find_decoder(vp->codec_id);
        if (!vc) {
            error = DECODER_ERR_NO_DECODER;
            return nullptr;
        }
        impl->video.reset(avcodec_alloc_context3(vc));
        if (!impl->video || avcodec_parameters_to_context(impl->video.get(), vp) < 0) {
            error = DECODER_ERR_RESOURCE;
            return nullptr;
        }
        impl->video->pkt_timebase = AVRational{1, 1'000'000};
        impl->threads =
            chooseDecoderThreads(vp->codec_id, vp->width, vp->height, impl->framePeriod,
                                 options.videoThreads, int(std::thread::hardware_concurrency()));
        impl->bPictures = vp->video_delay > 0;
        impl->video->thread_count = impl->threads.count;
        impl->video->thread_type = impl->threads.type;
        if (avcodec_open2(impl->video.get(), vc, nullptr) < 0) {
            error = DECODER_ERR_NO_DECODER;
            return nullptr;
        }

        // Sound is optional: a recording whose sound cannot be decoded plays silent.
        if (const AVCodecParameters* ap = impl->source->audioParameters(); ap && options.audio) {
            const AVCodec* ac = avcodec_find_decoder(ap->codec_id);
            CodecPtr ctx(ac ? avcodec_alloc_context3(ac) : nullptr);
            if (ctx && avcodec_parameters_to_context(ctx.get(), ap) >= 0) {
                ctx->pkt_timebase = AVRational{1, 1'000'000};
                if (ctx->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC &&
                    ctx->ch_layout.nb_channels > 0)
                    av_channel_layout_default(&ctx->ch_layout, ctx->ch_layout.nb_channels);
                if (avcodec_open2(ctx.get(), ac, nullptr) >= 0 && ctx->sample_rate > 0 &&
                    ctx->ch_layout.nb_channels > 0) {
                    impl->audioOut = AudioOutput::open(ctx->sample_rate, ctx->ch_layout.nb_channels,
                                                       impl->clock, options.onSoundClock);
                    if (impl->audioOut) {
                        AVChannelLayout outLayout;
                        av_channel_layout_default(&outLayout, impl->audioOut->channels());
                        SwrContext* swr = nullptr;
                        if (swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16,
                                                impl->audioOut->sampleRate(), &ctx->ch_layout,
                                                ctx->sample_fmt, ctx->sample_rate, 0,
                                                nullptr) == 0 &&
                            swr_init(swr) >= 0) {
                            impl->swr.reset(swr);
                            impl->audio = std::move(ctx);
                        } else {
                            swr_free(&swr);
                            impl->audioOut.reset();
                        }
                    }
                }
            }
        }

        impl->packets = std::make_unique<PacketQueues>(impl->audio != nullptr);
        std::future<int> opened = impl->opened.get_future();
        Impl* p = impl.get();
        impl->demuxThread =
            std::thread([p] { p->runThread("demux thread", [p] { p->demuxLoop(); }); });
        impl->videoThread =
            std::thread([p] { p->runThread("video thread", [p] { p->videoLoop(); }); });
        if (impl->audio)
            impl->audioThread =
                std::thread([p] { p->runThread("audio thread", [p] { p->audioLoop(); }); });
        impl->presentThread = std::thread([p] { p->presentLoop(); });

        if (opened.wait_for(std::chrono::milliseconds(options.commandTimeoutMs * 2)) !=
            std::future_status::ready) {
            error = DECODER_ERR_FORMAT;
            return nullptr;
        }
        error = opened.get();
        if (error != DECODER_OK)
            return nullptr;
        return std::unique_ptr<Engine>(new Engine(std::move(impl)));
    } catch (...) {
        traceException("opening");
        error = DECODER_ERR_RESOURCE;
    }
    return nullptr;
}

Engine::Engine(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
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
    return m_impl->speed;
}
int Engine::seek(int64_t ms) {
    // Past the end is the last picture: aim at the end rather than far beyond it.
    int64_t length = durationMs();
    ms = std::clamp<int64_t>(ms, 0, length > 0 ? length : INT64_MAX / 1000);
    return m_impl->run(CommandKind::Seek, addTime(m_impl->originUs, ms * 1000)).code;
}
int64_t Engine::positionMs() const {
    // Within the recording whatever its timestamps say.
    int64_t ms = std::max<int64_t>(0, subTime(m_impl->positionUs, m_impl->originUs) / 1000);
    int64_t length = durationMs();
    return length > 0 ? std::min(ms, length) : ms;
}
// Asked of the source each time: a container may know where the recording really starts only
// once its first picture has been read (a file cut out of a ring buffer).
int64_t Engine::durationMs() const {
    return std::max<int64_t>(0, m_impl->source->durationUs()) / 1000;
}
int Engine::enableAudio(bool on) {
    return m_impl->run(CommandKind::Audio, on ? 1 : 0).code;
}
bool Engine::audioEnabled() const {
    return m_impl->audioOn;
}
bool Engine::hasAudio() const {
    return m_impl->audio != nullptr;
}
void Engine::redraw() {
    m_impl->run(CommandKind::Redraw);
}
void Engine::setDrawing(bool on) {
    if (m_impl->drawing.exchange(on) == on)
        return;
    if (on) {
        redraw();
        return;
    }
    // A draw under way finishes before this returns; any later one sees drawing off.
    std::lock_guard lock(m_impl->drawMutex);
}
void Engine::setAdjust(const VideoAdjust& adjust) {
    {
        std::lock_guard lock(m_impl->viewMutex);
        VideoAdjust& a = m_impl->adjust;
        if (a.brightness == adjust.brightness && a.contrast == adjust.contrast &&
            a.saturation == adjust.saturation)
            return;
        a = adjust;
    }
    redraw();
}
VideoAdjust Engine::adjust() const {
    std::lock_guard lock(m_impl->viewMutex);
    return m_impl->adjust;
}
void Engine::setCrop(const Crop& crop) {
    {
        std::lock_guard lock(m_impl->viewMutex);
        m_impl->crop = crop;
    }
    redraw();
}
bool Engine::capture(const std::string& path) const {
    FramePtr f;
    {
        std::lock_guard lock(m_impl->viewMutex);
        f = cloneFrame(m_impl->shown.get());
    }
    return writeBmp(f.get(), path);
}
PlayState Engine::state() const {
    return PlayState(m_impl->state.load());
}
int Engine::width() const {
    return m_impl->shownWidth;
}
int Engine::height() const {
    return m_impl->shownHeight;
}

} // namespace vimbra::engine
