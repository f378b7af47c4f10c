// What the libraries tell of a recording (DLL_GetMediaInfo, DLL_ProbeMedia) and their timing
// check (DLL_CheckTiming), on the samples, on zlk files crafted with gaps and times out of
// order, and on program streams made so with ffmpeg.
#include "AvSource.h"
#include "DecoderOptional.h"
#include "HostDriver.h"
#include "PluginTestSupport.h"
#include "ZlkMedia.h"
#include "ZlkSource.h"
#include "zlk_craft.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace plugintest;
using namespace zlkcraft;
using vimbra::engine::MediaHooks;

namespace {

// A host as the library's own: its container, and the hooks zelkor.cpp or Tarnwell.cpp give.
struct Library : HostDriver {
    explicit Library(bool zlk)
        : HostDriver(
              zlk ? vimbra::engine::PluginHost::SourceOpener(&vimbra::zelkor::openZlkSource)
                  : vimbra::engine::PluginHost::SourceOpener(&vimbra::tarnwell::openAvSource)) {
        host.setMediaHooks(
            zlk ? MediaHooks{&vimbra::zelkor::probeZlk, &vimbra::zelkor::checkZlkTiming, {}}
                : MediaHooks{&vimbra::tarnwell::probeAv, &vimbra::tarnwell::checkAvTiming, {}});
    }

    int32_t probe(const std::string& path, MediaInfo& info) {
        MediaProbeBlock b{};
        b.tag = tag;
        b.pszPath = path.c_str();
        b.info.cbSize = sizeof(MediaInfo);
        const int32_t r = host.DLL_ProbeMedia(&b);
        info = b.info;
        return r;
    }
    int32_t openInfo(MediaInfo& info) {
        MediaInfoBlock b{};
        b.tag = tag;
        b.info.cbSize = sizeof(MediaInfo);
        const int32_t r = host.DLL_GetMediaInfo(&b);
        info = b.info;
        return r;
    }
};

struct Check {
    int32_t result = -1;
    TimingCheckBlock block{};
    std::vector<TimingEvent> events;
    std::vector<int> progress;
    int cancelAt = -1; // cancels at the first report at or above it

    static int32_t onProgress(void* self, int32_t permille) {
        auto* c = static_cast<Check*>(self);
        c->progress.push_back(permille);
        return c->cancelAt >= 0 && permille >= c->cancelAt;
    }
    Check& run(Library& lib, const std::string& path, int room = 64) {
        events.assign(size_t(room), TimingEvent{});
        block = TimingCheckBlock{};
        block.tag = lib.tag;
        block.pszPath = path.c_str();
        block.pfnProgress = &Check::onProgress;
        block.pContext = this;
        block.pEvents = events.data();
        block.nMaxEvents = room;
        result = lib.host.DLL_CheckTiming(&block);
        events.resize(size_t(std::clamp(block.nEvents, 0, room)));
        return *this;
    }
};

std::string describe(const std::vector<TimingEvent>& events) {
    std::string s;
    for (const TimingEvent& e : events)
        s += std::to_string(e.nKind) + "@" + std::to_string(e.iPositionMs) + "+" +
             std::to_string(e.iLengthMs) + "#" + std::to_string(e.iPicture) + " ";
    return s;
}

// The offset of the record of video picture n, in file order.
uint64_t videoRecord(const std::vector<RecordAt>& recs, int n) {
    for (const RecordAt& r : recs)
        if (r.type != zlk::RecordType::Audio && n-- == 0)
            return r.offset;
    ADD_FAILURE() << "too few pictures";
    return 0;
}

// Moves every record from picture n's on by shiftUs.
void shiftFrom(Bytes& b, int n, int64_t shiftUs) {
    const std::vector<RecordAt> recs = records(b);
    const uint64_t from = videoRecord(recs, n);
    for (const RecordAt& r : recs)
        if (r.offset >= from)
            setRecordTime(b, r.offset, r.timestampUs + shiftUs);
}

int shell(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

TEST(MediaInfoTest, SamplesAsTheyArePlayed) {
    struct Case {
        bool zlk;
        std::string path;
        uint32_t flags;
        int64_t pictures; // the probe's
        const char *container, *video, *audio;
        int width, height, rate, channels;
    } cases[] = {
        {true, VIMBRA_TEST_ZLK, MEDIA_INFO_START | MEDIA_INFO_SOUND, 250, "zlk", "h264",
         "pcm_mulaw", 704, 576, 8000, 1},
        {false, VIMBRA_TEST_MPG, MEDIA_INFO_SOUND, -1, "mpeg", "mpeg2video", "mp2", 720, 576, 48000,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Library lib(c.zlk);
        MediaInfo info{};
        ASSERT_EQ(lib.probe(c.path, info), DECODER_OK);
        EXPECT_EQ(info.cbSize, sizeof(MediaInfo));
        EXPECT_EQ(info.fFlags, c.flags);
        // The sample maker's start: 2026-01-01 12:00:00 UTC; a program stream has none.
        EXPECT_EQ(info.iStartUtcMs, c.zlk ? 1767268800000 : 0);
        EXPECT_EQ(info.iLengthMs, 10000);
        EXPECT_EQ(info.nPictures, c.pictures);
        EXPECT_EQ(info.nFileSize, int64_t(readFile(c.path).size()));
        EXPECT_EQ(info.nWidth, c.width);
        EXPECT_EQ(info.nHeight, c.height);
        EXPECT_EQ(info.nFrameRateNum, 25);
        EXPECT_EQ(info.nFrameRateDen, 1);
        EXPECT_EQ(info.nSampleRate, c.rate);
        EXPECT_EQ(info.nChannels, c.channels);
        EXPECT_STREQ(info.szContainer, c.container);
        EXPECT_STREQ(info.szVideoCodec, c.video);
        EXPECT_STREQ(info.szAudioCodec, c.audio);

        // The open file's: the same but for what counting every picture would read.
        MediaInfo open{};
        EXPECT_EQ(lib.openInfo(open), DECODER_ERR_NOT_OPEN);
        ASSERT_EQ(lib.open(c.path), DECODER_OK);
        ASSERT_EQ(lib.openInfo(open), DECODER_OK);
        info.nPictures = -1;
        EXPECT_EQ(std::memcmp(&open, &info, sizeof info), 0);
        EXPECT_EQ(open.iLengthMs, lib.host.DLL_GetFileLengthSec(&lib.tag) * 1000);
    }
}

TEST(MediaInfoTest, ZlkStartIsTheHeadersPlusTheFirstPicturesTime) {
    TempDir dir;
    // Made with a start to the millisecond; the first record moved 2.5 s in.
    const std::string made = dir.file("made.zlk");
    ASSERT_EQ(shell(std::string(VIMBRA_SAMPLES_TOOL) + " --file " + made +
                    " --seconds 2 --no-audio --start '2026-12-20 14:32:05.120'"),
              0);
    Bytes b = readFile(made);
    shiftFrom(b, 0, 2'500'000);
    const std::string late = dir.file("late.zlk");
    writeFile(late, b);
    // A recorder that never set its clock writes 0: no start.
    Bytes unset = readFile(made);
    put64(&unset[12], 0);
    put32(&unset[42 + unset[40] + 256 * unset[41]],
          zlk::crc32(std::span<const uint8_t>(unset.data(), 42 + unset[40] + 256 * unset[41])));
    const std::string zero = dir.file("zero.zlk");
    writeFile(zero, unset);

    Library lib(true);
    MediaInfo info{};
    ASSERT_EQ(lib.probe(made, info), DECODER_OK);
    EXPECT_EQ(info.fFlags & MEDIA_INFO_START, MEDIA_INFO_START);
    EXPECT_EQ(info.iStartUtcMs, 1797777125120); // 2026-12-20 14:32:05.120 UTC
    ASSERT_EQ(lib.probe(late, info), DECODER_OK);
    EXPECT_EQ(info.iStartUtcMs, 1797777125120 + 2500);
    EXPECT_EQ(info.iLengthMs, 2000);
    ASSERT_EQ(lib.open(late), DECODER_OK);
    ASSERT_EQ(lib.openInfo(info), DECODER_OK);
    EXPECT_EQ(info.iStartUtcMs, 1797777125120 + 2500);
    EXPECT_EQ(lib.timeMs(), 0); // played time counts from that picture
    ASSERT_EQ(lib.probe(zero, info), DECODER_OK);
    EXPECT_EQ(info.fFlags & MEDIA_INFO_START, 0u);
    EXPECT_EQ(info.iStartUtcMs, 0);
}

TEST(MediaInfoTest, InterlacedFromTheStreamsFieldOrder) {
    TempDir dir;
    const std::string fields = dir.file("fields.mpg");
    ASSERT_EQ(shell("ffmpeg -y -i '" + std::string(VIMBRA_TEST_MPG) +
                    "' -t 2 -an -c:v mpeg2video -flags +ildct+ilme -top 1 '" + fields + "'"),
              0);
    Library lib(false);
    MediaInfo info{};
    ASSERT_EQ(lib.probe(fields, info), DECODER_OK);
    EXPECT_EQ(info.fFlags, uint32_t(MEDIA_INFO_INTERLACED));
    ASSERT_EQ(lib.probe(VIMBRA_TEST_MPG, info), DECODER_OK);
    EXPECT_EQ(info.fFlags & MEDIA_INFO_INTERLACED, 0u);

    // zlk: H.264 coded as fields, copied into a zlk as it is.
    const std::string h264 = dir.file("fields.mp4"), zlk = dir.file("fields.zlk");
    ASSERT_EQ(shell("ffmpeg -y -i '" + std::string(VIMBRA_TEST_MPG) +
                    "' -t 2 -an -c:v libx264 -bf 0 -flags +ildct+ilme -x264-params tff=1 '" + h264 +
                    "' && '" + VIMBRA_ZLK_TOOL + "' convert '" + h264 + "' '" + zlk + "'"),
              0);
    Library zlkLib(true);
    ASSERT_EQ(zlkLib.probe(zlk, info), DECODER_OK);
    EXPECT_EQ(info.fFlags & MEDIA_INFO_INTERLACED, uint32_t(MEDIA_INFO_INTERLACED));
    ASSERT_EQ(zlkLib.probe(VIMBRA_TEST_ZLK, info), DECODER_OK);
    EXPECT_EQ(info.fFlags & MEDIA_INFO_INTERLACED, 0u);
}

TEST(MediaInfoTest, BadPathsAndBlocks) {
    TempDir dir;
    const std::string text = dir.file("notes.zlk");
    writeFile(text, Bytes(100, 'x'));
    for (bool zlk : {true, false}) {
        Library lib(zlk);
        MediaInfo info{};
        EXPECT_EQ(lib.probe(dir.file("missing"), info), DECODER_ERR_NO_FILE);
        EXPECT_EQ(lib.probe(text, info), DECODER_ERR_FORMAT);
        MediaProbeBlock small{};
        small.pszPath = VIMBRA_TEST_ZLK;
        small.info.cbSize = sizeof(MediaInfo) - 4;
        EXPECT_EQ(lib.host.DLL_ProbeMedia(&small), DECODER_ERR_PARAM);
        EXPECT_EQ(lib.host.DLL_ProbeMedia(nullptr), DECODER_ERR_PARAM);
        TimingCheckBlock check{};
        EXPECT_EQ(lib.host.DLL_CheckTiming(&check), DECODER_ERR_PARAM); // no path
        check.pszPath = text.c_str();
        check.nMaxEvents = 4; // and no room
        EXPECT_EQ(lib.host.DLL_CheckTiming(&check), DECODER_ERR_PARAM);
        check.nMaxEvents = 0;
        EXPECT_EQ(lib.host.DLL_CheckTiming(&check), DECODER_ERR_FORMAT);
    }
}

// Probing and checking from another thread, the open file among them, while it plays on.
TEST(MediaInfoTest, ProbeWhileAnotherFilePlays) {
    Library lib(true);
    ASSERT_EQ(lib.open(VIMBRA_TEST_ZLK), DECODER_OK);
    MediaInfo before{};
    ASSERT_EQ(lib.openInfo(before), DECODER_OK);
    ASSERT_EQ(lib.host.Play(&lib.tag), DECODER_OK);
    std::atomic<int> rounds{0}, failures{0};
    std::atomic<bool> done{false};
    std::thread prober([&] {
        Library other(false);
        while (!done) {
            MediaInfo info{};
            Check check;
            failures += lib.probe(VIMBRA_TEST_MPG, info) != DECODER_OK; // the wrong library
            failures += lib.probe(VIMBRA_TEST_ZLK, info) != DECODER_OK || info.nPictures != 250;
            failures += other.probe(VIMBRA_TEST_MPG, info) != DECODER_OK;
            failures += check.run(lib, VIMBRA_TEST_ZLK).result != DECODER_OK ||
                        check.block.nPictures != 250;
            ++rounds;
        }
    });
    // Playback goes on while the other thread probes and checks: a second of pictures (25)
    // comes while at least one round has run. Waited for rather than timed, as a loaded
    // machine slows both.
    const int64_t from = lib.screen->frame();
    const bool played = lib.screen->waitFor([&](Screen& s) {
        if (s.pixels.empty())
            return false;
        const int64_t shown = framecode::read(
            {s.pixels.data(), s.width, s.height, s.width * 4, framecode::PixelFormat::Bgra32});
        return shown >= from + 25 && rounds.load() > 0;
    });
    done = true;
    prober.join();
    EXPECT_TRUE(played) << "from " << from << " to " << lib.screen->frame() << " in "
                        << rounds.load() << " rounds of probing";
    // The mpg is no zlk: that probe fails, the rest do not.
    EXPECT_EQ(failures.load(), rounds.load());
    EXPECT_EQ(lib.host.CheckState(&lib.tag), DECODER_STATE_PLAYING);
    MediaInfo after{};
    ASSERT_EQ(lib.openInfo(after), DECODER_OK);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

// zlk: crafted from the 10 s sample (a picture every 40 ms), in decode order.
TEST(TimingCheckTest, ZlkGapsRepeatsAndTimesGoingBack) {
    const Bytes clean = readFile(VIMBRA_TEST_ZLK);
    const std::vector<RecordAt> recs = records(clean);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> craft;
        std::string events; // kind@position+length#picture
        int64_t longestMs, longestAtMs;
    } cases[] = {
        {"clean", [](Bytes&) {}, "", 0, 0},
        {"gaps of 1 s and 10 min",
         [&](Bytes& b) {
             shiftFrom(b, 100, 1'000'000);
             shiftFrom(b, 200, 600'000'000);
         },
         "1@5000+1040#100 1@609000+600040#200 ", 600040, 609000},
        // One picture stamped with the time of the one before; the rest as they were due.
        {"repeat", [&](Bytes& b) { shiftFrom(b, 50, -40'000); }, "2@1960+0#50 ", 0, 0},
        {"back 360 ms", [&](Bytes& b) { shiftFrom(b, 150, -400'000); }, "3@5600+360#150 ", 0, 0},
        // One picture missing is a gap of two periods.
        {"one picture lost", [&](Bytes& b) { shiftFrom(b, 20, 40'000); }, "1@840+80#20 ", 80, 840},
    };
    TempDir dir;
    Library lib(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = clean;
        c.craft(b);
        const std::string path = dir.file("crafted.zlk");
        writeFile(path, b);
        Check check;
        ASSERT_EQ(check.run(lib, path).result, DECODER_OK);
        EXPECT_EQ(describe(check.events), c.events);
        EXPECT_EQ(check.block.nPictures, 250);
        EXPECT_EQ(check.block.iFramePeriodUs, 40000);
        EXPECT_EQ(check.block.iLongestGapMs, c.longestMs);
        EXPECT_EQ(check.block.iLongestGapAtMs, c.longestAtMs);
        EXPECT_EQ(check.progress.back(), 1000);
        EXPECT_TRUE(std::is_sorted(check.progress.begin(), check.progress.end()));
    }
}

// More events than room: all are counted, the first ones written.
TEST(TimingCheckTest, CountsEventsBeyondTheRoomGiven) {
    Bytes b = readFile(VIMBRA_TEST_ZLK);
    const std::vector<RecordAt> recs = records(b);
    for (int n : {10, 20, 30})
        shiftFrom(b, n, 1'000'000);
    TempDir dir;
    writeFile(dir.file("gaps.zlk"), b);
    Library lib(true);
    Check check;
    ASSERT_EQ(check.run(lib, dir.file("gaps.zlk"), 2).result, DECODER_OK);
    EXPECT_EQ(check.block.nEvents, 3);
    EXPECT_EQ(describe(check.events), "1@1400+1040#10 1@2800+1040#20 ");
    EXPECT_EQ(check.block.iLongestGapAtMs, 1400); // the first of equals
}

// Program streams: gaps with ffmpeg's setpts, repeats and times going back where two
// recordings meet, and none on clean recordings with B pictures (MPEG-2, H.264).
TEST(TimingCheckTest, ProgramStreams) {
    TempDir dir;
    const std::string in = VIMBRA_TEST_MPG;
    auto encode = [&](const std::string& out, const std::string& args) {
        return shell("ffmpeg -y -i '" + in + "' " + args +
                     " -an -c:v mpeg2video -bf 2 -g 12 -q:v 4 '" + dir.file(out) + "'");
    };
    ASSERT_EQ(encode("gaps.mpg",
                     "-vf \"setpts='PTS+if(gte(N,100),1/TB,0)+if(gte(N,200),600/TB,0)'\" "
                     "-fps_mode passthrough"),
              0);
    // Where two recordings meet: the second's first picture at the first's last picture's
    // time (10.46 s with the muxer's 0.5 s lead), then the first again from its start.
    ASSERT_EQ(encode("a.mpg", "-t 4"), 0);
    ASSERT_EQ(encode("b.mpg", "-ss 4 -t 2 -output_ts_offset 4.5"), 0);
    Bytes joined;
    for (const char* part : {"a.mpg", "b.mpg", "a.mpg"}) {
        const Bytes b = readFile(dir.file(part));
        joined.insert(joined.end(), b.begin(), b.end());
    }
    writeFile(dir.file("joined.mpg"), joined);
    // Judged by decode times: with B pictures a picture's position and number are those of
    // its place in decode order, within two pictures of the display order's.
    struct Expected {
        int kind;
        int64_t positionMs, lengthMs, picture;
    };
    struct Case {
        std::string path;
        std::vector<Expected> events;
        int64_t pictures;
    } cases[] = {
        {VIMBRA_TEST_MPG, {}, 250},          // MPEG-2, 2 B pictures, sound
        {VIMBRA_TEST_ONE_GOP_H264, {}, 300}, // H.264, 3 B pictures
        {dir.file("gaps.mpg"), {{1, 5000, 1040, 100}, {1, 609000, 600040, 200}}, 250},
        {dir.file("joined.mpg"), {{2, 3960, 0, 100}, {3, 0, 5960, 150}}, 250},
    };
    Library lib(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Check check;
        ASSERT_EQ(check.run(lib, c.path).result, DECODER_OK);
        ASSERT_EQ(check.events.size(), c.events.size()) << describe(check.events);
        for (size_t i = 0; i < c.events.size(); ++i) {
            const TimingEvent& e = check.events[i];
            EXPECT_EQ(e.nKind, c.events[i].kind) << i;
            // How far back is measured between decode times too.
            EXPECT_NEAR(double(e.iLengthMs), double(c.events[i].lengthMs), e.nKind == 3 ? 80 : 0)
                << i;
            EXPECT_NEAR(double(e.iPositionMs), double(c.events[i].positionMs), 80) << i;
            EXPECT_NEAR(double(e.iPicture), double(c.events[i].picture), 2) << i;
        }
        EXPECT_EQ(check.block.nPictures, c.pictures);
        EXPECT_EQ(check.block.iFramePeriodUs, 40000);
        EXPECT_EQ(check.progress.back(), 1000);
    }
}

TEST(TimingCheckTest, CancelledThroughTheProgressCallback) {
    for (bool zlk : {true, false}) {
        Library lib(zlk);
        Check check;
        check.cancelAt = 0;
        EXPECT_EQ(check.run(lib, zlk ? VIMBRA_TEST_ZLK : VIMBRA_TEST_MPG).result,
                  DECODER_ERR_CANCELLED);
        EXPECT_EQ(check.progress.size(), 1u);
        EXPECT_EQ(check.block.nEvents, 0);
        EXPECT_EQ(check.block.nPictures, 0);
        // Half way.
        Check later;
        later.cancelAt = 500;
        EXPECT_EQ(later.run(lib, zlk ? VIMBRA_TEST_ZLK : VIMBRA_TEST_MPG).result,
                  DECODER_ERR_CANCELLED);
        EXPECT_LT(later.progress.back(), 1000);
    }
}

// The real libraries export every optional entry point by name and answer through them.
TEST(MediaInfoTest, TheLibrariesExportThem) {
    for (const auto& [lib, sample] :
         {std::pair{"/zelkor.so", VIMBRA_TEST_ZLK}, std::pair{"/Tarnwell.so", VIMBRA_TEST_MPG}}) {
        void* h = dlopen((std::string(VIMBRA_BIN) + lib).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(h, nullptr) << dlerror();
#define VIMBRA_EXPECT_EXPORTED(name) EXPECT_NE(dlsym(h, #name), nullptr) << lib << " " #name;
        DECODER_OPTIONAL_ENTRY_POINTS(VIMBRA_EXPECT_EXPORTED)
#undef VIMBRA_EXPECT_EXPORTED
        auto probe = reinterpret_cast<int32_t (*)(void*)>(dlsym(h, "DLL_ProbeMedia"));
        MediaProbeBlock b{};
        b.pszPath = sample;
        b.info.cbSize = sizeof(MediaInfo);
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe(&b), DECODER_OK) << lib;
        EXPECT_EQ(b.info.iLengthMs, 10000) << lib;
        dlclose(h);
    }
}

} // namespace
