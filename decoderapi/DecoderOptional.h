// The optional entry points a decoder library may export beyond its 25: what a recording
// holds (for the open file, and for a path without opening it for playback) and the check of
// its timing. The program binds each by name where the library has it, apart from the 25 and
// their record, so that a library without them still loads and plays as before. Included by
// the program, the plug-ins and the test fakes. Layouts: docs/decoder-interface.md.
#pragma once

#include "DecoderBlocks.h"

#ifdef __cplusplus
extern "C" {
#endif

// What a recording holds, as far as the library can tell without decoding it all.
enum MediaInfoFlags {
    MEDIA_INFO_START = 1,      // iStartUtcMs is known: the container records when it started
    MEDIA_INFO_INTERLACED = 2, // its pictures are interlaced (field or frame coded)
    MEDIA_INFO_SOUND = 4,      // it has a sound stream
};

typedef struct MediaInfo {
    uint32_t cbSize;     // set by the caller to sizeof(MediaInfo); later versions add at the end
    uint32_t fFlags;     // MediaInfoFlags
    int64_t iStartUtcMs; // the first picture's time, ms since 1970 UTC (with MEDIA_INFO_START)
    int64_t iLengthMs;   // from the first picture to the end, as the library plays it
    int64_t nPictures;   // pictures in the recording, -1 where only reading it all would tell
    int64_t nFileSize;   // bytes
    int32_t nWidth;      // the picture as decoded, in the recording's pixels
    int32_t nHeight;
    int32_t nFrameRateNum; // nominal pictures a second as a fraction; 0/0 unknown
    int32_t nFrameRateDen;
    int32_t nSampleRate; // sound; 0 without
    int32_t nChannels;
    char szContainer[32];  // "mpeg", "zlk", ...: the container's short name, UTF-8, NUL-ended
    char szVideoCodec[32]; // "mpeg2video", "h264", ...
    char szAudioCodec[32]; // "" without sound
} MediaInfo;

// DLL_GetMediaInfo: the open file's. 6 without an open file.
typedef struct MediaInfoBlock {
    DecoderTag tag;
    MediaInfo info;
} MediaInfoBlock;

// DLL_ProbeMedia: pszPath's, read without opening it for playback; the open file, if any,
// goes on as it is. Safe from any thread. Results as FileOpen's.
typedef struct MediaProbeBlock {
    DecoderTag tag;
    const char* pszPath;
    MediaInfo info;
} MediaProbeBlock;

// What the timing check reports, in decode order.
enum TimingEventKind {
    TIMING_GAP = 1,      // no picture for two frame periods or more
    TIMING_REPEAT = 2,   // a picture with the same time as the one before
    TIMING_BACKWARD = 3, // a picture earlier than the one before
};

typedef struct TimingEvent {
    int32_t nKind; // TimingEventKind
    int32_t nReserved;
    int64_t iPositionMs; // the picture after the gap, or the repeated or earlier one: its time
                         // from the recording's first picture
    int64_t iLengthMs;   // a gap's length; how far back for TIMING_BACKWARD; 0 for a repeat
    int64_t iPicture;    // that picture's number in decode order, from 0
} TimingEvent;

// Called now and then on the checking thread with the share done (0..1000); a nonzero result
// cancels the check, which then returns DECODER_ERR_CANCELLED.
typedef int32_t (*TimingProgressFn)(void* pContext, int32_t nPermille);

// DLL_CheckTiming: reads pszPath's pictures' times without decoding them (zlk from every
// record header, others from the packets' times) and reports where they are not regular.
// Safe from any thread; the open file, if any, goes on as it is. Results as FileOpen's, or
// DECODER_ERR_CANCELLED.
typedef struct TimingCheckBlock {
    DecoderTag tag;
    const char* pszPath;
    TimingProgressFn pfnProgress; // may be null
    void* pContext;
    TimingEvent* pEvents; // the caller's room for nMaxEvents reports, in decode order
    int32_t nMaxEvents;
    int32_t nEvents;         // out: all found, even beyond nMaxEvents (only those are written)
    int64_t nPictures;       // out: pictures checked
    int64_t iFramePeriodUs;  // out: the nominal frame period gaps are judged by
    int64_t iLongestGapMs;   // out: the longest gap, 0 without one
    int64_t iLongestGapAtMs; // out: its TimingEvent's iPositionMs
} TimingCheckBlock;

// Beyond DecoderResult.
#define DECODER_ERR_CANCELLED 10

// DLL_ReadPixel: the recording pixel the open file's picture shows at a point of the video
// window, and its colour by the conversion CaptureBitmap writes. 6 without an open file.
typedef struct PixelReadBlock {
    DecoderTag tag;
    POINT ptWindow; // in: client coordinates of the video window
    int32_t nX;     // out: the recording pixel, 0 .. width-1
    int32_t nY;
    uint8_t bRed; // out
    uint8_t bGreen;
    uint8_t bBlue;
    uint8_t bInside; // out: 0 where the point shows no picture (nothing else is written)
} PixelReadBlock;

// DLL_SetDeinterlace: interlaced pictures shown deinterlaced (the default) or as recorded. A
// setting kept across files; the cache, the steps and the captured frame stay as decoded.
typedef struct DeinterlaceBlock {
    DecoderTag tag;
    DecoderBool bOn;
} DeinterlaceBlock;

// DLL_ExportPicture: writes the open file's picture shown as a PNG, either the recording's own
// picture at its own size (by CaptureBitmap's conversion, so both hold the same pixels) or
// the view as the window shows it (zoomed, adjusted, deinterlaced). The file is complete when
// the call returns; one that cannot be written is 9 and nothing is left behind.
enum ExportPictureKind {
    EXPORT_PICTURE_RECORDING = 0,
    EXPORT_PICTURE_VIEW = 1,
};
typedef struct PictureExportBlock {
    DecoderTag tag;
    const char* pszPath; // UTF-8; valid during the call only
    int32_t nKind;       // ExportPictureKind
    int32_t nWidth;      // out: the PNG's size
    int32_t nHeight;
    int64_t iTimeMs;  // out: the picture's time from the recording's first picture
    int64_t iPicture; // out: its number from the first picture, from 0
} PictureExportBlock;

// DLL_ExportClip: copies the span of pszSource from the picture at or before iInMs through
// the last picture at or before iOutMs into pszTarget without re-encoding, in the source's
// own format (zlk records from the key frame at or before the in point, rebased; a program
// stream's packs from the GOP the in point's picture needs; other containers remuxed with
// their streams copied). The source is opened read-only. Safe from any thread; the open file,
// if any, goes on as it is. Results as FileOpen's, 8, 9 (the target cannot be written: it is
// removed), or DECODER_ERR_CANCELLED (the target removed).
enum ClipExportFlags {
    CLIP_EXPORT_REMUXED = 1, // written through the remuxer rather than copied record by record
};
typedef struct ClipExportBlock {
    DecoderTag tag;
    const char* pszSource;
    const char* pszTarget;
    int64_t iInMs; // times from the source's first picture
    int64_t iOutMs;
    TimingProgressFn pfnProgress; // may be null; as DLL_CheckTiming's
    void* pContext;
    int32_t fFlags; // out: ClipExportFlags
    int32_t nReserved;
    int64_t iFirstMs; // out: the first and last exported pictures' times in the source
    int64_t iLastMs;
    int64_t iStartShiftMs; // out: how far the export's first picture lies after the source's
                           // first, whole ms, as the export's start time is moved (zlk)
    int64_t nBytes;        // out: the target's size
} ClipExportBlock;

// The optional names, in the order in which the program binds them.
#define DECODER_OPTIONAL_ENTRY_POINTS(X)                                                           \
    X(DLL_GetMediaInfo)                                                                            \
    X(DLL_ProbeMedia)                                                                              \
    X(DLL_CheckTiming)                                                                             \
    X(DLL_ReadPixel)                                                                               \
    X(DLL_SetDeinterlace)                                                                          \
    X(DLL_ExportPicture)                                                                           \
    X(DLL_ExportClip)

#ifdef __cplusplus
}
#endif

DECODER_ASSERT_LAYOUT(MediaInfo, 160, 160);
DECODER_ASSERT_OFFSET(MediaInfo, iStartUtcMs, 8, 8);
DECODER_ASSERT_OFFSET(MediaInfo, nWidth, 40, 40);
DECODER_ASSERT_OFFSET(MediaInfo, szContainer, 64, 64);
DECODER_ASSERT_LAYOUT(MediaInfoBlock, 168, 168);
DECODER_ASSERT_OFFSET(MediaInfoBlock, info, 8, 8);
DECODER_ASSERT_LAYOUT(MediaProbeBlock, 172, 176);
DECODER_ASSERT_OFFSET(MediaProbeBlock, info, 12, 16);
DECODER_ASSERT_LAYOUT(TimingEvent, 32, 32);
DECODER_ASSERT_LAYOUT(TimingCheckBlock, 64, 80);
DECODER_ASSERT_OFFSET(TimingCheckBlock, pEvents, 20, 32);
DECODER_ASSERT_OFFSET(TimingCheckBlock, nMaxEvents, 24, 40);
DECODER_ASSERT_OFFSET(TimingCheckBlock, nPictures, 32, 48);
DECODER_ASSERT_OFFSET(TimingCheckBlock, iLongestGapAtMs, 56, 72);
DECODER_ASSERT_LAYOUT(PixelReadBlock, 28, 28);
DECODER_ASSERT_OFFSET(PixelReadBlock, bRed, 24, 24);
DECODER_ASSERT_LAYOUT(DeinterlaceBlock, 12, 12);
DECODER_ASSERT_LAYOUT(PictureExportBlock, 40, 48);
DECODER_ASSERT_OFFSET(PictureExportBlock, iTimeMs, 24, 32);
DECODER_ASSERT_LAYOUT(ClipExportBlock, 80, 96);
DECODER_ASSERT_OFFSET(ClipExportBlock, iInMs, 16, 24);
DECODER_ASSERT_OFFSET(ClipExportBlock, fFlags, 40, 56);
DECODER_ASSERT_OFFSET(ClipExportBlock, iFirstMs, 48, 64);
