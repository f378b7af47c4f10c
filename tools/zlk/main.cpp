// zlk: the command-line tool for zlk recordings.
//
//   zlk convert IN OUT.zlk [--transcode] [--gop N] [--preset P] [--channel NAME] [--no-audio]
//                          [--start MS|"YYYY-MM-DD hh:mm:ss[.mmm]"]   (UTC; default: the
//                          input's creation time, else its modification time)
//   zlk info FILE
//   zlk check FILE       the pictures' timing: exit 0 regular, 1 gaps or times out of order
//                        found, 2 cannot open
//   zlk verify FILE      exit 0 intact, 1 damage or index problems found, 2 cannot open
//   zlk reindex FILE     rebuilds a missing or damaged index in place (via a temporary)
//   zlk cut FILE IN OUT OUTFILE   the span without re-encoding (IN, OUT: 12.5 or hh:mm:ss.mmm)
//   zlk framemd5 FILE    each decoded picture's MD5, in ffmpeg's framemd5 format
#include "Av.h"
#include "clipcmds.h"
#include "timing.h"
#include "zlk.h"
#include "zlkencoder.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/parseutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace fs = std::filesystem;
using namespace vimbra::av;

namespace {

// Exit codes shared by the commands: 1 means the file could be read but problems were found in it,
// 2 that the command could not do its work. Wrong arguments also end in 2, through usage().
constexpr int kExitOk = 0, kExitProblems = 1, kExitFailed = 2;

const char* openErrorText(zlk::OpenError e) {
    switch (e) {
    case zlk::OpenError::None:
        return "no error";
    case zlk::OpenError::NotFound:
        return "no such file";
    case zlk::OpenError::Unreadable:
        return "cannot be read";
    case zlk::OpenError::NotZlk:
        return "not a zlk recording";
    case zlk::OpenError::UnsupportedVersion:
        return "a zlk recording of a later version";
    case zlk::OpenError::Damaged:
        return "the file header is damaged or cut off";
    }
    return "unknown error";
}

std::unique_ptr<zlk::Reader> openOrSay(const std::string& path) {
    zlk::OpenError err{};
    auto r = zlk::Reader::open(path, err);
    if (!r)
        std::fprintf(stderr, "zlk: %s: %s\n", path.c_str(), openErrorText(err));
    return r;
}

// Rounds down to whole milliseconds and splits them: 3723004500 µs becomes 3723004 ms and prints
// as 01:02:03.004. Hours are not wrapped at 24, and from 100 on they take more digits.
std::string timeText(int64_t us) {
    char b[48];
    const int64_t ms = us / 1000;
    std::snprintf(b, sizeof b, "%02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%03" PRId64, ms / 3600000,
                  ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return b;
}

// Formats in UTC whatever the machine's time zone. strftime writes the whole seconds and returns
// their length, and the milliseconds are appended there: 1500 ends in 00:00:01.500 UTC.
std::string dateText(int64_t unixMs) {
    const std::time_t t = std::time_t(unixMs / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char b[64];
    const size_t n = std::strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S", &tm);
    std::snprintf(b + n, sizeof b - n, ".%03d UTC", int(((unixMs % 1000) + 1000) % 1000));
    return b;
}

const char* damageText(zlk::Damage::Kind k) {
    switch (k) {
    case zlk::Damage::Kind::BadRecordHeader:
        return "no valid record header";
    case zlk::Damage::Kind::BadPayload:
        return "payload fails its checksum";
    case zlk::Damage::Kind::Cut:
        return "file ends inside a record";
    }
    return "damage";
}

int cmdInfo(const std::string& path) {
    auto r = openOrSay(path);
    if (!r)
        return kExitFailed;
    const auto& h = r->header();
    std::printf("file:       %s (%" PRIu64 " bytes)\n", path.c_str(), r->fileSize());
    std::printf("version:    %u\n", unsigned(h.version));
    std::printf("channel:    %s\n", h.channelName.c_str());
    std::printf("start time: %s\n", dateText(h.startTimeUnixMs).c_str());
    std::printf("video:      %s %ux%u, %u/%u fps (%.3f)\n",
                h.videoCodec == zlk::VideoCodec::H264 ? "H.264" : "unknown codec",
                unsigned(h.width), unsigned(h.height), h.frameRateNum, h.frameRateDen,
                double(h.frameRateNum) / h.frameRateDen);
    if (h.audioCodec == zlk::AudioCodec::None)
        std::printf("audio:      none\n");
    else
        std::printf("audio:      %s, %u Hz, %u channel(s)\n",
                    h.audioCodec == zlk::AudioCodec::PcmMulaw ? "G.711 mu-law" : "unknown codec",
                    h.audioSampleRate, unsigned(h.audioChannels));
    std::printf("length:     %s (%.3f s)\n", timeText(r->durationUs()).c_str(),
                double(r->durationUs()) / 1e6);
    std::printf("records:    bytes %" PRIu64 " to %" PRIu64 "\n", r->dataStart(), r->dataEnd());
    const auto& k = r->keyFrames();
    if (!r->indexFromFile()) {
        std::printf("index:      missing or damaged (seeks bisect over the records; zlk reindex "
                    "rebuilds it)");
    } else {
        std::printf("index:      present, %zu key frames", k.size());
        if (!k.empty())
            std::printf(", first at %s, last at %s", timeText(k.front().timestampUs).c_str(),
                        timeText(k.back().timestampUs).c_str());
    }
    std::printf("\n");
    return kExitOk;
}

// Reads every record once; what verify and reindex both need to know.
struct Survey {
    // Counts by record type, with the type's number as the subscript: cmdVerify prints 1 as key
    // frames, 2 as other video and 3 as audio.
    uint64_t records[4] = {};
    uint64_t damagedStretches = 0, damagedBytes = 0;
    std::vector<uint64_t> keyOffsets;
    // Stays true when the file has no usable index, so look at indexFromFile() before relying on
    // it.
    bool indexAgrees = true;
};

// Walks the file from the first record to the last. next() hands out the records, while stretches
// of damage arrive through the handler during the same calls, so both tallies are complete only
// after the loop. With print set, the first 100 stretches are listed and the others only counted.
Survey survey(zlk::Reader& r, bool print) {
    Survey s;
    uint64_t shown = 0;
    r.setDamageHandler([&](const zlk::Damage& d) {
        ++s.damagedStretches;
        s.damagedBytes += d.length;
        if (print && ++shown <= 100)
            std::printf("damage at byte %" PRIu64 ", %" PRIu64 " bytes: %s\n", d.fileOffset,
                        d.length, damageText(d.kind));
    });
    zlk::Record rec;
    r.seekTo(r.dataStart());
    while (r.next(rec)) {
        ++s.records[size_t(rec.type) & 3];
        if (rec.type == zlk::RecordType::VideoKey)
            s.keyOffsets.push_back(rec.fileOffset);
    }
    // The handler holds references to s and shown, which end with this function, while the reader
    // lives on in the caller and may meet damage again, as in cmdReindex's second pass. It must be
    // taken off before returning.
    r.setDamageHandler(nullptr);
    if (print && shown > 100)
        std::printf("... and %" PRIu64 " more damaged stretches\n", shown - 100);
    if (r.indexFromFile()) {
        std::vector<uint64_t> indexed;
        for (const auto& e : r.keyFrames())
            indexed.push_back(e.fileOffset);
        s.indexAgrees = indexed == s.keyOffsets;
    }
    return s;
}

// Surveys the whole file, then lets three things spoil the result: damaged stretches, a missing
// index, or an index that differs from the key frames found. A file whose records are all intact
// therefore still exits with 1 when only its index is gone.
int cmdVerify(const std::string& path) {
    auto r = openOrSay(path);
    if (!r)
        return kExitFailed;
    const Survey s = survey(*r, true);
    std::printf("%s: %" PRIu64 " key frames, %" PRIu64 " other video frames, %" PRIu64
                " audio records, length %s\n",
                path.c_str(), s.records[1], s.records[2], s.records[3],
                timeText(r->durationUs()).c_str());
    bool ok = true;
    if (s.damagedStretches) {
        std::printf("damaged: %" PRIu64 " stretches, %" PRIu64 " bytes skipped\n",
                    s.damagedStretches, s.damagedBytes);
        ok = false;
    }
    if (!r->indexFromFile()) {
        std::printf("index: missing or damaged (zlk reindex rebuilds it)\n");
        ok = false;
    } else if (!s.indexAgrees) {
        std::printf("index: does not match the key frames in the file (zlk reindex rebuilds "
                    "it)\n");
        ok = false;
    }
    std::printf("%s\n", ok ? "OK" : "PROBLEMS FOUND");
    return ok ? kExitOk : kExitProblems;
}

// Over the same code as the player's timing check (plugins/zlk/timing.h).
int cmdCheck(const std::string& path) {
    std::unique_ptr<zlk::TimingJudge> judge;
    zlk::OpenError err{};
    if (zlk::checkZlkTiming(path, judge, {}, err) != zlk::TimingResult::Done) {
        std::fprintf(stderr, "zlk: %s: %s\n", path.c_str(), openErrorText(err));
        return kExitFailed;
    }
    auto r = openOrSay(path);
    if (!r)
        return kExitFailed;
    // The recording's clock at a picture: the header's start plus the picture's own time.
    const int64_t startMs = r->header().startTimeUnixMs + judge->firstUs() / 1000;
    // Positions count from the first picture, hence firstUs() in startMs: with a first picture at
    // 2 s and a position of 5 s, the text shows 00:00:05.000 and a date 7 s after the header's
    // start.
    auto at = [&](int64_t positionUs) {
        return timeText(positionUs) + " (" + dateText(startMs + positionUs / 1000) + ")";
    };
    const auto period = judge->framePeriodUs();
    std::printf("%s: %" PRId64 " pictures, frame period %" PRId64 ".%03" PRId64 " ms, %" PRId64
                " finding%s\n",
                path.c_str(), judge->pictures(), period / 1000, period % 1000, judge->found(),
                judge->found() == 1 ? "" : "s");
    for (const zlk::TimingFinding& f : judge->findings()) {
        const std::string where = at(f.positionUs) + ", picture " + std::to_string(f.picture);
        switch (f.kind) {
        case zlk::TimingFinding::Kind::Gap:
            std::printf("gap      at %s: %s without a picture\n", where.c_str(),
                        timeText(f.lengthUs).c_str());
            break;
        case zlk::TimingFinding::Kind::Repeat:
            std::printf("repeat   at %s: the time of the picture before\n", where.c_str());
            break;
        case zlk::TimingFinding::Kind::Backward:
            std::printf("backward at %s: %s before the picture before\n", where.c_str(),
                        timeText(f.lengthUs).c_str());
            break;
        }
    }
    // found() may exceed the number of findings kept in the list; the rest show up only in this
    // count, and the exit code goes by found().
    if (judge->found() > int64_t(judge->findings().size()))
        std::printf("... %" PRId64 " more\n", judge->found() - int64_t(judge->findings().size()));
    if (judge->longestGapUs() > 0)
        std::printf("longest gap: %s at %s\n", timeText(judge->longestGapUs()).c_str(),
                    at(judge->longestGapAtUs()).c_str());
    else
        std::printf("longest gap: none\n");
    std::printf("%s\n", judge->found() == 0 ? "OK" : "TIMING PROBLEMS FOUND");
    return judge->found() == 0 ? kExitOk : kExitProblems;
}

// Rewrites the intact records with a fresh index into a temporary in the same folder and
// renames it over the original, so a failure at any point leaves the original as it was.
int cmdReindex(const std::string& path) {
    auto r = openOrSay(path);
    if (!r)
        return kExitFailed;
    const Survey s = survey(*r, false);
    // All three conditions are needed: an index can match its key frames while other records are
    // damaged, and then the file is still rewritten to drop those bytes.
    if (r->indexFromFile() && s.indexAgrees && s.damagedStretches == 0) {
        std::printf("%s: the index is intact; nothing to do\n", path.c_str());
        return kExitOk;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "zlk: %s: %s\n", path.c_str(), std::strerror(errno));
        return kExitFailed;
    }
    // mkstemp replaces the six X in place, so tmp then holds the real name. It lies next to the
    // original because rename cannot move a file across file systems.
    std::string tmp = path + ".reindex-XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        std::fprintf(stderr, "zlk: cannot create a temporary next to %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return kExitFailed;
    }
    ::close(fd);
    auto fail = [&](const char* what) {
        std::fprintf(stderr, "zlk: %s: %s; the file is unchanged\n", path.c_str(), what);
        std::error_code ec;
        fs::remove(tmp, ec);
        return kExitFailed;
    };
    auto w = zlk::Writer::create(tmp, r->header());
    if (!w)
        return fail("cannot write the temporary");
    r->seekTo(r->dataStart());
    zlk::Record rec;
    uint64_t kept = 0;
    // Only pictures are held to time order; audio records are copied whatever their time. With
    // pictures at 0, 80, 40 and 120 ms the one at 40 is left out and 120 is kept, since lastVideo
    // stays at 80.
    int64_t lastVideo = 0;
    while (r->next(rec)) {
        const bool video = rec.type != zlk::RecordType::Audio;
        if (video && rec.timestampUs < lastVideo)
            continue; // a frame out of time order: the writer would refuse it
        if (!w->write(rec.type, rec.timestampUs, rec.payload))
            return fail("write error");
        if (video)
            lastVideo = rec.timestampUs;
        ++kept;
    }
    if (!w->finish())
        return fail("write error");
    ::chmod(tmp.c_str(), st.st_mode & 07777);
    // rename replaces the original in one step, so the path names either the old file or the new
    // one, never a mixture. The permission bits are set before it, since mkstemp makes the file
    // accessible to its owner alone.
    if (::rename(tmp.c_str(), path.c_str()) != 0)
        return fail(std::strerror(errno));
    // The rename is a change to the folder, so the folder itself is synced to make it last through
    // a crash. A bare file name has no parent path, hence the ".". Failure here is ignored, as the
    // new file is already in place.
    const std::string dir =
        fs::path(path).has_parent_path() ? fs::path(path).parent_path().string() : ".";
    if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    std::printf("%s: index rebuilt: %zu key frames, %" PRIu64 " records kept, %" PRIu64
                " damaged bytes dropped\n",
                path.c_str(), s.keyOffsets.size(), kept, s.damagedBytes);
    return kExitOk;
}

// ------------------------------------------------------------------ convert

struct ConvertOptions {
    bool transcode = false;
    bool audio = true;
    int gop = 50;
    std::string preset = "veryfast";
    std::string channel;
    int64_t startUnixMs = INT64_MIN; // INT64_MIN: from the input
};

// NAL unit types present in an Annex B access unit, and the parameter sets among them.
struct NalScan {
    bool sps = false, pps = false;
    std::vector<uint8_t> paramSets; // SPS and PPS units with their start codes
};
// Collects the start codes first, because a unit ends where the next start code begins. In 00 00
// 00 01 67 AA 00 00 01 68 BB the codes begin at 0 and 6 and the payloads at 4 and 9, which gives
// an SPS of 67 AA and a PPS of 68 BB. Data without a start code gives an empty result.
NalScan scanNals(const uint8_t* p, size_t n) {
    NalScan s;
    std::vector<std::pair<size_t, size_t>> units; // start of start code, start of payload
    for (size_t i = 0; i + 3 <= n; ++i)
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) {
            // A zero just before 00 00 01 belongs to a four-byte start code; counted from there,
            // it does not end up at the tail of the unit before.
            units.push_back({i > 0 && p[i - 1] == 0 ? i - 1 : i, i + 3});
            i += 2;
        }
    for (size_t u = 0; u < units.size(); ++u) {
        const size_t body = units[u].second;
        const size_t end = u + 1 < units.size() ? units[u + 1].first : n;
        if (body >= n)
            continue;
        // The low five bits of the first byte are the unit type in H.264: 7 is an SPS, 8 a PPS.
        const int type = p[body] & 0x1F;
        if (type == 7 || type == 8) {
            (type == 7 ? s.sps : s.pps) = true;
            s.paramSets.insert(s.paramSets.end(), {0, 0, 0, 1});
            s.paramSets.insert(s.paramSets.end(), p + body, p + end);
        }
    }
    return s;
}

// Carries one conversion from input to zlk file. run() opens the input, chooses between copying
// the H.264 and encoding afresh, then feeds packets to copyVideo() or decodeVideo() and to
// decodeAudio(), which hand their results to m_enc. An object serves a single run: the positions
// and flags it keeps are not reset, so a second attempt needs a new one.
class Converter {
public:
    Converter(std::string in, std::string out, ConvertOptions o)
        : m_in(std::move(in)), m_out(std::move(out)), m_opt(std::move(o)) {}

    // kExitOk, or kExitFailed with the reason printed. Sets needsTranscode when H.264
    // copied as it is turned out to reorder frames.
    int run(bool& needsTranscode) {
        AVFormatContext* f = nullptr;
        if (avformat_open_input(&f, m_in.c_str(), nullptr, nullptr) < 0)
            return say("cannot open the input");
        // avformat_open_input frees the context itself when it fails, so m_fmt takes ownership
        // only now.
        m_fmt.reset(f);
        if (avformat_find_stream_info(f, nullptr) < 0)
            return say("cannot read the input's streams");
        m_vi = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (m_vi < 0)
            return say("no video stream");
        m_ai = m_opt.audio ? av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : -1;
        AVStream* vs = f->streams[m_vi];
        // video_delay is the reordering known so far from the stream's parameters. It may be 0
        // although frames are reordered, so copyVideo() still checks the times.
        m_copy = !m_opt.transcode && vs->codecpar->codec_id == AV_CODEC_ID_H264 &&
                 vs->codecpar->video_delay == 0;
        AVRational fps = av_guess_frame_rate(f, vs, nullptr);
        // An unknown rate comes back as 0/1, and one above 1000 is not accepted either; both
        // become 25 fps. The rate numbers the pictures when encoding and spaces them when a copied
        // input has no times.
        if (fps.num <= 0 || fps.den <= 0 || av_q2d(fps) > 1000)
            fps = {25, 1};
        av_reduce(&fps.num, &fps.den, fps.num, fps.den, 1 << 30);
        m_fps = fps;
        // The input time that becomes 0 in the recording, for the sound as well as for the
        // pictures.
        m_start = vs->start_time != AV_NOPTS_VALUE ? vs->start_time : 0;

        zlktools::ZlkEncoderOptions eo;
        // 4:2:0 video needs even sides, so an odd side loses one pixel: 1919 becomes 1918. The
        // upper limit below also keeps the sizes within the header's 16-bit fields.
        eo.width = vs->codecpar->width & ~1;
        eo.height = vs->codecpar->height & ~1;
        if (eo.width < 16 || eo.height < 16 || eo.width > 16384 || eo.height > 16384)
            return say("unusable picture size");
        eo.fpsNum = fps.num;
        eo.fpsDen = fps.den;
        eo.gop = m_opt.gop;
        eo.preset = m_opt.preset;
        // Must follow m_copy: the encoder object takes either finished H.264 or raw pictures, and
        // refuses the other kind.
        eo.encodeVideo = !m_copy;
        eo.audio = m_ai >= 0;
        eo.channelName = m_opt.channel.empty() ? fs::path(m_in).stem().string() : m_opt.channel;
        eo.startTimeUnixMs = m_opt.startUnixMs != INT64_MIN ? m_opt.startUnixMs : startTime();
        if (m_ai >= 0) {
            AVStream* as = f->streams[m_ai];
            if (as->start_time != AV_NOPTS_VALUE) {
                // Sound beginning half a second after the video gets audioStartUs 500000. Sound
                // beginning earlier would come out negative and is placed at 0.
                const int64_t us = av_rescale_q(as->start_time, as->time_base, {1, 1000000}) -
                                   av_rescale_q(m_start, vs->time_base, {1, 1000000});
                eo.audioStartUs = std::max<int64_t>(0, us);
            }
            if (!openAudio(as))
                return say("cannot decode the sound");
        }
        if (m_copy ? !openCopy(vs) : !openVideoDecoder(vs))
            return say(m_copy ? "cannot prepare the H.264 stream" : "cannot decode the video");
        std::string error;
        m_enc = zlktools::ZlkEncoder::create(m_out, eo, error);
        if (!m_enc)
            return say(error.c_str());
        m_width = eo.width;
        m_height = eo.height;

        PacketPtr p(av_packet_alloc());
        while (av_read_frame(f, p.get()) >= 0) {
            bool ok = true;
            if (p->stream_index == m_vi)
                ok = m_copy ? copyVideo(p.get()) : decodeVideo(p.get());
            else if (p->stream_index == m_ai)
                ok = decodeAudio(p.get());
            av_packet_unref(p.get());
            // Looked at before ok, because copyVideo() reports reordering through the flag and
            // returns true. No message is printed: cmdConvert answers by trying again.
            if (m_reordered) {
                needsTranscode = true;
                return kExitFailed;
            }
            if (!ok)
                return say("conversion failed");
        }
        // A null packet drains the filter or decoder of pictures it still holds; without it the
        // end of the recording could be missing.
        if (m_copy ? !copyVideo(nullptr) : !decodeVideo(nullptr))
            return say("conversion failed");
        // A write failure in this last sound still fails the run, since the encoder remembers it
        // and finish() returns false.
        if (m_ai >= 0)
            decodeAudio(nullptr);
        if (m_reordered) {
            needsTranscode = true;
            return kExitFailed;
        }
        if (!m_enc->finish())
            return say("write error");
        return kExitOk;
    }

private:
    int say(const char* what) {
        std::fprintf(stderr, "zlk: %s: %s\n", m_in.c_str(), what);
        return kExitFailed;
    }

    // Reads the open input, so m_fmt must be set. A creation_time that is absent or cannot be
    // parsed leads to the modification time, and if stat fails as well the recording starts at 0.
    int64_t startTime() const {
        if (const AVDictionaryEntry* e =
                av_dict_get(m_fmt->metadata, "creation_time", nullptr, 0)) {
            int64_t us = 0;
            if (av_parse_time(&us, e->value, 0) == 0)
                return us / 1000;
        }
        struct stat st {};
        if (::stat(m_in.c_str(), &st) != 0)
            return 0;
        return int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    }

    // With a time base of 1/90000 and m_start 9000, a ts of 99000 gives 1000000 µs. A ts before
    // m_start gives a negative time, which copyVideo() skips.
    int64_t toUs(int64_t ts) const {
        return av_rescale_q(ts - m_start, m_fmt->streams[m_vi]->time_base, {1, 1000000});
    }

    // The filter turns the length-prefixed units of MP4-like files into units with start codes,
    // the form scanNals() reads. par_out is filled by av_bsf_init, so the parameter sets kept
    // outside the packets can be collected only after it.
    bool openCopy(AVStream* vs) {
        const AVBitStreamFilter* f = av_bsf_get_by_name("h264_mp4toannexb");
        AVBSFContext* b = nullptr;
        if (!f || av_bsf_alloc(f, &b) < 0)
            return false;
        m_bsf.reset(b);
        avcodec_parameters_copy(b->par_in, vs->codecpar);
        b->time_base_in = vs->time_base;
        if (av_bsf_init(b) < 0)
            return false;
        if (b->par_out->extradata_size > 0)
            m_paramSets =
                scanNals(b->par_out->extradata, size_t(b->par_out->extradata_size)).paramSets;
        return true;
    }

    // Sends one packet in, null at the end, and writes what the filter gives back. EAGAIN means it
    // wants more input, so the call is done. True means that the run can go on or that m_reordered
    // was set.
    bool copyVideo(AVPacket* in) {
        if (av_bsf_send_packet(m_bsf.get(), in) < 0)
            return false;
        PacketPtr p(av_packet_alloc());
        for (;;) {
            const int r = av_bsf_receive_packet(m_bsf.get(), p.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return false;
            // Without times, at 25 fps, the written pictures get 0, 40000, 80000 µs and so on.
            int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
            // Raw H.264 carries no times: count frames instead.
            const int64_t us = ts != AV_NOPTS_VALUE ? toUs(ts)
                               : m_lastUs == INT64_MIN
                                   ? 0
                                   : m_lastUs + av_rescale(1000000, m_fps.den, m_fps.num);
            const bool key = p->flags & AV_PKT_FLAG_KEY;
            // Pictures arriving at 0, 80 and 40 ms trip this at the third. Equal times pass.
            if (m_lastUs != INT64_MIN && us < m_lastUs) {
                m_reordered = true; // B-frames: copying would break the time order
                return true;
            }
            // Pictures before time 0 or before the first key frame are skipped, so the recording's
            // first picture is a key frame.
            if (us >= 0 && (key || m_seenKey)) {
                NalScan n = scanNals(p->data, size_t(p->size));
                if (n.sps && n.pps)
                    m_paramSets = std::move(n.paramSets);
                bool ok;
                if (key && !(n.sps && n.pps) && !m_paramSets.empty()) {
                    // A key frame must start playback on its own: give it the parameter sets.
                    std::vector<uint8_t> unit = m_paramSets;
                    unit.insert(unit.end(), p->data, p->data + p->size);
                    ok = m_enc->addH264(true, us, unit);
                } else {
                    ok = m_enc->addH264(key, us, {p->data, size_t(p->size)});
                }
                if (!ok)
                    return false;
                m_seenKey |= key;
                m_lastUs = us;
            }
            av_packet_unref(p.get());
        }
    }

    bool openVideoDecoder(AVStream* vs) {
        const AVCodec* c = avcodec_find_decoder(vs->codecpar->codec_id);
        if (!c)
            return false;
        m_vdec.reset(avcodec_alloc_context3(c));
        avcodec_parameters_to_context(m_vdec.get(), vs->codecpar);
        m_vdec->pkt_timebase = vs->time_base;
        m_vdec->thread_count = 0;
        m_yuv.reset(av_frame_alloc());
        return avcodec_open2(m_vdec.get(), c, nullptr) >= 0;
    }

    // Turns decoded pictures into frame numbers at the fixed rate m_fps. A picture whose number is
    // not above the last one is dropped, while a hole in the input stays a hole in the numbers, so
    // later pictures keep their times.
    bool decodeVideo(AVPacket* p) {
        if (avcodec_send_packet(m_vdec.get(), p) < 0 && p)
            return true; // a damaged packet: the decoder goes on with the next
        FramePtr f(av_frame_alloc());
        while (avcodec_receive_frame(m_vdec.get(), f.get()) >= 0) {
            const int64_t ts = f->best_effort_timestamp;
            // At 25 fps a picture at 1.013 s falls on 25.3, rounded to 25; another at 1.018 s also
            // gives 25 and is dropped. m_lastIndex starts at -1, which lets in number 0 but no
            // negative one.
            const int64_t index =
                ts == AV_NOPTS_VALUE
                    ? m_lastIndex + 1
                    : av_rescale_q_rnd(ts - m_start, m_fmt->streams[m_vi]->time_base,
                                       av_inv_q(m_fps), AV_ROUND_NEAR_INF);
            if (index > m_lastIndex && !encode(f.get(), index))
                return false;
            m_lastIndex = std::max(m_lastIndex, index);
            av_frame_unref(f.get());
        }
        return true;
    }

    bool encode(AVFrame* src, int64_t index) {
        // sws_getCachedContext returns the old context, or frees it and makes a new one when the
        // source's size or format has changed. m_sws gives up ownership first, or it would free
        // the same context again.
        m_sws.reset(sws_getCachedContext(
            m_sws.release(), src->width, src->height, AVPixelFormat(src->format), m_width, m_height,
            AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!m_sws)
            return false;
        AVFrame* y = m_yuv.get();
        if (!y->data[0]) {
            y->format = AV_PIX_FMT_YUV420P;
            y->width = m_width;
            y->height = m_height;
            if (av_frame_get_buffer(y, 0) < 0)
                return false;
        }
        // The encoder may still hold a reference to the last picture's buffer; drawing into it
        // would alter that picture.
        if (av_frame_make_writable(y) < 0)
            return false;
        sws_scale(m_sws.get(), src->data, src->linesize, 0, src->height, y->data, y->linesize);
        return m_enc->addVideo(y, index);
    }

    bool openAudio(AVStream* as) {
        const AVCodec* c = avcodec_find_decoder(as->codecpar->codec_id);
        if (!c)
            return false;
        m_adec.reset(avcodec_alloc_context3(c));
        avcodec_parameters_to_context(m_adec.get(), as->codecpar);
        m_adec->pkt_timebase = as->time_base;
        return avcodec_open2(m_adec.get(), c, nullptr) >= 0;
    }

    // Resamples to mono 16-bit at 8000 Hz, the form addAudio() needs. As with video, a damaged
    // packet is passed over and null drains the decoder.
    bool decodeAudio(AVPacket* p) {
        if (avcodec_send_packet(m_adec.get(), p) < 0 && p)
            return true;
        FramePtr f(av_frame_alloc());
        while (avcodec_receive_frame(m_adec.get(), f.get()) >= 0) {
            if (!m_swr) {
                AVChannelLayout in{};
                if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                    av_channel_layout_default(&in, f->ch_layout.nb_channels);
                else
                    av_channel_layout_copy(&in, &f->ch_layout);
                AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
                SwrContext* s = nullptr;
                const int r =
                    swr_alloc_set_opts2(&s, &mono, AV_SAMPLE_FMT_S16, 8000, &in,
                                        AVSampleFormat(f->format), f->sample_rate, 0, nullptr);
                av_channel_layout_uninit(&in);
                m_swr.reset(s);
                if (r < 0 || swr_init(s) < 0)
                    return false;
            }
            // 1024 samples at 48000 Hz are 170.67 at 8000, so 171, plus 64 for samples the
            // resampler held back earlier.
            const int room =
                int(av_rescale_rnd(f->nb_samples, 8000, f->sample_rate, AV_ROUND_UP)) + 64;
            m_pcm.resize(size_t(room));
            uint8_t* out[1] = {reinterpret_cast<uint8_t*>(m_pcm.data())};
            const int n = swr_convert(m_swr.get(), out, room,
                                      const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
            if (n > 0 && !m_enc->addAudio(m_pcm.data(), size_t(n)))
                return false;
            av_frame_unref(f.get());
        }
        return true;
    }

    std::string m_in, m_out;
    ConvertOptions m_opt;
    InputPtr m_fmt;
    int m_vi = -1, m_ai = -1;
    bool m_copy = false, m_seenKey = false, m_reordered = false;
    AVRational m_fps{25, 1};
    // m_lastUs is the last copied picture's time, INT64_MIN before the first; m_lastIndex is its
    // counterpart when encoding.
    int64_t m_start = 0, m_lastUs = INT64_MIN, m_lastIndex = -1;
    int m_width = 0, m_height = 0;
    std::unique_ptr<zlktools::ZlkEncoder> m_enc;
    BsfPtr m_bsf;
    std::vector<uint8_t> m_paramSets;
    CodecPtr m_vdec, m_adec;
    FramePtr m_yuv;
    SwsPtr m_sws;
    SwrPtr m_swr;
    std::vector<int16_t> m_pcm;
};

// Tries a plain copy first where the input allows it, and starts over with encoding when the
// pictures turn out to be reordered. The second run cannot ask for a third, since only copying
// sets m_reordered.
int cmdConvert(const std::string& in, const std::string& out, ConvertOptions o) {
    bool needsTranscode = false;
    int rc;
    {
        // The scope ends this converter, and with it its hold on the output, before the second one
        // opens the same path.
        Converter c(in, out, o);
        rc = c.run(needsTranscode);
    }
    if (needsTranscode) {
        o.transcode = true;
        Converter c(in, out, o);
        rc = c.run(needsTranscode);
    }
    if (rc != kExitOk) {
        std::error_code ec;
        fs::remove(out, ec);
        return rc;
    }
    std::printf("%s -> %s\n", in.c_str(), out.c_str());
    return kExitOk;
}

int usage() {
    std::fprintf(stderr,
                 "usage: zlk convert IN OUT.zlk [--transcode] [--gop N] [--preset P] "
                 "[--channel NAME] [--no-audio]\n"
                 "                 [--start MS|\"YYYY-MM-DD hh:mm:ss[.mmm]\"] (UTC)\n"
                 "       zlk info FILE\n"
                 "       zlk check FILE      exit 0 regular timing, 1 gaps or times out of "
                 "order, 2 cannot open\n"
                 "       zlk verify FILE     exit 0 intact, 1 problems found, 2 cannot open\n"
                 "       zlk reindex FILE    rebuild a missing or damaged index in place\n"
                 "       zlk cut FILE IN OUT OUTFILE   the span without re-encoding (IN, OUT: "
                 "seconds or hh:mm:ss.mmm)\n"
                 "       zlk framemd5 FILE   each decoded picture's MD5 (ffmpeg's framemd5)\n");
    return kExitFailed;
}

} // namespace

// The argument count must match exactly for each command but convert, so a stray argument leads to
// the usage text rather than being ignored.
int main(int argc, char** argv) {
    if (argc < 3)
        return usage();
    const std::string cmd = argv[1];
    if (cmd == "info" && argc == 3)
        return cmdInfo(argv[2]);
    if (cmd == "verify" && argc == 3)
        return cmdVerify(argv[2]);
    if (cmd == "check" && argc == 3)
        return cmdCheck(argv[2]);
    if (cmd == "reindex" && argc == 3)
        return cmdReindex(argv[2]);
    if (cmd == "cut" && argc == 6) {
        av_log_set_level(AV_LOG_ERROR);
        return zlktools::cmdCut(argv[2], argv[3], argv[4], argv[5]);
    }
    if (cmd == "framemd5" && argc == 3) {
        av_log_set_level(AV_LOG_ERROR);
        return zlktools::cmdFramemd5(argv[2]);
    }
    if (cmd == "convert" && argc >= 4) {
        ConvertOptions o;
        for (int i = 4; i < argc; ++i) {
            // An option whose value is missing or refused falls through to usage(). atoi gives 0
            // for text that is no number, so --gop abc and --gop 0 are both turned away.
            const std::string a = argv[i];
            if (a == "--transcode")
                o.transcode = true;
            else if (a == "--no-audio")
                o.audio = false;
            else if (a == "--gop" && i + 1 < argc && (o.gop = std::atoi(argv[++i])) >= 1)
                continue;
            else if (a == "--preset" && i + 1 < argc)
                o.preset = argv[++i];
            else if (a == "--channel" && i + 1 < argc)
                o.channel = argv[++i];
            else if (a == "--start" && i + 1 < argc &&
                     zlktools::parseStartTime(argv[++i], o.startUnixMs))
                continue;
            else
                return usage();
        }
        av_log_set_level(AV_LOG_ERROR);
        return cmdConvert(argv[2], argv[3], o);
    }
    return usage();
}
