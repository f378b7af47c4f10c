#include "AvSource.h"

#include "Av.h"
#include "DecoderBlocks.h"
#include "MediaHost.h"
#include "clip.h"
#include "timing.h"

#include <atomic>
#include <fstream>
#include <string_view>
#include <vector>

namespace vimbra::tarnwell {

namespace {

using engine::StreamKind;

class AvSource final : public engine::Source, public engine::MediaDescribed {
public:
    ~AvSource() override = default;

    // What the open found, kept for DLL_GetMediaInfo: nothing here touches m_fmt later.
    void snapshot();
    void describe(MediaInfo& info) const override {
        const uint32_t cbSize = info.cbSize;
        info = m_info;
        info.cbSize = cbSize;
        info.iLengthMs = durationUs() / 1000;
    }
    // Reads on to the first key frame, so that the length counts from it as in playback.
    void findFirstKey();
    // The video packets' decode times from the first key frame on, judged in decode order.
    bool scanTiming(zlk::TimingJudge& judge, const engine::TimingProgressHook& progress);

    int open(const std::string& path) {
        // Recorders write MPEG program streams, and a ring-buffer export starts anywhere in
        // one: there the general probe can take the stream for something else (MP3), and
        // the first key frame with the picture's headers may lie seconds in. So a file that
        // shows program stream packs is opened by that demuxer first, with a longer probe
        // only when the usual one finds no video: on a whole recording it reads several
        // times as much.
        bool psVideo = false;
        if (clip::looksLikeProgramStream(path)) {
            for (bool longProbe : {false, true}) {
                int r = openWith(path, av_find_input_format("mpeg"), longProbe);
                if (r == DECODER_OK)
                    return r;
                psVideo = psVideo || m_psVideo;
                m_fmt.reset();
            }
        }
        int r = openWith(path, nullptr, false);
        // A video stream whose codec could not be told (cut after its last key frame):
        // there is video, but no picture of it decodes.
        if (r == DECODER_ERR_NO_VIDEO && psVideo)
            return DECODER_ERR_FORMAT;
        return r;
    }

    const AVCodecParameters* videoParameters() const override {
        return m_fmt->streams[m_video]->codecpar;
    }
    const AVCodecParameters* audioParameters() const override {
        return m_audio >= 0 ? m_fmt->streams[m_audio]->codecpar : nullptr;
    }
    int64_t durationUs() const override {
        // From the first picture, the recording's start: a file cut out of a ring buffer
        // begins with pictures that cannot be decoded before its first key frame.
        int64_t key = m_firstKeyUs.load();
        if (key != AV_NOPTS_VALUE && m_endUs != AV_NOPTS_VALUE && m_endUs > key)
            return m_endUs - key;
        return m_duration;
    }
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
                m_firstKeyUs.load() == AV_NOPTS_VALUE)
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
        int64_t key = m_firstKeyUs.load();
        if (key != AV_NOPTS_VALUE && tUs <= key && seekTop())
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
    int openWith(const std::string& path, const AVInputFormat* format, bool longProbe) {
        m_video = m_audio = -1;
        m_duration = m_period = 0;
        m_endUs = AV_NOPTS_VALUE;
        m_psVideo = false;
        AVFormatContext* raw = avformat_alloc_context();
        if (!raw)
            return DECODER_ERR_RESOURCE;
        raw->interrupt_callback.callback = &AvSource::interrupted;
        raw->interrupt_callback.opaque = this;
        // Damaged files must not send the probe through the whole file; a program stream
        // may need one GOP of it to find the video's headers.
        raw->probesize = longProbe ? 32'000'000 : 5'000'000;
        raw->max_analyze_duration = (longProbe ? 20 : 5) * int64_t(AV_TIME_BASE);
        if (longProbe)
            raw->max_probe_packets = 16384;
        if (avformat_open_input(&raw, path.c_str(), format, nullptr) < 0)
            return DECODER_ERR_FORMAT; // raw is freed on failure
        m_fmt.reset(raw);
        if (avformat_find_stream_info(m_fmt.get(), nullptr) < 0)
            return DECODER_ERR_FORMAT;
        // A still picture is no recording, whatever its name.
        std::string_view name = m_fmt->iformat->name;
        if (name == "image2" || name.ends_with("_pipe"))
            return DECODER_ERR_FORMAT;
        // Pictures attached to sound (cover art) are no video either.
        auto playable = [](const AVStream* st) {
            return st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                   !(st->disposition & AV_DISPOSITION_ATTACHED_PIC) && st->codecpar->width > 0 &&
                   st->codecpar->height > 0;
        };
        m_video = av_find_best_stream(m_fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (m_video >= 0 && !playable(m_fmt->streams[m_video]))
            m_video = -1;
        for (unsigned i = 0; i < m_fmt->nb_streams; ++i) {
            const AVStream* st = m_fmt->streams[i];
            if (m_video < 0 && playable(st))
                m_video = int(i);
            // Program stream ids 0xE0..0xEF are video, whatever the codec probe made of them.
            if (format && st->id >= 0x1e0 && st->id <= 0x1ef)
                m_psVideo = true;
        }
        if (m_video < 0)
            return DECODER_ERR_NO_VIDEO;
        AVStream* vs = m_fmt->streams[m_video];
        m_audio = av_find_best_stream(m_fmt.get(), AVMEDIA_TYPE_AUDIO, -1, m_video, nullptr, 0);
        for (unsigned i = 0; i < m_fmt->nb_streams; ++i)
            if (int(i) != m_video && int(i) != m_audio)
                m_fmt->streams[i]->discard = AVDISCARD_ALL;
        AVRational rate = av_guess_frame_rate(m_fmt.get(), vs, nullptr);
        if (rate.num > 0 && rate.den > 0)
            m_period = av_rescale(1'000'000, rate.den, rate.num);
        if (m_fmt->duration > 0) {
            m_duration = m_fmt->duration;
            if (m_fmt->start_time != AV_NOPTS_VALUE)
                m_endUs = m_fmt->start_time + m_fmt->duration;
        } else if (vs->duration > 0)
            m_duration = av_rescale_q(vs->duration, vs->time_base, AVRational{1, 1'000'000});
        return DECODER_OK;
    }

    bool seekTop() { return av_seek_frame(m_fmt.get(), -1, 0, AVSEEK_FLAG_BYTE) >= 0; }

    static int interrupted(void* self) {
        return static_cast<AvSource*>(self)->m_interrupted.load() ? 1 : 0;
    }

    engine::InputPtr m_fmt;
    int m_video = -1;
    int m_audio = -1;
    int64_t m_duration = 0;
    int64_t m_period = 0;
    int64_t m_endUs = AV_NOPTS_VALUE; // where the container's last stream ends
    // The first key frame's time, once the demux thread has read it; the length is asked
    // for from the callers' threads.
    std::atomic<int64_t> m_firstKeyUs{AV_NOPTS_VALUE};
    bool m_psVideo = false; // a program stream's video stream id was seen
    std::atomic<bool> m_interrupted{false};
    MediaInfo m_info{};
};

void AvSource::snapshot() {
    MediaInfo& info = m_info;
    info.cbSize = sizeof info;
    info.nPictures = -1;
    // "mov,mp4,m4a,..." names a family: its first name is the container's own.
    std::string_view format = m_fmt->iformat->name;
    engine::copyMediaName(info.szContainer,
                          std::string(format.substr(0, format.find(','))).c_str());
    const AVStream* vs = m_fmt->streams[m_video];
    const AVCodecParameters* v = vs->codecpar;
    engine::copyMediaName(info.szVideoCodec, avcodec_get_name(v->codec_id));
    info.nWidth = v->width;
    info.nHeight = v->height;
    const AVRational rate = av_guess_frame_rate(m_fmt.get(), const_cast<AVStream*>(vs), nullptr);
    if (rate.num > 0 && rate.den > 0) {
        info.nFrameRateNum = rate.num;
        info.nFrameRateDen = rate.den;
    }
    if (v->field_order > AV_FIELD_PROGRESSIVE)
        info.fFlags |= MEDIA_INFO_INTERLACED;
    if (vs->nb_frames > 0)
        info.nPictures = vs->nb_frames;
    if (m_audio >= 0) {
        const AVCodecParameters* a = m_fmt->streams[m_audio]->codecpar;
        info.fFlags |= MEDIA_INFO_SOUND;
        info.nSampleRate = a->sample_rate;
        info.nChannels = a->ch_layout.nb_channels;
        engine::copyMediaName(info.szAudioCodec, avcodec_get_name(a->codec_id));
    }
    info.nFileSize = m_fmt->pb ? std::max<int64_t>(avio_size(m_fmt->pb), 0) : 0;
}

void AvSource::findFirstKey() {
    av::PacketPtr pkt(av_packet_alloc());
    StreamKind kind;
    // A ring-buffer export's first key frame lies within its first seconds.
    for (int n = 0; pkt && n < 4096 && m_firstKeyUs.load() == AV_NOPTS_VALUE; ++n) {
        if (!read(*pkt, kind))
            break;
        av_packet_unref(pkt.get());
    }
}

bool AvSource::scanTiming(zlk::TimingJudge& judge, const engine::TimingProgressHook& progress) {
    if (m_audio >= 0)
        m_fmt->streams[m_audio]->discard = AVDISCARD_ALL;
    const AVStream* vs = m_fmt->streams[m_video];
    const int64_t size = m_fmt->pb ? avio_size(m_fmt->pb) : 0;
    av::PacketPtr pkt(av_packet_alloc());
    if (!pkt)
        return true;
    bool keySeen = false;
    int shown = -1;
    for (int64_t n = 0, errors = 0; errors < 64; ++n) {
        if (progress && n % 16 == 0 && size > 0) {
            const int permille =
                int(std::clamp<int64_t>(avio_tell(m_fmt->pb) * 1000 / size, 0, 1000));
            if (permille != shown && progress(permille))
                return false;
            shown = permille;
        }
        const int r = av_read_frame(m_fmt.get(), pkt.get());
        if (r == AVERROR_EOF)
            break;
        if (r < 0) {
            ++errors;
            if (avio_feof(m_fmt->pb))
                break;
            continue;
        }
        if (pkt->stream_index == m_video) {
            // Playback shows the recording from its first key frame on.
            keySeen = keySeen || (pkt->flags & AV_PKT_FLAG_KEY);
            // Decode times go up one frame period a picture whatever the B pictures do.
            if (keySeen && pkt->dts != AV_NOPTS_VALUE)
                judge.add(av_rescale_q(pkt->dts, vs->time_base, AVRational{1, 1'000'000}));
            else if (keySeen)
                judge.addUntimed();
        }
        av_packet_unref(pkt.get());
    }
    return !(progress && progress(1000));
}

} // namespace

std::unique_ptr<engine::Source> openAvSource(const std::string& path, int& error) {
    auto src = std::make_unique<AvSource>();
    error = src->open(path);
    if (error != DECODER_OK)
        return nullptr;
    src->snapshot();
    return src;
}

int probeAv(const std::string& path, MediaInfo& info) {
    int error = DECODER_OK;
    auto src = std::make_unique<AvSource>();
    if ((error = src->open(path)) != DECODER_OK)
        return error;
    src->snapshot();
    src->findFirstKey();
    src->describe(info);
    return DECODER_OK;
}

int checkAvTiming(const std::string& path, size_t keep, const engine::TimingProgressHook& progress,
                  engine::TimingReport& out) {
    int error = DECODER_OK;
    auto src = std::make_unique<AvSource>();
    if ((error = src->open(path)) != DECODER_OK)
        return error;
    zlk::TimingJudge judge(src->framePeriodUs());
    if (!src->scanTiming(judge, progress))
        return DECODER_ERR_CANCELLED;
    engine::reportTiming(judge, keep, out);
    return DECODER_OK;
}

} // namespace vimbra::tarnwell
