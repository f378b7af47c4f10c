/*
 * Carries out two commands on recordings and prints their results: cutting a span into a new file,
 * and listing an MD5 for each decoded picture. cmdCut leaves the work to clip::cut and puts its
 * result into words. cmdFramemd5 reads records in file order, sends the video ones through an
 * H.264 decoder and prints each picture as it comes out. Both return an exit code and write errors
 * to stderr, so stdout holds only results.
 */
#include "clipcmds.h"

#include "Av.h"
#include "clip.h"
#include "zlk.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/md5.h>
}

using namespace vimbra::av;

namespace zlktools {

namespace {

const char* outcomeText(clip::Outcome o) {
    switch (o) {
    case clip::Outcome::Done:
        return "done";
    case clip::Outcome::NoSource:
        return "no such file";
    case clip::Outcome::Unreadable:
        return "cannot be read";
    case clip::Outcome::NotRecording:
        return "not a recording that can be cut";
    case clip::Outcome::NoVideo:
        return "a recording without pictures";
    case clip::Outcome::BadSpan:
        return "no picture in the span";
    case clip::Outcome::SameFile:
        return "the target is the source itself";
    case clip::Outcome::WriteFailed:
        return "the target cannot be written";
    case clip::Outcome::Cancelled:
        return "cancelled";
    }
    return "failed";
}

std::string msText(int64_t ms) {
    // The hours are not wrapped: 3723004 gives 01:02:03.004, and 100 hours print as 100:00:00.000.
    char b[40];
    std::snprintf(b, sizeof b, "%02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%03" PRId64, ms / 3600000,
                  ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return b;
}

// One picture's line, as ffmpeg's framemd5 muxer writes it for raw video.
void printFrame(const AVFrame* f, std::vector<uint8_t>& buf, int64_t durationUs) {
    const auto fmt = AVPixelFormat(f->format);
    // Alignment 1 packs the rows without padding, so the hash depends on the pixels and not on the
    // decoder's line size. A 704x576 YUV420P picture has 608256 bytes.
    const int size = av_image_get_buffer_size(fmt, f->width, f->height, 1);
    if (size <= 0)
        return;
    buf.resize(size_t(size));
    av_image_copy_to_buffer(buf.data(), size, f->data, f->linesize, fmt, f->width, f->height, 1);
    uint8_t md5[16];
    av_md5_sum(md5, buf.data(), size);
    const int64_t pts = f->best_effort_timestamp;
    // The one timestamp fills both the dts and the pts column, as raw pictures are listed in
    // display order.
    std::printf("0, %10" PRId64 ", %10" PRId64 ", %8" PRId64 ", %8d, ", pts, pts, durationUs, size);
    for (uint8_t b : md5)
        std::printf("%02x", b);
    std::printf("\n");
}

} // namespace

int cmdCut(const std::string& in, const std::string& from, const std::string& to,
           const std::string& out) {
    int64_t inMs = 0, outMs = 0;
    // Both times are parsed before any file is touched.
    if (!clip::parseClipTime(from, inMs) || !clip::parseClipTime(to, outMs)) {
        std::fprintf(stderr, "zlk: IN and OUT are seconds (12.5) or hh:mm:ss.mmm\n");
        return 2;
    }
    const clip::Result r = clip::cut(in, out, inMs, outMs);
    if (r.outcome != clip::Outcome::Done) {
        std::fprintf(stderr, "zlk: %s: %s\n", in.c_str(), outcomeText(r.outcome));
        // 1 tells a caller that the span held no picture; other failures share 2 with bad
        // arguments.
        return r.outcome == clip::Outcome::BadSpan ? 1 : 2;
    }
    const char* how = r.method == clip::Method::Records ? "records"
                      : r.method == clip::Method::Packs ? "packs"
                                                        : "remuxed";
    // The times shown are those in the result, not the IN and OUT that were asked for.
    std::printf("%s -> %s: %s to %s (%s), %" PRId64 " bytes", in.c_str(), out.c_str(),
                msText(r.firstMs).c_str(), msText(r.lastMs).c_str(), how, r.bytes);
    if (r.method == clip::Method::Records)
        std::printf(", start moved by %" PRId64 " ms", r.startShiftMs);
    std::printf("\n");
    return 0;
}

int cmdFramemd5(const std::string& path) {
    zlk::OpenError err{};
    auto reader = zlk::Reader::open(path, err);
    if (!reader) {
        std::fprintf(stderr, "zlk: %s: cannot open as a zlk recording\n", path.c_str());
        return 2;
    }
    const zlk::FileHeader& h = reader->header();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    CodecPtr dec(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!dec)
        return 2;
    // The library's packets: presentation times only, the key flag on key frames.
    dec->pkt_timebase = AVRational{1, 1'000'000};
    // One thread also means no frame threading, which would hold pictures back for several
    // packets.
    dec->thread_count = 1;
    if (avcodec_open2(dec.get(), codec, nullptr) < 0)
        return 2;
    std::printf("#format: frame checksums\n#version: 2\n#hash: MD5\n#tb 0: 1/1000000\n"
                "#media_type 0: video\n#codec_id 0: rawvideo\n#dimensions 0: %dx%d\n"
                "#sar 0: 1/1\n#stream#, dts,        pts, duration,     size, hash\n",
                h.width, h.height);
    const int64_t period = zlk::framePeriodUs(h);
    PacketPtr pkt(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    std::vector<uint8_t> buf;
    auto drain = [&] {
        // Any negative result ends the loop: more input wanted, end of stream or a decoding error.
        while (avcodec_receive_frame(dec.get(), frame.get()) >= 0) {
            printFrame(frame.get(), buf, period);
            av_frame_unref(frame.get());
        }
    };
    zlk::Record rec;
    while (reader->next(rec)) {
        if (rec.type == zlk::RecordType::Audio || rec.payload.empty())
            continue;
        // The payload is copied because the decoder needs padding after the data, which
        // av_new_packet allocates. It also resets the other fields, so a key flag does not carry
        // over to the next packet.
        if (av_new_packet(pkt.get(), int(rec.payload.size())) < 0)
            return 2;
        std::copy(rec.payload.begin(), rec.payload.end(), pkt->data);
        pkt->pts = rec.timestampUs;
        pkt->dts = AV_NOPTS_VALUE;
        if (rec.type == zlk::RecordType::VideoKey)
            pkt->flags |= AV_PKT_FLAG_KEY;
        // The result is not checked: a packet the decoder refuses yields no line, and reading goes
        // on. Draining after each packet keeps the decoder ready to accept the next.
        avcodec_send_packet(dec.get(), pkt.get());
        av_packet_unref(pkt.get());
        drain();
    }
    // The null packet releases the pictures still held for reordering; without it the last lines
    // could be missing.
    avcodec_send_packet(dec.get(), nullptr);
    drain();
    return 0;
}

} // namespace zlktools
