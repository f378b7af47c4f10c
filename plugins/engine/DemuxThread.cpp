#include "EngineImpl.h"

namespace vimbra::engine {

void Engine::Impl::requestSeek(int64_t targetUs, int s) {
    {
        std::lock_guard lock(seekMutex);
        seekTarget = targetUs;
        seekSerial = s;
        seekPending = true;
        seekCv.notify_all();
    }
    packets->wake();
}

void Engine::Impl::demuxLoop() {
    PacketPtr pkt(av_packet_alloc());
    int mySerial = 0;
    bool eof = false;
    while (!aborting) {
        if (seekPending) {
            int64_t t;
            {
                std::lock_guard lock(seekMutex);
                t = seekTarget;
                mySerial = seekSerial;
                seekPending = false;
            }
            packets->clear();
            source->seek(t);
            eof = false;
        }
        if (eof) {
            std::unique_lock lock(seekMutex);
            seekCv.wait(lock, [&] { return aborting || seekPending; });
            continue;
        }
        packets->waitForRoom(seekPending);
        if (aborting || seekPending)
            continue;
        StreamKind kind = StreamKind::Video;
        if (!source->read(*pkt, kind)) {
            packets->push(StreamKind::Video, PacketItem{nullptr, mySerial});
            if (audio)
                packets->push(StreamKind::Audio, PacketItem{nullptr, mySerial});
            eof = true;
            continue;
        }
        if (kind == StreamKind::Audio && !audio) {
            av_packet_unref(pkt.get());
            continue;
        }
        PacketPtr item(av_packet_alloc());
        av_packet_move_ref(item.get(), pkt.get());
        packets->push(kind, PacketItem{std::move(item), mySerial});
    }
}

} // namespace vimbra::engine
