/*
 * Answers the host's media calls on blocks the caller supplies: describing the open file, probing,
 * timing checks, and picture and clip export. Each call checks its block first and then works
 * inside guarded(), which turns an exception into a result code. Calls on the open engine hold the
 * host's mutex; those on a path go through the hooks given to setMediaHooks() and answer "not
 * supported" where the hook is empty.
 */
#include "MediaHost.h"

#include "PluginHost.h"
#include "Trace.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace vimbra::engine {

// At most 31 bytes are copied into the zeroed field, so it ends in a zero however long the name
// is: a 40-byte name loses its last 9. A null name leaves it empty.
void copyMediaName(char (&field)[32], const char* name) {
    std::memset(field, 0, sizeof field);
    if (name != nullptr)
        std::strncpy(field, name, sizeof field - 1);
}

namespace {

// Only the fields this build knows are written: a later caller's larger block keeps the rest.
void clearInfo(MediaInfo& info) {
    // The memset wipes the caller's size too, so it is saved and put back.
    const uint32_t cbSize = info.cbSize;
    std::memset(&info, 0, sizeof info);
    info.cbSize = cbSize;
    info.nPictures = -1;
}

// Keeps exceptions from crossing into the caller. The bodies spell out int32_t because they return
// both int and enum codes, which a lambda could not deduce as one type.
template <typename F> int32_t guarded(F&& body) {
    try {
        return body();
    } catch (...) {
        traceException("entry point");
        return DECODER_ERR_RESOURCE;
    }
}

} // namespace

// Calls on a path read the hooks without the mutex, so set them before such calls can run.
void PluginHost::setMediaHooks(MediaHooks hooks) {
    m_media = std::move(hooks);
}

int32_t PluginHost::DLL_GetMediaInfo(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    auto* b = static_cast<MediaInfoBlock*>(block);
    // Tested before anything is written, as a smaller block would be overrun. The caller has to
    // fill in cbSize.
    if (b->info.cbSize < sizeof(MediaInfo))
        return DECODER_ERR_PARAM;
    return guarded([&]() -> int32_t {
        std::lock_guard lock(m_mutex);
        if (!m_engine)
            return DECODER_ERR_NOT_OPEN;
        clearInfo(b->info);
        // A source that is not a MediaDescribed leaves the cleared values. The length comes from
        // the engine either way, over whatever describe() wrote.
        if (auto* described = dynamic_cast<const MediaDescribed*>(m_source))
            described->describe(b->info);
        b->info.iLengthMs = m_engine->durationMs();
        return DECODER_OK;
    });
}

// Probing and checking read their own copy of the file without the host's lock, so the
// open file plays on and another thread may probe at the same time.
int32_t PluginHost::DLL_ProbeMedia(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    auto* b = static_cast<MediaProbeBlock*>(block);
    if (!b->pszPath || b->info.cbSize < sizeof(MediaInfo))
        return DECODER_ERR_PARAM;
    return guarded([&]() -> int32_t {
        const std::string path(b->pszPath);
        if (int e = checkRecordingPath(path); e != DECODER_OK)
            return e;
        if (!m_media.probe)
            return DECODER_ERR_NOT_SUPPORTED;
        clearInfo(b->info);
        const int e = m_media.probe(path, b->info);
        // A probe may fail with the block half filled, so it is cleared again.
        if (e != DECODER_OK)
            clearInfo(b->info);
        return e;
    });
}

int32_t PluginHost::DLL_CheckTiming(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    auto* b = static_cast<TimingCheckBlock*>(block);
    if (!b->pszPath || b->nMaxEvents < 0 || (b->nMaxEvents > 0 && !b->pEvents))
        return DECODER_ERR_PARAM;
    // Zeroed ahead of the work, so a failed check does not leave an earlier call's results in the
    // block.
    b->nEvents = 0;
    b->nPictures = b->iFramePeriodUs = b->iLongestGapMs = b->iLongestGapAtMs = 0;
    return guarded([&]() -> int32_t {
        const std::string path(b->pszPath);
        if (int e = checkRecordingPath(path); e != DECODER_OK)
            return e;
        if (!m_media.checkTiming)
            return DECODER_ERR_NOT_SUPPORTED;
        TimingProgressHook progress;
        if (b->pfnProgress) {
            // The lambda keeps the block's pointer, so the block must stay valid until the check
            // returns.
            progress = [b](int permille) { return b->pfnProgress(b->pContext, permille) != 0; };
        }
        TimingReport report;
        const int e = m_media.checkTiming(path, size_t(b->nMaxEvents), progress, report);
        if (e != DECODER_OK)
            return e;
        if (!report.events.empty())
            std::memcpy(b->pEvents, report.events.data(),
                        report.events.size() * sizeof(TimingEvent));
        // This is the number found, not the number copied, so it may differ from the length of the
        // list. It is capped to fit the 32-bit field: 3000000000 becomes 2147483647.
        b->nEvents = int32_t(std::min<int64_t>(report.found, INT32_MAX));
        b->nPictures = report.pictures;
        b->iFramePeriodUs = report.periodUs;
        b->iLongestGapMs = report.longestGapMs;
        b->iLongestGapAtMs = report.longestGapAtMs;
        return DECODER_OK;
    });
}

int32_t PluginHost::DLL_ExportPicture(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    auto* b = static_cast<PictureExportBlock*>(block);
    // An unknown kind is refused here; the comparison below would otherwise treat it as the
    // recording's own picture.
    if (!b->pszPath || !*b->pszPath ||
        (b->nKind != EXPORT_PICTURE_RECORDING && b->nKind != EXPORT_PICTURE_VIEW))
        return DECODER_ERR_PARAM;
    return guarded([&]() -> int32_t {
        // Held until the picture is written, so other calls that need the mutex wait for the disk.
        std::lock_guard lock(m_mutex);
        if (!m_engine)
            return DECODER_ERR_NOT_OPEN;
        Engine::Exported out;
        if (!m_engine->exportPicture(b->pszPath, b->nKind == EXPORT_PICTURE_VIEW, out))
            return DECODER_ERR_RESOURCE;
        b->nWidth = out.width;
        b->nHeight = out.height;
        b->iTimeMs = out.timeMs;
        b->iPicture = out.picture;
        return DECODER_OK;
    });
}

// A cut reads its own copy of the source without the host's lock, as probing does: the
// open file plays on while it runs on the caller's worker thread.
int32_t PluginHost::DLL_ExportClip(void* block) {
    if (!block)
        return DECODER_ERR_PARAM;
    auto* b = static_cast<ClipExportBlock*>(block);
    // Equal in and out points are accepted. The source path is only tested for null here, as
    // checkRecordingPath() judges the rest.
    if (!b->pszSource || !b->pszTarget || !*b->pszTarget || b->iInMs < 0 || b->iOutMs < b->iInMs)
        return DECODER_ERR_PARAM;
    b->fFlags = 0;
    b->iFirstMs = b->iLastMs = b->iStartShiftMs = b->nBytes = 0;
    return guarded([&]() -> int32_t {
        const std::string source(b->pszSource), target(b->pszTarget);
        if (int e = checkRecordingPath(source); e != DECODER_OK)
            return e;
        if (!m_media.exportClip)
            return DECODER_ERR_NOT_SUPPORTED;
        TimingProgressHook progress;
        if (b->pfnProgress)
            progress = [b](int permille) { return b->pfnProgress(b->pContext, permille) != 0; };
        ClipExported out;
        const int e = m_media.exportClip(source, target, b->iInMs, b->iOutMs, progress, out);
        if (e != DECODER_OK)
            return e;
        // Results are copied only after success; a failed cut leaves the zeros set above.
        b->fFlags = out.remuxed ? CLIP_EXPORT_REMUXED : 0;
        b->iFirstMs = out.firstMs;
        b->iLastMs = out.lastMs;
        b->iStartShiftMs = out.startShiftMs;
        b->nBytes = out.bytes;
        return DECODER_OK;
    });
}

} // namespace vimbra::engine
