#include "Deinterlacer.h"

#include "Trace.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <cstdio>

namespace vimbra::engine {

namespace {

// The same picture: its buffer, held by a reference, cannot have been reused.
bool same(const FramePtr& held, const AVFrame* f) {
    return held && f && held->data[0] == f->data[0] && held->width == f->width &&
           held->height == f->height;
}

} // namespace

Deinterlacer::~Deinterlacer() {
    reset();
}

void Deinterlacer::reset() {
    avfilter_graph_free(&m_graph);
    m_source = m_sink = nullptr;
    m_fed[0].reset();
    m_fed[1].reset();
}

void Deinterlacer::release() {
    if (!m_graph && !m_out && !m_fed[1])
        return;
    reset();
    m_out.reset();
    for (FramePtr& f : m_made)
        f.reset();
    m_format = -1;
}

bool Deinterlacer::interlaced(const AVFrame* picture) {
    return picture && picture->interlaced_frame;
}

bool Deinterlacer::rebuild(const AVFrame* like) {
    reset();
    m_graph = avfilter_graph_alloc();
    if (!m_graph)
        return false;
    // Two slices: the filter's cost per picture stays low on a busy machine, and the total
    // CPU is the same however it is cut.
    m_graph->nb_threads = 2;
    char args[160];
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/25:pixel_aspect=1/1",
                  like->width, like->height, like->format);
    AVFilterContext* bwdif = nullptr;
    if (avfilter_graph_create_filter(&m_source, avfilter_get_by_name("buffer"), "in", args, nullptr,
                                     m_graph) < 0 ||
        avfilter_graph_create_filter(&bwdif, avfilter_get_by_name("bwdif"), "bwdif",
                                     "mode=send_frame:parity=auto:deint=all", nullptr,
                                     m_graph) < 0 ||
        avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("buffersink"), "out", nullptr,
                                     nullptr, m_graph) < 0 ||
        avfilter_link(m_source, 0, bwdif, 0) < 0 || avfilter_link(bwdif, 0, m_sink, 0) < 0 ||
        avfilter_graph_config(m_graph, nullptr) < 0) {
        trace("deinterlacing: bwdif cannot be set up for %dx%d, format %d", like->width,
              like->height, like->format);
        reset();
        m_format = -2; // not again for this size and format
        m_width = like->width;
        m_height = like->height;
        return false;
    }
    m_width = like->width;
    m_height = like->height;
    m_format = like->format;
    return true;
}

bool Deinterlacer::feed(const AVFrame* f) {
    FramePtr ref = cloneFrame(f);
    if (!ref)
        return false;
    ref->pts = m_pts++;
    m_fed[0] = std::move(m_fed[1]);
    m_fed[1] = cloneFrame(f);
    return av_buffersrc_add_frame_flags(m_source, ref.get(), AV_BUFFERSRC_FLAG_KEEP_REF) >= 0;
}

bool Deinterlacer::receive(FramePtr& out) {
    out.reset(av_frame_alloc());
    return out && av_buffersink_get_frame(m_sink, out.get()) >= 0;
}

const AVFrame* Deinterlacer::filter(const AVFrame* prev, const AVFrame* cur, const AVFrame* next) {
    if (!cur || cur->width <= 0 || cur->height <= 0)
        return nullptr;
    if (!prev)
        prev = cur;
    if (!next)
        next = cur;
    if (m_out && same(m_made[0], prev) && same(m_made[1], cur) && same(m_made[2], next))
        return m_out.get();
    m_out.reset();
    const bool sameKind = cur->width == m_width && cur->height == m_height;
    if (sameKind && m_format == -2)
        return nullptr;
    FramePtr got;
    if (m_graph && sameKind && cur->format == m_format && same(m_fed[0], prev) &&
        same(m_fed[1], cur)) {
        // Following on: the filter holds prev and cur, and gives cur once next is in.
        if (!feed(next) || !receive(got))
            got.reset();
    } else if (!rebuild(cur)) {
        return nullptr;
    } else if (prev == cur) {
        // Without a picture before, the filter takes cur for it.
        if (!feed(cur) || !feed(next) || !receive(got))
            got.reset();
    } else {
        // prev's own result (filtered with prev standing in before it) is not wanted.
        FramePtr first;
        if (!feed(prev) || !feed(cur) || !receive(first) || !feed(next) || !receive(got))
            got.reset();
    }
    if (!got) {
        reset();
        return nullptr;
    }
    m_made[0] = cloneFrame(prev);
    m_made[1] = cloneFrame(cur);
    m_made[2] = cloneFrame(next);
    // The decoder's own description of the picture, but no longer interlaced.
    got->colorspace = cur->colorspace;
    got->color_range = cur->color_range;
    got->interlaced_frame = 0;
    m_out = std::move(got);
    return m_out.get();
}

} // namespace vimbra::engine
