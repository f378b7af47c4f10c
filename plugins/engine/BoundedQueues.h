// The bounded hand-overs between the engine's threads. Every wait ends on abort; items
// carry the seek serial they were read under, so work from before a seek is dropped.
#pragma once

#include "Av.h"
#include "DecoderBlocks.h"
#include "Engine.h"
#include "Tuning.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace vimbra::engine {

struct PacketItem {
    PacketPtr packet; // null marks the end of the stream
    int serial = 0;
};

// Demux thread -> the video and audio decode threads. The demuxer waits while both
// queues hold enough (or too many bytes), never on one queue alone, so a stream that
// is not being consumed cannot starve the other.
class PacketQueues {
public:
    explicit PacketQueues(bool hasAudio) : m_hasAudio(hasAudio) {}

    // Waiters are woken after the lock is let go, so they do not wake only to wait for it.
    void push(StreamKind kind, PacketItem item) {
        {
            std::lock_guard lock(m_mutex);
            if (item.packet)
                m_bytes += size_t(item.packet->size);
            (kind == StreamKind::Video ? m_video : m_audio).push_back(std::move(item));
        }
        (kind == StreamKind::Video ? m_videoCv : m_audioCv).notify_one();
    }
    // Blocks until an item is there; false on abort.
    bool pop(StreamKind kind, PacketItem& out) {
        std::unique_lock lock(m_mutex);
        auto& q = kind == StreamKind::Video ? m_video : m_audio;
        auto& cv = kind == StreamKind::Video ? m_videoCv : m_audioCv;
        cv.wait(lock, [&] { return m_abort || !q.empty(); });
        if (m_abort)
            return false;
        out = std::move(q.front());
        q.pop_front();
        if (out.packet)
            m_bytes -= size_t(out.packet->size);
        bool wake = m_roomWaiting && roomLocked();
        lock.unlock();
        if (wake)
            m_roomCv.notify_one();
        return true;
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_video.clear();
        m_audio.clear();
        m_bytes = 0;
    }
    // Waits while the queues are full; returns early when wake() is called or on abort.
    // Once full, it waits until a queue has drained to half, not for every packet taken:
    // a wake-up per packet costs more than the read.
    void waitForRoom(const std::atomic<bool>& wakeFlag) {
        std::unique_lock lock(m_mutex);
        if (!fullLocked())
            return;
        m_roomWaiting = true;
        m_roomCv.wait(lock, [&] { return m_abort || wakeFlag.load() || roomLocked(); });
        m_roomWaiting = false;
    }
    void wake() {
        std::lock_guard lock(m_mutex);
        m_roomCv.notify_all();
    }
    void abort() {
        std::lock_guard lock(m_mutex);
        m_abort = true;
        m_videoCv.notify_all();
        m_audioCv.notify_all();
        m_roomCv.notify_all();
    }

private:
    bool fullLocked() const {
        if (m_bytes > kPacketBytes)
            return true;
        return m_video.size() >= kPacketsEnough &&
               (!m_hasAudio || m_audio.size() >= kPacketsEnough);
    }
    // A starving consumer's queue is empty, so it always counts as room.
    bool roomLocked() const {
        if (m_bytes > kPacketBytes)
            return false;
        return m_video.size() <= kPacketsEnough / 2 ||
               (m_hasAudio && m_audio.size() <= kPacketsEnough / 2);
    }
    std::mutex m_mutex;
    std::condition_variable m_videoCv, m_audioCv, m_roomCv;
    std::deque<PacketItem> m_video, m_audio;
    size_t m_bytes = 0;
    bool m_hasAudio;
    bool m_roomWaiting = false;
    bool m_abort = false;
};

struct DecodedFrame {
    FramePtr frame; // null marks the end of the stream (or, with passed, no picture)
    int64_t ptsUs = 0;
    int serial = 0;
    // No picture: after a seek the packets have passed the seek's goal (ptsUs) before any
    // key frame came, so the key frame the goal needs lies before where reading started.
    bool passed = false;
    size_t bytes() const {
        if (!frame)
            return 0;
        size_t n = 0;
        for (int i = 0; i < AV_NUM_DATA_POINTERS && frame->buf[i]; ++i)
            n += frame->buf[i]->size;
        return n;
    }
};

enum class CommandKind {
    Play,
    Pause,
    Stop,
    StepForward,
    StepBack,
    SpeedUp,
    SpeedDown,
    Seek,
    Redraw,
    Audio,
    Snapshot, // the view rendered as drawn, into View::snapshot (a view export)
};

struct Command {
    CommandKind kind;
    int64_t value = 0;
    uint64_t id = 0;
};

// What a caller waiting for a command is told: a DecoderResult code (DECODER_OK when it
// was carried out) and, for steps and seeks, whether it got anywhere.
struct Answer {
    int code = DECODER_ERR_RESOURCE;
    bool ok = false;
};

// Video decode thread and API callers -> the presentation thread: decoded frames (a
// bounded queue) and commands share one lock, so the presentation thread sleeps on a
// single condition until either arrives or a deadline passes. Once failed (a thread of the
// engine has ended on an error) every wait ends and every call is answered at once.
class Mailbox {
public:
    explicit Mailbox(size_t maxFrames) : m_maxFrames(maxFrames) {}

    // Blocks while the queue is full. Frames of a stale serial are dropped rather than
    // waited for. False on abort.
    // Once full, the decoder is woken when half the queue has been taken, not for every
    // frame.
    bool pushFrame(DecodedFrame f, const std::atomic<int>& serial) {
        std::unique_lock lock(m_mutex);
        if (m_frames.size() >= m_maxFrames) {
            m_roomWaiting = true;
            m_roomCv.wait(lock, [&] {
                return m_abort || m_failed || f.serial != serial.load() ||
                       m_frames.size() <= m_maxFrames / 2;
            });
            m_roomWaiting = false;
        }
        if (m_abort || m_failed)
            return false;
        if (f.serial != serial.load())
            return true;
        m_frames.push_back(std::move(f));
        lock.unlock();
        m_cv.notify_one();
        return true;
    }
    // Drops every queued frame whose serial is not the current one.
    void dropStale(int serial) {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_frames, [&](const DecodedFrame& f) { return f.serial != serial; });
        m_roomCv.notify_all();
    }
    // Queues a command; with answered, its caller will wait for the answer (waitDone).
    // 0 when the mailbox has failed: nothing is queued.
    // A seek queued right behind a seek that has not started yet takes its place (a slider
    // dragged asks for seek after seek, and only the latest target matters): the one
    // replaced is answered at once, as carried out.
    uint64_t post(CommandKind kind, int64_t value, bool answered) {
        uint64_t id;
        bool replaced = false;
        {
            std::lock_guard lock(m_mutex);
            if (m_failed)
                return 0;
            id = ++m_lastId;
            if (kind == CommandKind::Seek && !m_commands.empty() &&
                m_commands.back().kind == CommandKind::Seek) {
                if (auto it = m_answers.find(m_commands.back().id); it != m_answers.end())
                    it->second = Answer{DECODER_OK, true};
                m_commands.pop_back();
                replaced = true;
            }
            m_commands.push_back(Command{kind, value, id});
            if (answered)
                m_answers.emplace(id, std::nullopt);
        }
        m_cv.notify_one();
        if (replaced)
            m_doneCv.notify_all();
        return id;
    }
    // A seek waits among the commands: a seek under way is no longer wanted.
    bool seekQueued() const {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_commands.begin(), m_commands.end(),
                           [](const Command& c) { return c.kind == CommandKind::Seek; });
    }
    void done(uint64_t id, Answer answer) {
        {
            std::lock_guard lock(m_mutex);
            auto it = m_answers.find(id);
            if (it == m_answers.end())
                return; // not waited for, or its caller gave up
            it->second = answer;
        }
        m_doneCv.notify_all();
    }
    // Waits until command id has been answered, for as long as the presentation thread keeps
    // taking pictures (a seek decoding a long GOP from its start): the call gives up when
    // none has been taken for timeoutMs. A timeout, an abort or a failed mailbox is
    // answered DECODER_ERR_RESOURCE.
    Answer waitDone(uint64_t id, int timeoutMs) {
        using namespace std::chrono;
        std::unique_lock lock(m_mutex);
        auto it = m_answers.find(id);
        if (it == m_answers.end())
            return Answer{};
        auto ready = [&] { return m_abort || m_failed || it->second.has_value(); };
        auto since = steady_clock::now();
        while (!ready()) {
            auto from = std::max(since, m_takenAt);
            if (m_doneCv.wait_until(lock, from + milliseconds(timeoutMs), ready) ||
                m_takenAt <= from)
                break;
        }
        // An engine that has failed meanwhile fails the call too: the command may have
        // ended only because the failure woke it.
        Answer a = m_failed ? Answer{} : it->second.value_or(Answer{});
        m_answers.erase(it);
        return a;
    }
    // An engine thread has ended on an error: nothing more will be carried out.
    void fail() {
        {
            std::lock_guard lock(m_mutex);
            m_failed = true;
            m_commands.clear();
        }
        m_cv.notify_all();
        m_roomCv.notify_all();
        m_doneCv.notify_all();
    }
    bool failed() const {
        std::lock_guard lock(m_mutex);
        return m_failed;
    }

    enum class Wake { Command, Frame, Timeout, Abort };
    // Waits until a command is there (always), a frame is there (when wantFrame), the
    // deadline passes (wall microseconds; 0 means none) or abort.
    Wake wait(bool wantFrame, int64_t deadlineWallUs) {
        std::unique_lock lock(m_mutex);
        auto ready = [&] {
            return m_abort || m_failed || !m_commands.empty() || (wantFrame && !m_frames.empty());
        };
        if (deadlineWallUs == 0) {
            m_cv.wait(lock, ready);
        } else {
            using namespace std::chrono;
            auto deadline = steady_clock::time_point(microseconds(deadlineWallUs));
            m_cv.wait_until(lock, deadline, ready);
        }
        if (m_abort || m_failed)
            return Wake::Abort;
        if (!m_commands.empty())
            return Wake::Command;
        if (wantFrame && !m_frames.empty())
            return Wake::Frame;
        return Wake::Timeout;
    }
    bool takeCommand(Command& out) {
        std::lock_guard lock(m_mutex);
        if (m_commands.empty())
            return false;
        out = m_commands.front();
        m_commands.pop_front();
        return true;
    }
    bool hasCommand() {
        std::lock_guard lock(m_mutex);
        return !m_commands.empty();
    }
    // Takes the next frame if one is queued (no waiting).
    bool takeFrame(DecodedFrame& out) {
        std::unique_lock lock(m_mutex);
        if (m_frames.empty())
            return false;
        out = std::move(m_frames.front());
        m_frames.pop_front();
        m_takenAt = std::chrono::steady_clock::now();
        wakeRoom(lock);
        return true;
    }
    // Waits up to timeoutMs for a frame, ignoring commands. False on timeout or abort.
    bool waitFrame(DecodedFrame& out, int timeoutMs) {
        std::unique_lock lock(m_mutex);
        if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return m_abort || m_failed || !m_frames.empty(); }) ||
            m_abort || m_failed)
            return false;
        out = std::move(m_frames.front());
        m_frames.pop_front();
        m_takenAt = std::chrono::steady_clock::now();
        wakeRoom(lock);
        return true;
    }
    void abort() {
        std::lock_guard lock(m_mutex);
        m_abort = true;
        m_cv.notify_all();
        m_roomCv.notify_all();
        m_doneCv.notify_all();
    }

private:
    void wakeRoom(std::unique_lock<std::mutex>& lock) {
        bool wake = m_roomWaiting && m_frames.size() <= m_maxFrames / 2;
        lock.unlock();
        if (wake)
            m_roomCv.notify_one();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_cv, m_roomCv, m_doneCv;
    std::deque<DecodedFrame> m_frames;
    std::deque<Command> m_commands;
    std::unordered_map<uint64_t, std::optional<Answer>> m_answers; // waited for, by id
    size_t m_maxFrames;
    uint64_t m_lastId = 0;
    std::chrono::steady_clock::time_point m_takenAt; // when a frame was last taken
    bool m_roomWaiting = false;
    bool m_abort = false;
    bool m_failed = false;
};

} // namespace vimbra::engine
