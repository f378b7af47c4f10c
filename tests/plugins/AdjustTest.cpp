// Picture adjustments through DLL_SetVideoPara on both containers, the window at the
// recording's own size so that it shows the decoder's picture converted: each setting
// against its definition applied to the decoder's YUV, neutral settings giving back the
// plain picture exactly, the specified block beside the one with gamma, and the captured
// frame unadjusted.
#include "Av.h"
#include "DecoderBlocks.h"
#include "HostDriver.h"
#include "PluginTestSupport.h"

#include <gtest/gtest.h>
#include <libyuv/convert_argb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace plugintest;
using vimbra::engine::CodecPtr;
using vimbra::engine::FramePtr;
using vimbra::engine::PacketPtr;
using vimbra::engine::StreamKind;

namespace {

// One set of picture settings, where 0 is neutral for each field. The tests use values from -100
// to 100, and a gamma of 101 must be refused.
struct Para {
    int brightness, contrast, saturation, gamma;
};

// GoogleTest finds this by argument-dependent lookup, so PrintToString in the trace names the
// failing settings instead of dumping bytes.
void PrintTo(const Para& p, std::ostream* os) {
    *os << "b " << p.brightness << " c " << p.contrast << " s " << p.saturation << " g " << p.gamma;
}

// The recording's first picture as its decoder gives it.
FramePtr firstPicture(const Sample& s) {
    int error = 0;
    auto source = openSource(s, s.path, error);
    if (!source)
        return {};
    const AVCodecParameters* par = source->videoParameters();
    CodecPtr ctx(avcodec_alloc_context3(avcodec_find_decoder(par->codec_id)));
    // A codec without a decoder also ends here, since avcodec_open2 fails when neither the context
    // nor the call gives it one.
    if (!ctx || avcodec_parameters_to_context(ctx.get(), par) < 0 ||
        avcodec_open2(ctx.get(), nullptr, nullptr) < 0)
        return {};
    PacketPtr pkt(av_packet_alloc());
    FramePtr f(av_frame_alloc());
    StreamKind kind;
    // One packet may not yield a picture yet, so packets are fed until the first one comes out.
    // Packets of other streams and ones the decoder refuses are passed over.
    while (source->read(*pkt, kind)) {
        if (kind == StreamKind::Video && avcodec_send_packet(ctx.get(), pkt.get()) >= 0 &&
            avcodec_receive_frame(ctx.get(), f.get()) == 0)
            return f;
        av_packet_unref(pkt.get());
    }
    // The packets ran out before any picture came. A null packet starts draining, which brings out
    // a picture the decoder was still holding back.
    avcodec_send_packet(ctx.get(), nullptr);
    return avcodec_receive_frame(ctx.get(), f.get()) == 0 ? std::move(f) : FramePtr{};
}

// Rounds to the nearest integer, then limits to a byte: 253.4 gives 253 and 416 gives 255. Each
// stage of the reference rounds here, so rounding errors carry into the next stage just as the
// definition has it.
int stepped(double v) {
    return std::clamp(int(std::lround(v)), 0, 255);
}

// The definitions, step by step on the decoder's 8-bit 4:2:0 planes, then the conversion the
// window's pixels take for the recording's colours.
std::vector<uint8_t> reference(const AVFrame* f, const Para& p) {
    auto luma = [&](int y) {
        // Contrast scales the distance from 128 and doubles it every 50 steps. With contrast 25
        // and brightness -30, a luma of 100 becomes 128 - 28 * 1.414 = 88, then 58.
        int y1 = stepped(128 + (y - 128) * std::pow(2.0, p.contrast / 50.0));
        int y2 = std::clamp(y1 + p.brightness, 0, 255);
        // Gamma leaves black and anything below it alone. Below 16 the base would be negative, and
        // pow with a fractional exponent would give NaN.
        if (y2 <= 16)
            return y2;
        // Gamma 50 gives the exponent 0.5, so a luma of 71 becomes 16 + 219 * sqrt(55 / 219),
        // which rounds to 126. Positive gamma brightens the middle tones and keeps 16 and 235
        // where they are.
        return stepped(16 + 219 * std::pow((y2 - 16) / 219.0, std::pow(2.0, -p.gamma / 50.0)));
    };
    auto chroma = [&](int c) {
        // 128 is colourless and stays put. Saturation -100 quarters the distance from it, so 200
        // becomes 146.
        return stepped(128 + (c - 128) * std::pow(2.0, p.saturation / 50.0));
    };
    // Chroma sizes round up, so an odd last column or row keeps its sample: a width of 5 has 3
    // chroma columns.
    int w = f->width, h = f->height, cw = (w + 1) / 2, ch = (h + 1) / 2;
    std::vector<uint8_t> y(size_t(w) * h), u(size_t(cw) * ch), v(size_t(cw) * ch);
    // Rows are read at the frame's linesize, which may be wider than the picture, and written
    // tightly packed, so the strides given to libyuv below are just w and cw.
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x)
            y[size_t(r) * w + x] = uint8_t(luma(f->data[0][r * f->linesize[0] + x]));
    for (int r = 0; r < ch; ++r)
        for (int x = 0; x < cw; ++x) {
            u[size_t(r) * cw + x] = uint8_t(chroma(f->data[1][r * f->linesize[1] + x]));
            v[size_t(r) * cw + x] = uint8_t(chroma(f->data[2][r * f->linesize[2] + x]));
        }
    // Only a range marked as JPEG counts as full, and only BT.709 gets its own matrix. Unspecified
    // values therefore fall to limited range and BT.601.
    bool full = f->color_range == AVCOL_RANGE_JPEG;
    const libyuv::YuvConstants* colours =
        f->colorspace == AVCOL_SPC_BT709
            ? (full ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants)
            : (full ? &libyuv::kYuvJPEGConstants : &libyuv::kYuvI601Constants);
    std::vector<uint8_t> out(size_t(w) * h * 4);
    libyuv::I420ToARGBMatrix(y.data(), w, u.data(), cw, v.data(), cw, out.data(), w * 4, colours, w,
                             h);
    return out;
}

// Colour bytes (not alpha) that differ.
int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // Pictures of different sizes give -1, so a comparison with 0 fails rather than reading past
    // the shorter one.
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += i % 4 != 3 && a[i] != b[i];
    return n;
}

class AdjustTest : public ::testing::TestWithParam<Sample>, protected HostDriver {
protected:
    AdjustTest()
        : HostDriver([this](const std::string& path, int& error) {
              return openSource(GetParam(), path, error);
          }) {
        // Set before SetUp opens the recording, so that the first draw is already unscaled. A
        // scaled picture could not match the reference byte for byte.
        screen->targetWidth = GetParam().width;
        screen->targetHeight = GetParam().height;
    }
    void SetUp() override {
        decoded = firstPicture(GetParam());
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->format, AV_PIX_FMT_YUV420P);
        ASSERT_EQ(open(GetParam().path), DECODER_OK);
    }
    // Returns a copy made while the lock is held, so a later draw cannot change the pixels being
    // compared.
    std::vector<uint8_t> shown() {
        std::lock_guard lock(screen->mutex);
        return screen->pixels;
    }
    // Sets and waits for the picture drawn with it.
    int32_t set(void* block) {
        // Counted before the call, because the redraw may be finished by the time the call
        // returns.
        int draws = screen->drawCount();
        int32_t r = host.DLL_SetVideoPara(block);
        PauseBlock pause{tag, {1, {}}};
        host.Pause(&pause); // behind the redraw
        // A refused setting is not waited for. The result of the wait is not checked here: if no
        // draw comes, the old pixels stay and the caller's comparison shows it.
        if (r == DECODER_OK)
            screen->waitFor([draws](Screen& s) { return s.draws > draws; }, 5000);
        return r;
    }
    std::vector<uint8_t> capture(const TempDir& dir, const char* name) {
        CaptureBitmapBlock cap{};
        std::snprintf(cap.szPath, sizeof cap.szPath, "%s", dir.file(name).c_str());
        // EXPECT rather than ASSERT, since GoogleTest's fatal assertions cannot be used in a
        // function that returns a value.
        EXPECT_EQ(host.CaptureBitmap(&cap), DECODER_OK);
        return readFile(dir.file(name));
    }

    FramePtr decoded;
};

TEST_P(AdjustTest, EachSettingShowsItsDefinitionOnTheDecodersPicture) {
    ASSERT_EQ(screen->frame(), 0);
    std::vector<uint8_t> plain = shown();
    // Zero settings make every stage of the reference an identity, so this checks the colour
    // conversion alone before any adjustment is judged.
    EXPECT_EQ(differing(plain, reference(decoded.get(), {})), 0);

    // Single settings come first, then mixtures that would expose stages applied in the wrong
    // order, then all four at both ends, where the clamping counts.
    const Para cases[] = {
        {60, 0, 0, 0},      {-45, 0, 0, 0},     {0, 40, 0, 0},        {0, -70, 0, 0},
        {0, 0, 80, 0},      {0, 0, -100, 0},    {0, 0, 0, 50},        {0, 0, 0, -100},
        {-30, 25, -40, 70}, {20, -15, 35, -60}, {100, 100, 100, 100}, {-100, -100, -100, -100},
    };
    for (const Para& p : cases) {
        SCOPED_TRACE(::testing::PrintToString(p));
        VideoParaGammaBlock vp{
            {0, DECODER_VIDEO_PARA_GAMMA}, p.brightness, p.contrast, p.saturation, 0, p.gamma};
        ASSERT_EQ(set(&vp), DECODER_OK);
        EXPECT_EQ(differing(shown(), reference(decoded.get(), p)), 0);
        // Filled with 1, a value no case uses, so a field the call leaves unwritten is noticed.
        VideoParaGammaBlock got{{0, DECODER_VIDEO_PARA_GAMMA}, 1, 1, 1, 1, 1};
        EXPECT_EQ(host.DLL_GetVideoPara(&got), DECODER_OK);
        EXPECT_EQ(got.iBrightness, p.brightness);
        EXPECT_EQ(got.iContrast, p.contrast);
        EXPECT_EQ(got.iSaturation, p.saturation);
        EXPECT_EQ(got.iHue, 0);
        EXPECT_EQ(got.iGamma, p.gamma);
    }

    // A gamma out of range changes nothing; the specified block sets gamma back to neutral
    // and reads and writes nothing past its hue.
    VideoParaGammaBlock bad{{0, DECODER_VIDEO_PARA_GAMMA}, 0, 0, 0, 0, 101};
    EXPECT_EQ(host.DLL_SetVideoPara(&bad), DECODER_ERR_PARAM);
    VideoParaGammaBlock withGamma{{0, DECODER_VIDEO_PARA_GAMMA}, 0, 0, 0, 0, 80};
    ASSERT_EQ(set(&withGamma), DECODER_OK);
    // The larger struct under the plain tag puts a 77 just past the hue. Were it taken as gamma,
    // the picture would differ from brightness 30 alone.
    VideoParaGammaBlock specified{tag, 30, 0, 0, 0, 77};
    ASSERT_EQ(set(&specified), DECODER_OK);
    EXPECT_EQ(differing(shown(), reference(decoded.get(), {30, 0, 0, 0})), 0);
    specified = VideoParaGammaBlock{tag, 0, 0, 0, 0, 55};
    EXPECT_EQ(host.DLL_GetVideoPara(&specified), DECODER_OK);
    EXPECT_EQ(specified.iBrightness, 30);
    EXPECT_EQ(specified.iGamma, 55);
    // The 9 must be overwritten, and by 0 rather than the 80 set earlier.
    VideoParaGammaBlock got{{0, DECODER_VIDEO_PARA_GAMMA}, 0, 0, 0, 0, 9};
    EXPECT_EQ(host.DLL_GetVideoPara(&got), DECODER_OK);
    EXPECT_EQ(got.iGamma, 0);

    // Neutral again: the very pixels of before.
    VideoParaBlock neutral{tag, 0, 0, 0, 0};
    ASSERT_EQ(set(&neutral), DECODER_OK);
    EXPECT_EQ(differing(shown(), plain), 0);
}

TEST_P(AdjustTest, TheCapturedFrameAndTheNextPicturesStayTheRecordings) {
    TempDir dir;
    std::vector<uint8_t> plainBmp = capture(dir, "plain.bmp");
    // Two empty files would compare equal, so the later comparisons mean something only if this
    // one has content.
    ASSERT_FALSE(plainBmp.empty());
    VideoParaGammaBlock vp{{0, DECODER_VIDEO_PARA_GAMMA}, 70, 50, 90, 0, 60};
    ASSERT_EQ(set(&vp), DECODER_OK);
    EXPECT_EQ(capture(dir, "adjusted.bmp"), plainBmp);
    // The cache's pictures are the decoder's too: stepping on and back shows the first one
    // adjusted once, and unadjusted after neutral settings.
    EXPECT_EQ(host.StepForward(&tag), DECODER_OK);
    EXPECT_EQ(host.StepBack(&tag), DECODER_OK);
    EXPECT_EQ(screen->frame(), 0);
    // No setting was sent since the steps, so this picture was drawn by the step itself with the
    // settings still in force.
    EXPECT_EQ(differing(shown(), reference(decoded.get(), {70, 50, 90, 60})), 0);
    VideoParaBlock neutral{tag, 0, 0, 0, 0};
    ASSERT_EQ(set(&neutral), DECODER_OK);
    EXPECT_EQ(differing(shown(), reference(decoded.get(), {})), 0);
    EXPECT_EQ(capture(dir, "again.bmp"), plainBmp);
}

INSTANTIATE_TEST_SUITE_P(Formats, AdjustTest, ::testing::Values(mpgSample(), zlkSample()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
