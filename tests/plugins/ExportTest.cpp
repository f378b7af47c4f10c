// The exports of the real libraries: a picture as PNG (DLL_ExportPicture) against the BMP of
// CaptureBitmap and the window's own pixels, and a span without re-encoding (DLL_ExportClip,
// the code `zlk cut` runs) judged by the decoded pictures' MD5s (ffmpeg's framemd5 for the
// program streams, `zlk framemd5` for zlk), the export's clock and the export played again.
#include "Av.h"
#include "AvSource.h"
#include "DecoderOptional.h"
#include "HostDriver.h"
#include "PluginTestSupport.h"
#include "ZlkSource.h"
#include "zlk.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace plugintest;
namespace fs = std::filesystem;

namespace {

std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return out;
    std::array<char, 65536> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    ::pclose(p);
    return out;
}

struct Md5 {
    int64_t pts;
    std::string hash;
};

// The pictures' lines of a framemd5 listing, in output order.
std::vector<Md5> framemd5(const std::string& path, bool zlk) {
    const std::string cmd = zlk ? std::string("'") + VIMBRA_ZLK_TOOL + "' framemd5 '" + path + "'"
                                : "ffmpeg -v quiet -i '" + path + "' -an -f framemd5 -";
    std::vector<Md5> out;
    size_t at = 0;
    const std::string text = run(cmd);
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        long long dts = 0, pts = 0;
        char hash[40] = {};
        if (std::sscanf(line.c_str(), "%*d, %lld, %lld, %*d, %*d, %39s", &dts, &pts, hash) == 3)
            out.push_back({pts, hash});
    }
    return out;
}

// A decoder library loaded by path, as the program loads it.
struct RealLibrary {
    explicit RealLibrary(bool zlk) {
        handle = dlopen((std::string(VIMBRA_BIN) + (zlk ? "/zelkor.so" : "/Tarnwell.so")).c_str(),
                        RTLD_NOW | RTLD_LOCAL);
        if (handle)
            exportClip = reinterpret_cast<int32_t (*)(void*)>(dlsym(handle, "DLL_ExportClip"));
    }
    ~RealLibrary() {
        if (handle)
            dlclose(handle);
    }
    void* handle = nullptr;
    int32_t (*exportClip)(void*) = nullptr;
};

struct Clip {
    ClipExportBlock block{};
    std::vector<int> progress;
    int cancelAt = -1;
    static int32_t onProgress(void* self, int32_t permille) {
        auto* c = static_cast<Clip*>(self);
        c->progress.push_back(permille);
        return c->cancelAt >= 0 && permille >= c->cancelAt;
    }
    int32_t run(RealLibrary& lib, const std::string& source, const std::string& target,
                int64_t inMs, int64_t outMs) {
        block = ClipExportBlock{};
        block.tag = DecoderTag{0, 1};
        block.pszSource = source.c_str();
        block.pszTarget = target.c_str();
        block.iInMs = inMs;
        block.iOutMs = outMs;
        block.pfnProgress = &Clip::onProgress;
        block.pContext = this;
        return lib.exportClip(&block);
    }
};

std::unique_ptr<vimbra::engine::Source> opener(bool zlk, const std::string& path, int& error) {
    return zlk ? vimbra::zelkor::openZlkSource(path, error)
               : vimbra::tarnwell::openAvSource(path, error);
}

struct SpanCase {
    const char* name;
    const char* source;
    bool zlk;
    int64_t periodUs; // the sample's picture period
    int64_t inMs, outMs;
};

void PrintTo(const SpanCase& c, std::ostream* os) {
    *os << c.name;
}

class ClipSpanTest : public ::testing::TestWithParam<SpanCase> {};

// Every picture from the in point through the out point decodes to the same bytes in the
// export; the export starts at the key frame (or GOP) the in point needs, keeps the recording
// clock, and plays again in the library.
TEST_P(ClipSpanTest, ExportHoldsTheSpansPicturesBitForBit) {
    const SpanCase& c = GetParam();
    TempDir dir;
    const std::string target = dir.file(c.zlk ? "clip.zlk.part" : "clip.mpg.part");
    const auto sourceBefore = readFile(c.source);
    struct stat before {};
    ASSERT_EQ(::stat(c.source, &before), 0);

    RealLibrary lib(c.zlk);
    ASSERT_NE(lib.exportClip, nullptr);
    Clip clip;
    ASSERT_EQ(clip.run(lib, c.source, target, c.inMs, c.outMs), DECODER_OK);
    const ClipExportBlock& b = clip.block;
    EXPECT_EQ(b.fFlags, 0);
    EXPECT_EQ(b.nBytes, int64_t(fs::file_size(target)));
    ASSERT_FALSE(clip.progress.empty());
    EXPECT_EQ(clip.progress.back(), 1000);
    // The first exported picture lies at or before the in point, within a GOP of it; the
    // last is the picture shown at the out point.
    EXPECT_LE(b.iFirstMs, c.inMs);
    EXPECT_GT(b.iFirstMs, c.inMs - 2100);
    EXPECT_LE(b.iLastMs, c.outMs);
    EXPECT_GT(b.iLastMs * 1000, c.outMs * 1000 - c.periodUs);

    const std::vector<Md5> src = framemd5(c.source, c.zlk), out = framemd5(target, c.zlk);
    ASSERT_FALSE(src.empty());
    ASSERT_FALSE(out.empty());
    // The source's pictures of the span, by their position as the library shows it.
    const int64_t originPts = src.front().pts;
    std::vector<Md5> span;
    for (const Md5& m : src) {
        const int64_t ms = c.zlk ? (m.pts - originPts) / 1000 : m.pts * c.periodUs / 1000;
        if (ms > c.inMs - c.periodUs / 1000 && ms <= c.outMs)
            span.push_back(m);
    }
    ASSERT_GE(span.size(), 1u);
    if (c.zlk) {
        // Record times rebased by whole milliseconds: each picture's time plus the shift is
        // its time in the source, so header start plus record time is the same clock.
        for (const Md5& m : span) {
            const int64_t want = m.pts - b.iStartShiftMs * 1000;
            auto it =
                std::find_if(out.begin(), out.end(), [&](const Md5& o) { return o.pts == want; });
            ASSERT_NE(it, out.end()) << "source picture at " << m.pts << " us";
            EXPECT_EQ(it->hash, m.hash) << "source picture at " << m.pts << " us";
        }
        zlk::OpenError err{};
        auto s = zlk::Reader::open(c.source, err), e = zlk::Reader::open(target, err);
        ASSERT_TRUE(s && e);
        EXPECT_TRUE(e->indexFromFile());
        EXPECT_EQ(e->header().startTimeUnixMs, s->header().startTimeUnixMs + b.iStartShiftMs);
        EXPECT_EQ(e->header().channelName, s->header().channelName);
        zlk::Record first;
        ASSERT_TRUE(e->next(first));
        EXPECT_EQ(first.type, zlk::RecordType::VideoKey);
        EXPECT_EQ(e->header().startTimeUnixMs * 1000 + first.timestampUs,
                  s->header().startTimeUnixMs * 1000 + originPts + b.iFirstMs * 1000 +
                      (first.timestampUs % 1000));
        EXPECT_LT(first.timestampUs, 1000);
    } else {
        // ffmpeg counts each file's pictures from its own start: the span must appear whole
        // and in order.
        bool found = false;
        for (size_t k = 0; !found && k + span.size() <= out.size(); ++k)
            found = std::equal(span.begin(), span.end(), out.begin() + ptrdiff_t(k),
                               [](const Md5& a, const Md5& o) { return a.hash == o.hash; });
        EXPECT_TRUE(found) << span.size() << " pictures of the span not found in order";
    }

    // Played again: its first picture is the first exported one, and a position in it is
    // the source's position less the first picture's.
    HostDriver again([zlk = c.zlk](const std::string& p, int& e) { return opener(zlk, p, e); });
    ASSERT_EQ(again.open(target), DECODER_OK);
    const int64_t periodMs = c.periodUs / 1000;
    EXPECT_EQ(again.screen->frame(), b.iFirstMs / periodMs);
    ASSERT_EQ(again.seekMs(int32_t(c.inMs - b.iFirstMs)), DECODER_OK);
    EXPECT_EQ(again.screen->frame(), (c.inMs * 1000 + 999) / c.periodUs);
    ASSERT_EQ(again.seekMs(int32_t(b.iLastMs - b.iFirstMs)), DECODER_OK);
    EXPECT_EQ(again.screen->frame(), b.iLastMs * 1000 / c.periodUs);

    // The source is only read.
    struct stat after {};
    ASSERT_EQ(::stat(c.source, &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_TRUE(readFile(c.source) == sourceBefore);
}

// test.zlk: key frames every 2 s; test.mpg: open GOPs of 12 (a key frame every 480 ms, its
// two leading B pictures shown before it); the 30 fps zlk's key frames (every 31 pictures)
// fall between whole milliseconds.
INSTANTIATE_TEST_SUITE_P(
    Spans, ClipSpanTest,
    ::testing::Values(SpanCase{"zlk_on_key", VIMBRA_TEST_ZLK, true, 40000, 2000, 5000},
                      SpanCase{"zlk_after_key", VIMBRA_TEST_ZLK, true, 40000, 2040, 5000},
                      SpanCase{"zlk_before_key_to_end", VIMBRA_TEST_ZLK, true, 40000, 1960, 9960},
                      SpanCase{"zlk_30fps_key_inside_ms", VIMBRA_TEST_ZLK30, true, 33333, 1100,
                               3000},
                      SpanCase{"mpg_on_key", VIMBRA_TEST_MPG, false, 40000, 480, 4000},
                      SpanCase{"mpg_after_key", VIMBRA_TEST_MPG, false, 40000, 520, 4000},
                      SpanCase{"mpg_leading_b_to_end", VIMBRA_TEST_MPG, false, 40000, 440, 9960},
                      SpanCase{"mpg_one_picture", VIMBRA_TEST_MPG, false, 40000, 2440, 2440}),
    [](const auto& info) { return std::string(info.param.name); });

// A recording of another container is remuxed with its streams copied, and says so.
TEST(ClipExportTest, OtherContainersAreRemuxedExactly) {
    TempDir dir;
    // Named as the program names its temporaries; the muxer is chosen by the name before.
    const std::string mkv = dir.file("source.mkv"), target = dir.file("clip.mp4.vimbra.part");
    run("ffmpeg -v quiet -i '" + std::string(VIMBRA_TEST_MPG) + "' -c copy '" + mkv + "'");
    ASSERT_TRUE(fs::exists(mkv));
    RealLibrary lib(false);
    Clip clip;
    ASSERT_EQ(clip.run(lib, mkv, target, 520, 3000), DECODER_OK);
    EXPECT_EQ(clip.block.fFlags, CLIP_EXPORT_REMUXED);
    EXPECT_NE(run("ffprobe -v quiet -show_entries format=format_name -of csv=p=0 '" + target + "'")
                  .find("mp4"),
              std::string::npos);
    EXPECT_EQ(clip.block.iFirstMs, 480);
    EXPECT_EQ(clip.block.iLastMs, 3000);
    const std::vector<Md5> src = framemd5(mkv, false), out = framemd5(target, false);
    ASSERT_GT(src.size(), 75u);
    std::vector<Md5> span(src.begin() + 13, src.begin() + 76); // 520 .. 3000 ms
    bool found = false;
    for (size_t k = 0; !found && k + span.size() <= out.size(); ++k)
        found = std::equal(span.begin(), span.end(), out.begin() + ptrdiff_t(k),
                           [](const Md5& a, const Md5& o) { return a.hash == o.hash; });
    EXPECT_TRUE(found);
}

// Nothing is left under the target's name by a cancel, a target that cannot be created or one
// that fills up; bad spans and another library's recordings are refused before anything is
// written.
TEST(ClipExportTest, FailuresLeaveNoTarget) {
    for (bool zlk : {true, false}) {
        SCOPED_TRACE(zlk ? "zlk" : "mpg");
        const char* source = zlk ? VIMBRA_TEST_ZLK : VIMBRA_TEST_MPG;
        TempDir dir;
        const std::string target = dir.file("clip.part");
        RealLibrary lib(zlk);
        Clip clip;
        clip.cancelAt = 300;
        EXPECT_EQ(clip.run(lib, source, target, 0, 9960), DECODER_ERR_CANCELLED);
        EXPECT_FALSE(fs::exists(target));
        ASSERT_FALSE(clip.progress.empty());
        EXPECT_LT(clip.progress.back(), 1000);

        Clip plain;
        EXPECT_EQ(plain.run(lib, source, dir.file("no/such/folder/clip.part"), 0, 1000),
                  DECODER_ERR_RESOURCE);
        EXPECT_EQ(plain.run(lib, source, target, 3000, 2000), DECODER_ERR_PARAM);
        EXPECT_EQ(plain.run(lib, zlk ? VIMBRA_TEST_MPG : VIMBRA_TEST_ZLK, target, 0, 1000),
                  DECODER_ERR_FORMAT);
        EXPECT_EQ(plain.run(lib, dir.file("missing.rec"), target, 0, 1000), DECODER_ERR_NO_FILE);
        // The source as its own target (or a link to it) is refused and stays as it was.
        const std::string copy = dir.file(zlk ? "copy.zlk" : "copy.mpg");
        fs::copy_file(source, copy);
        fs::create_hard_link(copy, dir.file("link"));
        const std::vector<uint8_t> bytes = readFile(copy);
        EXPECT_EQ(plain.run(lib, copy, copy, 0, 1000), DECODER_ERR_PARAM);
        EXPECT_EQ(plain.run(lib, copy, dir.file("link"), 0, 1000), DECODER_ERR_PARAM);
        EXPECT_TRUE(readFile(copy) == bytes);
        fs::remove(copy);
        fs::remove(dir.file("link"));

        // A full disk, as the kernel reports it to a writer over its file size limit.
        struct rlimit old {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 256 * 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const int32_t full = plain.run(lib, source, target, 0, 9960);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(full, DECODER_ERR_RESOURCE);
        EXPECT_FALSE(fs::exists(target));
        EXPECT_TRUE(fs::is_empty(fs::path(target).parent_path()));
    }
}

// A damaged or cut recording gives a defined outcome: a cut of what is there, or a refusal
// with nothing left behind.
TEST(ClipExportTest, DamagedSourcesGiveAnOutcome) {
    for (bool zlk : {true, false}) {
        SCOPED_TRACE(zlk ? "zlk" : "mpg");
        const std::vector<uint8_t> whole = readFile(zlk ? VIMBRA_TEST_ZLK : VIMBRA_TEST_MPG);
        RealLibrary lib(zlk);
        TempDir dir;
        uint32_t seed = 7;
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(i);
            std::vector<uint8_t> bytes = whole;
            if (i < 4) {
                bytes.resize(size_t(next() % whole.size())); // cut off anywhere
            } else {
                for (int k = 0; k < 2000; ++k) // scattered damage
                    bytes[next() % bytes.size()] = uint8_t(next());
            }
            const std::string source = dir.file(zlk ? "damaged.zlk" : "damaged.mpg");
            const std::string target = dir.file("clip.part");
            writeFile(source, bytes);
            Clip clip;
            const int32_t r = clip.run(lib, source, target, 1000, 6000);
            EXPECT_TRUE(r == DECODER_OK || r == DECODER_ERR_PARAM || r == DECODER_ERR_NO_VIDEO ||
                        r == DECODER_ERR_FORMAT)
                << r;
            EXPECT_EQ(fs::exists(target), r == DECODER_OK);
            if (r == DECODER_OK) {
                EXPECT_EQ(clip.block.nBytes, int64_t(fs::file_size(target)));
                fs::remove(target);
            }
        }
    }
}

// ---------------------------------------------------------------- pictures

// An image file's pixels as BGR, decoded by libavcodec.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> bgr;
};

Image decodeImage(const std::string& path, AVCodecID id) {
    Image img;
    const std::vector<uint8_t> bytes = readFile(path);
    const AVCodec* codec = avcodec_find_decoder(id);
    vimbra::av::CodecPtr dec(avcodec_alloc_context3(codec));
    if (bytes.empty() || !dec || avcodec_open2(dec.get(), codec, nullptr) < 0)
        return img;
    vimbra::av::PacketPtr pkt(av_packet_alloc());
    av_new_packet(pkt.get(), int(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), pkt->data);
    vimbra::av::FramePtr f(av_frame_alloc());
    if (avcodec_send_packet(dec.get(), pkt.get()) < 0 ||
        avcodec_receive_frame(dec.get(), f.get()) < 0)
        return img;
    img.width = f->width;
    img.height = f->height;
    vimbra::av::SwsPtr sws(sws_getContext(f->width, f->height, AVPixelFormat(f->format), f->width,
                                          f->height, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr,
                                          nullptr));
    img.bgr.resize(size_t(f->width) * size_t(f->height) * 3);
    uint8_t* dst[4] = {img.bgr.data()};
    int stride[4] = {f->width * 3};
    sws_scale(sws.get(), f->data, f->linesize, 0, f->height, dst, stride);
    return img;
}

class PictureExportTest : public ::testing::TestWithParam<Sample> {};

int32_t exportPicture(HostDriver& d, const std::string& path, int kind, PictureExportBlock& b) {
    b = PictureExportBlock{};
    b.tag = d.tag;
    b.pszPath = path.c_str();
    b.nKind = kind;
    return d.host.DLL_ExportPicture(&b);
}

// The recording's own picture is the capture's pixels at the recording's size; the view is
// what the window shows, adjustments and all.
TEST_P(PictureExportTest, RecordingPictureMatchesTheCaptureAndViewTheWindow) {
    const Sample& s = GetParam();
    TempDir dir;
    HostDriver d([s](const std::string& p, int& e) { return openSource(s, p, e); });
    PictureExportBlock b{};
    EXPECT_EQ(exportPicture(d, dir.file("none.png"), EXPORT_PICTURE_RECORDING, b),
              DECODER_ERR_NOT_OPEN);
    ASSERT_EQ(d.open(s.path), DECODER_OK);
    ASSERT_EQ(d.seekMs(2000), DECODER_OK);

    CaptureBitmapBlock cap{};
    std::snprintf(cap.szPath, sizeof cap.szPath, "%s", dir.file("frame.bmp").c_str());
    ASSERT_EQ(d.host.CaptureBitmap(&cap), DECODER_OK);
    ASSERT_EQ(exportPicture(d, dir.file("frame.png"), EXPORT_PICTURE_RECORDING, b), DECODER_OK);
    EXPECT_EQ(b.nWidth, s.width);
    EXPECT_EQ(b.nHeight, s.height);
    EXPECT_EQ(b.iTimeMs, 2000);
    EXPECT_EQ(b.iPicture, 50);
    const Image png = decodeImage(dir.file("frame.png"), AV_CODEC_ID_PNG);
    const Image bmp = decodeImage(dir.file("frame.bmp"), AV_CODEC_ID_BMP);
    ASSERT_EQ(png.width, s.width);
    ASSERT_EQ(bmp.width, s.width);
    EXPECT_TRUE(png.bgr == bmp.bgr);
    EXPECT_EQ(framecode::read({png.bgr.data(), png.width, png.height, png.width * 3,
                               framecode::PixelFormat::Bgr24}),
              50);

    // Brighter on screen: the view shows it, the recording's picture does not.
    const int draws = d.screen->drawCount();
    VideoParaBlock para{d.tag, 40, 0, 0, 0};
    ASSERT_EQ(d.host.DLL_SetVideoPara(&para), DECODER_OK);
    ASSERT_TRUE(d.screen->waitFor([draws](Screen& sc) { return sc.draws > draws; }, 5000));
    ASSERT_EQ(exportPicture(d, dir.file("view.png"), EXPORT_PICTURE_VIEW, b), DECODER_OK);
    EXPECT_EQ(b.nWidth, 360);
    EXPECT_EQ(b.nHeight, 288);
    const Image view = decodeImage(dir.file("view.png"), AV_CODEC_ID_PNG);
    std::vector<uint8_t> shown;
    {
        std::lock_guard lock(d.screen->mutex);
        for (size_t i = 0; i + 3 < d.screen->pixels.size(); i += 4)
            shown.insert(shown.end(),
                         {d.screen->pixels[i], d.screen->pixels[i + 1], d.screen->pixels[i + 2]});
    }
    EXPECT_TRUE(view.bgr == shown);

    // Zoomed in, exact: the view is the window's blocks of recording pixels.
    const int zoomDraws = d.screen->drawCount();
    ZoomViewBlock zoom{};
    zoom.tag = DecoderTag{0, DECODER_ZOOM_VIEW};
    zoom.rcSource = RECT{100, 100, 190, 172};
    zoom.nMode = DECODER_ZOOM_EXACT;
    zoom.fScale = 4.0f;
    zoom.fCentreX = 145.0f;
    zoom.fCentreY = 136.0f;
    ASSERT_EQ(d.host.DLL_Zoom(&zoom), DECODER_OK);
    ASSERT_TRUE(d.screen->waitFor([zoomDraws](Screen& sc) { return sc.draws > zoomDraws; }, 5000));
    ASSERT_EQ(exportPicture(d, dir.file("zoomed.png"), EXPORT_PICTURE_VIEW, b), DECODER_OK);
    std::vector<uint8_t> zoomedShown;
    {
        std::lock_guard lock(d.screen->mutex);
        for (size_t i = 0; i + 3 < d.screen->pixels.size(); i += 4)
            zoomedShown.insert(zoomedShown.end(), {d.screen->pixels[i], d.screen->pixels[i + 1],
                                                   d.screen->pixels[i + 2]});
    }
    const Image zoomed = decodeImage(dir.file("zoomed.png"), AV_CODEC_ID_PNG);
    EXPECT_TRUE(zoomed.bgr == zoomedShown);
    EXPECT_FALSE(zoomed.bgr == view.bgr);
    ASSERT_EQ(exportPicture(d, dir.file("again.png"), EXPORT_PICTURE_RECORDING, b), DECODER_OK);
    EXPECT_TRUE(decodeImage(dir.file("again.png"), AV_CODEC_ID_PNG).bgr == png.bgr);

    EXPECT_EQ(exportPicture(d, dir.file("odd.png"), 7, b), DECODER_ERR_PARAM);
    EXPECT_EQ(exportPicture(d, dir.file("no/folder.png"), EXPORT_PICTURE_RECORDING, b),
              DECODER_ERR_RESOURCE);
    EXPECT_FALSE(fs::exists(dir.file("odd.png")));
}

// An interlaced recording is shown deinterlaced: the view export is that picture, the
// recording's own picture is as decoded.
TEST(PictureExportInterlacedTest, TheViewIsDeinterlacedAsShown) {
    TempDir dir;
    const std::string clip = dir.file("interlaced.mpg");
    const std::string cmd =
        "ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=size=720x576:rate=50 -t 1 "
        "-vf tinterlace=interleave_top,setfield=tff -c:v mpeg2video -b:v 6M "
        "-flags +ilme+ildct -top 1 -f vob '" +
        clip + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    HostDriver d([](const std::string& p, int& e) { return openSource(mpgSample(), p, e); });
    d.screen->targetWidth = 720;
    d.screen->targetHeight = 576;
    ASSERT_EQ(d.open(clip), DECODER_OK);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(d.host.StepForward(&d.tag), DECODER_OK);
    PauseBlock pause{d.tag, {1, {}}};
    d.host.Pause(&pause); // behind the step's draw
    PictureExportBlock b{};
    ASSERT_EQ(exportPicture(d, dir.file("view.png"), EXPORT_PICTURE_VIEW, b), DECODER_OK);
    ASSERT_EQ(exportPicture(d, dir.file("own.png"), EXPORT_PICTURE_RECORDING, b), DECODER_OK);
    std::vector<uint8_t> shown;
    {
        std::lock_guard lock(d.screen->mutex);
        for (size_t i = 0; i + 3 < d.screen->pixels.size(); i += 4)
            shown.insert(shown.end(),
                         {d.screen->pixels[i], d.screen->pixels[i + 1], d.screen->pixels[i + 2]});
    }
    const Image view = decodeImage(dir.file("view.png"), AV_CODEC_ID_PNG);
    const Image own = decodeImage(dir.file("own.png"), AV_CODEC_ID_PNG);
    ASSERT_EQ(view.width, 720);
    EXPECT_TRUE(view.bgr == shown);
    EXPECT_FALSE(own.bgr == view.bgr);
}

INSTANTIATE_TEST_SUITE_P(Samples, PictureExportTest, ::testing::Values(mpgSample(), zlkSample()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
