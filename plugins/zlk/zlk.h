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
    // Opens a file. Reads the header and the index from the end; only when the index is
    // missing or fails its checks are the record headers scanned (payloads are not read).
    // Returns null and sets err on failure.
    static std::unique_ptr<Reader> open(const std::string& path, OpenError& err);
    // As open, over bytes in memory, which must outlive the reader.
    static std::unique_ptr<Reader> openMemory(std::span<const uint8_t> data, OpenError& err);

    virtual ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    const FileHeader& header() const { return m_header; }
    // True when the key frames come from a valid index at the end of the file; false when
    // they were found by scanning (the index was missing, cut off or damaged).
    bool indexFromFile() const { return m_indexFromFile; }
    // Key frames in file order.
    const std::vector<IndexEntry>& keyFrames() const { return m_keyFrames; }
    // End of the last video frame (its timestamp plus one frame period); without video,
    // the end of the last audio record; 0 for a file with no records.
    int64_t durationUs() const { return m_durationUs; }
    // Offset of the first record, and where records end (the index, or the file's end).
    uint64_t dataStart() const { return m_dataStart; }
    uint64_t dataEnd() const { return m_dataEnd; }
    uint64_t fileSize() const { return m_fileSize; }

    // Reads the next intact record. Damaged records are skipped (and reported to the
    // damage handler). Returns false at the end of the records or at a cut; a later
    // seekTo makes it usable again.
    bool next(Record& out);
    // Moves to a record offset (Record::fileOffset, IndexEntry::fileOffset, dataStart()).
    // An offset that is not at a record makes next() resynchronise from there. False
    // (and the position unchanged) when the offset is outside the records.
    bool seekTo(uint64_t fileOffset);
    // Offset from which next() reads.
    uint64_t position() const { return m_pos; }

    // Called for every stretch of damage that next() passes over.
    void setDamageHandler(std::function<void(const Damage&)> handler) {
        m_onDamage = std::move(handler);
    }

protected:
    Reader() = default;
    // Reads exactly n bytes at offset; false when they are not all there.
    virtual bool readAt(uint64_t offset, void* dst, size_t n) = 0;

private:
    OpenError init();
    bool loadIndex();
    void scan();
    bool headerAt(uint64_t offset, RecordHeader& rh, uint64_t end);
    bool indexAt(uint64_t offset);
    bool resync(uint64_t from, uint64_t end, uint64_t& found);
    void report(Damage::Kind kind, uint64_t offset, uint64_t length);

    FileHeader m_header;
    bool m_indexFromFile = false;
    std::vector<IndexEntry> m_keyFrames;
    int64_t m_durationUs = 0;
    uint64_t m_fileSize = 0;
    uint64_t m_dataStart = 0;
    uint64_t m_dataEnd = 0;
    uint64_t m_pos = 0;
    bool m_atEnd = false;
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

    // Appends one record. False on a write error or an oversized payload; the file then
    // holds every record written before.
    bool write(RecordType type, int64_t timestampUs, std::span<const uint8_t> payload);
    // Writes the index and the trailer and closes the file. False on a write error.
    bool finish();

private:
    Writer() = default;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// CRC-32 (IEEE 802.3, as zlib computes it), used by every checksum of the format.
uint32_t crc32(std::span<const uint8_t> data, uint32_t crc = 0);

} // namespace zlk
