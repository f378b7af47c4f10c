/*
 * Answers questions about a zlk recording from its header and records, without decoding a picture.
 * probeZlk opens a reader of its own and lets describeZlk go through the record headers, while
 * ZlkSource hands describeZlk the reader it will play from. Both probeZlk and checkZlkTiming turn
 * a failed open into a result code through zlkOpenResult, as ZlkSource does.
 */
#include "ZlkMedia.h"

#include "Av.h"
#include "timing.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace vimbra::zelkor {

namespace {

// Whether the H.264 access unit is interlaced (field pictures or fields in a frame), as the
// parser reads its headers: no decoding.
bool interlacedH264(const std::vector<uint8_t>& unit) {
    // Either allocation can fail alone. The parser is a raw pointer, so each way out has to close
    // it.
    AVCodecParserContext* parser = av_parser_init(AV_CODEC_ID_H264);
    av::CodecPtr ctx(avcodec_alloc_context3(nullptr));
    if (!parser || !ctx) {
        if (parser)
            av_parser_close(parser);
        return false;
    }
    ctx->codec_id = AV_CODEC_ID_H264;
    // The unit is one whole access unit. Without this flag the parser would hold it back, waiting
    // for the start of the next one, and the fields read below would stay unset.
    parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    uint8_t* out = nullptr;
    int outSize = 0;
    av_parser_parse2(parser, ctx.get(), &out, &outSize, unit.data(), int(unit.size()),
                     AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    // picture_structure tells single field pictures, field_order tells fields woven into a frame.
    // Unknown and progressive are the two lowest field orders, so an unknown one counts as not
    // interlaced.
    const bool interlaced = parser->picture_structure == AV_PICTURE_STRUCTURE_TOP_FIELD ||
                            parser->picture_structure == AV_PICTURE_STRUCTURE_BOTTOM_FIELD ||
                            parser->field_order > AV_FIELD_PROGRESSIVE;
    av_parser_close(parser);
    return interlaced;
}

} // namespace

int zlkOpenResult(zlk::OpenError err) {
    // None ends at the same code as a damaged file: callers come here only without a reader, so
    // the answer must never be DECODER_OK.
    switch (err) {
    case zlk::OpenError::None:
        break;
    case zlk::OpenError::NotFound:
        return DECODER_ERR_NO_FILE;
    case zlk::OpenError::Unreadable:
        return DECODER_ERR_UNREADABLE;
    case zlk::OpenError::NotZlk:
    case zlk::OpenError::UnsupportedVersion:
    case zlk::OpenError::Damaged:
        return DECODER_ERR_FORMAT;
    }
    return DECODER_ERR_FORMAT;
}

void describeZlk(zlk::Reader& reader, bool countPictures, MediaInfo& info) {
    const zlk::FileHeader& h = reader.header();
    // The loop below moves the reader, which may be the one playback reads from, so its place is
    // put back at the end.
    const uint64_t was = reader.position();
    engine::copyMediaName(info.szContainer, "zlk");
    engine::copyMediaName(info.szVideoCodec,
                          h.videoCodec == zlk::VideoCodec::H264 ? "h264" : "unknown");
    info.nWidth = h.width;
    info.nHeight = h.height;
    // The two go in together or not at all: if either is too large for int32_t, info keeps the
    // rate it came with.
    if (h.frameRateNum <= INT32_MAX && h.frameRateDen <= INT32_MAX) {
        info.nFrameRateNum = int32_t(h.frameRateNum);
        info.nFrameRateDen = int32_t(h.frameRateDen);
    }
    // Only the sound zelkor plays counts: an unknown codec leaves the recording silent.
    if (h.audioCodec == zlk::AudioCodec::PcmMulaw && h.audioSampleRate > 0 && h.audioChannels > 0) {
        info.fFlags |= MEDIA_INFO_SOUND;
        info.nSampleRate = int32_t(std::min<uint32_t>(h.audioSampleRate, INT32_MAX));
        info.nChannels = h.audioChannels;
        engine::copyMediaName(info.szAudioCodec, "pcm_mulaw");
    }
    info.nFileSize = int64_t(reader.fileSize());

    // The played time counts from the first picture: the clock starts there.
    reader.seekTo(reader.dataStart());
    zlk::Record rec;
    bool video = false;
    int64_t pictures = 0;
    while (reader.nextHeader(rec)) {
        if (rec.type == zlk::RecordType::Audio)
            continue;
        if (!video) {
            video = true;
            // nextHeader has already passed this record, so the reader goes back for its payload
            // and then returns here to count on from the second record. The offset comparison
            // makes sure that the payload belongs to this same record.
            const uint64_t next = reader.position();
            reader.seekTo(rec.fileOffset);
            zlk::Record first;
            if (reader.next(first) && first.fileOffset == rec.fileOffset &&
                interlacedH264(first.payload))
                info.fFlags |= MEDIA_INFO_INTERLACED;
            reader.seekTo(next);
            // A recorder that never set its clock writes 0: no start to show.
            if (h.startTimeUnixMs != 0) {
                info.fFlags |= MEDIA_INFO_START;
                // Milliseconds plus microseconds: a start of 5000 and a first timestamp of 40000
                // give 5040.
                info.iStartUtcMs = h.startTimeUnixMs + rec.timestampUs / 1000;
            }
        }
        ++pictures;
        if (!countPictures)
            break;
    }
    info.nPictures = countPictures ? pictures : -1;
    info.iLengthMs = reader.durationUs() / 1000;
    reader.seekTo(was);
}

// The video codec is not checked: a recording that ZlkSource refuses with DECODER_ERR_NO_DECODER
// is still described here, its codec named "unknown".
int probeZlk(const std::string& path, MediaInfo& info) {
    zlk::OpenError err = zlk::OpenError::None;
    std::unique_ptr<zlk::Reader> reader = zlk::Reader::open(path, err);
    if (!reader)
        return zlkOpenResult(err);
    const zlk::FileHeader& h = reader->header();
    if (h.width == 0 || h.height == 0 || !reader->hasVideo())
        return DECODER_ERR_NO_VIDEO;
    describeZlk(*reader, true, info);
    return DECODER_OK;
}

int checkZlkTiming(const std::string& path, size_t keep, const engine::TimingProgressHook& progress,
                   engine::TimingReport& out) {
    std::unique_ptr<zlk::TimingJudge> judge;
    zlk::OpenError err = zlk::OpenError::None;
    switch (zlk::checkZlkTiming(path, judge, progress, err)) {
    case zlk::TimingResult::NotOpened:
        return zlkOpenResult(err);
    case zlk::TimingResult::Cancelled:
        return DECODER_ERR_CANCELLED;
    case zlk::TimingResult::Done:
        break;
    }
    // Reached only on Done, so a cancelled or failed check leaves out as it was.
    engine::reportTiming(*judge, keep, out);
    return DECODER_OK;
}

} // namespace vimbra::zelkor
