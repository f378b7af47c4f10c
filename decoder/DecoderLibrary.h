// Decoder libraries as the program sees them: the fixed table of libraries to load, the
// record of one loaded library with its 25 bound entry points, and the open-dialog filter
// built from the records. The main window (app/VimbraDlg) loads the table at start-up
// (LoadDecoders, DecoderLoading.cpp) and owns the records; opening a file and the
// playlist pick a record by the claim rules below, and every command reaches a library
// through CallEntry.
#pragma once

#include "afx.h"
#include "DecoderBlocks.h"

// One loaded decoder library. A plain record on the heap, owned by CVimbraDlg; an entry
// point the library does not export stays null and its callers skip it.
struct DecoderLibrary {
    CString stExtension; // lower case, no dot: "mpg"
    DecoderEntryPoint StartView = nullptr;
    DecoderEntryPoint StopView = nullptr;
    DecoderEntryPoint Refresh = nullptr;
    DecoderEntryPoint FileOpen = nullptr;
    DecoderEntryPoint FileClose = nullptr;
    DecoderEntryPoint Play = nullptr;
    DecoderEntryPoint Stop = nullptr;
    DecoderEntryPoint Pause = nullptr;
    DecoderEntryPoint StepBack = nullptr;
    DecoderEntryPoint StepForward = nullptr;
    DecoderEntryPoint EnableAudio = nullptr;
    DecoderEntryPoint CaptureBitmap = nullptr;
    DecoderEntryPoint Speedup = nullptr;
    DecoderEntryPoint Speeddown = nullptr;
    DecoderEntryPoint DLL_GetFilePosition = nullptr;
    DecoderEntryPoint DLL_SetFilePosition = nullptr;
    DecoderEntryPoint Cleanup = nullptr;
    DecoderEntryPoint CheckState = nullptr;
    DecoderEntryPoint DLL_SetPlayedFileTime = nullptr;
    DecoderEntryPoint DLL_GetPlayedFileTime = nullptr;
    DecoderEntryPoint DLL_GetFileLengthSec = nullptr;
    DecoderEntryPoint DLL_SetVideoPara = nullptr;
    DecoderEntryPoint DLL_GetVideoPara = nullptr;
    DecoderEntryPoint DLL_Zoom = nullptr;
    DecoderEntryPoint DLL_Refresh_Rec = nullptr;
    HMODULE hModule = nullptr;
};

// The libraries to load, in this order; each one's files carry its extension.
struct DecoderTableRow {
    const char* pszLibrary;
    const char* pszExtension;
};
inline constexpr DecoderTableRow g_DecoderTable[] = {
    {"Tarnwell.dll", "mpg"},
    {"zelkor.dll", "zlk"},
};

// The name lib exports the entry point under, as the records bind it: "Play".
const char* EntryPointName(DecoderEntryPoint DecoderLibrary::*pEntry);
// One line on the diagnostic channel (stderr with VIMBRA_TRACE set): the call and its result.
void TraceEntryResult(DecoderEntryPoint DecoderLibrary::*pEntry, int32_t iResult);

// The program's one way into a library's commands: calls lib's entry point with its parameter
// block and traces the result under the call's name. A missing entry point is skipped and
// counts as 0, and the caller's other steps happen all the same. Only the position timer's
// query bypasses it, as twice a second it would bury everything else in the trace.
template <typename Block>
int32_t CallEntry(const DecoderLibrary& lib, DecoderEntryPoint DecoderLibrary::*pEntry,
                  Block& block) {
    const DecoderEntryPoint pfnEntry = lib.*pEntry;
    if (pfnEntry == nullptr)
        return 0;
    const int32_t iResult = pfnEntry(&block);
    TraceEntryResult(pEntry, iResult);
    return iResult;
}

// Fills the 25 entry points of lib from lib.hModule, each null when not exported.
void BindEntryPoints(DecoderLibrary& lib);

// The open-dialog filter for the records of decoders (DecoderLibrary*, in order): one
// description and one pattern list, each ended by a NUL that the length counts, e.g.
// "Media files (*.mpg, *.zlk)\0*.mpg;*.zlk\0" followed by the string's own NUL.
CString BuildDecoderFilter(const CPtrArray& decoders);

// The characters after the last "." of stPath; the whole path when it holds none.
CString FileExtensionOf(const CString& stPath);
// The characters after the last "/" of stPath; the whole path when it holds none.
CString FileNameOf(const CString& stPath);
// The first record of decoders whose extension equals stExtension in any letter case
// (recordings copied from recorders often end in .MPG or .ZLK); null when none does.
DecoderLibrary* FindDecoderFor(const CPtrArray& decoders, const CString& stExtension);

// Which library claims a path. The two rules differ, each as users have always met it.
enum class ClaimRule {
    PlayList, // the last three characters, in any letter case, no dot needed: "cammpg" is taken
    Open,     // the whole extension after the last ".", in any letter case (FindDecoderFor)
};
// The first record of decoders that claims stPath by the rule; null when none does.
DecoderLibrary* ClaimingDecoder(const CPtrArray& decoders, const CString& stPath, ClaimRule rule);
