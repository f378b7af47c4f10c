#include "EngineImpl.h"

#include <algorithm>

namespace vimbra::engine {

void VideoDecode::loop() {
    FramePtr frame(av_frame_alloc());
    // The decoder in use: the one-threaded one opened with the file, or the threaded one
    // (threads.fastCount), made at the first seek or fast play and kept open from then on:
    // opening it costs its threads and a picture of delay per thread at every seek.
    const AVCodec* codec = video->codec;
    CodecPtr fast;
    AVCodecContext* dec = video.get();
    bool onFast = false;
    auto useFast = [&](bool on) {
        if (on == onFast)
            return;
        if (on && !fast) {
            CodecPtr next(avcodec_alloc_context3(codec));
            if (!next ||
                avcodec_parameters_to_context(next.get(), shared.source->videoParameters()) < 0)
                return; // it stays with the one it has
            next->pkt_timebase = AVRational{1, 1'000'000};
            next->thread_count = shared.threads.fastCount;
            next->thread_type = shared.threads.type;
            if (avcodec_open2(next.get(), codec, nullptr) < 0)
                return;
            fast = std::move(next);
        }
        dec = on ? fast.get() : video.get();
        onFast = on;
    };
    int cur = -1;
    bool needKey = true;
    bool keyPacketsSeen = false, needKeyPacket = false;
    int sinceFlush = 0, sinceKey = 0;
    bool passedSent = false;
    int64_t keyPts = kNoPts, lastPts = kNoPts, lastKeyPts = kNoPts;
    // The recording's span, from its first picture (the one decoded at open) to its length
    // and a little beyond, to tell damaged timestamps from real ones.
    int64_t spanFirst = kNoPts, spanLast = INT64_MAX;

    auto receive = [&]() -> bool {
        while (avcodec_receive_frame(dec, frame.get()) == 0) {
            int64_t pts = frame->best_effort_timestamp;
            // A time far outside the recording (a damaged timestamp) would put that
            // picture in front of all those after it, which would then be dropped as
            // late: it is taken as unknown.
            if (pts != kNoPts && spanFirst != kNoPts &&
                (pts < subTime(spanFirst, kJumpUs) || pts > spanLast))
                pts = kNoPts;
            if (pts == kNoPts && lastPts != kNoPts)
                pts = addTime(lastPts, shared.framePeriod);
            if (pts == kNoPts) {
                av_frame_unref(frame.get());
                continue;
            }
            if (needKey) {
                bool key = frame->key_frame || frame->pict_type == AV_PICTURE_TYPE_I;
                if (!key && ++sinceFlush < kKeyPatience) {
                    av_frame_unref(frame.get());
                    continue;
                }
                needKey = false;
                keyPts = pts;
                sinceKey = 0;
                lastKeyPts = pts;
            } else if (frame->key_frame && pts > lastKeyPts) {
                shared.keySpacing = std::min(subTime(pts, lastKeyPts), kMaxKeySpacingUs);
                lastKeyPts = pts;
            }
            // Leading pictures of an open GOP refer to the GOP before the seek.
            if (sinceKey++ < kLeadingPictures && pts < keyPts) {
                av_frame_unref(frame.get());
                continue;
            }
            lastPts = pts;
            if (spanFirst == kNoPts) {
                spanFirst = pts;
                // Asked now: a container may know the length better once it has read the
                // first picture (see Engine::durationMs).
                if (const int64_t length = shared.source->durationUs(); length > 0)
                    spanLast = addTime(addTime(pts, length), kJumpUs);
            }
            if (shared.held.holds(cur, pts)) {
                av_frame_unref(frame.get());
                continue;
            }
            DecodedFrame df{FramePtr(av_frame_alloc()), pts, cur};
            av_frame_move_ref(df.frame.get(), frame.get());
            if (!shared.mail.pushFrame(std::move(df), shared.serial))
                return false;
        }
        return true;
    };

    // The recording's first picture from a decoder of one thread of its own: a frame-threaded
    // decoder gives out its first picture only once each of its threads has one under way,
    // which at 4K takes several times as long as one thread takes for the key frame alone.
    // The threaded decoder then decodes the same packet, and its copy of the picture is
    // dropped as a duplicate of the one handed over.
    bool firstAlone = (dec->active_thread_type & FF_THREAD_FRAME) && dec->thread_count > 1;
    auto decodeFirstAlone = [&](const AVPacket* packet) {
        CodecPtr one(avcodec_alloc_context3(codec));
        if (!one || avcodec_parameters_to_context(one.get(), shared.source->videoParameters()) < 0)
            return true;
        one->pkt_timebase = AVRational{1, 1'000'000};
        one->thread_count = 1;
        if (avcodec_open2(one.get(), codec, nullptr) < 0 ||
            avcodec_send_packet(one.get(), packet) < 0 ||
            avcodec_send_packet(one.get(), nullptr) < 0)
            return true;
        AVCodecContext* const threaded = dec;
        dec = one.get();
        const bool ok = receive();
        dec = threaded;
        return ok;
    };

    PacketItem item;
    while (shared.packets->pop(StreamKind::Video, item)) {
        if (item.serial != shared.serial.load())
            continue;
        if (item.serial != cur) {
            avcodec_flush_buffers(dec);
            // Decoding starts afresh at a key frame: either decoder can take it.
            if (bool want = shared.wantFast; shared.threads.fastCount > 0 && want != onFast)
                useFast(want);
            cur = item.serial;
            needKey = true;
            needKeyPacket = keyPacketsSeen;
            passedSent = false;
            sinceFlush = 0;
            keyPts = lastPts = kNoPts;
        }
        if (!item.packet) {
            avcodec_send_packet(dec, nullptr);
            if (!receive())
                return;
            if (!shared.mail.pushFrame(DecodedFrame{nullptr, 0, cur}, shared.serial))
                return;
            avcodec_flush_buffers(dec);
            continue;
        }
        // Changing decoders within a serial: at a key frame, after the one in use has
        // given out all it holds. Only where no picture is reordered (no B pictures) and the
        // key frame starts afresh: there nothing after it refers to a picture before it.
        if (bool want = shared.wantFast;
            shared.threads.fastCount > 0 && (item.packet->flags & AV_PKT_FLAG_KEY) && !needKey &&
            want != onFast && dec->has_b_frames == 0 &&
            startsAfresh(dec->codec_id, item.packet->data, size_t(item.packet->size),
                         dec->extradata, size_t(std::max(dec->extradata_size, 0)))) {
            avcodec_send_packet(dec, nullptr);
            if (!receive())
                return;
            avcodec_flush_buffers(dec);
            useFast(want);
            trace("video: the %s decoder takes over at a key frame",
                  onFast ? "threaded" : "single");
        }
        // After a seek, pictures before the first key frame are thrown away anyway;
        // when the container marks key frames, they are not even decoded.
        if (item.packet->flags & AV_PKT_FLAG_KEY) {
            keyPacketsSeen = true;
            needKeyPacket = false;
        } else if (needKeyPacket) {
            // Well past the seek's target and still no key frame: the key frame it needs
            // lies before where reading started (a long GOP), so no picture here can be
            // the one wanted. Decoding on would cost the GOP's rest for nothing.
            int64_t pts = item.packet->pts;
            if (!passedSent && pts != kNoPts && pts > addTime(shared.seekGoal.load(), kJumpUs)) {
                passedSent = true;
                if (!shared.mail.pushFrame(DecodedFrame{nullptr, pts, cur, true}, shared.serial))
                    return;
            }
            if (++sinceFlush < kKeyPatience)
                continue;
        }
        if (firstAlone) {
            firstAlone = false;
            if (cur == 0 && (item.packet->flags & AV_PKT_FLAG_KEY) &&
                !decodeFirstAlone(item.packet.get()))
                return;
        }
        // Pictures nothing refers to and that lie before a seek's target are not
        // decoded (short GOPs only: there a step back decodes its GOP again quickly).
        int64_t skipTo = shared.skipBefore.load();
        dec->skip_frame = item.packet->pts != kNoPts && item.packet->pts < skipTo
                              ? AVDISCARD_NONREF
                              : AVDISCARD_DEFAULT;
        // Damaged packets are refused or decode with errors; either way go on.
        if (avcodec_send_packet(dec, item.packet.get()) == AVERROR(EAGAIN)) {
            if (!receive())
                return;
            avcodec_send_packet(dec, item.packet.get());
        }
        if (!receive())
            return;
    }
}

} // namespace vimbra::engine
