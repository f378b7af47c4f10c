/*
 * Turns audio packets into resampled 16-bit chunks for the sound output, until the packet queue or
 * the output reports an abort. After a packet is sent, receive() drains the decoder, converting
 * and pushing as it goes, so a full output queue holds up decoding too. Chunks carry their
 * packets' serial, which ties them to one seek.
 */
#include "EngineImpl.h"

namespace vimbra::engine {

void AudioDecode::loop() {
    FramePtr frame(av_frame_alloc());
    int cur = -1;
    int64_t nextPts = kNoPts;
    const int outCh = shared.audioOut->channels();
    const int outRate = shared.audioOut->sampleRate();
    // Before any sound is pushed, so the device never sees it change.
    if (shared.opt.onSound)
        shared.audioOut->setTap(shared.opt.onSound);

    auto receive = [&]() -> bool {
        while (avcodec_receive_frame(audio.get(), frame.get()) == 0) {
            int64_t pts = frame->best_effort_timestamp;
            if (pts == kNoPts)
                pts = nextPts;
            // With no timestamp of its own and none to continue from, a frame cannot be placed in
            // time.
            if (pts == kNoPts || frame->nb_samples <= 0) {
                av_frame_unref(frame.get());
                continue;
            }
            // An upper bound that counts samples the resampler still holds; the chunk is trimmed
            // to the real count below.
            int outSamples = swr_get_out_samples(swr.get(), frame->nb_samples);
            if (outSamples <= 0) {
                av_frame_unref(frame.get());
                continue;
            }
            AudioChunk chunk{cur, pts, {}};
            chunk.data.resize(size_t(outSamples) * outCh * 2);
            uint8_t* out[1] = {chunk.data.data()};
            int n =
                swr_convert(swr.get(), out, outSamples,
                            const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            // Counted in input samples, before the unref clears them: 1024 at 48000 Hz advance it
            // by 21333 us.
            nextPts = addTime(pts, int64_t(frame->nb_samples) * 1'000'000 / frame->sample_rate);
            av_frame_unref(frame.get());
            if (n <= 0)
                continue;
            chunk.data.resize(size_t(n) * outCh * 2);
            (void)outRate;
            if (!shared.audioOut->push(std::move(chunk)))
                return false;
        }
        return true;
    };

    PacketItem item;
    while (shared.packets->pop(StreamKind::Audio, item)) {
        if (item.serial != shared.serial.load())
            continue;
        // Flushing drops what the decoder holds from before the seek.
        if (item.serial != cur) {
            avcodec_flush_buffers(audio.get());
            cur = item.serial;
            nextPts = kNoPts;
        }
        if (!item.packet)
            continue;
        // EAGAIN means the packet was not taken: output must be drained first, then the same
        // packet sent again.
        if (avcodec_send_packet(audio.get(), item.packet.get()) == AVERROR(EAGAIN)) {
            if (!receive())
                return;
            avcodec_send_packet(audio.get(), item.packet.get());
        }
        if (!receive())
            return;
    }
}

} // namespace vimbra::engine
