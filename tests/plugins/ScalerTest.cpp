// Scaling for the window: libyuv where it covers the picture's format, libswscale for the
// rest. The two must show the same picture (colours and the burned-in frame number) for
// every format, colour space, range and size, shrinking by two or more (a box filter) or
// less, growing, and at odd sizes.
#include "Av.h"
#include "Picture.h"
#include "framecode.h"

#include <gtest/gtest.h>
extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <cstdlib>
#include <cstring>

using vimbra::engine::Crop;
using vimbra::engine::FramePtr;
using vimbra::engine::Scaler;
using vimbra::engine::VideoAdjust;

namespace {

// A picture with colour ramps across it and frame 4242's code, in the given format.
FramePtr picture(AVPixelFormat format, AVColorSpace space, AVColorRange range, int w, int h) {
    // The picture is always drawn in 4:2:0 first, because the ramps and framecode::draw need three
    // separate planes, which NV12 does not have. The conversion at the end then gives every format
    // the same content.
    FramePtr src(av_frame_alloc());
    src->format = AV_PIX_FMT_YUV420P;
    src->width = w;
    src->height = h;
    // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which a function with a
    // result cannot do.
    EXPECT_EQ(av_frame_get_buffer(src.get(), 0), 0);
    // Luma rises from 16 at the left edge to 234 at the right: with w = 720 the last column is 16
    // + 719 * 219 / 720 = 234.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            src->data[0][y * src->linesize[0] + x] = uint8_t(16 + (x * 219) / w);
    // Chroma sizes round up, so an odd picture keeps its last column and row: 353x289 has 177x145
    // chroma samples.
    for (int y = 0; y < (h + 1) / 2; ++y)
        for (int x = 0; x < (w + 1) / 2; ++x) {
            // One chroma plane changes down the picture and the other across it, so swapped planes
            // or a wrong matrix change the colours. With h = 576 the last of 288 rows is 16 + 287
            // * 448 / 576 = 239.
            src->data[1][y * src->linesize[1] + x] = uint8_t(16 + (y * 448) / h);
            src->data[2][y * src->linesize[2] + x] = uint8_t(240 - (x * 448) / w);
        }
    framecode::draw({src->data[0], src->data[1], src->data[2], src->linesize[0], src->linesize[1],
                     src->linesize[2], w, h},
                    4242, 25, 1);
    FramePtr out(av_frame_alloc());
    out->format = format;
    out->width = w;
    out->height = h;
    EXPECT_EQ(av_frame_get_buffer(out.get(), 0), 0);
    // Only the layout changes here: the samples stay as they are.
    SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_YUV420P, w, h, format, SWS_POINT, nullptr,
                                     nullptr, nullptr);
    sws_scale(sws, src->data, src->linesize, 0, h, out->data, out->linesize);
    sws_freeContext(sws);
    // Set after the conversion, which is handed only planes and strides: the tags say how the
    // samples are to be read and do not change them.
    out->colorspace = space;
    out->color_range = range;
    return out;
}

// One conversion to compare. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct Case {
    const char* name;
    AVPixelFormat format;
    AVColorSpace space;
    AVColorRange range;
    int srcW, srcH, dstW, dstH;
};

// GoogleTest finds this by argument lookup; without it a failing case would be printed as raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class ScalerTest : public ::testing::TestWithParam<Case> {};

TEST_P(ScalerTest, LibyuvShowsWhatLibswscaleShows) {
    const Case& c = GetParam();
    FramePtr f = picture(c.format, c.space, c.range, c.srcW, c.srcH);
    std::vector<uint8_t> fast, peer;
    // The default scaler chooses its own path, while true keeps the second one to libswscale, the
    // reference here.
    Scaler yuv, sws(true);
    ASSERT_TRUE(yuv.scale(f.get(), Crop{}, VideoAdjust{}, c.dstW, c.dstH, fast));
    ASSERT_TRUE(sws.scale(f.get(), Crop{}, VideoAdjust{}, c.dstW, c.dstH, peer));
    const size_t n = size_t(c.dstW) * size_t(c.dstH) * 4;
    ASSERT_GE(fast.size(), n);
    int64_t diff = 0;
    // Every fourth byte is skipped, as it holds no colour in BGRA. For 360x288, n is 414720 and
    // the mean is taken over 311040 bytes.
    for (size_t i = 0; i < n; ++i)
        if (i % 4 != 3)
            diff += std::abs(int(fast[i]) - int(peer[i]));
    double mean = double(diff) / double(n / 4 * 3);
    // The two differ by rounding and filters by about 1 to 2.6 on average; a wrong matrix or
    // range is 4.5 and more.
    EXPECT_LT(mean, 3.5) << "not the same colours";
    // Comparing the two with each other cannot show an error they share, such as both being upside
    // down; the frame number is known beforehand and can.
    for (const auto* px : {&fast, &peer})
        EXPECT_EQ(framecode::read(
                      {px->data(), c.dstW, c.dstH, c.dstW * 4, framecode::PixelFormat::Bgra32}),
                  4242);
}

// Mean difference per colour byte over the first n bytes. Both buffers must hold at least n, and n
// must be a whole, non-zero number of 4-byte pixels.
double meanDiff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t n) {
    int64_t diff = 0;
    for (size_t i = 0; i < n; ++i)
        if (i % 4 != 3)
            diff += std::abs(int(a[i]) - int(b[i]));
    return double(diff) / double(n / 4 * 3);
}

// Adjusted pictures of every format take the lookup tables (formats libyuv lacks made 4:2:0
// first, the libswscale-only scaler too) and show what the 4:2:0 picture shows adjusted;
// the decoder's frame is never written, also when nothing is scaled.
TEST(ScalerAdjustTest, EveryFormatShowsThe420PictureAdjusted) {
    const VideoAdjust adjust{25, 30, 40, -20};
    struct Size {
        int w, h;
    };
    // The first size halves the source, the second equals it.
    for (Size size : {Size{360, 288}, Size{720, 576}}) {
        SCOPED_TRACE(size.w);
        const size_t n = size_t(size.w) * size_t(size.h) * 4;
        FramePtr base = picture(AV_PIX_FMT_YUV420P, AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG, 720, 576);
        std::vector<uint8_t> want, plain;
        ASSERT_TRUE(Scaler().scale(base.get(), Crop{}, adjust, size.w, size.h, want));
        ASSERT_TRUE(Scaler().scale(base.get(), Crop{}, VideoAdjust{}, size.w, size.h, plain));
        // Guards the comparisons below: if the adjustment were ignored everywhere, they would
        // still agree.
        EXPECT_GT(meanDiff(want, plain, n), 10) << "not adjusted";
        for (AVPixelFormat format : {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV444P, AV_PIX_FMT_YUV420P10LE,
                                     AV_PIX_FMT_YUV422P, AV_PIX_FMT_NV12}) {
            SCOPED_TRACE(av_get_pix_fmt_name(format));
            FramePtr f = picture(format, AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG, 720, 576);
            FramePtr before = vimbra::engine::cloneFrame(f.get());
            // This must come before any scaling. If the clone shares its buffers with f, a write
            // to f would show in both, and the comparison at the end could never fail.
            ASSERT_EQ(av_frame_make_writable(before.get()), 0); // a copy of the planes
            // Both scalers work on the same f, so the single comparison after the loop covers them
            // both.
            for (bool swscaleOnly : {false, true}) {
                std::vector<uint8_t> got;
                ASSERT_TRUE(
                    Scaler(swscaleOnly).scale(f.get(), Crop{}, adjust, size.w, size.h, got));
                ASSERT_GE(got.size(), n);
                EXPECT_LT(meanDiff(got, want, n), 1.5) << "swscaleOnly " << swscaleOnly;
            }
            // Shifting the negated height rounds up: 576 rows give 288 with a shift of 1 and stay
            // 576 with a shift of 0, as in 4:2:2 and 4:4:4.
            const int chromaRows = -((-f->height) >> av_pix_fmt_desc_get(format)->log2_chroma_h);
            // Stops at the first missing plane, so NV12 is compared over two and the planar
            // formats over three. Rows are compared one by one over their used bytes (1440 for
            // 10-bit luma at width 720), since the padding after them may differ.
            for (int p = 0; p < 4 && f->data[p]; ++p)
                for (int y = 0; y < (p ? chromaRows : f->height); ++y)
                    ASSERT_EQ(std::memcmp(f->data[p] + y * f->linesize[p],
                                          before->data[p] + y * before->linesize[p],
                                          size_t(av_image_get_linesize(format, f->width, p))),
                              0)
                        << "plane " << p << " row " << y;
        }
    }
}

// The odd sizes shrink by just under two (353 / 177 is about 1.99), close to where the filter
// changes.
INSTANTIATE_TEST_SUITE_P(
    Formats, ScalerTest,
    ::testing::Values(Case{"i420_shrink_by_2", AV_PIX_FMT_YUV420P, AVCOL_SPC_BT470BG,
                           AVCOL_RANGE_MPEG, 720, 576, 360, 288},
                      Case{"i420_shrink_less", AV_PIX_FMT_YUV420P, AVCOL_SPC_UNSPECIFIED,
                           AVCOL_RANGE_MPEG, 704, 576, 500, 400},
                      Case{"i420_grow", AV_PIX_FMT_YUV420P, AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG,
                           352, 288, 1000, 700},
                      Case{"i420_same_size", AV_PIX_FMT_YUV420P, AVCOL_SPC_BT470BG,
                           AVCOL_RANGE_MPEG, 352, 288, 352, 288},
                      Case{"i420_bt709_shrink_by_3", AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709,
                           AVCOL_RANGE_MPEG, 1920, 1080, 640, 360},
                      Case{"i420_odd_sizes", AV_PIX_FMT_YUV420P, AVCOL_SPC_BT470BG,
                           AVCOL_RANGE_MPEG, 353, 289, 177, 145},
                      Case{"j420_full_range", AV_PIX_FMT_YUVJ420P, AVCOL_SPC_BT470BG,
                           AVCOL_RANGE_JPEG, 720, 576, 360, 288},
                      Case{"i422_shrink_less", AV_PIX_FMT_YUV422P, AVCOL_SPC_BT470BG,
                           AVCOL_RANGE_MPEG, 720, 576, 640, 480},
                      Case{"i422_bt709_shrink_by_2", AV_PIX_FMT_YUV422P, AVCOL_SPC_BT709,
                           AVCOL_RANGE_MPEG, 1920, 1080, 960, 540},
                      Case{"nv12_shrink_by_2", AV_PIX_FMT_NV12, AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG,
                           1280, 720, 640, 360},
                      Case{"nv12_grow_bt709", AV_PIX_FMT_NV12, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG,
                           640, 360, 1280, 720}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
