// Deinterlacing at presentation for the presentation thread: FFmpeg's bwdif (libavfilter),
// one picture out per frame, top field first or not from the decoder's flags. The picture
// is filtered from the picture before it and the one after, as the step-back cache holds
// them; the decoder's frames (the cache, the capture, the readout) stay as decoded.
//
// The filter is fed in order while the pictures follow on (playback, steps forward), one
// filtering per picture; after any other move it starts again from the three pictures.
// The last result is kept, so a paused picture's redraws filter nothing.
#pragma once

#include "Av.h"

struct AVFilterGraph;
struct AVFilterContext;

namespace vimbra::engine {

class Deinterlacer {
public:
    Deinterlacer() = default;
    ~Deinterlacer();
    Deinterlacer(const Deinterlacer&) = delete;
    Deinterlacer& operator=(const Deinterlacer&) = delete;

    // Whether the decoder flagged the picture interlaced (field or frame coded).
    static bool interlaced(const AVFrame* picture);
    // cur deinterlaced from prev and next (either null where the cache holds none: cur
    // stands in); null when it cannot be filtered, and cur is shown as decoded.
    const AVFrame* filter(const AVFrame* prev, const AVFrame* cur, const AVFrame* next);
    // Lets the filter and the pictures it holds go (nothing is being deinterlaced).
    void release();

private:
    bool rebuild(const AVFrame* like);
    bool feed(const AVFrame* f);
    bool receive(FramePtr& out);
    void reset();

    AVFilterGraph* m_graph = nullptr;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    int m_width = 0, m_height = 0, m_format = -1;
    int64_t m_pts = 0;
    // The last two pictures fed (references, so that their buffers are not reused while they
    // identify them), and the last result with the three it was made of.
    FramePtr m_fed[2];
    FramePtr m_made[3];
    FramePtr m_out;
};

} // namespace vimbra::engine
