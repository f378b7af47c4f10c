// zlk: the DVR recording container (docs/zlk-format.md) and its reader and writer.
//
// Called by the zlk decoder plug-in (its demux thread reads records), by the zlk
// command-line tool and the sample maker (they write and check files), and by the fuzz
// target. A file holds one H.264 (Annex B) video stream and optionally one G.711 mu-law
// audio stream as a sequence of self-checking records, followed by an index of the key
// frames. A file cut off anywhere still opens and reads up to the cut; damaged records
// are skipped.
//
// Threads: a Reader or Writer is used by one thread at a time; separate objects are
// independent. Nothing here throws; failures are results.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zlk {

inline constexpr uint16_t kVersion = 1;
// Longest channel name (in bytes) kept in a file header; longer names are cut before the
// character that would not fit.
inline constexpr size_t kMaxChannelName = 255;
// Largest payload of one record; a writer refuses more, a reader treats more as damage.
inline constexpr uint32_t kMaxPayload = 64u << 20;
// How far record times may lie after the first valid record's (which itself lies at most
// this far after the recording's start): a later time, or one below 0, is damage. Keeps
// every time far from overflow and a recorder's month of footage well inside.
inline constexpr int64_t kMaxTimeSpanUs = int64_t(31) * 24 * 3600 * 1000000;

struct RecordHeader;

enum class VideoCodec : uint8_t { H264 = 1 };
// Values read from a file are kept as they stand, so a codec this build does not know
// shows up as an unnamed value and the caller can refuse it ("no decoder").
enum class AudioCodec : uint8_t { None = 0, PcmMulaw = 1 };

struct FileHeader {
    uint16_t version = kVersion;
    std::string channelName; // UTF-8, at most kMaxChannelName bytes
    int64_t startTimeUnixMs = 0;
    VideoCodec videoCodec = VideoCodec::H264;
    uint16_t width = 0, height = 0;
    uint32_t frameRateNum = 25, frameRateDen = 1; // frames per second = num / den
    AudioCodec audioCodec = AudioCodec::None;
    uint32_t audioSampleRate = 0; // 8000 for mu-law
    uint8_t audioChannels = 0;    // 1 for mu-law
};

enum class RecordType : uint8_t {
    VideoKey = 1, // H.264 access unit that starts a GOP; carries SPS and PPS
    Video = 2,    // any other H.264 access unit
    Audio = 3,    // mu-law bytes, one per sample per channel
};

struct Record {
    RecordType type = RecordType::Video;
    int64_t timestampUs = 0; // presentation time from the recording's start
    uint64_t fileOffset = 0; // where the record starts: a value for Reader::seekTo
    std::vector<uint8_t> payload;
};

// One key frame of the index, in file order (timestamps non-decreasing in a file written
// by Writer).
struct IndexEntry {
    int64_t timestampUs = 0;
    uint64_t fileOffset = 0;
};

enum class OpenError {
    None,
    NotFound,           // no such file
    Unreadable,         // exists but cannot be opened or read (permissions, a folder)
    NotZlk,             // does not start with the zlk magic (or is shorter than it)
    UnsupportedVersion, // a zlk file of a later version
    Damaged,            // the file header is cut off or fails its checksum
};

// A stretch of the file the reader could not use, reported as it is passed over.
struct Damage {
    enum class Kind {
        BadRecordHeader, // no valid record header here; bytes skipped up to the next one
        BadPayload,      // header valid, payload fails its checksum; record skipped
        Cut,             // the file ends inside a record
    };
    Kind kind;
    uint64_t fileOffset;
    uint64_t length; // bytes skipped (for Cut: bytes present of the cut record)
};

class Reader {
public:
    // Opens a file. Reads the header, the first record, the index from the end and the
    // last records; never the records in between, so any length opens at once. Without a
    // valid index, seekToKeyFrame bisects over the records. Returns null and sets err on
    // failure.
    static std::unique_ptr<Reader> open(const std::string& path, OpenError& err);
    // As open, over bytes in memory, which must outlive the reader.
    static std::unique_ptr<Reader> openMemory(std::span<const uint8_t> data, OpenError& err);

    virtual ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    const FileHeader& header() const { return m_header; }
    // True when the file has a valid index; false when it was missing, cut off, damaged or
    // disagreed with the records.
    bool indexFromFile() const { return m_indexFromFile; }
    // Key frames in file order, from the index; empty without one.
    const std::vector<IndexEntry>& keyFrames() const { return m_keyFrames; }
    // What the valid records span: from the first one's time to the end of the last video
    // frame (its time plus one frame period), without video to the end of the last audio
    // record; 0 for a file with no valid records.
    int64_t durationUs() const { return m_durationUs; }
    // False when no valid video record was found: a recording of sound alone.
    bool hasVideo() const { return m_hasVideo; }
    // Offset of the first record, and where records end (the index, or the file's end).
    uint64_t dataStart() const { return m_dataStart; }
    uint64_t dataEnd() const { return m_dataEnd; }
    uint64_t fileSize() const { return m_fileSize; }

    // Reads the next intact record. Damaged records are skipped (and reported to the
    // damage handler). Returns false at the end of the records or at a cut; a later
    // seekTo makes it usable again.
    bool next(Record& out);
    // As next, reading only the record's header: the payload is neither read nor checked
    // (out.payload is left empty). What the timing check walks a whole file with.
    bool nextHeader(Record& out);
    // Moves to a record offset (Record::fileOffset, IndexEntry::fileOffset, dataStart()).
    // An offset that is not at a record makes next() resynchronise from there. False
    // (and the position unchanged) when the offset is outside the records.
    bool seekTo(uint64_t fileOffset);
    // Moves to the last key frame whose time is at or before tUs, or to the first record
    // when there is none: by the index, or without one by bisection over the key frames'
    // times (which are in file order), reading a few record headers per step.
    bool seekToKeyFrame(int64_t tUs);
    // Offset from which next() reads.
    uint64_t position() const { return m_pos; }
    // Reads from the file so far, and their bytes: what opening and seeking cost.
    uint64_t readCalls() const { return m_readCalls; }
    uint64_t bytesRead() const { return m_bytesRead; }

    // Called for every stretch of damage that next() passes over.
    void setDamageHandler(std::function<void(const Damage&)> handler) {
        m_onDamage = std::move(handler);
    }

protected:
    Reader() = default;
    // Reads exactly n bytes at offset; false when they are not all there.
    virtual bool readAt(uint64_t offset, void* dst, size_t n) = 0;

private:
    // Bytes read before, at lo, by one walk back over the records.
    struct BackWindow {
        uint64_t lo = 0;
        std::vector<uint8_t> bytes;
    };
    // A read made while opening, kept until the open ends.
    struct Kept {
        uint64_t offset;
        std::vector<uint8_t> bytes;
    };
    // Reads as large as the header, a record header, the trailer or a small index are kept;
    // the walk back keeps its own chunks.
    static constexpr size_t kKeptReadMax = 4096;

    bool advance(Record& out, bool withPayload);
    OpenError init();
    OpenError initKeeping();
    bool read(uint64_t offset, void* dst, size_t n);
    void findFirstRecord();
    bool loadIndex();
    int64_t measure(uint64_t end);
    bool parseHeader(const uint8_t* b, RecordHeader& rh) const;
    bool headerAt(uint64_t offset, RecordHeader& rh, uint64_t end);
    bool indexAt(uint64_t offset);
    bool resync(uint64_t from, uint64_t end, uint64_t& found);
    bool findBack(uint64_t before, uint64_t& found, RecordHeader& rh, BackWindow& w);
    bool firstKeyFrom(uint64_t from, uint64_t limit, IndexEntry& key);
    void report(Damage::Kind kind, uint64_t offset, uint64_t length);

    FileHeader m_header;
    bool m_indexFromFile = false;
    std::vector<IndexEntry> m_keyFrames;
    int64_t m_durationUs = 0;
    bool m_hasVideo = false;
    uint64_t m_fileSize = 0;
    uint64_t m_dataStart = 0;
    uint64_t m_dataEnd = 0;
    uint64_t m_pos = 0;
    bool m_atEnd = false;
    int64_t m_firstUs = 0;                // the first valid record's time
    int64_t m_timeLimit = kMaxTimeSpanUs; // latest valid record time
    uint64_t m_readCalls = 0, m_bytesRead = 0;
    bool m_keepReads = false;
    std::vector<Kept> m_kept;
    std::function<void(const Damage&)> m_onDamage;
};

class Writer {
public:
    // Creates (or replaces) the file and writes the header. Null when the file cannot be
    // created or the header is unusable (zero picture size or frame rate).
    static std::unique_ptr<Writer> create(const std::string& path, const FileHeader& header);
    ~Writer(); // without finish(), the file is left as a recorder losing power leaves it
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Appends one record. False on a write error, an oversized payload, a time a reader
    // would take for damage (below 0, the first beyond kMaxTimeSpanUs, a later one more than
    // that after the first) or a video time before the previous video record's; the file
    // then holds every record written before.
    bool write(RecordType type, int64_t timestampUs, std::span<const uint8_t> payload);
    // Writes the index and the trailer and closes the file. False on a write error.
    bool finish();

private:
    Writer() = default;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The header's nominal frame period in µs, rounded, as the length counts it (a period over
// 10 s counts as 40 000).
int64_t framePeriodUs(const FileHeader& header);

// CRC-32 (IEEE 802.3, as zlib computes it), used by every checksum of the format.
uint32_t crc32(std::span<const uint8_t> data, uint32_t crc = 0);

} // namespace zlk
