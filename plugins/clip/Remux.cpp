// Any other container libavformat reads: its video and sound packets copied into a file of
// the same format, from the key frame at or before the in point through the packets the
// span's last picture needs.
#include "Av.h"
#include "Output.h"
#include "clip.h"

#include <cstdio>
#include <unistd.h>
#include <string_view>
#include <vector>

namespace clip {

namespace {

using namespace vimbra::av;
using detail::msBetween;

// The target's format by its name without the export's temporary ending, else the source's.
const AVOutputFormat* outputFormat(const std::string& source, std::string target) {
    // The program's temporaries end ".vimbra.part" (export/ExportCommit.h).
    for (std::string_view end : {".part", ".vimbra"})
        if (target.size() > end.size() && target.ends_with(end))
            target.resize(target.size() - end.size());
    // The endings come off in that order, so "a.mp4.vimbra.part" becomes "a.mp4.vimbra" and then
    // "a.mp4", whose extension picks the muxer.
    if (const AVOutputFormat* f = av_guess_format(nullptr, target.c_str(), nullptr))
        return f;
    return av_guess_format(nullptr, source.c_str(), nullptr);
}

// A missing time is passed on unscaled, since after scaling it would no longer compare equal to
// AV_NOPTS_VALUE. At 90 kHz, 3003 ticks become 33,367 us.
int64_t toUs(int64_t t, AVRational tb) {
    return t == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : av_rescale_q(t, tb, AVRational{1, 1'000'000});
}

} // namespace

// Reads the source twice: once to find the time origin and the starting key frame, then from the
// top again to copy packets. Once the target is open, failures up to the end go through the fail
// lambda, which removes it; the returns before that leave the target's path untouched.
Result remux(const std::string& source, const std::string& target, int64_t inMs, int64_t outMs,
             const Progress& progress) {
    Result res;
    res.method = Method::Remuxed;
    if (sameFile(source, target)) {
        res.outcome = Outcome::SameFile;
        return res;
    }
    if (inMs < 0 || outMs < inMs) {
        res.outcome = Outcome::BadSpan;
        return res;
    }
    {
        // Mapped only to tell a missing, unreadable or empty source apart, as a failure of
        // avformat_open_input just below is reported as NotRecording. The mapping is gone at the
        // end of this block.
        detail::MappedFile probe(source);
        if (!probe.data()) {
            res.outcome = probe.error();
            return res;
        }
    }
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, source.c_str(), nullptr, nullptr) < 0) {
        res.outcome = Outcome::NotRecording;
        return res;
    }
    InputPtr in(raw);
    if (avformat_find_stream_info(in.get(), nullptr) < 0) {
        res.outcome = Outcome::NotRecording;
        return res;
    }
    const int video = av_find_best_stream(in.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0) {
        res.outcome = Outcome::NoVideo;
        return res;
    }
    // Naming the video stream as the related one prefers sound from the same program; a negative
    // result means a cut without sound.
    const int audio = av_find_best_stream(in.get(), AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
    const AVOutputFormat* ofmt = outputFormat(source, target);
    AVFormatContext* oraw = nullptr;
    if (!ofmt || avformat_alloc_output_context2(&oraw, ofmt, nullptr, target.c_str()) < 0) {
        res.outcome = Outcome::NotRecording;
        res.detail = "no muxer for the recording's format";
        return res;
    }
    OutputPtr out(oraw);
    // Target stream index for each source stream, -1 for those left out.
    std::vector<int> map(in->nb_streams, -1);
    for (int s : {video, audio}) {
        if (s < 0)
            continue;
        AVStream* os = avformat_new_stream(out.get(), nullptr);
        if (!os || avcodec_parameters_copy(os->codecpar, in->streams[s]->codecpar) < 0) {
            res.outcome = Outcome::WriteFailed;
            return res;
        }
        // The source container's tag may not be valid in the target's; zero lets the muxer choose
        // its own.
        os->codecpar->codec_tag = 0;
        // Only a hint: writing the header may change it, so packets are rescaled later to whatever
        // the stream then holds.
        os->time_base = in->streams[s]->time_base;
        map[size_t(s)] = os->index;
    }
    // A first pass over the packets finds the first picture (the times the span counts
    // from, as in playback) and the key frame the span starts at. Reading on from the top
    // rather than seeking keeps the decoding times as the demuxer gives them in order: after
    // a seek some guess the first ones from the presentation times, which muxers refuse.
    PacketPtr pkt(av_packet_alloc());
    const AVRational vtb = in->streams[video]->time_base;
    int64_t originUs = AV_NOPTS_VALUE, startKeyUs = AV_NOPTS_VALUE;
    while (av_read_frame(in.get(), pkt.get()) >= 0) {
        const bool key = pkt->stream_index == video && (pkt->flags & AV_PKT_FLAG_KEY) &&
                         pkt->pts != AV_NOPTS_VALUE;
        // Taken before the unref, which resets the packet's fields.
        const int64_t pts = key ? toUs(pkt->pts, vtb) : 0;
        av_packet_unref(pkt.get());
        if (!key)
            continue;
        if (originUs == AV_NOPTS_VALUE)
            originUs = pts;
        // Positions are shown in milliseconds rounded down, so the limit runs to the end of the in
        // point's millisecond: with inMs 33, a key frame 33,367 us after the origin still counts,
        // as the limit is 33,999. The first key frame always passes, so startKeyUs is set whenever
        // originUs is.
        if (pts > originUs + inMs * 1000 + 999)
            break;
        startKeyUs = pts;
    }
    if (originUs == AV_NOPTS_VALUE) {
        res.outcome = Outcome::NoVideo;
        return res;
    }
    const int64_t inUs = originUs + inMs * 1000 + 999, outUs = originUs + outMs * 1000 + 999;
    // The demuxer now stands past the starting key frame; closing and opening it anew brings it
    // back to the first packet. The source has opened once already, so a failure from here on is
    // Unreadable.
    in.reset();
    raw = nullptr;
    if (avformat_open_input(&raw, source.c_str(), nullptr, nullptr) < 0) {
        res.outcome = Outcome::Unreadable;
        return res;
    }
    in.reset(raw);
    if (avformat_find_stream_info(in.get(), nullptr) < 0) {
        res.outcome = Outcome::Unreadable;
        return res;
    }
    // Opening empties an existing target, so it waits until the source has proved usable. Formats
    // flagged AVFMT_NOFILE do their own output and leave pb null.
    if (!(ofmt->flags & AVFMT_NOFILE) && avio_open(&out->pb, target.c_str(), AVIO_FLAG_WRITE) < 0) {
        res.outcome = Outcome::WriteFailed;
        res.detail = "the target cannot be created";
        return res;
    }
    // The muxer is released first so that its file is closed before it is removed; after the later
    // out.reset() that step does nothing.
    auto fail = [&](Outcome o, const char* detail) {
        out.reset();
        std::remove(target.c_str());
        res.outcome = o;
        res.detail = detail;
        return res;
    };
    if (avformat_write_header(out.get(), nullptr) < 0)
        return fail(Outcome::WriteFailed, "writing the target's header failed");
    detail::ProgressGate gate(progress);
    bool started = false;
    int64_t keyUs = 0, firstUs = AV_NOPTS_VALUE, lastUs = AV_NOPTS_VALUE;
    // The extra one keeps the total above zero when the in and out points are equal, as the gate
    // sends nothing for a total of zero.
    const int64_t total = outUs - inUs + 1;
    while (av_read_frame(in.get(), pkt.get()) >= 0) {
        const int s = pkt->stream_index;
        if (s < 0 || size_t(s) >= map.size()) {
            av_packet_unref(pkt.get());
            continue;
        }
        const AVRational tb = in->streams[s]->time_base;
        const int64_t pts = toUs(pkt->pts, tb);
        // A packet without a decoding time is placed by its presentation time.
        const int64_t dts = toUs(pkt->dts != AV_NOPTS_VALUE ? pkt->dts : pkt->pts, tb);
        bool keep = false, done = false;
        if (s == video) {
            // Compares with the time found in the first pass, so the copy starts at that very key
            // frame and everything read before it is dropped.
            if (!started && (pkt->flags & AV_PKT_FLAG_KEY) && pts == startKeyUs) {
                started = true;
                keyUs = pts;
            }
            // Every picture decoded before the out point: those shown up to it and the
            // references they need.
            done = started && dts != AV_NOPTS_VALUE && dts > outUs;
            keep = started && !done;
            // Pictures shown before the key frame but stored after it, and references shown past
            // the out point, are copied yet not counted in the reported span.
            if (keep && pts != AV_NOPTS_VALUE && pts <= outUs && pts >= keyUs) {
                if (firstUs == AV_NOPTS_VALUE || pts < firstUs)
                    firstUs = pts;
                if (lastUs == AV_NOPTS_VALUE || pts > lastUs)
                    lastUs = pts;
            }
        } else if (s == audio) {
            // Sound is chosen by its own time, from the key frame's to the out point's; packets
            // that the file stores ahead of the key frame are dropped whatever their time.
            keep = started && pts != AV_NOPTS_VALUE && pts >= keyUs && pts <= outUs;
        }
        if (done) {
            av_packet_unref(pkt.get());
            break;
        }
        if (!keep || map[size_t(s)] < 0) {
            av_packet_unref(pkt.get());
            continue;
        }
        pkt->stream_index = map[size_t(s)];
        // The byte position belonged to the source file and means nothing in the target.
        pkt->pos = -1;
        av_packet_rescale_ts(pkt.get(), tb, out->streams[pkt->stream_index]->time_base);
        // Takes over the packet's reference and leaves the packet blank, so no unref follows here.
        if (av_interleaved_write_frame(out.get(), pkt.get()) < 0)
            return fail(Outcome::WriteFailed, "writing the target failed");
        // Progress follows the video's decoding time. The lead-in from the key frame to the in
        // point counts as zero, and as dts is at most outUs the share stays below 1000, which is
        // sent only once the file is on the disk.
        if (s == video && dts != AV_NOPTS_VALUE &&
            gate.cancelled(uint64_t(std::max<int64_t>(0, dts - inUs)), uint64_t(total)))
            return fail(Outcome::Cancelled, "cancelled");
    }
    if (!started || firstUs == AV_NOPTS_VALUE)
        return fail(Outcome::BadSpan, "no picture in the span");
    // Also writes out the packets still queued for interleaving, so it must come before the error
    // check and the close.
    if (av_write_trailer(out.get()) < 0)
        return fail(Outcome::WriteFailed, "writing the target failed");
    if (out->pb) {
        // Buffered bytes may fail only when they are flushed, and avio_flush returns nothing, so
        // the error is read from the context.
        avio_flush(out->pb);
        if (out->pb->error < 0)
            return fail(Outcome::WriteFailed, "writing the target failed");
    }
    // Closes the target, so that the reopening below sees its full length.
    out.reset();
    // Flushed to the disk as the other cuts are.
    if (std::FILE* f = std::fopen(target.c_str(), "r+b")) {
        // Opened with "r+b", which keeps the contents; fsync acts on the file, so it covers what
        // the muxer wrote through its own descriptor.
        const bool ok = ::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
        std::fseek(f, 0, SEEK_END);
        res.bytes = std::ftell(f);
        std::fclose(f);
        if (!ok)
            return fail(Outcome::WriteFailed, "flushing the target failed");
    } else {
        return fail(Outcome::WriteFailed, "the target cannot be read back");
    }
    // A cancel is still honoured here and removes the finished file.
    if (progress && progress(1000))
        return fail(Outcome::Cancelled, "cancelled");
    // Usually before the in point: with key frames at 4 s and 6 s after the origin and inMs 5000,
    // firstMs is 4000.
    res.firstMs = msBetween(firstUs, originUs);
    res.lastMs = msBetween(lastUs, originUs);
    return res;
}

} // namespace clip
