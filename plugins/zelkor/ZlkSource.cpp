/*
 * Feeds a zlk recording to the engine as libavcodec packets. Opening turns the file header into
 * codec parameters and a MediaInfo kept for later; after that, read and seek move the one reader
 * they share. The other methods use the reader or the parameters without checking them, so open
 * must succeed first, which openZlkSource sees to.
 */
#include "ZlkSource.h"

#include "Av.h"
#include "DecoderBlocks.h"
#include "MediaHost.h"
#include "ZlkMedia.h"
#include "zlk.h"

#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace vimbra::zelkor {

namespace {

using engine::ParamsPtr;
using engine::StreamKind;

class ZlkSource final : public engine::Source, public engine::MediaDescribed {
public:
    int open(const std::string& path) {
        zlk::OpenError err = zlk::OpenError::None;
        m_reader = zlk::Reader::open(path, err);
        if (!m_reader)
            return zlkOpenResult(err);
        const zlk::FileHeader& h = m_reader->header();
        if (h.width == 0 || h.height == 0 || !m_reader->hasVideo())
            return DECODER_ERR_NO_VIDEO;
        if (h.videoCodec != zlk::VideoCodec::H264)
            return DECODER_ERR_NO_DECODER;
        m_videoPar.reset(avcodec_parameters_alloc());
        m_videoPar->codec_type = AVMEDIA_TYPE_VIDEO;
        m_videoPar->codec_id = AV_CODEC_ID_H264;
        m_videoPar->width = h.width;
        m_videoPar->height = h.height;
        // The product is taken in 64 bits before dividing and the rest is dropped: 25/1 gives
        // 40000 us, 30000/1001 gives 33366. With a zero in either part the period stays 0.
        if (h.frameRateNum > 0 && h.frameRateDen > 0)
            m_period = int64_t(1'000'000) * h.frameRateDen / h.frameRateNum;
        // Unknown sound codecs leave the recording silent rather than unplayable.
        if (h.audioCodec == zlk::AudioCodec::PcmMulaw && h.audioSampleRate > 0 &&
            h.audioChannels > 0) {
            // From here on a non-null m_audioPar is what marks the recording as having sound: read
            // drops audio records without it.
            m_audioPar.reset(avcodec_parameters_alloc());
            m_audioPar->codec_type = AVMEDIA_TYPE_AUDIO;
            m_audioPar->codec_id = AV_CODEC_ID_PCM_MULAW;
            m_audioPar->sample_rate = int(h.audioSampleRate);
            av_channel_layout_default(&m_audioPar->ch_layout, h.audioChannels);
            m_audioPar->format = AV_SAMPLE_FMT_S16;
        }
        // Read now, before the demux thread takes the reader: a few records at the top.
        m_info.cbSize = sizeof m_info;
        m_info.nPictures = -1;
        // Stops at the first video record and puts the reader back, so the first read starts where
        // the open left it.
        describeZlk(*m_reader, false, m_info);
        return DECODER_OK;
    }

    void describe(MediaInfo& info) const override {
        // Assigning the whole struct would overwrite the size the caller filled in, so it is saved
        // and restored.
        const uint32_t cbSize = info.cbSize;
        info = m_info;
        info.cbSize = cbSize;
    }

    const AVCodecParameters* videoParameters() const override { return m_videoPar.get(); }
    const AVCodecParameters* audioParameters() const override { return m_audioPar.get(); }
    int64_t durationUs() const override { return m_reader->durationUs(); }
    int64_t framePeriodUs() const override { return m_period; }

    bool read(AVPacket& pkt, StreamKind& kind) override {
        zlk::Record rec;
        while (m_reader->next(rec)) {
            if (rec.type == zlk::RecordType::Audio && !m_audioPar)
                continue;
            // libavcodec does not take a packet of size 0 as ordinary data, so an empty record is
            // passed over.
            if (rec.payload.empty())
                continue;
            // The packet gets its own buffer, with the padding decoders read past the end, because
            // rec is gone after the return. A failed allocation looks like the end of the
            // recording to the caller.
            if (av_new_packet(&pkt, int(rec.payload.size())) < 0)
                return false;
            std::memcpy(pkt.data, rec.payload.data(), rec.payload.size());
            // Records carry presentation times only; the decoder orders the pictures.
            pkt.pts = rec.timestampUs;
            pkt.dts = AV_NOPTS_VALUE;
            if (rec.type == zlk::RecordType::VideoKey)
                pkt.flags |= AV_PKT_FLAG_KEY;
            kind = rec.type == zlk::RecordType::Audio ? StreamKind::Audio : StreamKind::Video;
            return true;
        }
        return false;
    }

    bool seek(int64_t tUs) override { return m_reader->seekToKeyFrame(tUs); }

private:
    std::unique_ptr<zlk::Reader> m_reader;
    ParamsPtr m_videoPar, m_audioPar;
    int64_t m_period = 0;
    MediaInfo m_info{};
};

} // namespace

// On failure the half-opened source is freed here and error holds the reason; on success error is
// DECODER_OK.
std::unique_ptr<engine::Source> openZlkSource(const std::string& path, int& error) {
    auto src = std::make_unique<ZlkSource>();
    error = src->open(path);
    if (error != DECODER_OK)
        return nullptr;
    return src;
}

} // namespace vimbra::zelkor
