// zelkor's entry points on zlk recordings with crafted fields behind valid checksums (times
// and lengths a broken recorder could write) and without an index: each opens with the
// length its valid records span, seeks to the exact picture and plays to the end.
#include "DecoderBlocks.h"
#include "PluginHost.h"
#include "HostDriver.h"
#include "PluginTestSupport.h"
#include "zlk_craft.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace plugintest;
using namespace zlkcraft;
using vimbra::engine::PluginHost;

namespace {

class ZelkorCraftedTest : public ::testing::Test, protected HostDriver {
protected:
    ZelkorCraftedTest()
        : HostDriver([](const std::string& path, int& error) {
              return openSource(zlkSample(), path, error);
          }) {}
};

TEST_F(ZelkorCraftedTest, CraftedTimesAndLengthsOpenSeekAndEnd) {
    const Sample sample = zlkSample();
    const Bytes whole = readFile(sample.path);
    const std::vector<RecordAt> recs = records(whole);
    ASSERT_FALSE(recs.empty());
    auto frameRecord = [&](int frame) {
        for (const auto& r : recs)
            if (r.type != zlk::RecordType::Audio && r.timestampUs == frame * 40000)
                return r.offset;
        ADD_FAILURE() << "no frame " << frame;
        return uint64_t(0);
    };
    auto soundRecord = [&](int64_t atUs) {
        for (const auto& r : recs)
            if (r.type == zlk::RecordType::Audio && r.timestampUs >= atUs)
                return r.offset;
        ADD_FAILURE() << "no sound after " << atUs;
        return uint64_t(0);
    };
    const int last = sample.frames - 1;
    constexpr int64_t kTenDays = int64_t(10) * 24 * 3600 * 1000000;
    struct Case {
        const char* name;
        std::function<Bytes()> make;
        int lengthSec;
        int lastFrame;
    };
    const Case cases[] = {
        {"no index", [&] { return withoutIndex(whole); }, 10, last},
        {"index length INT64_MAX",
         [&] {
             Bytes b = whole;
             setIndexLength(b, kInt64Max);
             return b;
         },
         10, last},
        {"index length 0",
         [&] {
             Bytes b = whole;
             setIndexLength(b, 0);
             return b;
         },
         10, last},
        {"index length negative",
         [&] {
             Bytes b = whole;
             setIndexLength(b, -1);
             return b;
         },
         10, last},
        {"index key time INT64_MAX",
         [&] {
             Bytes b = whole;
             setIndexKeyTime(b, -1, kInt64Max);
             return b;
         },
         10, last},
        {"the last frame near INT64_MAX",
         [&] {
             Bytes b = whole;
             setRecordTime(b, frameRecord(last), kInt64Max - 10);
             return b;
         },
         9, last - 1},
        {"the last frame near INT64_MAX, no index",
         [&] {
             Bytes b = withoutIndex(whole);
             setRecordTime(b, frameRecord(last), kInt64Max - 10);
             return b;
         },
         9, last - 1},
        {"sound near INT64_MAX and below 0",
         [&] {
             Bytes b = whole;
             setRecordTime(b, soundRecord(3000000), kInt64Max - 1);
             setRecordTime(b, soundRecord(9500000), -20000);
             return b;
         },
         10, last},
        {"a frame below 0 (the last of a GOP)",
         [&] {
             Bytes b = whole;
             setRecordTime(b, frameRecord(149), -1);
             return b;
         },
         10, last},
        {"every time 10 days later",
         [&] {
             Bytes b = whole;
             for (const auto& r : recs)
                 setRecordTime(b, r.offset, r.timestampUs + kTenDays);
             return b;
         },
         10, last},
        {"every time 10 days later, no index",
         [&] {
             Bytes b = withoutIndex(whole);
             for (const auto& r : recs)
                 setRecordTime(b, r.offset, r.timestampUs + kTenDays);
             return b;
         },
         10, last},
        {"every sound record below 0",
         [&] {
             Bytes b = whole;
             for (const auto& r : recs)
                 if (r.type == zlk::RecordType::Audio)
                     setRecordTime(b, r.offset, -1 - r.timestampUs);
             return b;
         },
         10, last},
    };
    EnableAudioBlock sound{{1, {}}, tag, {1, {}}};
    ASSERT_EQ(host.EnableAudio(&sound), DECODER_OK);
    TempDir dir;
    const std::string path = dir.file("crafted.zlk");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.make());
        ASSERT_EQ(open(path), DECODER_OK);
        EXPECT_EQ(host.DLL_GetFileLengthSec(&tag), c.lengthSec);
        // Exact seeks: the picture at or just before the time, by its burned-in number.
        for (auto [ms, frame] :
             {std::pair{2010, 50}, {5030, 125}, {0, 0}, {7990, 199}, {20000, c.lastFrame}}) {
            EXPECT_EQ(seekMs(ms), DECODER_OK);
            EXPECT_EQ(screen->frame(), frame) << ms;
        }
        // Playback with sound runs into the end and says so.
        const int ends = screen->endCount();
        ASSERT_EQ(seekMs(9000), DECODER_OK);
        PlayBlock play{1.0f, nullptr, tag};
        ASSERT_EQ(host.Play(&play), DECODER_OK);
        EXPECT_TRUE(screen->waitFor([ends](Screen& s) { return s.ends > ends; }));
        EXPECT_EQ(screen->frame(), c.lastFrame);
        EXPECT_EQ(host.CheckState(&tag), DECODER_STATE_PAUSED);
        FilePositionBlock pos{tag, 0.0f};
        EXPECT_EQ(host.DLL_GetFilePosition(&pos), DECODER_OK);
        EXPECT_NEAR(pos.fPosition, 1.0, 0.01);
        host.FileClose(&tag);
    }
}

// The header's frame rate, with the header's checksum made right again.
Bytes withFrameRate(Bytes b, uint32_t num, uint32_t den) {
    put32(&b[28], num);
    put32(&b[32], den);
    uint16_t nameLen = uint16_t(b[40] | b[41] << 8);
    uint32_t crc = zlk::crc32(std::span<const uint8_t>(&b[42], nameLen),
                              zlk::crc32(std::span<const uint8_t>(b.data(), 42)));
    put32(&b[42 + nameLen], crc);
    return b;
}

// A frame period of years (a crafted rate of one picture in 2^32-1 s) is no time to let the
// last picture stand: playback still runs into the end and says so, as with any rate that
// is no rate (the pictures' own times are those of 25 fps).
TEST_F(ZelkorCraftedTest, AFramePeriodOfYearsStillEnds) {
    const Bytes whole = readFile(zlkSample().path);
    const int last = zlkSample().frames - 1;
    struct Case {
        const char* name;
        uint32_t num, den;
    };
    const Case cases[] = {{"one picture in 2^32-1 s", 1, 0xFFFFFFFFu},
                          {"one picture an hour", 1, 3600},
                          {"one picture in 11 s", 1, 11}};
    TempDir dir;
    const std::string path = dir.file("rate.zlk");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, withFrameRate(whole, c.num, c.den));
        ASSERT_EQ(open(path), DECODER_OK);
        // The length the pictures span, not one more picture of years.
        EXPECT_EQ(host.DLL_GetFileLengthSec(&tag), 10);
        ASSERT_EQ(seekMs(9000), DECODER_OK);
        EXPECT_EQ(screen->frame(), 225);
        const int ends = screen->endCount();
        PlayBlock play{1.0f, nullptr, tag};
        ASSERT_EQ(host.Play(&play), DECODER_OK);
        EXPECT_TRUE(screen->waitFor([ends](Screen& s) { return s.ends > ends; }));
        EXPECT_EQ(screen->frame(), last);
        EXPECT_EQ(host.CheckState(&tag), DECODER_STATE_PAUSED);
        host.FileClose(&tag);
    }
}

// A recording that holds sound alone, with or without its index, is a recording without video.
TEST_F(ZelkorCraftedTest, ASoundOnlyRecordingIsNoVideo) {
    const Bytes whole = readFile(zlkSample().path);
    zlk::OpenError err{};
    auto reader = zlk::Reader::openMemory(whole, err);
    ASSERT_TRUE(reader);
    TempDir dir;
    const std::string path = dir.file("sound only.zlk");
    {
        auto writer = zlk::Writer::create(path, reader->header());
        ASSERT_TRUE(writer);
        zlk::Record rec;
        int nSound = 0;
        while (reader->next(rec))
            if (rec.type == zlk::RecordType::Audio) {
                ASSERT_TRUE(writer->write(rec.type, rec.timestampUs, rec.payload));
                ++nSound;
            }
        ASSERT_GT(nSound, 10);
        ASSERT_TRUE(writer->finish());
    }
    EXPECT_EQ(open(path), DECODER_ERR_NO_VIDEO);
    writeFile(path, withoutIndex(readFile(path)));
    EXPECT_EQ(open(path), DECODER_ERR_NO_VIDEO);
}

} // namespace
