// Arithmetic on media times. A recording may carry any int64 as a time (a damaged or
// crafted file), so a sum or difference of two times may not fit: it is taken as the
// nearest time that does. INT64_MIN is FFmpeg's "no time" (AV_NOPTS_VALUE), so no result
// is ever that.
#pragma once

#include <cstdint>

namespace vimbra::engine {

inline constexpr int64_t kMinTimeUs = INT64_MIN + 1;
inline constexpr int64_t kMaxTimeUs = INT64_MAX;

inline int64_t addTime(int64_t a, int64_t b) {
    int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? kMaxTimeUs : kMinTimeUs;
    return r == INT64_MIN ? kMinTimeUs : r;
}

inline int64_t subTime(int64_t a, int64_t b) {
    int64_t r = 0;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? kMaxTimeUs : kMinTimeUs;
    return r == INT64_MIN ? kMinTimeUs : r;
}

} // namespace vimbra::engine
