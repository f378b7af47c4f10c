// vimbra-samples: writes the sample recordings that the README's run command, the tests
// and the benchmarks play. Every picture carries the burned-in clock and frame number
// (tools/framecode); the sound is a 1 kHz tone for the first 100 ms of every second.
//
//   vimbra-samples --out DIR                 DIR/sample.mpg and DIR/sample.zlk
//   vimbra-samples --file PATH [--format mpg|zlk] [--size WxH] [--fps N] [--gop N]
//                  [--seconds N] [--no-audio] [--preset P] [--h264] [--bframes N]
//                  [--start MS|"YYYY-MM-DD hh:mm:ss[.mmm]"]
//
// --h264 writes H.264 instead of MPEG-2 into the program stream, as some recorders do;
// --bframes sets the B pictures between references there (MPEG-2 2, H.264 0 by default).
// --start sets a zlk recording's start time (UTC; default 2026-01-01 12:00:00); a program
// stream has no place for one, the player reads it from the file's name.
#include "Av.h"
#include "framecode.h"
#include "zlkencoder.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace {

// The command line as parsed. Zero in width, height or gop means not given, and forFormat replaces
// it before make runs; main refuses --gop 0, so zero keeps that meaning.
struct Options {
    std::string format; // "mpg" or "zlk"
    int width = 0, height = 0, fps = 25, gop = 0;
    double seconds = 60;
    bool audio = true;
    bool h264 = false; // mpg: H.264 in the program stream instead of MPEG-2
    int bframes = -1;  // mpg: B pictures between references, -1 for the codec's default
    std::string preset = "veryfast";
    int64_t startUnixMs = 1767268800000; // 2026-01-01 12:00:00 UTC: samples are reproducible
};

using namespace vimbra::av;

// Allocates one reference-counted picture, or gives null when there is no buffer for it. Both
// writers use the same picture for a whole recording and repaint it for each index.
FramePtr makePicture(int w, int h) {
    FramePtr f(av_frame_alloc());
    f->format = AV_PIX_FMT_YUV420P;
    f->width = w;
    f->height = h;
    if (av_frame_get_buffer(f.get(), 0) < 0)
        return nullptr;
    return f;
}

// A moving picture, so the encoders work as on camera footage, with the code on top.
void paint(AVFrame* f, int64_t index, int fps) {
    // The encoder may still hold a reference to this buffer, to look ahead or to reorder B
    // pictures. The frame then gets a buffer of its own, so repainting cannot alter a picture that
    // waits to be encoded.
    av_frame_make_writable(f);
    // The diagonal luma stripes move 4 pixels per picture and repeat every 32 pictures. Their
    // values stay within 48 to 175, between the code's black 16 and white 235.
    const int shift = int(index * 4);
    for (int y = 0; y < f->height; ++y) {
        uint8_t* row = f->data[0] + size_t(y) * size_t(f->linesize[0]);
        for (int x = 0; x < f->width; ++x)
            row[x] = uint8_t(48 + ((x + y + shift) & 127));
    }
    for (int y = 0; y < f->height / 2; ++y) {
        uint8_t* u = f->data[1] + size_t(y) * size_t(f->linesize[1]);
        uint8_t* v = f->data[2] + size_t(y) * size_t(f->linesize[2]);
        for (int x = 0; x < f->width / 2; ++x) {
            // The mask brings a negative difference into range: x 0 with shift 4 gives -4 & 63 =
            // 60 and so 156. Chroma stays within 96 to 159.
            u[x] = uint8_t(128 + ((x - shift) & 63) - 32);
            v[x] = uint8_t(128 + ((y + shift / 2) & 63) - 32);
        }
    }
    framecode::draw({f->data[0], f->data[1], f->data[2], f->linesize[0], f->linesize[1],
                     f->linesize[2], f->width, f->height},
                    uint32_t(index), fps, 1);
}

// sample counts from the start of the recording, not from the start of a block. The burst lasts
// 800 samples at 8000 Hz and 4800 at 48000, exactly 100 cycles, so it starts and stops at a zero
// crossing. It begins with the picture on which the burned-in clock changes, which makes sound and
// picture easy to compare.
int16_t tone(int64_t sample, int rate) {
    if (sample % rate >= rate / 10)
        return 0;
    return int16_t(16000 * std::sin(2 * M_PI * 1000.0 * double(sample) / rate));
}

int64_t frameCount(const Options& o) {
    // At least one picture: 0.01 s at 25 fps rounds to 0 and becomes 1.
    return std::max<int64_t>(1, std::llround(o.seconds * o.fps));
}

bool makeZlk(const std::string& path, const Options& o) {
    zlktools::ZlkEncoderOptions eo;
    eo.width = o.width;
    eo.height = o.height;
    eo.fpsNum = o.fps;
    eo.gop = o.gop;
    eo.audio = o.audio;
    eo.preset = o.preset;
    eo.channelName = "Sample camera 1";
    eo.startTimeUnixMs = o.startUnixMs;
    std::string error;
    auto enc = zlktools::ZlkEncoder::create(path, eo, error);
    if (!enc) {
        std::fprintf(stderr, "vimbra-samples: %s\n", error.c_str());
        return false;
    }
    FramePtr pic = makePicture(o.width, o.height);
    std::vector<int16_t> sound;
    int64_t samples = 0;
    const int64_t frames = frameCount(o);
    for (int64_t i = 0; i < frames; ++i) {
        paint(pic.get(), i, o.fps);
        if (!enc->addVideo(pic.get(), i))
            return false;
        // Worked out from the start and not added up per picture, so rounding does not build up:
        // at 30 fps the ends are 266, 533 and 800, giving blocks of 266, 267 and 267 samples.
        const int64_t until = (i + 1) * 8000 / o.fps;
        sound.clear();
        for (; samples < until; ++samples)
            sound.push_back(tone(samples, 8000));
        if (o.audio && !enc->addAudio(sound.data(), sound.size()))
            return false;
    }
    return enc->finish();
}

// Encodes pictures and tone and muxes them into one file. open must succeed first, then addVideo
// and addAudioUntil take turns with rising positions, and finish comes last, once. Encoded data of
// both streams goes through send, which shares one m_packet between them.
class MpgWriter {
public:
    bool open(const std::string& path, const Options& o) {
        AVFormatContext* oc = nullptr;
        // MPEG-2 program stream, as DVRs and DVD tools write it.
        if (avformat_alloc_output_context2(&oc, nullptr, "vob", path.c_str()) < 0)
            return false;
        // m_out owns the context from here on, so the early returns below release it; oc stays as
        // a plain alias.
        m_out.reset(oc);
        const AVCodec* vc = o.h264 ? avcodec_find_encoder_by_name("libx264")
                                   : avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
        if (!vc)
            return false;
        m_video.reset(avcodec_alloc_context3(vc));
        AVCodecContext* v = m_video.get();
        v->width = o.width;
        v->height = o.height;
        v->pix_fmt = AV_PIX_FMT_YUV420P;
        // One tick per picture, which lets addVideo use the picture index as pts.
        v->time_base = AVRational{1, o.fps};
        v->framerate = AVRational{o.fps, 1};
        v->gop_size = o.gop;
        if (o.h264) {
            // A camera's stream: fixed GOPs, headers on every key frame, B pictures only when
            // asked for.
            v->keyint_min = o.gop;
            v->max_b_frames = std::max(o.bframes, 0);
            av_opt_set(v->priv_data, "preset", o.preset.c_str(), 0);
            // Repeated headers let a decoder start at any key frame; without scene cuts the GOPs
            // keep their fixed length.
            av_opt_set(v->priv_data, "x264-params", "repeat-headers=1:scenecut=0:open-gop=0", 0);
        } else {
            v->max_b_frames = o.bframes < 0 ? 2 : o.bframes;
            v->bit_rate = 5000000;
            v->rc_max_rate = 9000000;
            v->rc_buffer_size = 1835008;
            // Open GOPs of a fixed length (IBBPBBPBBPBB), as recorders and DVD tools write
            // them; the encoder's closed-GOP mode would shorten them.
            av_opt_set_int(v, "sc_threshold", 1000000000, AV_OPT_SEARCH_CHILDREN);
        }
        // Must be set before avcodec_open2: it makes the encoder hand its headers to the container
        // as extradata.
        if (oc->oformat->flags & AVFMT_GLOBALHEADER)
            v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(v, vc, nullptr) < 0)
            return false;
        m_vs = avformat_new_stream(oc, nullptr);
        avcodec_parameters_from_context(m_vs->codecpar, v);
        // Only a wish: avformat_write_header may replace it, which is why send rescales each
        // packet.
        m_vs->time_base = v->time_base;
        if (o.audio) {
            const AVCodec* ac = avcodec_find_encoder(AV_CODEC_ID_MP2);
            m_audio.reset(avcodec_alloc_context3(ac));
            AVCodecContext* a = m_audio.get();
            a->sample_rate = 48000;
            a->sample_fmt = AV_SAMPLE_FMT_S16;
            av_channel_layout_default(&a->ch_layout, 2);
            a->bit_rate = 192000;
            a->time_base = AVRational{1, 48000};
            if (avcodec_open2(a, ac, nullptr) < 0)
                return false;
            m_as = avformat_new_stream(oc, nullptr);
            avcodec_parameters_from_context(m_as->codecpar, a);
            m_as->time_base = a->time_base;
            m_sound.reset(av_frame_alloc());
            m_sound->format = AV_SAMPLE_FMT_S16;
            // Known only once the encoder is open; MP2 takes 1152 samples per channel at a time.
            m_sound->nb_samples = a->frame_size;
            av_channel_layout_copy(&m_sound->ch_layout, &a->ch_layout);
            m_sound->sample_rate = 48000;
            if (av_frame_get_buffer(m_sound.get(), 0) < 0)
                return false;
        }
        m_packet.reset(av_packet_alloc());
        // The file is created only after the encoders have opened, so a setup that fails earlier
        // leaves nothing on disk.
        if (avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
            return false;
        return avformat_write_header(oc, nullptr) >= 0;
    }
    bool addVideo(AVFrame* f, int64_t index) {
        f->pts = index;
        return send(m_video.get(), m_vs, f);
    }
    // Sound up to the given sample count at 48 kHz, in whole encoder frames.
    bool addAudioUntil(int64_t until) {
        if (!m_audio)
            return true;
        // until is a total since the start, not an amount. At 25 fps the first call passes 1920
        // and one frame of 1152 is written; the second passes 3840 and two more follow, up to
        // 3456. A rest that fills no frame is left off at the end: 1 s gets 41 frames, 768 samples
        // (16 ms) short of the pictures.
        while (m_samples + m_sound->nb_samples <= until) {
            av_frame_make_writable(m_sound.get());
            auto* s = reinterpret_cast<int16_t*>(m_sound->data[0]);
            for (int i = 0; i < m_sound->nb_samples; ++i)
                s[2 * i] = s[2 * i + 1] = tone(m_samples + i, 48000);
            m_sound->pts = m_samples;
            m_samples += m_sound->nb_samples;
            if (!send(m_audio.get(), m_as, m_sound.get()))
                return false;
        }
        return true;
    }
    bool finish() {
        // A null frame flushes the encoder, which may still hold pictures delayed for B pictures.
        bool ok = send(m_video.get(), m_vs, nullptr);
        // send stands before && ok so that the sound is flushed even when the video failed; the
        // trailer below is likewise written in either case.
        if (m_audio)
            ok = send(m_audio.get(), m_as, nullptr) && ok;
        return av_write_trailer(m_out.get()) >= 0 && ok;
    }

private:
    // Passes in one frame, or null to flush, and writes the packets that come out. One frame can
    // yield none, as when B pictures wait for a later reference, or several.
    bool send(AVCodecContext* c, AVStream* st, AVFrame* f) {
        if (avcodec_send_frame(c, f) < 0)
            return false;
        for (;;) {
            const int r = avcodec_receive_packet(c, m_packet.get());
            // EAGAIN means the encoder wants more input, EOF that it is fully flushed; both end
            // the loop normally.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return false;
            // From encoder ticks to muxer ticks: on the program stream's 90 kHz clock, picture 1
            // at 25 fps goes from 1 to 3600.
            av_packet_rescale_ts(m_packet.get(), c->time_base, st->time_base);
            m_packet->stream_index = st->index;
            // Takes over the packet's data and leaves it blank, so m_packet can be used again
            // without an unref. It also holds packets back to order the two streams by dts.
            if (av_interleaved_write_frame(m_out.get(), m_packet.get()) < 0)
                return false;
        }
    }

    OutputPtr m_out;
    CodecPtr m_video, m_audio;
    PacketPtr m_packet;
    FramePtr m_sound;
    // Both streams belong to the context in m_out and are not freed here; m_as stays null without
    // audio.
    AVStream* m_vs = nullptr;
    AVStream* m_as = nullptr;
    int64_t m_samples = 0;
};

bool makeMpg(const std::string& path, const Options& o) {
    MpgWriter w;
    if (!w.open(path, o)) {
        std::fprintf(stderr, "vimbra-samples: cannot set up the MPEG-2 writer for %s\n",
                     path.c_str());
        return false;
    }
    FramePtr pic = makePicture(o.width, o.height);
    const int64_t frames = frameCount(o);
    for (int64_t i = 0; i < frames; ++i) {
        paint(pic.get(), i, o.fps);
        if (!w.addVideo(pic.get(), i) || !w.addAudioUntil((i + 1) * 48000 / o.fps))
            return false;
    }
    return w.finish();
}

// Fills what the command line left open with the format's own defaults.
Options forFormat(Options o, const std::string& format) {
    // o is a copy, so main can complete the same command line once for each format: a gop left
    // open becomes 12 for mpg and 50 for zlk.
    o.format = format;
    if (o.width == 0)
        o.width = format == "mpg" ? 720 : 704;
    if (o.height == 0)
        o.height = 576;
    if (o.gop == 0)
        o.gop = format == "mpg" ? 12 : 50;
    return o;
}

bool make(const std::string& path, const Options& o) {
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = o.format == "mpg" ? makeMpg(path, o) : makeZlk(path, o);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (ok)
        std::printf("%s: %dx%d, %d fps, GOP %d, %.1f s%s%s, made in %.2f s\n", path.c_str(),
                    o.width, o.height, o.fps, o.gop, o.seconds, o.audio ? "" : ", no sound",
                    o.format == "mpg" && o.h264 ? ", H.264" : "", s);
    else
        std::fprintf(stderr, "vimbra-samples: failed to write %s\n", path.c_str());
    return ok;
}

// Gives 2 for main to return, apart from the 1 of a recording that failed.
int usage() {
    std::fprintf(stderr, "usage: vimbra-samples --out DIR [options]      writes DIR/sample.mpg and "
                         "DIR/sample.zlk\n"
                         "       vimbra-samples --file PATH [options]     writes one file\n"
                         "options: --format mpg|zlk  --size WxH  --fps N  --gop N  --seconds N\n"
                         "         --no-audio  --preset P (libx264 preset, default veryfast)\n"
                         "         --h264 (mpg: H.264 in the program stream, not MPEG-2)\n"
                         "         --bframes N (mpg: B pictures, default MPEG-2 2, H.264 0)\n"
                         "         --start MS|\"YYYY-MM-DD hh:mm:ss[.mmm]\" (zlk: the start, UTC)\n"
                         "defaults: mpg 720x576 GOP 12, MPEG-2 + MP2; zlk 704x576 GOP 50, H.264 + "
                         "mu-law; 25 fps, 60 s\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    std::string outDir, file;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc)
                return std::nullopt;
            return std::string(argv[++i]);
        };
        std::optional<std::string> v;
        if (a == "--no-audio") {
            o.audio = false;
            continue;
        }
        if (a == "--h264") {
            o.h264 = true;
            continue;
        }
        // Each option but the two flags above takes a value, and value() moves i past it. An
        // option left without one at the end of the line gets the usage text.
        if (!(v = value()))
            return usage();
        // Several conditions store into o first and check the range after. With --fps 0 the
        // condition turns false, falls through to the last else and ends the program, so the bad
        // value is not used. Sizes must be even because chroma has half the width and height.
        if (a == "--out")
            outDir = *v;
        else if (a == "--file")
            file = *v;
        else if (a == "--format" && (*v == "mpg" || *v == "zlk"))
            o.format = *v;
        else if (a == "--size" && std::sscanf(v->c_str(), "%dx%d", &o.width, &o.height) == 2 &&
                 o.width >= 64 && o.height >= 64 && o.width <= 4096 && o.height <= 4096 &&
                 o.width % 2 == 0 && o.height % 2 == 0)
            continue;
        else if (a == "--fps" && (o.fps = std::atoi(v->c_str())) >= 1 && o.fps <= 120)
            continue;
        else if (a == "--gop" && (o.gop = std::atoi(v->c_str())) >= 1)
            continue;
        else if (a == "--bframes" && (o.bframes = std::atoi(v->c_str())) >= 0 && o.bframes <= 4)
            continue;
        else if (a == "--seconds" && (o.seconds = std::atof(v->c_str())) > 0 && o.seconds <= 36000)
            continue;
        else if (a == "--preset")
            o.preset = *v;
        else if (a == "--start" && zlktools::parseStartTime(*v, o.startUnixMs))
            continue;
        else
            return usage();
    }
    av_log_set_level(AV_LOG_ERROR);
    if (!file.empty()) {
        // --format decides first, else the extension, compared exactly: .mpg works, .MPG ends in
        // the usage text.
        std::string format = o.format;
        if (format.empty()) {
            const auto ext = std::filesystem::path(file).extension().string();
            format = ext == ".mpg" ? "mpg" : ext == ".zlk" ? "zlk" : "";
        }
        if (format.empty())
            return usage();
        // ec is not looked at: if the directory cannot be made, opening the file fails and make
        // reports that.
        std::error_code ec;
        if (std::filesystem::path(file).has_parent_path())
            std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
        return make(file, forFormat(o, format)) ? 0 : 1;
    }
    if (outDir.empty())
        return usage();
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    bool ok = true;
    // Without --format both files are made. make is called before && ok, so a failure of the first
    // does not stop the second, yet the exit code is still 1.
    for (const std::string f : {"mpg", "zlk"})
        if (o.format.empty() || o.format == f)
            ok =
                make((std::filesystem::path(outDir) / ("sample." + f)).string(), forFormat(o, f)) &&
                ok;
    return ok ? 0 : 1;
}
