// Compiled for a 32-bit target only (see CMakeLists.txt), never linked: the parameter
// blocks must keep the byte layout of the interface table in 32-bit builds, where handles
// and pointers are 4 bytes. DecoderBlocks.h asserts sizes and most offsets itself; these
// pin the remaining fields.
#include "DecoderBlocks.h"
#include "DecoderOptional.h"

static_assert(sizeof(void*) == 4, "this check is meant for a 32-bit target");

static_assert(offsetof(FileOpenBlock, pszPath) == 0);
static_assert(offsetof(FileOpenBlock, rcVideo) + offsetof(RECT, bottom) == 24);
static_assert(offsetof(FileOpenBlock, nZero) == 32);
static_assert(offsetof(FileOpenBlock, tag) + offsetof(DecoderTag, nVersion) == 40);
static_assert(offsetof(PlayBlock, fSpeed) == 0 && sizeof(float) == 4);
static_assert(offsetof(PauseBlock, tag) == 0);
static_assert(offsetof(EnableAudioBlock, bOn) == 0);
static_assert(offsetof(CaptureBitmapBlock, szPath) == 0);
static_assert(sizeof(CaptureBitmapBlock::szPath) == 800);
static_assert(offsetof(RefreshRecBlock, hVideoWnd) == 0);
static_assert(sizeof(DecoderTagBlock) == 8);
static_assert(offsetof(SetPlayedTimeBlock, tag) == 0);
