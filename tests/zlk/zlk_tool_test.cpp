// The zlk tool as a user runs it: verify and reindex on cut and damaged recordings, and
// convert from what FFmpeg reads.
#include "media.h"
#include "zlk.h"
#include "zlk_craft.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the command line tool as a child process and judges it by its exit code, its printed text
// and the files it leaves behind. zlkTool hands back code and text, and recordsOf reads recordings
// through zlk::Reader, so results can be compared record by record. The ZlkTool fixture gives a
// test its own scratch folder and the sample recording in memory, which several tests cut, damage
// or shift in time before writing it out. Expected codes follow one scheme: 0 for success, 1 for
// problems found in a recording or a span that ends before it starts, 2 for bad arguments and
// files that cannot be read, converted or written.
struct ToolRun {
    int code;
    std::string output;
};

// The arguments reach the shell as given, so callers put their own single quotes around paths, and
// a path must not hold a single quote itself. Standard error is merged into the output, so a test
// can look for error messages and normal text in the same string.
ToolRun zlkTool(const std::string& args) {
    const std::string cmd = std::string("'") + ZLK_TOOL + "' " + args + " 2>&1";
    // The code stays -1 if the shell cannot be started. Real exit codes run from 0 to 255, so -1
    // matches no expected code.
    ToolRun r{-1, {}};
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        r.output.append(buf.data(), n);
    const int status = ::pclose(p);
    // pclose returns a wait status, not an exit code: an exit with 2 has to be unpacked with
    // WEXITSTATUS, and an end by signal becomes -1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A file that cannot be opened gives an empty vector. The stream buffer iterators read raw bytes,
// where formatted reading would skip those that look like white space.
std::vector<uint8_t> bytesOf(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Replaces what the file held. The stream closes on return, so the bytes are flushed before the
// tool is started on the file.
void writeBytes(const fs::path& p, std::span<const uint8_t> b) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

struct Rec {
    zlk::RecordType type;
    int64_t ts;
    std::vector<uint8_t> payload;
    // Equality covers type, time and payload bytes, so comparing two lists of Rec also checks
    // their order and length.
    bool operator==(const Rec&) const = default;
};

// Returns an empty list if the file does not open, and then leaves *indexed untouched. Callers
// therefore preset the flag to the value that fails their check.
std::vector<Rec> recordsOf(const fs::path& p, bool* indexed = nullptr) {
    zlk::OpenError err{};
    auto r = zlk::Reader::open(p.string(), err);
    std::vector<Rec> out;
    if (!r)
        return out;
    if (indexed)
        *indexed = r->indexFromFile();
    zlk::Record rec;
    while (r->next(rec))
        out.push_back({rec.type, rec.timestampUs, rec.payload});
    return out;
}

class ZlkTool : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run side by side out of each other's
        // folders.
        dir = fs::temp_directory_path() /
              ("zlk_tool_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run with the same process id would upset the tests that
        // count directory entries.
        fs::remove_all(dir);
        fs::create_directories(dir);
        sample = bytesOf(SHORT_ZLK);
        // The tests subtract up to 100 from the size and cut at fractions of it, which needs a
        // sample well above that.
        ASSERT_GT(sample.size(), 10000u);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    std::vector<uint8_t> sample;
};

TEST_F(ZlkTool, ReindexRepairsACutFileInPlace) {
    // Cut in the middle of a record, and cut inside the index itself.
    for (size_t cut : {sample.size() * 3 / 5, sample.size() - 10}) {
        const fs::path f = dir / "cut.zlk";
        writeBytes(f, std::span(sample.data(), cut));
        ::chmod(f.c_str(), 0640);
        // What the reader still finds in the cut file is the yardstick: reindex must keep exactly
        // these records.
        const auto before = recordsOf(f);
        ASSERT_FALSE(before.empty());

        ToolRun v = zlkTool("verify '" + f.string() + "'");
        EXPECT_EQ(v.code, 1) << v.output;
        EXPECT_NE(v.output.find("index: missing"), std::string::npos) << v.output;
        // Holds for the 3/5 cut only. The cut 10 bytes from the end damages the index but leaves
        // the records whole, so no broken record is expected there.
        if (cut < sample.size() - 100) {
            EXPECT_NE(v.output.find("file ends inside a record"), std::string::npos) << v.output;
        }

        ToolRun r = zlkTool("reindex '" + f.string() + "'");
        EXPECT_EQ(r.code, 0) << r.output;
        v = zlkTool("verify '" + f.string() + "'");
        EXPECT_EQ(v.code, 0) << v.output;

        bool indexed = false;
        EXPECT_EQ(recordsOf(f, &indexed), before);
        EXPECT_TRUE(indexed);
        struct stat st {};
        ::stat(f.c_str(), &st);
        // The mode set before the repair must survive it, even if the tool puts a new file in
        // place of the old one.
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        // Nothing but the file itself is left in the folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
        fs::remove(f);
    }
}

TEST_F(ZlkTool, ARecordingCutAnywhereReadsUpToTheCutFromDisk) {
    // Real frames are large, so most cuts land inside a payload.
    zlk::OpenError err{};
    auto full = zlk::Reader::open(SHORT_ZLK, err);
    ASSERT_TRUE(full);
    // A record ends after its 28 bytes of header and its payload, counted from fileOffset. With an
    // offset of 1000 and a payload of 500 the end is 1528.
    std::vector<std::pair<uint64_t, Rec>> all; // end offset, record
    zlk::Record rec;
    while (full->next(rec))
        all.push_back(
            {rec.fileOffset + 28 + rec.payload.size(), {rec.type, rec.timestampUs, rec.payload}});
    // The fixed seed gives the same eight cuts in each run, so a failure can be repeated.
    std::mt19937 rng(17);
    for (int i = 0; i < 8; ++i) {
        // The remainder keeps the cut between dataStart and one byte short of the full size: the
        // file header stays whole and at least the last byte is lost.
        const size_t cut = full->dataStart() + rng() % (sample.size() - full->dataStart());
        const fs::path f = dir / "cut.zlk";
        writeBytes(f, std::span(sample.data(), cut));
        std::vector<Rec> want;
        // A record counts only if its last byte lies before the cut. One that ends at 1528 is
        // expected with a cut at 1528, but not at 1527.
        for (const auto& [end, r] : all)
            if (end <= cut)
                want.push_back(r);
        // Starts as true so that a file that fails to open, which leaves the flag alone, fails the
        // check below.
        bool indexed = true;
        EXPECT_EQ(recordsOf(f, &indexed), want) << "cut at " << cut;
        EXPECT_FALSE(indexed);
    }
}

TEST_F(ZlkTool, VerifyReportsADamagedRecordAndReindexDropsIt) {
    const fs::path f = dir / "damaged.zlk";
    std::vector<uint8_t> b = sample;
    // XOR with 0xFF flips all eight bits, so the byte changes whatever its value was.
    b[b.size() / 2] ^= 0xFF; // inside some payload
    writeBytes(f, b);
    const auto all = recordsOf(SHORT_ZLK);
    ToolRun v = zlkTool("verify '" + f.string() + "'");
    EXPECT_EQ(v.code, 1);
    EXPECT_NE(v.output.find("payload fails its checksum"), std::string::npos) << v.output;
    EXPECT_EQ(zlkTool("reindex '" + f.string() + "'").code, 0);
    EXPECT_EQ(zlkTool("verify '" + f.string() + "'").code, 0);
    // One record fewer than in the undamaged sample: the records behind the damage have to be kept
    // too, not only those before it.
    EXPECT_EQ(recordsOf(f).size(), all.size() - 1);
}

TEST_F(ZlkTool, ReindexLeavesIntactAndForeignFilesAlone) {
    const fs::path good = dir / "good.zlk", text = dir / "text.zlk";
    writeBytes(good, sample);
    const std::string words = "not a recording at all, just some words in a file\n";
    writeBytes(text, std::span(reinterpret_cast<const uint8_t*>(words.data()), words.size()));
    ToolRun r = zlkTool("reindex '" + good.string() + "'");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.output.find("nothing to do"), std::string::npos) << r.output;
    EXPECT_EQ(bytesOf(good), sample);
    // A file of another kind and a file that does not exist both give 2, which sets them apart
    // from a damaged recording, where verify gives 1.
    for (const fs::path& p : {text, dir / "missing.zlk"}) {
        EXPECT_EQ(zlkTool("reindex '" + p.string() + "'").code, 2);
        EXPECT_EQ(zlkTool("verify '" + p.string() + "'").code, 2);
        EXPECT_EQ(zlkTool("info '" + p.string() + "'").code, 2);
    }
    EXPECT_EQ(bytesOf(text).size(), words.size());
    // The two entries are good.zlk and text.zlk, so no command created missing.zlk or left a
    // temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(ZlkTool, ConvertTranscodesMpegAndKeepsEveryFrame) {
    const fs::path out = dir / "from_mpg.zlk";
    ToolRun c = zlkTool(std::string("convert '") + SHORT_MPG + "' '" + out.string() + "'");
    ASSERT_EQ(c.code, 0) << c.output;
    zlk::OpenError err{};
    auto r = zlk::Reader::open(out.string(), err);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->header().width, 720);
    EXPECT_EQ(r->header().height, 576);
    // Integer division accepts any pair that comes to 25, such as 25/1 or 25000/1000.
    EXPECT_EQ(r->header().frameRateNum / r->header().frameRateDen, 25u);
    EXPECT_EQ(r->header().audioCodec, zlk::AudioCodec::PcmMulaw);
    // 75 pictures of 40000 us each make 3000000 us, so the last picture's own length is counted
    // in.
    EXPECT_EQ(r->durationUs(), 3000000);
    ASSERT_EQ(r->keyFrames().size(), 2u);
    EXPECT_EQ(r->keyFrames()[1].timestampUs, 2000000);

    testmedia::Decoder dec(AV_CODEC_ID_H264);
    std::vector<int64_t> numbers, times;
    std::vector<float> sound;
    // readScaled gets a number back out of each decoded picture. These must run 0, 1, 2 and so on,
    // so a lost, doubled or swapped picture shows up below.
    auto sink = [&](AVFrame* f) { numbers.push_back(testmedia::readScaled(f, 360, 288)); };
    zlk::Record rec;
    while (r->next(rec)) {
        if (rec.type == zlk::RecordType::Audio) {
            // Mu-law holds one sample per byte. Dividing the 16-bit linear value by 32768 brings
            // it into the range from -1 to 1.
            for (uint8_t u : rec.payload)
                sound.push_back(testmedia::muLawToLinear(u) / 32768.0f);
            continue;
        }
        times.push_back(rec.timestampUs);
        dec.decode(rec.payload.data(), rec.payload.size(), rec.timestampUs, sink);
    }
    // The empty call drains the decoder, which may still hold back pictures. Without it the count
    // could fall short of 75.
    dec.decode(nullptr, 0, 0, sink);
    ASSERT_EQ(numbers.size(), 75u);
    for (size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(numbers[i], int64_t(i));
        // Picture 74, the last, is due at 2960000 us.
        EXPECT_EQ(times[i], int64_t(i) * 40000);
    }
    testmedia::expectTone(sound, 8000);
}

TEST_F(ZlkTool, ConvertCopiesH264AsItIs) {
    // A raw Annex B stream made of the sample's own frames comes out byte for byte.
    std::vector<Rec> src = recordsOf(SHORT_ZLK);
    std::vector<uint8_t> raw;
    std::vector<Rec> video;
    // Audio is left out because the raw stream can hold only video, and the list of expected
    // records has to match that.
    for (const Rec& x : src)
        if (x.type != zlk::RecordType::Audio) {
            raw.insert(raw.end(), x.payload.begin(), x.payload.end());
            video.push_back(x);
        }
    writeBytes(dir / "raw.h264", raw);
    ToolRun c = zlkTool("convert '" + (dir / "raw.h264").string() + "' '" +
                        (dir / "raw.zlk").string() + "'");
    ASSERT_EQ(c.code, 0) << c.output;
    // This compares times and record types as well as bytes, although raw.h264 was written from
    // the payloads alone.
    EXPECT_EQ(recordsOf(dir / "raw.zlk"), video);
}

TEST_F(ZlkTool, ConvertOfSomethingUnplayableLeavesNoFile) {
    const std::string words = "plain words, no pictures";
    writeBytes(dir / "in.txt",
               std::span(reinterpret_cast<const uint8_t*>(words.data()), words.size()));
    ToolRun c =
        zlkTool("convert '" + (dir / "in.txt").string() + "' '" + (dir / "out.zlk").string() + "'");
    EXPECT_EQ(c.code, 2);
    // A failed conversion must not leave a partly written output that could pass for a recording.
    EXPECT_FALSE(fs::exists(dir / "out.zlk"));
}

} // namespace

namespace {

// Moves every record from video picture n's on by shiftUs.
void shiftFrom(std::vector<uint8_t>& b, int n, int64_t shiftUs) {
    // The list is read once, before any time changes. Offsets stay valid meanwhile, since setting
    // a time does not move records.
    const auto recs = zlkcraft::records(b);
    uint64_t from = UINT64_MAX;
    for (const auto& r : recs)
        if (r.type != zlk::RecordType::Audio && n-- == 0) {
            // The count n goes down on video records only, because the type test comes first and
            // stops the decrement for audio. From this offset on, audio records are shifted along
            // with the pictures.
            from = r.offset;
            break;
        }
    // Fails if the recording has no picture n. In a helper this ends only the helper, not the
    // calling test.
    ASSERT_NE(from, UINT64_MAX);
    for (const auto& r : recs)
        if (r.offset >= from)
            zlkcraft::setRecordTime(b, r.offset, r.timestampUs + shiftUs);
}

} // namespace

TEST_F(ZlkTool, CheckPrintsEachFindingWithItsTimeAndTheLongestGap) {
    ToolRun clean = zlkTool(std::string("check '") + SHORT_ZLK + "'");
    EXPECT_EQ(clean.code, 0) << clean.output;
    EXPECT_NE(clean.output.find("75 pictures, frame period 40.000 ms, 0 findings"),
              std::string::npos)
        << clean.output;
    EXPECT_NE(clean.output.find("longest gap: none\nOK\n"), std::string::npos) << clean.output;

    std::vector<uint8_t> b = sample;
    // The shifts add up, as each one runs to the end of the file. Picture 25 moves from 1.000 to
    // 2.000 s while picture 24 stays at 0.960 s, which leaves a gap of 1.040 s.
    shiftFrom(b, 25, 1'000'000);
    // Picture 50 was at 2.000 s, then 3.000 s, and now lands at 1.000 s. Picture 49 is at 2.960 s,
    // so time runs back by 1.960 s.
    shiftFrom(b, 50, -2'000'000);
    // Picture 60 goes from 2.400 s to 1.400 s by the first two shifts and to 1.360 s by this one,
    // the same time as picture 59.
    shiftFrom(b, 60, -40'000);
    const fs::path f = dir / "gaps.zlk";
    writeBytes(f, b);
    ToolRun r = zlkTool("check '" + f.string() + "'");
    EXPECT_EQ(r.code, 1) << r.output;
    // The sample maker's start is 2026-01-01 12:00:00 UTC.
    for (const char* line :
         {"75 pictures, frame period 40.000 ms, 3 findings\n",
          "gap      at 00:00:02.000 (2026-01-01 12:00:02.000 UTC), picture 25: 00:00:01.040 "
          "without a picture\n",
          "backward at 00:00:01.000 (2026-01-01 12:00:01.000 UTC), picture 50: 00:00:01.960 "
          "before the picture before\n",
          "repeat   at 00:00:01.360 (2026-01-01 12:00:01.360 UTC), picture 60: the time of the "
          "picture before\n",
          "longest gap: 00:00:01.040 at 00:00:02.000 (2026-01-01 12:00:02.000 UTC)\n",
          "TIMING PROBLEMS FOUND\n"})
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;

    ToolRun missing = zlkTool("check '" + (dir / "none.zlk").string() + "'");
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.output.find("no such file"), std::string::npos) << missing.output;
}

TEST_F(ZlkTool, ConvertTakesTheStartTimeGiven) {
    // The three start values name one instant: with a space, with a T, and as milliseconds since
    // 1970 in UTC. The form with a space needs quotes, or the shell would split it into two
    // arguments.
    const fs::path out = dir / "start.zlk";
    for (const char* start :
         {"'2026-12-20 14:32:05.120'", "2026-12-20T14:32:05.120", "1797777125120"}) {
        fs::remove(out);
        ToolRun c = zlkTool(std::string("convert '") + SHORT_MPG + "' '" + out.string() +
                            "' --start " + start);
        ASSERT_EQ(c.code, 0) << start << c.output;
        ToolRun info = zlkTool("info '" + out.string() + "'");
        EXPECT_NE(info.output.find("start time: 2026-12-20 14:32:05.120 UTC"), std::string::npos)
            << start << info.output;
    }
    // The last good conversion must go first, or the check that no file exists would find it.
    fs::remove(out);
    // Refused are a 29 February outside a leap year, hour 24, a plain word, and a fraction of one
    // digit instead of three.
    for (const char* bad : {"'2026-02-29 10:00:00'", "'2026-12-20 24:00:00'", "yesterday",
                            "'2026-12-20 14:32:05.1'"}) {
        ToolRun c = zlkTool(std::string("convert '") + SHORT_MPG + "' '" + out.string() +
                            "' --start " + bad);
        EXPECT_EQ(c.code, 2) << bad;
        EXPECT_NE(c.output.find("usage:"), std::string::npos) << bad << c.output;
        EXPECT_FALSE(fs::exists(out)) << bad;
    }
}

namespace {

// The hash column of a framemd5 listing.
std::vector<std::string> hashesOf(const std::string& listing) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < listing.size()) {
        size_t end = listing.find('\n', at);
        // A last line without a newline still counts. Setting at to one past the end then stops
        // the loop.
        if (end == std::string::npos)
            end = listing.size();
        const std::string line = listing.substr(at, end - at);
        at = end + 1;
        // The hash follows the last comma and space, so the earlier columns, such as times and
        // sizes, play no part in the comparison.
        const size_t comma = line.rfind(", ");
        if (!line.empty() && line[0] != '#' && comma != std::string::npos)
            out.push_back(line.substr(comma + 2));
    }
    return out;
}

} // namespace

// zlk framemd5 decodes each picture as ffmpeg decodes the same H.264 stream on its own.
TEST_F(ZlkTool, Framemd5MatchesFfmpegOnTheSameStream) {
    std::vector<uint8_t> stream;
    size_t pictures = 0;
    for (const Rec& r : recordsOf(SHORT_ZLK))
        if (r.type != zlk::RecordType::Audio) {
            stream.insert(stream.end(), r.payload.begin(), r.payload.end());
            ++pictures;
        }
    const fs::path es = dir / "video.h264";
    writeBytes(es, stream);
    const ToolRun ours = zlkTool(std::string("framemd5 '") + SHORT_ZLK + "'");
    ASSERT_EQ(ours.code, 0) << ours.output;
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // listing begins with the header.
    EXPECT_EQ(ours.output.rfind("#format: frame checksums\n#version: 2\n#hash: MD5\n", 0), 0u);
    const std::vector<std::string> mine = hashesOf(ours.output);
    // Checked apart from ffmpeg's result, so that two lists that are equally short do not pass.
    EXPECT_EQ(mine.size(), pictures);
    ToolRun theirs{0, {}};
    // Quiet mode and standard output keep the listing free of log text. If ffmpeg cannot be run,
    // its list is empty and the comparison fails.
    FILE* p = ::popen(("ffmpeg -v quiet -i '" + es.string() + "' -f framemd5 -").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        theirs.output.append(buf.data(), n);
    ::pclose(p);
    EXPECT_EQ(mine, hashesOf(theirs.output));
    EXPECT_EQ(zlkTool("framemd5 '" + (dir / "none.zlk").string() + "'").code, 2);
}

// zlk cut takes seconds or a clock time, writes a recording that verifies, and leaves no file
// where it cannot cut.
TEST_F(ZlkTool, CutTakesBothTimeFormsAndLeavesNothingOnFailure) {
    struct Case {
        const char* in;
        const char* out;
        int code;
    };
    // The first three cases name the span from 1 to 2.5 seconds. A decimal comma, second 61, four
    // decimals and a minus sign are refused with 2, while a well-formed span whose end lies before
    // its start gives 1.
    const Case cases[] = {
        {"1", "2.5", 0},       {"00:00:01.000", "00:00:02.500", 0},
        {"0:01", "0:02.5", 0}, {"1,5", "2", 2},
        {"1", "00:00:61", 2},  {"2.5", "1", 1},
        {"1.2345", "2", 2},    {"-1", "2", 2},
    };
    std::string first;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in) + " " + c.out);
        const fs::path out = dir / "cut.zlk";
        const ToolRun r = zlkTool(std::string("cut '") + SHORT_ZLK + "' " + c.in + " " + c.out +
                                  " '" + out.string() + "'");
        EXPECT_EQ(r.code, c.code) << r.output;
        // The file must exist exactly when the cut succeeds. This relies on the removal at the end
        // of each successful case, as the cases share one output name.
        EXPECT_EQ(fs::exists(out), c.code == 0);
        if (c.code != 0)
            continue;
        EXPECT_EQ(zlkTool("verify '" + out.string() + "'").code, 0);
        // The three forms name the same span: the same bytes.
        const std::vector<uint8_t> bytes = bytesOf(out);
        // The first success sets the bytes that the later forms must reproduce.
        if (first.empty())
            first.assign(bytes.begin(), bytes.end());
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), first);
        fs::remove(out);
    }
    EXPECT_EQ(
        zlkTool("cut '" + (dir / "none.zlk").string() + "' 0 1 '" + (dir / "x.zlk").string() + "'")
            .code,
        2);
    EXPECT_FALSE(fs::exists(dir / "x.zlk"));
}

// A cut into a full file system (a small tmpfs of its own, where the test may mount one)
// fails and leaves no file there.
TEST_F(ZlkTool, CutIntoAFullDiskLeavesNothing) {
    const fs::path mnt = dir / "small";
    fs::create_directories(mnt);
    // A trial run: unshare -m gives the shell its own mount namespace, so the tmpfs disappears
    // with it and the host sees no mount. Where this is not permitted, the test is skipped.
    if (std::system(("unshare -m true 2>/dev/null && unshare -m sh -c 'mount -t tmpfs -o "
                     "size=128k tmpfs \"" +
                     mnt.string() + "\"' 2>/dev/null")
                        .c_str()) != 0)
        GTEST_SKIP() << "no private tmpfs can be mounted here";
    for (const char* source : {SHORT_ZLK, SHORT_MPG}) {
        SCOPED_TRACE(source);
        const std::string out = (mnt / "cut.out").string();
        // The mount is visible only inside this one shell, so ls has to run there too, before it
        // exits. The code is saved first because ls would overwrite it. The backslashes keep the
        // outer shell from expanding $? and $code inside the double quotes.
        const std::string script = "mount -t tmpfs -o size=128k tmpfs '" + mnt.string() + "' && '" +
                                   ZLK_TOOL + "' cut '" + source + "' 0 2.9 '" + out +
                                   "'; code=\\$?; ls -A '" + mnt.string() + "'; exit \\$code";
        FILE* p = ::popen(("unshare -m sh -c \"" + script + "\" 2>&1").c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string text;
        std::array<char, 4096> buf{};
        size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
            text.append(buf.data(), n);
        const int status = ::pclose(p);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << text;
        EXPECT_NE(text.find("cannot be written"), std::string::npos) << text;
        // The text holds both the tool's messages and the listing, so this check also requires
        // that the error message does not name the output file.
        EXPECT_EQ(text.find("cut.out"), std::string::npos) << text; // ls found nothing
    }
}
