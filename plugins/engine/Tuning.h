// The engine's tuning constants.
#pragma once

#include "Av.h"

#include <cstddef>
#include <cstdint>

namespace vimbra::engine {

inline constexpr int64_t kNoPts = AV_NOPTS_VALUE;
// Timestamps that leap ahead by more than this are a discontinuity, not a wait.
inline constexpr int64_t kJumpUs = 2'000'000;
// Pictures this far behind the clock cannot be caught up with: the clock waits instead.
inline constexpr int64_t kBehindUs = 1'000'000;
// Frames decoded after a seek before a key frame is taken on trust.
inline constexpr int kKeyPatience = 300;
// A seek that lands after its target starts again this many times from further back
// (1, 2, 4 ... 32 s), and then from the top of the recording.
inline constexpr int kSeekRetries = 6;
inline constexpr int kMaxSpeedStep = 4;
inline constexpr size_t kFrameQueue = 8;
// GOPs up to this long are decoded again quickly enough to skip pictures on a seek.
inline constexpr int64_t kShortGopUs = 1'000'000;
// The longest the presentation thread sleeps at once: it looks again after that, so no
// time however far off (a crafted one) turns into a wait that does not end.
inline constexpr int64_t kMaxSleepUs = 1'000'000;
// Faster than normal speed the screen gets at most one picture per display interval (a
// 60 Hz screen shows no more): the others are timed and kept, but neither scaled nor drawn.
inline constexpr int64_t kDisplayIntervalUs = 16'667;
// The history is prepared in the background only on GOPs up to this long.
inline constexpr int64_t kPrepareGopUs = 12'000'000;
// A frame period given by a container beyond this is taken as damaged.
inline constexpr int64_t kMaxFramePeriodUs = 10'000'000;

} // namespace vimbra::engine
