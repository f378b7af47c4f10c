/*
 * Moves packets from the source into the queues on one thread, and starts over wherever a seek
 * asks it to. What it queues carries the serial of the seek it was read under, so packets from
 * before a later seek can be told apart.
 */
#include "EngineImpl.h"

namespace vimbra::engine {

void Demux::loop() {
    PacketPtr pkt(av_packet_alloc());
    int mySerial = 0;
    bool eof = false;
    while (!shared.aborting) {
        if (int64_t t = 0; shared.seeks.take(t, mySerial)) {
            shared.packets->clear();
            shared.source->seek(t);
            eof = false;
        }
        if (eof) {
            shared.seeks.wait(shared.aborting);
            continue;
        }
        shared.packets->waitForRoom(shared.seeks.pending());
        // The wait for room also ends on a seek; reading on then would queue a packet from the old
        // position.
        if (shared.aborting || shared.seeks.pending())
            continue;
        StreamKind kind = StreamKind::Video;
        if (!shared.source->read(*pkt, kind)) {
            // A null packet marks the end in each queue in use; eof then parks the loop until a
            // seek.
            shared.packets->push(StreamKind::Video, PacketItem{nullptr, mySerial});
            if (shared.hasAudio)
                shared.packets->push(StreamKind::Audio, PacketItem{nullptr, mySerial});
            eof = true;
            continue;
        }
        if (kind == StreamKind::Audio && !shared.hasAudio) {
            av_packet_unref(pkt.get());
            continue;
        }
        PacketPtr item(av_packet_alloc());
        av_packet_move_ref(item.get(), pkt.get());
        shared.packets->push(kind, PacketItem{std::move(item), mySerial});
    }
}

} // namespace vimbra::engine
