#include "AvSource.h"

#include "Av.h"
#include "DecoderBlocks.h"

#include <atomic>

namespace vimbra::tarnwell {

namespace {

using engine::StreamKind;

struct FormatClose {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};

class AvSource final : public engine::Source {
public:
    ~AvSource() override = default;

    int open(const std::string& path) {
        AVFormatContext* raw = avformat_alloc_context();
        if (!raw)
            return DECODER_ERR_RESOURCE;
        raw->interrupt_callback.callback = &AvSource::interrupted;
        raw->interrupt_callback.opaque = this;
        // Damaged files must not send the probe through the whole file.
        raw->probesize = 5'000'000;
        raw->max_analyze_duration = 5 * AV_TIME_BASE;
        if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0)
            return DECODER_ERR_FORMAT; // raw is freed on failure
        m_fmt.reset(raw);
        if (avformat_find_stream_info(m_fmt.get(), nullptr) < 0)
            return DECODER_ERR_FORMAT;
        m_video = av_find_best_stream(m_fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (m_video < 0)
            return DECODER_ERR_NO_VIDEO;
        AVStream* vs = m_fmt->streams[m_video];
        if (vs->codecpar->width <= 0 || vs->codecpar->height <= 0)
            return DECODER_ERR_NO_VIDEO;
        m_audio = av_find_best_stream(m_fmt.get(), AVMEDIA_TYPE_AUDIO, -1, m_video, nullptr, 0);
        for (unsigned i = 0; i < m_fmt->nb_streams; ++i)
            if (int(i) != m_video && int(i) != m_audio)
                m_fmt->streams[i]->discard = AVDISCARD_ALL;
        AVRational rate = av_guess_frame_rate(m_fmt.get(), vs, nullptr);
        if (rate.num > 0 && rate.den > 0)
            m_period = av_rescale(1'000'000, rate.den, rate.num);
        if (m_fmt->duration > 0)
            m_duration = m_fmt->duration;
        else if (vs->duration > 0)
            m_duration = av_rescale_q(vs->duration, vs->time_base, AVRational{1, 1'000'000});
        return DECODER_OK;
    }

    const AVCodecParameters* videoParameters() const override {
        return m_fmt->streams[m_video]->codecpar;
    }
    const AVCodecParameters* audioParameters() const override {
        return m_audio >= 0 ? m_fmt->streams[m_audio]->codecpar : nullptr;
    }
    int64_t durationUs() const override { return m_duration; }
    int64_t framePeriodUs() const override { return m_period; }

    bool read(AVPacket& pkt, StreamKind& kind) override {
        for (int errors = 0; errors < 64;) {
            int r = av_read_frame(m_fmt.get(), &pkt);
            if (r == AVERROR_EOF || m_interrupted)
                return false;
            if (r < 0) {
                // A damaged stretch: libavformat resynchronises on the next call.
                ++errors;
                if (avio_feof(m_fmt->pb))
                    return false;
                continue;
            }
            if (pkt.stream_index != m_video && pkt.stream_index != m_audio) {
                av_packet_unref(&pkt);
                continue;
            }
            kind = pkt.stream_index == m_video ? StreamKind::Video : StreamKind::Audio;
            av_packet_rescale_ts(&pkt, m_fmt->streams[pkt.stream_index]->time_base,
                                 AVRational{1, 1'000'000});
            // The engine reads from the top before any seek, so this is the first key frame.
            if (kind == StreamKind::Video && (pkt.flags & AV_PKT_FLAG_KEY) &&
                m_firstKeyUs == AV_NOPTS_VALUE)
                m_firstKeyUs = pkt.pts != AV_NOPTS_VALUE ? pkt.pts : pkt.dts;
            return true;
        }
        return false;
    }

    bool seek(int64_t tUs) override {
        // tUs is on the container's own scale, as the packets' timestamps are. A program
        // stream is searched by decoding times, and a key frame followed by B pictures is
        // decoded before its own time: a target between the two would land just after the
        // first key frame, where no key frame follows in a recording of one GOP.
        if (m_firstKeyUs != AV_NOPTS_VALUE && tUs <= m_firstKeyUs && seekTop())
            return true;
        if (avformat_seek_file(m_fmt.get(), -1, INT64_MIN, tUs, tUs, 0) >= 0)
            return true;
        if (av_seek_frame(m_fmt.get(), -1, tUs, AVSEEK_FLAG_BACKWARD) >= 0)
            return true;
        // Before the first timestamp, or a container without seeking: from the top.
        return seekTop();
    }

    void interrupt() override { m_interrupted = true; }

private:
    bool seekTop() { return av_seek_frame(m_fmt.get(), -1, 0, AVSEEK_FLAG_BYTE) >= 0; }

    static int interrupted(void* self) {
        return static_cast<AvSource*>(self)->m_interrupted.load() ? 1 : 0;
    }

    std::unique_ptr<AVFormatContext, FormatClose> m_fmt;
    int m_video = -1;
    int m_audio = -1;
    int64_t m_duration = 0;
    int64_t m_period = 0;
    int64_t m_firstKeyUs = AV_NOPTS_VALUE; // the first key frame's time, once read
    std::atomic<bool> m_interrupted{false};
};

} // namespace

std::unique_ptr<engine::Source> openAvSource(const std::string& path, int& error) {
    auto src = std::make_unique<AvSource>();
    error = src->open(path);
    if (error != DECODER_OK)
        return nullptr;
    return src;
}

} // namespace vimbra::tarnwell
