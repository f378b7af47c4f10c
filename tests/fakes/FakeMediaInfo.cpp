// The optional entry points of decoderapi/DecoderOptional.h for the fake decoder libraries
// (built into the "info" variant only, whose version script exports them).
//
// A test sets what they report per file through DecoderScenario::SetMediaInfo, which writes
// lines "<file name or *> key=value ..." into the file named by VIMBRA_FAKE_INFO; the first
// line whose name is the path's last component, or "*", is used. Keys (absent: the default):
//   result=N        the result of all three for that file (0)
//   start=MS        iStartUtcMs, and MEDIA_INFO_START (unknown)
//   length=MS       iLengthMs (VIMBRA_FAKE_LENGTH_SEC * 1000, 90 s)
//   pictures=N      nPictures, and the check's nPictures (-1; the check: length * fps)
//   size=WxH        (640x480)      fps=NUM/DEN (25/1)        interlaced=1 (0)
//   sound=RATE/CH   MEDIA_INFO_SOUND with that rate and channels (none)
//   container=S (fake)  vcodec=S (fakevideo)  acodec=S ("", "fakeaudio" with sound)
//   events=K:POS:LEN:PIC,...  the timing check's events, K gap, repeat or back (none)
//   check_ms=MS     how long the check takes, its progress reported in 10 steps (0)
//   export_result=N DLL_ExportPicture's and DLL_ExportClip's result (0); the file is then
//                   not written
//   export_ms=MS    how long a clip export takes, its progress reported in 10 steps (0)
//   remuxed=1       the clip export reports CLIP_EXPORT_REMUXED (0)
// DLL_ExportPicture (for the open file) writes "fake picture KIND at MS\n", KIND recording or
// view, MS the played time; DLL_ExportClip copies the source whole and reports the in and
// out points as the first and last pictures, the in point as the start's shift.
// Each call is logged like the other entry points: the block's tag, the path, cbSize and, for
// the check, nMaxEvents and whether a progress callback was given.
#include "DecoderOptional.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

void FakeWriteLog(const char* pszEntry, const char* pszFormat, ...);
std::string FakeQuoted(const char* psz, size_t nMax);
std::string FakeOpenPath();
int32_t FakePlayedMs();

namespace {

using Fields = std::map<std::string, std::string>;

Fields FieldsFor(const std::string& stPath) {
    Fields fields;
    const char* pszFile = std::getenv("VIMBRA_FAKE_INFO");
    if (pszFile == nullptr)
        return fields;
    const size_t nSlash = stPath.rfind('/');
    const std::string stName = nSlash == std::string::npos ? stPath : stPath.substr(nSlash + 1);
    std::ifstream in(pszFile);
    std::string stLine;
    while (std::getline(in, stLine)) {
        std::istringstream words(stLine);
        std::string stFor;
        if (!(words >> stFor) || (stFor != stName && stFor != "*"))
            continue;
        std::string stWord;
        while (words >> stWord) {
            const size_t nEq = stWord.find('=');
            if (nEq != std::string::npos)
                fields[stWord.substr(0, nEq)] = stWord.substr(nEq + 1);
        }
        break;
    }
    return fields;
}

long long Num(const Fields& fields, const char* pszKey, long long iDefault) {
    const auto it = fields.find(pszKey);
    return it == fields.end() ? iDefault : std::strtoll(it->second.c_str(), nullptr, 10);
}

std::string Text(const Fields& fields, const char* pszKey, const char* pszDefault) {
    const auto it = fields.find(pszKey);
    return it == fields.end() ? pszDefault : it->second;
}

// "AxB" or "A/B" into two numbers.
void Pair(const Fields& fields, const char* pszKey, const char* pszDefault, int32_t& a,
          int32_t& b) {
    const std::string st = Text(fields, pszKey, pszDefault);
    char* pszEnd = nullptr;
    a = static_cast<int32_t>(std::strtol(st.c_str(), &pszEnd, 10));
    b = *pszEnd != '\0' ? static_cast<int32_t>(std::strtol(pszEnd + 1, nullptr, 10)) : 0;
}

void Copy(char (&sz)[32], const std::string& st) {
    std::snprintf(sz, sizeof sz, "%s", st.c_str());
}

int32_t Fill(const std::string& stPath, MediaInfo& info) {
    if (info.cbSize < sizeof(MediaInfo))
        return DECODER_ERR_PARAM;
    const Fields fields = FieldsFor(stPath);
    const int32_t nResult = static_cast<int32_t>(Num(fields, "result", DECODER_OK));
    if (nResult != DECODER_OK)
        return nResult;
    const uint32_t cbSize = info.cbSize;
    std::memset(&info, 0, sizeof info);
    info.cbSize = cbSize;
    if (fields.count("start")) {
        info.fFlags |= MEDIA_INFO_START;
        info.iStartUtcMs = Num(fields, "start", 0);
    }
    const char* pszLength = std::getenv("VIMBRA_FAKE_LENGTH_SEC");
    info.iLengthMs = Num(fields, "length", (pszLength ? std::atoll(pszLength) : 90) * 1000);
    info.nPictures = Num(fields, "pictures", -1);
    struct stat st {};
    info.nFileSize = stat(stPath.c_str(), &st) == 0 ? st.st_size : 0;
    Pair(fields, "size", "640x480", info.nWidth, info.nHeight);
    Pair(fields, "fps", "25/1", info.nFrameRateNum, info.nFrameRateDen);
    if (Num(fields, "interlaced", 0) != 0)
        info.fFlags |= MEDIA_INFO_INTERLACED;
    if (fields.count("sound")) {
        info.fFlags |= MEDIA_INFO_SOUND;
        Pair(fields, "sound", "", info.nSampleRate, info.nChannels);
    }
    Copy(info.szContainer, Text(fields, "container", "fake"));
    Copy(info.szVideoCodec, Text(fields, "vcodec", "fakevideo"));
    Copy(info.szAudioCodec, Text(fields, "acodec", fields.count("sound") ? "fakeaudio" : ""));
    return DECODER_OK;
}

std::vector<TimingEvent> Events(const Fields& fields) {
    std::vector<TimingEvent> events;
    std::istringstream list(Text(fields, "events", ""));
    std::string stOne;
    while (std::getline(list, stOne, ',')) {
        char szKind[16] = {};
        long long iPos = 0, iLen = 0, iPic = 0;
        if (std::sscanf(stOne.c_str(), "%15[a-z]:%lld:%lld:%lld", szKind, &iPos, &iLen, &iPic) != 4)
            continue;
        TimingEvent e{};
        e.nKind = std::strcmp(szKind, "gap") == 0      ? TIMING_GAP
                  : std::strcmp(szKind, "repeat") == 0 ? TIMING_REPEAT
                                                       : TIMING_BACKWARD;
        e.iPositionMs = iPos;
        e.iLengthMs = iLen;
        e.iPicture = iPic;
        events.push_back(e);
    }
    return events;
}

} // namespace

// For FakeExamine.cpp, linked into the same module: what DLL_GetMediaInfo reports for a path.
int32_t FakeMediaInfo(const std::string& stPath, MediaInfo& info) {
    return Fill(stPath, info);
}

extern "C" {

int32_t DLL_GetMediaInfo(void* pBlock) {
    if (pBlock == nullptr) {
        FakeWriteLog("DLL_GetMediaInfo", "block=null");
        return DECODER_ERR_PARAM;
    }
    auto* p = static_cast<MediaInfoBlock*>(pBlock);
    FakeWriteLog("DLL_GetMediaInfo", "tag=%d,%d size=%u", p->tag.nPort, p->tag.nVersion,
                 p->info.cbSize);
    const std::string stPath = FakeOpenPath();
    if (stPath.empty())
        return DECODER_ERR_NOT_OPEN;
    return Fill(stPath, p->info);
}

int32_t DLL_ProbeMedia(void* pBlock) {
    if (pBlock == nullptr) {
        FakeWriteLog("DLL_ProbeMedia", "block=null");
        return DECODER_ERR_PARAM;
    }
    auto* p = static_cast<MediaProbeBlock*>(pBlock);
    FakeWriteLog("DLL_ProbeMedia", "path=%s tag=%d,%d size=%u",
                 FakeQuoted(p->pszPath ? p->pszPath : "", 520).c_str(), p->tag.nPort,
                 p->tag.nVersion, p->info.cbSize);
    if (p->pszPath == nullptr)
        return DECODER_ERR_PARAM;
    return Fill(p->pszPath, p->info);
}

int32_t DLL_CheckTiming(void* pBlock) {
    if (pBlock == nullptr) {
        FakeWriteLog("DLL_CheckTiming", "block=null");
        return DECODER_ERR_PARAM;
    }
    auto* p = static_cast<TimingCheckBlock*>(pBlock);
    FakeWriteLog("DLL_CheckTiming", "path=%s tag=%d,%d max=%d progress=%d",
                 FakeQuoted(p->pszPath ? p->pszPath : "", 520).c_str(), p->tag.nPort,
                 p->tag.nVersion, p->nMaxEvents, p->pfnProgress != nullptr);
    if (p->pszPath == nullptr || p->nMaxEvents < 0 || (p->nMaxEvents > 0 && p->pEvents == nullptr))
        return DECODER_ERR_PARAM;
    MediaInfo info{};
    info.cbSize = sizeof info;
    if (const int32_t nResult = Fill(p->pszPath, info); nResult != DECODER_OK)
        return nResult;
    const Fields fields = FieldsFor(p->pszPath);
    const long long iCheckMs = Num(fields, "check_ms", 0);
    for (int32_t i = 0; i <= 10; ++i) {
        if (i > 0 && iCheckMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(iCheckMs / 10));
        if (p->pfnProgress != nullptr && p->pfnProgress(p->pContext, i * 100) != 0)
            return DECODER_ERR_CANCELLED;
    }
    const std::vector<TimingEvent> events = Events(fields);
    p->nEvents = static_cast<int32_t>(events.size());
    p->iLongestGapMs = p->iLongestGapAtMs = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (static_cast<int32_t>(i) < p->nMaxEvents)
            p->pEvents[i] = events[i];
        if (events[i].nKind == TIMING_GAP && events[i].iLengthMs > p->iLongestGapMs) {
            p->iLongestGapMs = events[i].iLengthMs;
            p->iLongestGapAtMs = events[i].iPositionMs;
        }
    }
    const bool bRate = info.nFrameRateNum > 0 && info.nFrameRateDen > 0;
    p->iFramePeriodUs = bRate ? 1000000LL * info.nFrameRateDen / info.nFrameRateNum : 0;
    p->nPictures = info.nPictures >= 0 ? info.nPictures
                   : bRate ? info.iLengthMs * info.nFrameRateNum / info.nFrameRateDen / 1000
                           : 0;
    return DECODER_OK;
}

int32_t DLL_ExportPicture(void* pBlock) {
    if (pBlock == nullptr) {
        FakeWriteLog("DLL_ExportPicture", "block=null");
        return DECODER_ERR_PARAM;
    }
    auto* p = static_cast<PictureExportBlock*>(pBlock);
    FakeWriteLog("DLL_ExportPicture", "path=%s kind=%d tag=%d,%d",
                 FakeQuoted(p->pszPath ? p->pszPath : "", 520).c_str(), p->nKind, p->tag.nPort,
                 p->tag.nVersion);
    if (p->pszPath == nullptr ||
        (p->nKind != EXPORT_PICTURE_RECORDING && p->nKind != EXPORT_PICTURE_VIEW))
        return DECODER_ERR_PARAM;
    const std::string stOpen = FakeOpenPath();
    if (stOpen.empty())
        return DECODER_ERR_NOT_OPEN;
    const Fields fields = FieldsFor(stOpen);
    if (const auto nResult = static_cast<int32_t>(Num(fields, "export_result", 0)); nResult != 0)
        return nResult;
    const int32_t iMs = FakePlayedMs();
    std::ofstream out(p->pszPath, std::ios::binary | std::ios::trunc);
    out << "fake picture " << (p->nKind == EXPORT_PICTURE_VIEW ? "view" : "recording") << " at "
        << iMs << "\n";
    if (!out.flush())
        return DECODER_ERR_RESOURCE;
    Pair(fields, "size", "640x480", p->nWidth, p->nHeight);
    int32_t nNum = 25, nDen = 1;
    Pair(fields, "fps", "25/1", nNum, nDen);
    p->iTimeMs = iMs;
    p->iPicture = nDen > 0 ? static_cast<int64_t>(iMs) * nNum / nDen / 1000 : 0;
    return DECODER_OK;
}

int32_t DLL_ExportClip(void* pBlock) {
    if (pBlock == nullptr) {
        FakeWriteLog("DLL_ExportClip", "block=null");
        return DECODER_ERR_PARAM;
    }
    auto* p = static_cast<ClipExportBlock*>(pBlock);
    FakeWriteLog("DLL_ExportClip", "source=%s target=%s in=%lld out=%lld progress=%d tag=%d,%d",
                 FakeQuoted(p->pszSource ? p->pszSource : "", 520).c_str(),
                 FakeQuoted(p->pszTarget ? p->pszTarget : "", 520).c_str(),
                 static_cast<long long>(p->iInMs), static_cast<long long>(p->iOutMs),
                 p->pfnProgress != nullptr, p->tag.nPort, p->tag.nVersion);
    if (p->pszSource == nullptr || p->pszTarget == nullptr || p->iInMs < 0 || p->iOutMs < p->iInMs)
        return DECODER_ERR_PARAM;
    const Fields fields = FieldsFor(p->pszSource);
    if (const auto nResult = static_cast<int32_t>(Num(fields, "export_result", 0)); nResult != 0)
        return nResult;
    std::ifstream in(p->pszSource, std::ios::binary);
    if (!in)
        return DECODER_ERR_NO_FILE;
    const long long iExportMs = Num(fields, "export_ms", 0);
    for (int32_t i = 0; i <= 10; ++i) {
        if (i > 0 && iExportMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(iExportMs / 10));
        if (p->pfnProgress != nullptr && p->pfnProgress(p->pContext, i * 100) != 0)
            return DECODER_ERR_CANCELLED;
    }
    std::ofstream out(p->pszTarget, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    if (!out.flush()) {
        out.close();
        std::remove(p->pszTarget);
        return DECODER_ERR_RESOURCE;
    }
    out.close();
    struct stat st {};
    p->nBytes = stat(p->pszTarget, &st) == 0 ? st.st_size : 0;
    p->fFlags = Num(fields, "remuxed", 0) != 0 ? CLIP_EXPORT_REMUXED : 0;
    p->iFirstMs = p->iInMs;
    p->iLastMs = p->iOutMs;
    p->iStartShiftMs = p->iInMs;
    return DECODER_OK;
}

} // extern "C"
