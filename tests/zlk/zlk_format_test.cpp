// The zlk reader and writer: round trip, the index against bisection, files that are cut
// off or damaged, crafted times and lengths, and unindexed files opened from their ends.
#include "zlk.h"
#include "zlk_craft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>

namespace fs = std::filesystem;

namespace {

// Recordings are written with zlk::Writer, cut, flipped or crafted as bytes, and read back to see
// which records, lengths, key frames and damage reports result. The ZlkFile fixture builds one
// intact file per test and keeps its bytes beside a list of what was written; the offsets in that
// list come from reading the intact file, so SetUp must finish that pass before expectRecords can
// compare anything. The ZlkUnindexed tests write larger files of their own and limit the reader's
// calls and bytes instead of its time. The last test compares the checksum, which the crafted
// headers depend on, with a bit-by-bit one.
struct Written {
    zlk::RecordType type;
    int64_t ts;
    std::vector<uint8_t> payload;
    uint64_t offset = 0; // filled from the reader of the intact file
    uint64_t end = 0;
};

// A file that can't be opened gives an empty vector, because the stream iterator is at its end
// from the start.
std::vector<uint8_t> readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Truncates first, so writing a shorter file over a longer one leaves no old tail behind.
void writeAll(const fs::path& p, std::span<const uint8_t> b) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Starts from the reader's current position, so a reader that has already been read or moved gives
// only what follows.
std::vector<zlk::Record> readRecords(zlk::Reader& r) {
    std::vector<zlk::Record> out;
    zlk::Record rec;
    while (r.next(rec))
        out.push_back(rec);
    return out;
}

class ZlkFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's directories.
        dir = fs::temp_directory_path() /
              ("zlk_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        header.channelName = "Камера 3";
        header.startTimeUnixMs = 1767225600123;
        header.width = 704;
        header.height = 576;
        header.frameRateNum = 25;
        header.frameRateDen = 1;
        header.audioCodec = zlk::AudioCodec::PcmMulaw;
        header.audioSampleRate = 8000;
        header.audioChannels = 1;

        // Three GOPs of four frames with audio between them; one payload carries a
        // false record marker and one is empty, to keep the resynchronisation honest.
        std::mt19937 rng(7);
        for (int f = 0; f < 12; ++f) {
            // At least 20 bytes, so the four-byte marker at offset 4 of frame 5 always fits. The
            // fixed seed makes the file the same on every run.
            std::vector<uint8_t> p(20 + rng() % 200);
            for (auto& b : p)
                b = uint8_t(rng());
            if (f == 5)
                std::memcpy(p.data() + 4, "ZLKR", 4);
            if (f == 6)
                p.clear();
            // Frames 0, 4 and 8 are the key frames, at 0, 160000 and 320000 us.
            written.push_back(
                {f % 4 == 0 ? zlk::RecordType::VideoKey : zlk::RecordType::Video, f * 40000, p});
            // 640 bytes at 8000 Hz last 80 ms, two frame periods, so one block after each odd
            // frame covers the sound. It shares that frame's time, which means a time alone does
            // not identify a record. The list comes to 18 records: 12 frames and 6 of sound.
            if (f % 2 == 1)
                written.push_back({zlk::RecordType::Audio, f * 40000,
                                   std::vector<uint8_t>(640, uint8_t(0x7F + f))});
        }
        path = dir / "a.zlk";
        auto w = zlk::Writer::create(path.string(), header);
        ASSERT_TRUE(w);
        for (auto& r : written)
            ASSERT_TRUE(w->write(r.type, r.ts, r.payload));
        // Completes the file with its index, so it has to come before the bytes are read back.
        ASSERT_TRUE(w->finish());
        bytes = readAll(path);

        zlk::OpenError err{};
        auto r = zlk::Reader::openMemory(bytes, err);
        ASSERT_TRUE(r);
        auto recs = readRecords(*r);
        ASSERT_EQ(recs.size(), written.size());
        for (size_t i = 0; i < recs.size(); ++i) {
            written[i].offset = recs[i].fileOffset;
            // 28 is the size of a record's header; end is one past the last payload byte. Even the
            // empty frame 6 therefore covers 28 bytes.
            written[i].end = recs[i].fileOffset + 28 + recs[i].payload.size();
        }
        headerSize = r->dataStart();
        dataEnd = r->dataEnd();
    }
    void TearDown() override { fs::remove_all(dir); }

    // The records that lie wholly inside the first `cut` bytes, minus the one damaged.
    void expectRecords(const std::vector<zlk::Record>& got, uint64_t cut, int skipped = -1) const {
        // A record that ends exactly at the cut is whole and counts. Passing the full file size
        // keeps all records, and a skipped of -1 matches none.
        std::vector<const Written*> want;
        for (size_t i = 0; i < written.size(); ++i)
            if (written[i].end <= cut && int(i) != skipped)
                want.push_back(&written[i]);
        // A failed ASSERT leaves only this helper, not the test that called it, which is why the
        // tests that call it in long loops also look at HasFailure().
        ASSERT_EQ(got.size(), want.size()) << "cut " << cut << " skipped " << skipped;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, want[i]->type);
            EXPECT_EQ(got[i].timestampUs, want[i]->ts);
            EXPECT_EQ(got[i].fileOffset, want[i]->offset);
            EXPECT_EQ(got[i].payload, want[i]->payload);
        }
    }

    fs::path dir, path;
    zlk::FileHeader header;
    // In file order. Tests use fixed positions in it: 0 is frame 0, 1 is frame 1, 2 is frame 1's
    // sound and 3 is frame 2.
    std::vector<Written> written;
    std::vector<uint8_t> bytes;
    // Bytes before headerSize belong to the file header, and bytes from dataEnd on to the index
    // and trailer. The damage tests rely on these borders to decide what a changed byte may break.
    uint64_t headerSize = 0, dataEnd = 0;
};

TEST_F(ZlkFile, RoundTripKeepsHeaderRecordsAndKeyFrames) {
    zlk::OpenError err{};
    auto r = zlk::Reader::open(path.string(), err);
    ASSERT_TRUE(r);
    EXPECT_EQ(err, zlk::OpenError::None);
    const auto& h = r->header();
    EXPECT_EQ(h.channelName, header.channelName);
    EXPECT_EQ(h.startTimeUnixMs, header.startTimeUnixMs);
    EXPECT_EQ(h.videoCodec, zlk::VideoCodec::H264);
    EXPECT_EQ(h.width, 704);
    EXPECT_EQ(h.height, 576);
    EXPECT_EQ(h.frameRateNum, 25u);
    EXPECT_EQ(h.frameRateDen, 1u);
    EXPECT_EQ(h.audioCodec, zlk::AudioCodec::PcmMulaw);
    EXPECT_EQ(h.audioSampleRate, 8000u);
    EXPECT_EQ(h.audioChannels, 1);
    EXPECT_TRUE(r->indexFromFile());
    // Last frame at 440 ms plus one frame period.
    EXPECT_EQ(r->durationUs(), 480000);
    expectRecords(readRecords(*r), bytes.size());

    ASSERT_EQ(r->keyFrames().size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(r->keyFrames()[k].timestampUs, int64_t(k) * 160000);
        // The reader has just been read to its end, so this also shows that a seek brings it back
        // into use.
        ASSERT_TRUE(r->seekTo(r->keyFrames()[k].fileOffset));
        zlk::Record rec;
        ASSERT_TRUE(r->next(rec));
        EXPECT_EQ(rec.type, zlk::RecordType::VideoKey);
        EXPECT_EQ(rec.timestampUs, r->keyFrames()[k].timestampUs);
    }
}

TEST_F(ZlkFile, ChannelNameLongerThanTheLimitIsCutBeforeAWholeCharacter) {
    std::string cyrillic;
    for (int i = 0; i < 200; ++i)
        cyrillic += "Ж"; // two bytes each: 255 would split one
    // One-byte letters fill the limit to the last byte; two-byte letters stop at 254 bytes, which
    // is 127 whole ones.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(300, 'x'), std::string(zlk::kMaxChannelName, 'x')},
        {cyrillic, cyrillic.substr(0, 254)},
    };
    for (const auto& [name, kept] : cases) {
        header.channelName = name;
        auto w = zlk::Writer::create((dir / "long.zlk").string(), header);
        // Finished without a single record: such a file must still open, with length 0 and nothing
        // to read.
        ASSERT_TRUE(w && w->finish());
        zlk::OpenError err{};
        auto r = zlk::Reader::open((dir / "long.zlk").string(), err);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->header().channelName, kept);
        EXPECT_EQ(r->durationUs(), 0);
        zlk::Record rec;
        EXPECT_FALSE(r->next(rec));
    }
}

TEST_F(ZlkFile, WithoutTheIndexTheSameRecordsLengthAndKeyFramesAreFound) {
    zlk::OpenError err{};
    auto indexed = zlk::Reader::openMemory(bytes, err);
    // Ends exactly where the records do, so only the index and trailer are gone.
    std::vector<uint8_t> noIndex(bytes.begin(), bytes.begin() + long(dataEnd));
    auto unindexed = zlk::Reader::openMemory(noIndex, err);
    ASSERT_TRUE(indexed && unindexed);
    EXPECT_TRUE(indexed->indexFromFile());
    EXPECT_FALSE(unindexed->indexFromFile());
    EXPECT_EQ(unindexed->durationUs(), indexed->durationUs());
    expectRecords(readRecords(*unindexed), bytes.size());
    // Bisection lands on the key frame the index names, at and around every key frame.
    for (int64_t t = -1; t <= 600000; t += 10000) {
        // The times run from below 0 to well past the last frame at 440000, and a seek must
        // succeed out there too.
        for (int64_t d : {int64_t(0), int64_t(-1)}) {
            ASSERT_TRUE(indexed->seekToKeyFrame(t + d));
            ASSERT_TRUE(unindexed->seekToKeyFrame(t + d));
            // Compares byte positions, so both readers must stop at the same record and not merely
            // at the same time.
            EXPECT_EQ(unindexed->position(), indexed->position()) << t + d;
        }
    }
}

TEST_F(ZlkFile, ACutFileReadsExactlyTheRecordsBeforeTheCut) {
    // Every byte offset: the file is small enough, and each one lands somewhere new
    // (magic, header fields, name, record header, payload, index, trailer).
    for (uint64_t cut = 0; cut < bytes.size(); ++cut) {
        std::span<const uint8_t> part(bytes.data(), cut);
        zlk::OpenError err{};
        auto r = zlk::Reader::openMemory(part, err);
        // With fewer than 8 bytes the magic is incomplete and the file can't be told to be zlk;
        // from there to the end of the header it is known as zlk but broken.
        if (cut < headerSize) {
            ASSERT_FALSE(r) << cut;
            EXPECT_EQ(err, cut < 8 ? zlk::OpenError::NotZlk : zlk::OpenError::Damaged) << cut;
            continue;
        }
        ASSERT_TRUE(r) << cut;
        // The loop stops short of the full size, so each cut takes at least the trailer's last
        // byte.
        EXPECT_FALSE(r->indexFromFile()) << cut;
        expectRecords(readRecords(*r), cut);
        // One bad offset is enough to report; going on would repeat much the same failure for the
        // offsets that follow.
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST_F(ZlkFile, AFlippedByteLosesOnlyTheRecordItHits) {
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::vector<uint8_t> b = bytes;
        // XOR with a value other than 0 always changes the byte, so no round tests an intact file.
        b[at] ^= 0x5A;
        zlk::OpenError err{};
        auto r = zlk::Reader::openMemory(b, err);
        // Which error comes depends on the byte hit (magic, version or the rest), so only the
        // refusal is checked.
        if (at < headerSize) {
            ASSERT_FALSE(r) << at;
            EXPECT_NE(err, zlk::OpenError::None);
            continue;
        }
        ASSERT_TRUE(r) << at;
        // Stays -1 when the byte lies in the index or trailer; then all records must survive.
        int hit = -1;
        for (size_t i = 0; i < written.size(); ++i)
            if (at >= written[i].offset && at < written[i].end)
                hit = int(i);
        std::vector<zlk::Damage> damage;
        r->setDamageHandler([&](const zlk::Damage& d) { damage.push_back(d); });
        expectRecords(readRecords(*r), bytes.size(), hit);
        if (hit >= 0) {
            // One report must span the whole record, header and payload, whichever of its bytes
            // was hit. For a sound record that is 28 + 640 = 668 bytes.
            ASSERT_EQ(damage.size(), 1u) << at;
            EXPECT_EQ(damage[0].fileOffset, written[size_t(hit)].offset);
            EXPECT_EQ(damage[0].length, written[size_t(hit)].end - written[size_t(hit)].offset);
        } else {
            EXPECT_FALSE(r->indexFromFile()) << at; // the index or trailer was hit
            for (const auto& d : damage)            // only the index itself may show as damage
                EXPECT_GE(d.fileOffset, dataEnd) << at;
        }
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST_F(ZlkFile, RandomDamageNeverBreaksTheReader) {
    std::mt19937 rng(11);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> b = bytes;
        // One to eight bytes are overwritten, all behind the file header, so opening must still
        // succeed. A random value may equal the old one and change nothing.
        const int flips = 1 + int(rng() % 8);
        for (int i = 0; i < flips; ++i)
            b[headerSize + rng() % (b.size() - headerSize)] = uint8_t(rng());
        // The + 1 lets the length reach the full size, so some rounds are not cut; the shortest
        // result is the bare header.
        b.resize(headerSize + rng() % (b.size() - headerSize + 1));
        zlk::OpenError err{};
        auto r = zlk::Reader::openMemory(b, err);
        ASSERT_TRUE(r);
        // Whatever survives is an original record, in order.
        size_t w = 0;
        zlk::Record rec;
        while (r->next(rec)) {
            // w only moves forward. A record that is repeated, out of order or at an offset where
            // none was written runs it to the end of the list, and the ASSERT below fails.
            while (w < written.size() && written[w].offset != rec.fileOffset)
                ++w;
            ASSERT_LT(w, written.size());
            EXPECT_EQ(rec.payload, written[w].payload);
            ++w;
        }
    }
}

TEST_F(ZlkFile, AHeaderClaimingMoreThanTheFileHoldsIsACut) {
    // A record header that is valid in itself but promises a payload past the file's end
    // (a cut in the payload of a large frame) must not be read or allocated.
    std::vector<uint8_t> b(bytes.begin(), bytes.begin() + long(written[2].offset) + 28);
    // The copy ends right after this record's header, so none of its payload is there.
    auto* h = &b[written[2].offset];
    const uint32_t size = zlk::kMaxPayload;
    std::memcpy(h + 16, &size, 4);
    // The checksum covers the header's first 24 bytes and is stored after them. It must be made
    // again once the size is changed, or the record would be rejected for its checksum and never
    // reach the check of its length against the file.
    const uint32_t crc = zlk::crc32(std::span<const uint8_t>(h, 24));
    std::memcpy(h + 24, &crc, 4);
    zlk::OpenError err{};
    auto r = zlk::Reader::openMemory(b, err);
    ASSERT_TRUE(r);
    std::vector<zlk::Damage> damage;
    r->setDamageHandler([&](const zlk::Damage& d) { damage.push_back(d); });
    auto recs = readRecords(*r);
    EXPECT_EQ(recs.size(), 2u);
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].kind, zlk::Damage::Kind::Cut);
    EXPECT_EQ(damage[0].fileOffset, written[2].offset);
}

TEST_F(ZlkFile, SeekingIntoTheMiddleOfARecordResumesAtTheNextOne) {
    zlk::OpenError err{};
    auto r = zlk::Reader::openMemory(bytes, err);
    ASSERT_TRUE(r);
    // Five bytes in is inside the record's 28-byte header, behind its marker, so the reader has to
    // search forward.
    ASSERT_TRUE(r->seekTo(written[3].offset + 5));
    zlk::Record rec;
    ASSERT_TRUE(r->next(rec));
    EXPECT_EQ(rec.fileOffset, written[4].offset);
    EXPECT_FALSE(r->seekTo(0));
    EXPECT_FALSE(r->seekTo(dataEnd + 1));
    // Reading record 4 left the reader at record 5, and the two refused seeks, one into the file
    // header and one past the records, must not move it.
    EXPECT_EQ(r->position(), written[5].offset);
}

TEST_F(ZlkFile, OpenFailuresSayWhy) {
    zlk::OpenError err{};
    EXPECT_FALSE(zlk::Reader::open((dir / "missing.zlk").string(), err));
    EXPECT_EQ(err, zlk::OpenError::NotFound);
    EXPECT_FALSE(zlk::Reader::open(dir.string(), err));
    EXPECT_EQ(err, zlk::OpenError::Unreadable);
    // Opening a pipe that has no writer normally waits for one, so the reader has to avoid that
    // wait and turn down what is not a regular file.
    ASSERT_EQ(::mkfifo((dir / "pipe.zlk").c_str(), 0600), 0);
    EXPECT_FALSE(zlk::Reader::open((dir / "pipe.zlk").string(), err)); // and does not block
    EXPECT_EQ(err, zlk::OpenError::Unreadable);

    const std::string text = "this is a text file that is long enough to hold a header.....";
    writeAll(dir / "text.zlk",
             std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    EXPECT_FALSE(zlk::Reader::open((dir / "text.zlk").string(), err));
    EXPECT_EQ(err, zlk::OpenError::NotZlk);

    std::vector<uint8_t> later = bytes;
    // The byte after the 8-byte magic. The header's checksum is not made again, so the version
    // must be judged before it for this error to come out.
    later[8] = 2; // version
    EXPECT_FALSE(zlk::Reader::openMemory(later, err));
    EXPECT_EQ(err, zlk::OpenError::UnsupportedVersion);

    EXPECT_FALSE(zlk::Writer::create((dir / "no" / "such" / "dir.zlk").string(), header));
    header.frameRateNum = 0;
    EXPECT_FALSE(zlk::Writer::create((dir / "b.zlk").string(), header));
}

// Times and lengths a broken or hostile recorder could write behind valid checksums. A
// record whose time is below 0 or more than 31 days after the first valid record's is
// damage; the length is what the valid records span; an index that disagrees is not used.
TEST_F(ZlkFile, CraftedTimesAndLengthsAreDamageNotTrusted) {
    using namespace zlkcraft;
    // Finds a record's place in written by frame number, with the flag choosing between an odd
    // frame and its sound: at(3) is 4, at(3, true) is 5 and at(11) is 16. An unknown frame fails
    // the test and returns 0 so that the caller still has a valid index.
    auto at = [&](int frame, bool audio = false) {
        for (size_t i = 0; i < written.size(); ++i)
            if (written[i].ts == frame * 40000 &&
                (written[i].type == zlk::RecordType::Audio) == audio)
                return i;
        ADD_FAILURE() << frame;
        return size_t(0);
    };
    constexpr int64_t kSpan = zlk::kMaxTimeSpanUs;
    struct Case {
        const char* name;
        std::function<void(Bytes&)> craft;
        std::vector<size_t> skipped; // records lost as damage
        int64_t durationUs;
        // Applies to the file with its index left in; the stripped copy has none to use.
        bool indexUsed;
        size_t retimed = SIZE_MAX; // a record kept with a new time
        int64_t newTime = 0;
        int64_t shift = 0; // every record kept, this much later
    };
    // Less than the 31-day limit, though that limit is counted from the first valid record and not
    // from 0.
    constexpr int64_t kTenDays = int64_t(10) * 24 * 3600 * 1000000;
    const Case cases[] = {
        {"index length INT64_MAX",
         [](Bytes& b) { setIndexLength(b, kInt64Max); },
         {},
         480000,
         false},
        {"index length 0", [](Bytes& b) { setIndexLength(b, 0); }, {}, 480000, false},
        {"index length negative", [](Bytes& b) { setIndexLength(b, -480000); }, {}, 480000, false},
        {"index length a microsecond long",
         [](Bytes& b) { setIndexLength(b, 480001); },
         {},
         480000,
         false},
        {"index key time INT64_MAX",
         [](Bytes& b) { setIndexKeyTime(b, -1, kInt64Max); },
         {},
         480000,
         false},
        {"index key times out of order",
         [](Bytes& b) { setIndexKeyTime(b, 1, 400000); },
         {},
         480000,
         false},
        {"index key time negative", [](Bytes& b) { setIndexKeyTime(b, 0, -1); }, {}, 480000, false},
        {"a frame at INT64_MAX",
         [&](Bytes& b) { setRecordTime(b, written[at(5)].offset, kInt64Max); },
         {at(5)},
         480000,
         true},
        {"a frame below 0",
         [&](Bytes& b) { setRecordTime(b, written[at(5)].offset, -1); },
         {at(5)},
         480000,
         true},
        {"sound at INT64_MIN",
         [&](Bytes& b) {
             // No time is lower, so arithmetic done on it before the range check could overflow.
             // The length stays 480000 because the last frame is untouched, and the index still
             // agrees since no key frame changed.
             setRecordTime(b, written[at(3, true)].offset, std::numeric_limits<int64_t>::min());
         },
         {at(3, true)},
         480000,
         true},
        {"the last frame near INT64_MAX",
         [&](Bytes& b) { setRecordTime(b, written[at(11)].offset, kInt64Max - 10); },
         {at(11)},
         440000,
         false},
        {"the last frame a microsecond past 31 days",
         [&](Bytes& b) { setRecordTime(b, written[at(11)].offset, kSpan + 1); },
         {at(11)},
         440000,
         false},
        {"the last frame 31 days after the first",
         [&](Bytes& b) { setRecordTime(b, written[at(11)].offset, kSpan); },
         {},
         kSpan + 40000,
         false,
         at(11),
         kSpan},
        // The first valid record is then the next, 40 ms later: the span is shorter.
        {"the first record at INT64_MAX",
         [&](Bytes& b) { setRecordTime(b, written[0].offset, kInt64Max); },
         {0},
         440000,
         false},
        {"the first record 31 days after the next",
         [&](Bytes& b) { setRecordTime(b, written[0].offset, kSpan + 40001); },
         {0},
         440000,
         false},
        {"every time 10 days later (the index's are not)",
         [&](Bytes& b) {
             // Moving all records alike keeps the span at 480000. No size changes, so the offsets
             // from the intact file stay right.
             for (const auto& w : written)
                 setRecordTime(b, w.offset, w.ts + kTenDays);
         },
         {},
         480000,
         false,
         SIZE_MAX,
         0,
         kTenDays},
        {"every time negative",
         [&](Bytes& b) {
             // The extra 1 makes a time of 0 negative too.
             for (const auto& w : written)
                 setRecordTime(b, w.offset, -w.ts - 1);
         },
         [&] {
             // With every record lost there is nothing to measure, so the expected length is 0.
             std::vector<size_t> all(written.size());
             for (size_t i = 0; i < all.size(); ++i)
                 all[i] = i;
             return all;
         }(),
         0, false},
    };
    const std::vector<Written> original = written;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes crafted = bytes;
        c.craft(crafted);
        // Starts again from the intact list, so that one case's new times don't carry over into
        // what the next one expects.
        written = original;
        if (c.retimed != SIZE_MAX)
            written[c.retimed].ts = c.newTime;
        for (auto& w : written)
            w.ts += c.shift;
        // The same crafted records are read twice and must give the same records and length both
        // times, so a result can't depend on whether an index was there.
        for (bool strip : {false, true}) {
            SCOPED_TRACE(strip ? "without the index" : "with the index");
            const Bytes b = strip ? withoutIndex(crafted) : crafted;
            zlk::OpenError err{};
            auto r = zlk::Reader::openMemory(b, err);
            ASSERT_TRUE(r);
            EXPECT_EQ(r->indexFromFile(), c.indexUsed && !strip);
            EXPECT_EQ(r->durationUs(), c.durationUs);
            std::vector<zlk::Damage> damage;
            // Set before the reading starts, because damage is reported while next() passes over
            // it.
            r->setDamageHandler([&](const zlk::Damage& d) { damage.push_back(d); });
            const auto got = readRecords(*r);
            std::vector<const Written*> want;
            for (size_t i = 0; i < written.size(); ++i)
                if (std::find(c.skipped.begin(), c.skipped.end(), i) == c.skipped.end())
                    want.push_back(&written[i]);
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].fileOffset, want[i]->offset);
                EXPECT_EQ(got[i].timestampUs, want[i]->ts);
            }
            // Each skipped record is one stretch of header damage, however it is reached.
            size_t headerDamage = 0;
            // Adds 1 for each bad header, so the comparison with damage.size() demands that no
            // other kind was reported. Bad records next to each other may be joined into one
            // stretch, which is why there may be fewer reports than skipped records.
            for (const auto& d : damage)
                headerDamage += d.kind == zlk::Damage::Kind::BadRecordHeader;
            EXPECT_EQ(headerDamage, c.skipped.empty() ? 0u : damage.size());
            EXPECT_LE(damage.size(), c.skipped.size());
            EXPECT_EQ(damage.empty(), c.skipped.empty());
            // The two extreme times would overflow careless arithmetic. The seek must succeed even
            // in the case where every record was rejected and no key frame is left.
            for (int64_t t :
                 {int64_t(0), int64_t(200000), kInt64Max, std::numeric_limits<int64_t>::min()})
                EXPECT_TRUE(r->seekToKeyFrame(t));
        }
    }
}

// A recorder that lost power leaves no index, however long it ran: the file must open at
// once, reading its first and last records only, and seek by bisection to the exact key
// frame, over damage too. Small files show it by what the reader reads, not by time.
TEST(ZlkUnindexed, OpensReadingOnlyItsEndsAndSeeksExactly) {
    using namespace zlkcraft;
    const fs::path path =
        fs::temp_directory_path() / ("zlk_unindexed_" + std::to_string(::getpid()) + ".zlk");
    struct Case {
        const char* name;
        int frames;
        size_t falseMarkers; // bytes of them in the middle
        bool plausible;
        bool cut; // the file ends inside a record
    };
    const Case cases[] = {
        {"many records", 120000, 0, false, false},
        {"a cut last frame", 30001, 0, false, true},
        {"4 MB of false sync markers", 3000, 4 << 20, false, false},
        {"4 MB of plausible false headers", 3000, 4 << 20, true, false},
    };
    constexpr int kGop = 25;
    constexpr int64_t kPeriod = 40000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zlk::FileHeader h;
        h.width = 64;
        h.height = 64;
        h.audioCodec = zlk::AudioCodec::PcmMulaw;
        h.audioSampleRate = 8000;
        h.audioChannels = 1;
        {
            // The inner block destroys the writer before the file is read back.
            auto w = zlk::Writer::create(path.string(), h);
            ASSERT_TRUE(w);
            for (int f = 0; f < c.frames; ++f) {
                uint8_t p[4];
                // The payload is the frame's own number, so a seek can be checked by what was read
                // and not only by its time.
                std::memcpy(p, &f, 4);
                ASSERT_TRUE(w->write(f % kGop ? zlk::RecordType::Video : zlk::RecordType::VideoKey,
                                     f * kPeriod, p));
                if (f % 2) {
                    ASSERT_TRUE(w->write(zlk::RecordType::Audio, f * kPeriod,
                                         std::vector<uint8_t>(16, 0xFF)));
                }
            }
        } // no finish(): no index
        Bytes b = readAll(path);
        if (c.falseMarkers) {
            // The middle record's offset is a border between records, so the markers push whole
            // records apart and split none.
            const auto recs = records(b);
            insertAt(b, recs[recs.size() / 2].offset, falseMarkers(c.falseMarkers, c.plausible));
        }
        int lastFrame = c.frames - 1;
        if (c.cut) {
            b.resize(b.size() - 3); // into the last frame (an even one: no sound after it)
            // In the 30001-frame case frame 30000 is the one cut, which leaves 29999 as the last
            // whole frame.
            lastFrame = c.frames - 2;
        }
        writeAll(path, b);

        zlk::OpenError err{};
        auto r = zlk::Reader::open(path.string(), err);
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->indexFromFile());
        EXPECT_EQ(r->durationUs(), (lastFrame + 1) * kPeriod);
        // The limits are fixed and don't grow with the file: ten calls and 614400 bytes, while the
        // case of 120000 frames writes about 6.5 million bytes of records.
        EXPECT_LE(r->readCalls(), 10u);
        EXPECT_LE(r->bytesRead(), 600u << 10) << "of " << b.size();
        EXPECT_LE(r->bytesRead(), b.size());

        // Integer division rounds down to the start of the GOP. In the cut file 29999 gives 29975,
        // because the key frame at 30000 is the one that was lost.
        const int64_t lastKey = lastFrame / kGop * kGop;
        for (int64_t frame :
             {int64_t(-3), int64_t(0), int64_t(1), int64_t(kGop - 1), int64_t(kGop),
              int64_t(c.frames / 2 - 1), int64_t(c.frames / 2), int64_t(c.frames / 2 + kGop),
              lastKey - 1, lastKey, int64_t(lastFrame), int64_t(c.frames) * 10}) {
            SCOPED_TRACE(frame);
            // readCalls() is a running total, so the cost of one seek is the difference.
            const uint64_t before = r->readCalls();
            // Aims half a period after the frame, between two frame times: frame 24 becomes
            // 980000, which must still land on key frame 0, while frame 25 becomes 1020000 and
            // lands on 25.
            ASSERT_TRUE(r->seekToKeyFrame(frame * kPeriod + kPeriod / 2));
            EXPECT_LE(r->readCalls() - before, 3000u);
            zlk::Record rec;
            ASSERT_TRUE(r->next(rec));
            // Times outside the recording go to its nearest end. With 120000 frames, -3 gives key
            // frame 0 and 1200000 gives 119975.
            const int64_t want = std::clamp<int64_t>(frame, 0, lastKey) / kGop * kGop;
            EXPECT_EQ(rec.type, zlk::RecordType::VideoKey);
            EXPECT_EQ(rec.timestampUs, want * kPeriod);
            int got = -1;
            std::memcpy(&got, rec.payload.data(), 4);
            EXPECT_EQ(got, want);
        }

        // Reading it all passes each stretch of damage in a read per chunk, not per marker.
        r->seekTo(r->dataStart());
        const uint64_t before = r->readCalls();
        size_t frames = 0, records = 0;
        zlk::Record rec;
        while (r->next(rec)) {
            ++records;
            frames += rec.type != zlk::RecordType::Audio;
        }
        EXPECT_EQ(frames, size_t(lastFrame + 1));
        // Allows two reads per record and 200 for the damage. In the 3000-frame cases that is 2 *
        // 4500 + 200 = 9200, while the 4 MB hold 1048576 bare markers or over 149000 plausible
        // headers, so stopping to read at each one would go far beyond it.
        EXPECT_LE(r->readCalls() - before, 2 * records + 200);
    }
    fs::remove(path);
}

// The length search walks back from the end to the last video record: over a long run of
// records after it (a camera whose picture stopped while its sound went on) it must read
// each byte once, not a chunk again for every record it steps over.
TEST(ZlkUnindexed, AWalkBackOverMillionsOfSoundRecordsReadsEachByteOnce) {
    const fs::path path =
        fs::temp_directory_path() / ("zlk_sound_tail_" + std::to_string(::getpid()) + ".zlk");
    constexpr int64_t kPeriod = 40000;
    constexpr int kRecords = 1500000;
    // An index doesn't excuse the reader from the limit on bytes: both files must open within it
    // and give the same length.
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "with its index" : "without an index");
        zlk::FileHeader h;
        h.width = 64;
        h.height = 64;
        h.audioCodec = zlk::AudioCodec::PcmMulaw;
        h.audioSampleRate = 8000;
        h.audioChannels = 1;
        {
            auto w = zlk::Writer::create(path.string(), h);
            ASSERT_TRUE(w);
            ASSERT_TRUE(w->write(zlk::RecordType::VideoKey, 0, std::vector<uint8_t>(8, 0x42)));
            for (int i = 0; i < kRecords; ++i) {
                // Without a payload each record is only its 28-byte header, 42 million bytes in
                // all. The last time is about 16.7 hours, inside the 31-day limit, so none of them
                // is damage.
                ASSERT_TRUE(w->write(zlk::RecordType::Audio, i * kPeriod, {}));
            }
            if (indexed) {
                ASSERT_TRUE(w->finish());
            }
        }
        const uint64_t size = fs::file_size(path);
        zlk::OpenError err{};
        auto r = zlk::Reader::open(path.string(), err);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->indexFromFile(), indexed);
        EXPECT_TRUE(r->hasVideo());
        // Length is measured by video, so the hours of sound after the only frame add nothing.
        EXPECT_EQ(r->durationUs(), kPeriod); // to the end of the one frame
        // This is the proof of the single pass: fetching a chunk again for each of the 1.5 million
        // records would exceed the file's size many times over.
        EXPECT_LE(r->bytesRead(), size);
        zlk::Record rec;
        // No seek comes first: opening must leave the reader at the first record even though it
        // has searched the file from its end.
        ASSERT_TRUE(r->next(rec));
        EXPECT_EQ(rec.type, zlk::RecordType::VideoKey);
        EXPECT_EQ(rec.payload, std::vector<uint8_t>(8, 0x42));
    }
    fs::remove(path);
}

} // namespace

namespace {
TEST(ZlkChecksum, IsTheStandardCrc32AtEveryLengthAndSplit) {
    // Other tools must be able to check zlk files with any standard CRC-32.
    const std::string check = "123456789";
    // The published check value of CRC-32 for these nine digits.
    EXPECT_EQ(zlk::crc32({reinterpret_cast<const uint8_t*>(check.data()), check.size()}),
              0xCBF43926u);
    // The plain form, one bit at a time, as a reference: start with all ones, shift right, invert
    // at the end. 0u - (c & 1) is all ones when the low bit is set and 0 otherwise, so the
    // polynomial is mixed in only for a set bit, without a branch.
    auto bitwise = [](std::span<const uint8_t> d) {
        uint32_t c = 0xFFFFFFFFu;
        for (uint8_t b : d) {
            c ^= b;
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
        }
        return ~c;
    };
    std::mt19937 rng(1);
    std::vector<uint8_t> data(1000);
    for (auto& b : data)
        b = uint8_t(rng());
    // Lengths just below, at and above 8 and 16 would show a mistake where code that takes several
    // bytes at a time passes to the remainder. The split at n / 3 makes 17 into 5 and 12, and for
    // 0 and 1 the first piece is empty, which must leave the checksum unchanged.
    for (size_t n : {0, 1, 7, 8, 9, 15, 16, 17, 63, 1000}) {
        const std::span<const uint8_t> d(data.data(), n);
        EXPECT_EQ(zlk::crc32(d), bitwise(d)) << n;
        // Continued over two pieces, as the file header's checksum is computed.
        EXPECT_EQ(zlk::crc32(d.subspan(n / 3), zlk::crc32(d.first(n / 3))), bitwise(d)) << n;
    }
}
} // namespace
