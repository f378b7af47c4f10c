/*
 * Turns pictures and sound into zlk records. Video comes in either as finished H.264, written
 * straight through, or as raw frames that go to libx264 and are written by drain(); which of the
 * two is fixed in create(). Sound is encoded as mu-law, gathered, and written in fixed-size pieces
 * timed by counting samples. The first failure is remembered and makes later calls fail. finish()
 * must come last, as it drains the encoder and writes the sound left over.
 */
#include "zlkencoder.h"

#include "Av.h"
#include "zlk.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace zlktools {

namespace {
// Sound goes into records of 40 ms: small enough to interleave finely with the pictures.
constexpr size_t kAudioChunk = 320;
} // namespace

// Adds the bias, takes the exponent from the position of the highest set bit and the mantissa from
// the four bits below it, and inverts the result. 1000 becomes 1132, whose highest bit is 10, so
// exponent 3 and mantissa 1 give 0xCE; -1000 gives 0x4E. The clip keeps the biased value at 32767
// or less, so bit 14 is the highest possible.
uint8_t muLaw(int16_t sample) {
    constexpr int kBias = 0x84, kClip = 32635;
    int s = sample;
    const int sign = s < 0 ? 0x80 : 0;
    if (s < 0)
        s = -s;
    if (s > kClip)
        s = kClip;
    s += kBias;
    int exponent = 7;
    for (int mask = 0x4000; (s & mask) == 0 && exponent > 0; mask >>= 1)
        --exponent;
    const int mantissa = (s >> (exponent + 3)) & 0x0F;
    return uint8_t(~(sign | (exponent << 4) | mantissa));
}

struct ZlkEncoder::Impl {
    ZlkEncoderOptions opt;
    std::unique_ptr<zlk::Writer> writer;
    vimbra::av::CodecPtr video;
    vimbra::av::PacketPtr packet;
    std::vector<uint8_t> audio;
    int64_t audioSamples = 0; // written so far
    bool ok = true;

    // Writes out each packet the encoder has ready. EAGAIN, needing more frames, and EOF, after
    // the flush, both count as success. pts is a frame number: at 25 fps number 50 becomes 2000000
    // µs.
    bool drain() {
        for (;;) {
            const int r = avcodec_receive_packet(video.get(), packet.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return false;
            const int64_t us = av_rescale_q(packet->pts, video->time_base, AVRational{1, 1000000});
            const auto type = (packet->flags & AV_PKT_FLAG_KEY) ? zlk::RecordType::VideoKey
                                                                : zlk::RecordType::Video;
            const bool written = writer->write(type, us, {packet->data, size_t(packet->size)});
            av_packet_unref(packet.get());
            if (!written)
                return false;
        }
    }
    bool flushAudio(bool all) {
        size_t at = 0;
        while (audio.size() - at >= kAudioChunk || (all && at < audio.size())) {
            const size_t n = std::min(kAudioChunk, audio.size() - at);
            // The time comes from the samples written so far, not from the caller: the second
            // piece, after 320 samples, starts 40000 µs after audioStartUs.
            const int64_t us = opt.audioStartUs + audioSamples * 1000000 / 8000;
            if (!writer->write(zlk::RecordType::Audio, us, {audio.data() + at, n}))
                return false;
            audioSamples += int64_t(n);
            at += n;
        }
        audio.erase(audio.begin(), audio.begin() + long(at));
        return true;
    }
};

ZlkEncoder::~ZlkEncoder() = default;

bool ZlkEncoder::openEncoder(std::string& error) {
    const ZlkEncoderOptions& o = m->opt;
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        error = "no libx264 encoder in this FFmpeg";
        return false;
    }
    m->video.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = m->video.get();
    c->width = o.width;
    c->height = o.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, so addVideo() can pass frame numbers as pts.
    c->time_base = AVRational{o.fpsDen, o.fpsNum};
    c->framerate = AVRational{o.fpsNum, o.fpsDen};
    c->gop_size = o.gop;
    c->keyint_min = o.gop;
    c->max_b_frames = 0; // a recorder's stream: decode order is display order
    av_opt_set(c->priv_data, "preset", o.preset.c_str(), 0);
    av_opt_set_int(c->priv_data, "crf", o.crf, 0);
    // Every key frame carries SPS and PPS, so playback can start at any of them; fixed
    // GOPs keep the key frames where a recorder would put them.
    av_opt_set(c->priv_data, "x264-params", "repeat-headers=1:scenecut=0:open-gop=0", 0);
    if (avcodec_open2(c, codec, nullptr) < 0) {
        error = "cannot open the H.264 encoder at " + std::to_string(o.width) + "x" +
                std::to_string(o.height);
        return false;
    }
    return true;
}

std::unique_ptr<ZlkEncoder> ZlkEncoder::create(const std::string& path, const ZlkEncoderOptions& o,
                                               std::string& error) {
    std::unique_ptr<ZlkEncoder> e(new ZlkEncoder());
    e->m = std::make_unique<Impl>();
    Impl& m = *e->m;
    m.opt = o;
    m.packet.reset(av_packet_alloc());
    // The encoder is opened before the writer is created, so its failure leaves the path
    // untouched.
    if (o.encodeVideo && !e->openEncoder(error))
        return nullptr;
    zlk::FileHeader h;
    h.channelName = o.channelName;
    h.startTimeUnixMs = o.startTimeUnixMs;
    h.width = uint16_t(o.width);
    h.height = uint16_t(o.height);
    h.frameRateNum = uint32_t(o.fpsNum);
    h.frameRateDen = uint32_t(o.fpsDen);
    if (o.audio) {
        h.audioCodec = zlk::AudioCodec::PcmMulaw;
        h.audioSampleRate = 8000;
        h.audioChannels = 1;
    }
    m.writer = zlk::Writer::create(path, h);
    if (!m.writer) {
        error = "cannot write " + path;
        return nullptr;
    }
    return e;
}

bool ZlkEncoder::addH264(bool key, int64_t timestampUs, std::span<const uint8_t> data) {
    if (!m->ok || m->video)
        return false;
    m->ok = m->writer->write(key ? zlk::RecordType::VideoKey : zlk::RecordType::Video, timestampUs,
                             data);
    return m->ok;
}

bool ZlkEncoder::addVideo(AVFrame* frame, int64_t pts) {
    if (!m->ok || !m->video)
        return false;
    frame->pts = pts;
    m->ok = avcodec_send_frame(m->video.get(), frame) >= 0 && m->drain();
    return m->ok;
}

bool ZlkEncoder::addAudio(const int16_t* samples, size_t count) {
    // Sound given to a recording without audio is dropped and is not an error.
    if (!m->ok || !m->opt.audio)
        return m->ok;
    for (size_t i = 0; i < count; ++i)
        m->audio.push_back(muLaw(samples[i]));
    m->ok = m->flushAudio(false);
    return m->ok;
}

bool ZlkEncoder::finish() {
    if (m->ok && m->video)
        m->ok = avcodec_send_frame(m->video.get(), nullptr) >= 0 && m->drain();
    if (m->ok)
        m->ok = m->flushAudio(true);
    // The writer is finished even after an earlier failure, which is why m->ok is tested second.
    return m->writer->finish() && m->ok;
}

bool parseStartTime(const std::string& text, int64_t& unixMs) {
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
        // Fifteen digits stay far inside int64_t, so stoll cannot throw.
        if (text.size() > 15)
            return false;
        unixMs = std::stoll(text);
        return true;
    }
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, n = 0;
    char sep = 0;
    // %n stores how many characters were read and does not count towards the 7. What follows them
    // must be nothing, or a point and exactly three digits.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &y, &mo, &d, &sep, &h, &mi, &sec,
                    &n) != 7 ||
        (sep != ' ' && sep != 'T'))
        return false;
    int ms = 0;
    const std::string rest = text.substr(size_t(n));
    if (!rest.empty()) {
        if (rest.size() != 4 || rest[0] != '.' ||
            rest.find_first_not_of("0123456789", 1) != std::string::npos)
            return false;
        ms = std::atoi(rest.c_str() + 1);
    }
    // February gets 29 here and the leap test takes it back in other years: 2000 has the day, 2100
    // does not.
    static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] ||
        (mo == 2 && d == 29 && !leap) || h > 23 || mi > 59 || sec > 59)
        return false;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = sec;
    // timegm takes the fields as UTC, unlike mktime, so the result does not depend on the
    // machine's time zone.
    unixMs = int64_t(timegm(&tm)) * 1000 + ms;
    return true;
}

} // namespace zlktools
