// The contract between the program and a decoder library: the 25 entry points, their
// parameter blocks, the end-of-recording message and the result codes. Included by the
// program (decoder/), the plug-ins (plugins/) and the test fakes (tests/fakes), through the
// CMake target vimbra_decoder_api; it needs nothing of the platform layer but vp_plugin.h.
// Layouts, 32- and 64-bit: docs/decoder-interface.md.
#pragma once

#include "vp_plugin.h"

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <assert.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Every entry point: int32 EntryPoint(void* block); the caller owns the block.
typedef int32_t (*DecoderEntryPoint)(void* pBlock);

// Posted by a library to the video window (or the main window) after the last frame.
#define WM_PLAY_END (WM_USER + 21)

// Posted once per open file, to the same window as WM_PLAY_END, when the library can no longer
// play it (its threads failed); both parameters 0. The program closes the file and says so.
#define WM_PLAY_ERROR (WM_USER + 22)

// The two words that open most blocks; the program always passes 0 and 1.
typedef struct DecoderTag {
    int32_t nPort;    // 0
    int32_t nVersion; // 1
} DecoderTag;

// A boolean is one byte at the start of a 4-byte slot.
typedef struct DecoderBool {
    uint8_t bValue;
    uint8_t abPad[3];
} DecoderBool;

// FileOpen
typedef struct FileOpenBlock {
    const char* pszPath; // valid during the call only
    HWND hVideoWnd;
    HWND hMainWnd;
    RECT rcVideo;  // client rectangle of the video window
    int32_t nOne;  // 1
    int32_t nZero; // 0
    DecoderTag tag;
} FileOpenBlock;

// DLL_GetFileLengthSec, FileClose, Stop, StepForward, Speedup, Speeddown,
// DLL_GetPlayedFileTime, and the bound-only StartView, StopView, Refresh, StepBack,
// Cleanup, CheckState.
typedef DecoderTag DecoderTagBlock;

// Play
typedef struct PlayBlock {
    float fSpeed; // 1.0
    HWND hVideoWnd;
    DecoderTag tag;
} PlayBlock;

// Pause
typedef struct PauseBlock {
    DecoderTag tag;
    DecoderBool bPause; // 1
} PauseBlock;

// DLL_SetPlayedFileTime
typedef struct SetPlayedTimeBlock {
    DecoderTag tag;
    int32_t iTimeMs;
} SetPlayedTimeBlock;

// EnableAudio
typedef struct EnableAudioBlock {
    DecoderBool bOn;
    DecoderTag tag;
    DecoderBool bOne; // 1
} EnableAudioBlock;

// CaptureBitmap
#define CAPTURE_PATH_SIZE 800
typedef struct CaptureBitmapBlock {
    char szPath[CAPTURE_PATH_SIZE];
    int32_t nZero; // 0
} CaptureBitmapBlock;

// DLL_Refresh_Rec
typedef struct RefreshRecBlock {
    HWND hVideoWnd;
    const RECT* prcMain; // client rectangle of the main window
    DecoderTag tag;
} RefreshRecBlock;

// DLL_GetFilePosition / DLL_SetFilePosition: the position as a fraction of the
// recording's length, 0.0 (start) to 1.0 (end).
typedef struct FilePositionBlock {
    DecoderTag tag;
    float fPosition;
} FilePositionBlock;

// DLL_SetVideoPara / DLL_GetVideoPara: picture adjustments, each -100..100, 0 neutral.
typedef struct VideoParaBlock {
    DecoderTag tag;
    int32_t iBrightness;
    int32_t iContrast;
    int32_t iSaturation;
    int32_t iHue;
} VideoParaBlock;

// The same with gamma after the four, -100..100 (0 neutral): a block whose tag's nVersion is
// DECODER_VIDEO_PARA_GAMMA; any other version is the VideoParaBlock above, which sets gamma
// back to neutral and reads nothing past iHue.
#define DECODER_VIDEO_PARA_GAMMA 2
typedef struct VideoParaGammaBlock {
    DecoderTag tag; // {0, DECODER_VIDEO_PARA_GAMMA}
    int32_t iBrightness;
    int32_t iContrast;
    int32_t iSaturation;
    int32_t iHue;
    int32_t iGamma;
} VideoParaGammaBlock;

// DLL_Zoom: the part of the picture (in the recording's pixels) to show enlarged in the
// whole window; an empty rectangle shows the whole picture again.
typedef struct ZoomBlock {
    DecoderTag tag;
    RECT rcSource;
} ZoomBlock;

// The same with the view's mode, scale and centre after rcSource: a block whose tag's nVersion
// is DECODER_ZOOM_VIEW. The library then derives the crop itself from the scale and centre at
// every draw, so that it keeps the window's proportion through resizes without a call, and
// rcSource is only what the program computed for the window's size at the call. fScale 0
// shows the whole picture stretched to the window, as an empty rcSource does.
#define DECODER_ZOOM_VIEW 2
enum DecoderZoomMode {
    DECODER_ZOOM_EXACT = 0,  // each recording pixel a uniform block; a grid from 8 on
    DECODER_ZOOM_SMOOTH = 1, // interpolated
};
typedef struct ZoomViewBlock {
    DecoderTag tag; // {0, DECODER_ZOOM_VIEW}
    RECT rcSource;
    int32_t nMode;  // DecoderZoomMode
    float fScale;   // window pixels (client coordinates) per recording pixel; 0 the whole picture
    float fCentreX; // the recording point at the window's centre, in recording pixels
    float fCentreY;
} ZoomViewBlock;

// Results. 0 is success everywhere; queries (DLL_GetFileLengthSec, DLL_GetPlayedFileTime,
// CheckState) return their value and never fail.
enum DecoderResult {
    DECODER_OK = 0,
    DECODER_ERR_NO_FILE = 1,       // the path does not exist
    DECODER_ERR_UNREADABLE = 2,    // it exists but cannot be opened or read
    DECODER_ERR_FORMAT = 3,        // not a recording of this library's format
    DECODER_ERR_NO_VIDEO = 4,      // a recording without a video stream
    DECODER_ERR_NO_DECODER = 5,    // its video codec cannot be decoded
    DECODER_ERR_NOT_OPEN = 6,      // the call needs an open file
    DECODER_ERR_NOT_SUPPORTED = 7, // this library does not offer the operation
    DECODER_ERR_PARAM = 8,         // a null block or an invalid field
    DECODER_ERR_RESOURCE = 9,      // out of memory, threads or devices
};

// CheckState's result.
enum DecoderState {
    DECODER_STATE_CLOSED = 0,
    DECODER_STATE_PLAYING = 1,
    DECODER_STATE_PAUSED = 2,
    DECODER_STATE_STOPPED = 3,
};

// The exported names, in the order in which the program binds them.
#define DECODER_ENTRY_POINTS(X)                                                                    \
    X(StartView)                                                                                   \
    X(StopView)                                                                                    \
    X(Refresh)                                                                                     \
    X(FileOpen)                                                                                    \
    X(FileClose)                                                                                   \
    X(Play)                                                                                        \
    X(Stop)                                                                                        \
    X(Pause)                                                                                       \
    X(StepBack)                                                                                    \
    X(StepForward)                                                                                 \
    X(EnableAudio)                                                                                 \
    X(CaptureBitmap)                                                                               \
    X(Speedup)                                                                                     \
    X(Speeddown)                                                                                   \
    X(DLL_GetFilePosition)                                                                         \
    X(DLL_SetFilePosition)                                                                         \
    X(Cleanup)                                                                                     \
    X(CheckState)                                                                                  \
    X(DLL_SetPlayedFileTime)                                                                       \
    X(DLL_GetPlayedFileTime)                                                                       \
    X(DLL_GetFileLengthSec)                                                                        \
    X(DLL_SetVideoPara)                                                                            \
    X(DLL_GetVideoPara)                                                                            \
    X(DLL_Zoom)                                                                                    \
    X(DLL_Refresh_Rec)
#define DECODER_ENTRY_POINT_COUNT 25

#ifdef __cplusplus
}
#endif

// The layouts are part of the contract with libraries built elsewhere.
#define DECODER_ASSERT_LAYOUT(type, size32, size64)                                                \
    static_assert(sizeof(type) == (sizeof(void*) == 8 ? (size64) : (size32)), #type " size")
#define DECODER_ASSERT_OFFSET(type, field, off32, off64)                                           \
    static_assert(offsetof(type, field) == (sizeof(void*) == 8 ? (off64) : (off32)),               \
                  #type "." #field " offset")

DECODER_ASSERT_LAYOUT(DecoderTag, 8, 8);
DECODER_ASSERT_LAYOUT(DecoderBool, 4, 4);
DECODER_ASSERT_LAYOUT(FileOpenBlock, 44, 56);
DECODER_ASSERT_OFFSET(FileOpenBlock, hVideoWnd, 4, 8);
DECODER_ASSERT_OFFSET(FileOpenBlock, hMainWnd, 8, 16);
DECODER_ASSERT_OFFSET(FileOpenBlock, rcVideo, 12, 24);
DECODER_ASSERT_OFFSET(FileOpenBlock, nOne, 28, 40);
DECODER_ASSERT_OFFSET(FileOpenBlock, tag, 36, 48);
DECODER_ASSERT_LAYOUT(PlayBlock, 16, 24);
DECODER_ASSERT_OFFSET(PlayBlock, hVideoWnd, 4, 8);
DECODER_ASSERT_OFFSET(PlayBlock, tag, 8, 16);
DECODER_ASSERT_LAYOUT(PauseBlock, 12, 12);
DECODER_ASSERT_OFFSET(PauseBlock, bPause, 8, 8);
DECODER_ASSERT_LAYOUT(SetPlayedTimeBlock, 12, 12);
DECODER_ASSERT_OFFSET(SetPlayedTimeBlock, iTimeMs, 8, 8);
DECODER_ASSERT_LAYOUT(EnableAudioBlock, 16, 16);
DECODER_ASSERT_OFFSET(EnableAudioBlock, tag, 4, 4);
DECODER_ASSERT_OFFSET(EnableAudioBlock, bOne, 12, 12);
DECODER_ASSERT_LAYOUT(CaptureBitmapBlock, 804, 804);
DECODER_ASSERT_OFFSET(CaptureBitmapBlock, nZero, 800, 800);
DECODER_ASSERT_LAYOUT(RefreshRecBlock, 16, 24);
DECODER_ASSERT_OFFSET(RefreshRecBlock, prcMain, 4, 8);
DECODER_ASSERT_OFFSET(RefreshRecBlock, tag, 8, 16);
DECODER_ASSERT_LAYOUT(FilePositionBlock, 12, 12);
DECODER_ASSERT_LAYOUT(VideoParaBlock, 24, 24);
DECODER_ASSERT_LAYOUT(VideoParaGammaBlock, 28, 28);
DECODER_ASSERT_OFFSET(VideoParaGammaBlock, iBrightness, 8, 8);
DECODER_ASSERT_OFFSET(VideoParaGammaBlock, iHue, 20, 20);
DECODER_ASSERT_OFFSET(VideoParaGammaBlock, iGamma, 24, 24);
DECODER_ASSERT_LAYOUT(ZoomBlock, 24, 24);
DECODER_ASSERT_LAYOUT(ZoomViewBlock, 40, 40);
DECODER_ASSERT_OFFSET(ZoomViewBlock, nMode, 24, 24);
DECODER_ASSERT_OFFSET(ZoomViewBlock, fScale, 28, 28);
DECODER_ASSERT_OFFSET(ZoomViewBlock, fCentreY, 36, 36);
