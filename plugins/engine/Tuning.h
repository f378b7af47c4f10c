// The engine's tuning constants, in one table: each with the reason for its value. The
// sizes of the queues, the patience of seeks and the pace of the presentation thread are
// set here and nowhere else. (The video decoders' thread counts, chosen per recording, are
// DecoderThreads.h's, which its own test holds to the choice.)
#pragma once

#include "Av.h"

#include <cstddef>
#include <cstdint>

namespace vimbra::engine {

inline constexpr int64_t kNoPts = AV_NOPTS_VALUE;

// ---- time -----------------------------------------------------------------------------
// Timestamps that leap ahead by more than this are a discontinuity, not a wait; pictures
// more than this before the recording's first one (or after its end) carry a damaged time.
inline constexpr int64_t kJumpUs = 2'000'000;
// Pictures this far behind the clock cannot be caught up with: the clock waits instead.
inline constexpr int64_t kBehindUs = 1'000'000;
// Assumed when the container gives no frame period (25 pictures a second)...
inline constexpr int64_t kDefaultFramePeriodUs = 40'000;
// ... or one beyond this, which is taken as damaged.
inline constexpr int64_t kMaxFramePeriodUs = 10'000'000;
// Two pictures further apart than one and a half frame periods have pictures missing
// between them: the step-back history, which must be consecutive, starts again there.
inline constexpr int64_t consecutiveUs(int64_t framePeriodUs) {
    return framePeriodUs * 3 / 2;
}
// The key frame spacing is believed up to this (a longer one is a gap in the recording).
inline constexpr int64_t kMaxKeySpacingUs = 20'000'000;

// ---- the presentation thread ----------------------------------------------------------
inline constexpr int kMaxSpeedStep = 4; // x16 either way
// The longest the presentation thread sleeps at once: it looks again after that, so no
// time however far off (a crafted one) turns into a wait that does not end.
inline constexpr int64_t kMaxSleepUs = 1'000'000;
// With sound the clock follows the device, which moves it under a sleeping thread: it
// looks again this soon.
inline constexpr int64_t kSoundLookAgainUs = 20'000;
// Faster than normal speed the screen gets at most one picture per display interval (a
// 60 Hz screen shows no more): the others are timed and kept, but neither scaled nor drawn.
inline constexpr int64_t kDisplayIntervalUs = 16'667;
// The largest picture drawn, in device pixels (8192 x 8192, 256 MiB as BGRA): twice an 8K
// screen. A larger window gets no picture.
inline constexpr int64_t kMaxDrawPixels = int64_t(8192) * 8192;

// ---- sound ----------------------------------------------------------------------------
// Decoded sound queued for the device (the decoder waits beyond it).
inline constexpr int64_t kSoundQueueUs = 300'000;
// Sound kept after it has been played or passed over: a resume, or a seek served from the
// pictures kept behind the shown one, starts the sound again from there.
inline constexpr int64_t kSoundKeptUs = 10'000'000;
// A chunk this much later than the sound before it leaves a gap to be filled with silence;
// less is the jitter of chunk times. A gap over kJumpUs is a discontinuity (as for pictures).
inline constexpr int64_t kSoundGapSlackUs = 10'000;
// A clock this far ahead of the picture the sound starts at is put back on it.
inline constexpr int64_t kSoundClockAheadUs = 20'000;
// Readings of the sound heard this far off the clock (damaged timestamps, or sound from
// before a seek) are ignored, so that they cannot drag the pictures away.
inline constexpr int64_t kSoundTrustUs = 1'000'000;

// ---- calls ----------------------------------------------------------------------------
// A call waits for its command up to this many times EngineOptions::commandTimeoutMs since
// the presentation thread last took a picture: the command's own waits for a picture (a
// step's, each of a seek's) are one bound each and answer first, so the call's own limit
// is reached only when the presentation thread itself is stuck.
inline constexpr int kCallWaitBounds = 3;
// Opening waits up to this many bounds for the first picture: the presentation thread's
// own wait for it is one, and it is answered from there first.
inline constexpr int kOpenWaitBounds = 2;

// ---- queues ---------------------------------------------------------------------------
// Decoded pictures between the video thread and the presentation thread: each is a whole
// picture of memory (3 MiB at 1080p), and the presentation thread takes them as they come,
// so a few cover its drawing; the decoder is woken when half are left.
inline constexpr size_t kFrameQueue = 4;
// Packets: the demuxer waits once both queues hold this many (or together kPacketBytes),
// never on one alone, so that a stream nobody consumes cannot starve the other.
inline constexpr size_t kPacketsEnough = 48;
inline constexpr size_t kPacketBytes = size_t(48) << 20;

// ---- seeks ----------------------------------------------------------------------------
// Frames decoded after a seek before a key frame is taken on trust.
inline constexpr int kKeyPatience = 300;
// An open GOP's leading pictures (before its key frame's time) refer to the GOP before the
// seek: among this many pictures after the key frame they are dropped.
inline constexpr int kLeadingPictures = 16;
// A seek that lands after its target starts again this many times from further back
// (kSeekBackUs times 2, 4 ... 64: 1, 2, 4 ... 32 s, or a GOP and a picture when that is
// more), and then from the top of the recording.
inline constexpr int kSeekRetries = 6;
inline constexpr int64_t kSeekBackUs = 500'000;
// GOPs up to this long are decoded again quickly enough to skip pictures on a seek.
inline constexpr int64_t kShortGopUs = 1'000'000;

// ---- the history prepared while paused ------------------------------------------------
// Only on GOPs up to this long: a cancelled preparation leaves the decoder that far to go.
inline constexpr int64_t kPrepareGopUs = 12'000'000;
// On containers that seek inexactly it starts this many times from further back.
inline constexpr int kPrepareRetries = 3;

} // namespace vimbra::engine
