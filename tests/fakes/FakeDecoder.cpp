// A stand-in decoder library for the program's tests. One source, built into variants
// (see CMakeLists.txt): which names are exported is decided by the linker's version
// script, and FileOpen's result by FAKE_FILEOPEN_RESULT. Every call is appended as one
// line to the file named by VIMBRA_FAKE_LOG (see FakeLog.h for the format), so a test can
// assert which entry points were called, in which order and with which parameter block.
// With VIMBRA_FAKE_PLAY_ERROR set to "video" or "main", Play posts WM_PLAY_ERROR to that
// window of the open file, as a library whose threads failed does. The optional entry points
// are in FakeMediaInfo.cpp (the "info" variant), with how a test sets what they report.
#include "DecoderBlocks.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#ifndef FAKE_FILEOPEN_RESULT
#define FAKE_FILEOPEN_RESULT 0
#endif

namespace {

std::mutex g_mutex;
bool g_bOpen = false;
int32_t g_iPlayedMs = 0;
HWND g_hVideoWnd = nullptr;
HWND g_hMainWnd = nullptr;
std::string g_stOpenPath; // for DLL_GetMediaInfo (FakeMediaInfo.cpp)

// The module's own file name, so that a log shared by two fakes tells them apart.
std::string ModuleName() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleName), &info) == 0 || info.dli_fname == nullptr)
        return "?";
    const char* psz = std::strrchr(info.dli_fname, '/');
    return psz ? psz + 1 : info.dli_fname;
}

void Log(const char* pszEntry, const char* pszFormat, ...) {
    const char* pszLog = std::getenv("VIMBRA_FAKE_LOG");
    if (pszLog == nullptr || *pszLog == '\0')
        return;
    char szFields[1200];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(szFields, sizeof szFields, pszFormat, args);
    va_end(args);
    if (FILE* pFile = std::fopen(pszLog, "a")) {
        std::fprintf(pFile, "%s %s %s\n", ModuleName().c_str(), pszEntry, szFields);
        std::fclose(pFile);
    }
}

unsigned long long H(const void* p) {
    return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p));
}

// Paths are logged between quotes; a quote or backslash inside is escaped.
std::string Quoted(const char* psz, size_t nMax) {
    std::string st = "\"";
    for (size_t i = 0; i < nMax && psz[i] != '\0'; ++i) {
        if (psz[i] == '"' || psz[i] == '\\')
            st += '\\';
        st += psz[i];
    }
    return st + "\"";
}

int32_t EnvInt(const char* pszName, int32_t iDefault) {
    const char* psz = std::getenv(pszName);
    return psz ? static_cast<int32_t>(std::strtol(psz, nullptr, 10)) : iDefault;
}

// A 1x1 24-bit BMP, so that a caller that moves or prints the capture finds a real file.
bool WriteBitmap(const char* pszPath) {
    static const unsigned char abBmp[58] = {
        'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, // file header
        40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0x13, 0x0B, 0, 0,
        0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // info
                                                  // header
        0x80, 0x80, 0x80, 0,                      // one grey pixel, row padded to 4 bytes
    };
    FILE* pFile = std::fopen(pszPath, "wb");
    if (pFile == nullptr)
        return false;
    bool bOk = std::fwrite(abBmp, 1, sizeof abBmp, pFile) == sizeof abBmp;
    return std::fclose(pFile) == 0 && bOk;
}

int32_t TagOnly(const char* pszEntry, void* pBlock) {
    if (pBlock == nullptr) {
        Log(pszEntry, "block=null");
        return DECODER_ERR_PARAM;
    }
    auto* p = static_cast<const DecoderTag*>(pBlock);
    Log(pszEntry, "tag=%d,%d", p->nPort, p->nVersion);
    return DECODER_OK;
}

} // namespace

// For FakeMediaInfo.cpp, linked into the same module.
void FakeWriteLog(const char* pszEntry, const char* pszFormat, ...) {
    const char* pszLog = std::getenv("VIMBRA_FAKE_LOG");
    if (pszLog == nullptr || *pszLog == '\0')
        return;
    char szFields[1200];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(szFields, sizeof szFields, pszFormat, args);
    va_end(args);
    Log(pszEntry, "%s", szFields);
}
std::string FakeQuoted(const char* psz, size_t nMax) {
    return Quoted(psz, nMax);
}
std::string FakeOpenPath() {
    std::lock_guard lock(g_mutex);
    return g_bOpen ? g_stOpenPath : std::string();
}
int32_t FakePlayedMs() {
    std::lock_guard lock(g_mutex);
    return g_iPlayedMs;
}

namespace {

#define FAKE_NULL_GUARD(name)                                                                      \
    if (pBlock == nullptr) {                                                                       \
        Log(#name, "block=null");                                                                  \
        return DECODER_ERR_PARAM;                                                                  \
    }

} // namespace

// Hidden by default; the variant's version script decides what the linker exports.
extern "C" {

int32_t StartView(void* pBlock) {
    return TagOnly("StartView", pBlock);
}
int32_t StopView(void* pBlock) {
    return TagOnly("StopView", pBlock);
}
int32_t Refresh(void* pBlock) {
    return TagOnly("Refresh", pBlock);
}

int32_t FileOpen(void* pBlock) {
    std::lock_guard lock(g_mutex);
    FAKE_NULL_GUARD(FileOpen)
    auto* p = static_cast<const FileOpenBlock*>(pBlock);
    Log("FileOpen", "path=%s video=%llx main=%llx rect=%d,%d,%d,%d one=%d zero=%d tag=%d,%d",
        Quoted(p->pszPath ? p->pszPath : "", 520).c_str(), H(p->hVideoWnd), H(p->hMainWnd),
        p->rcVideo.left, p->rcVideo.top, p->rcVideo.right, p->rcVideo.bottom, p->nOne, p->nZero,
        p->tag.nPort, p->tag.nVersion);
    g_bOpen = FAKE_FILEOPEN_RESULT == 0;
    g_iPlayedMs = 0;
    g_hVideoWnd = p->hVideoWnd;
    g_hMainWnd = p->hMainWnd;
    g_stOpenPath = p->pszPath ? p->pszPath : "";
    return FAKE_FILEOPEN_RESULT;
}

int32_t FileClose(void* pBlock) {
    std::lock_guard lock(g_mutex);
    g_bOpen = false;
    return TagOnly("FileClose", pBlock);
}

int32_t Play(void* pBlock) {
    FAKE_NULL_GUARD(Play)
    auto* p = static_cast<const PlayBlock*>(pBlock);
    Log("Play", "speed=%g video=%llx tag=%d,%d", static_cast<double>(p->fSpeed), H(p->hVideoWnd),
        p->tag.nPort, p->tag.nVersion);
    if (const char* pszTarget = std::getenv("VIMBRA_FAKE_PLAY_ERROR")) {
        std::lock_guard lock(g_mutex);
        const HWND hTarget = std::strcmp(pszTarget, "main") == 0 ? g_hMainWnd : g_hVideoWnd;
        PostMessageA(hTarget, WM_PLAY_ERROR, 0, 0);
    }
    return DECODER_OK;
}

int32_t Stop(void* pBlock) {
    std::lock_guard lock(g_mutex);
    g_iPlayedMs = 0;
    return TagOnly("Stop", pBlock);
}

int32_t Pause(void* pBlock) {
    FAKE_NULL_GUARD(Pause)
    auto* p = static_cast<const PauseBlock*>(pBlock);
    Log("Pause", "tag=%d,%d pause=%d", p->tag.nPort, p->tag.nVersion, p->bPause.bValue);
    return DECODER_OK;
}

int32_t StepBack(void* pBlock) {
    return TagOnly("StepBack", pBlock);
}
int32_t StepForward(void* pBlock) {
    return TagOnly("StepForward", pBlock);
}

int32_t EnableAudio(void* pBlock) {
    FAKE_NULL_GUARD(EnableAudio)
    auto* p = static_cast<const EnableAudioBlock*>(pBlock);
    Log("EnableAudio", "on=%d tag=%d,%d one=%d", p->bOn.bValue, p->tag.nPort, p->tag.nVersion,
        p->bOne.bValue);
    return DECODER_OK;
}

int32_t CaptureBitmap(void* pBlock) {
    FAKE_NULL_GUARD(CaptureBitmap)
    auto* p = static_cast<const CaptureBitmapBlock*>(pBlock);
    Log("CaptureBitmap", "path=%s zero=%d", Quoted(p->szPath, CAPTURE_PATH_SIZE).c_str(), p->nZero);
    if (std::memchr(p->szPath, '\0', CAPTURE_PATH_SIZE) == nullptr)
        return DECODER_ERR_PARAM;
    // VIMBRA_FAKE_CAPTURE "empty" writes nothing into the file it was given, "missing" removes
    // it: a library that could not capture the picture, reporting success all the same.
    const char* pszMode = std::getenv("VIMBRA_FAKE_CAPTURE");
    if (pszMode && std::strcmp(pszMode, "empty") == 0)
        return DECODER_OK;
    if (pszMode && std::strcmp(pszMode, "missing") == 0) {
        std::remove(p->szPath);
        return DECODER_OK;
    }
    return WriteBitmap(p->szPath) ? DECODER_OK : DECODER_ERR_UNREADABLE;
}

int32_t Speedup(void* pBlock) {
    return TagOnly("Speedup", pBlock);
}
int32_t Speeddown(void* pBlock) {
    return TagOnly("Speeddown", pBlock);
}

int32_t DLL_GetFilePosition(void* pBlock) {
    FAKE_NULL_GUARD(DLL_GetFilePosition)
    auto* p = static_cast<FilePositionBlock*>(pBlock);
    Log("DLL_GetFilePosition", "tag=%d,%d", p->tag.nPort, p->tag.nVersion);
    p->fPosition = 0.0f;
    return DECODER_OK;
}

int32_t DLL_SetFilePosition(void* pBlock) {
    FAKE_NULL_GUARD(DLL_SetFilePosition)
    auto* p = static_cast<const FilePositionBlock*>(pBlock);
    Log("DLL_SetFilePosition", "tag=%d,%d pos=%g", p->tag.nPort, p->tag.nVersion,
        static_cast<double>(p->fPosition));
    return DECODER_OK;
}

int32_t Cleanup(void* pBlock) {
    return TagOnly("Cleanup", pBlock);
}

int32_t CheckState(void* pBlock) {
    TagOnly("CheckState", pBlock);
    std::lock_guard lock(g_mutex);
    return g_bOpen ? DECODER_STATE_STOPPED : DECODER_STATE_CLOSED;
}

int32_t DLL_SetPlayedFileTime(void* pBlock) {
    std::lock_guard lock(g_mutex);
    FAKE_NULL_GUARD(DLL_SetPlayedFileTime)
    auto* p = static_cast<const SetPlayedTimeBlock*>(pBlock);
    Log("DLL_SetPlayedFileTime", "tag=%d,%d ms=%d", p->tag.nPort, p->tag.nVersion, p->iTimeMs);
    g_iPlayedMs = p->iTimeMs;
    return DECODER_OK;
}

// The played time is the last position set: the fake does not advance on its own, so a
// test decides what the program reads by setting VIMBRA_FAKE_PLAYED_MS.
int32_t DLL_GetPlayedFileTime(void* pBlock) {
    TagOnly("DLL_GetPlayedFileTime", pBlock);
    std::lock_guard lock(g_mutex);
    return EnvInt("VIMBRA_FAKE_PLAYED_MS", g_iPlayedMs);
}

// The length is 90 s unless VIMBRA_FAKE_LENGTH_SEC says otherwise.
int32_t DLL_GetFileLengthSec(void* pBlock) {
    TagOnly("DLL_GetFileLengthSec", pBlock);
    return EnvInt("VIMBRA_FAKE_LENGTH_SEC", 90);
}

int32_t DLL_SetVideoPara(void* pBlock) {
    FAKE_NULL_GUARD(DLL_SetVideoPara)
    auto* p = static_cast<const VideoParaBlock*>(pBlock);
    if (p->tag.nVersion == DECODER_VIDEO_PARA_GAMMA) {
        Log("DLL_SetVideoPara", "tag=%d,%d para=%d,%d,%d,%d gamma=%d", p->tag.nPort,
            p->tag.nVersion, p->iBrightness, p->iContrast, p->iSaturation, p->iHue,
            static_cast<const VideoParaGammaBlock*>(pBlock)->iGamma);
        return DECODER_OK;
    }
    Log("DLL_SetVideoPara", "tag=%d,%d para=%d,%d,%d,%d", p->tag.nPort, p->tag.nVersion,
        p->iBrightness, p->iContrast, p->iSaturation, p->iHue);
    return DECODER_OK;
}

int32_t DLL_GetVideoPara(void* pBlock) {
    FAKE_NULL_GUARD(DLL_GetVideoPara)
    auto* p = static_cast<VideoParaBlock*>(pBlock);
    Log("DLL_GetVideoPara", "tag=%d,%d", p->tag.nPort, p->tag.nVersion);
    p->iBrightness = p->iContrast = p->iSaturation = p->iHue = 0;
    return DECODER_OK;
}

int32_t DLL_Zoom(void* pBlock) {
    FAKE_NULL_GUARD(DLL_Zoom)
    auto* p = static_cast<const ZoomBlock*>(pBlock);
    if (p->tag.nVersion == DECODER_ZOOM_VIEW) {
        auto* v = static_cast<const ZoomViewBlock*>(pBlock);
        Log("DLL_Zoom", "tag=%d,%d rect=%d,%d,%d,%d mode=%d scale=%.4f centre=%.2f,%.2f",
            v->tag.nPort, v->tag.nVersion, v->rcSource.left, v->rcSource.top, v->rcSource.right,
            v->rcSource.bottom, v->nMode, static_cast<double>(v->fScale),
            static_cast<double>(v->fCentreX), static_cast<double>(v->fCentreY));
        return DECODER_OK;
    }
    Log("DLL_Zoom", "tag=%d,%d rect=%d,%d,%d,%d", p->tag.nPort, p->tag.nVersion, p->rcSource.left,
        p->rcSource.top, p->rcSource.right, p->rcSource.bottom);
    return DECODER_OK;
}

int32_t DLL_Refresh_Rec(void* pBlock) {
    FAKE_NULL_GUARD(DLL_Refresh_Rec)
    auto* p = static_cast<const RefreshRecBlock*>(pBlock);
    RECT rc{};
    if (p->prcMain != nullptr)
        rc = *p->prcMain;
    Log("DLL_Refresh_Rec", "video=%llx main_rect=%d,%d,%d,%d tag=%d,%d", H(p->hVideoWnd), rc.left,
        rc.top, rc.right, rc.bottom, p->tag.nPort, p->tag.nVersion);
    return DECODER_OK;
}

} // extern "C"
