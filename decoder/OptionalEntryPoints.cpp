/*
 * Looks up a decoder library's optional exports by name and wraps two of them in calls that fill a
 * zeroed parameter block, trace the result and reduce it to TRUE or FALSE.
 */
#include "decoder/OptionalEntryPoints.h"

#include "decoder/DecoderLibrary.h"

namespace {

DecoderEntryPoint Resolve(HMODULE hModule, LPCSTR pszName) {
    const FARPROC pProc = GetProcAddress(hModule, pszName);
    return reinterpret_cast<DecoderEntryPoint>(reinterpret_cast<void (*)()>(pProc));
}

} // namespace

OptionalEntryPoints BindOptionalEntryPoints(const DecoderLibrary& lib) {
    OptionalEntryPoints entries;
    // Only the address is kept, so the record must outlive these entries.
    entries.pLibrary = &lib;
    if (lib.hModule == nullptr)
        return entries;
// For DLL_ReadPixel this gives entries.DLL_ReadPixel = Resolve(lib.hModule, "DLL_ReadPixel"), so a
// member and its export name cannot drift apart.
#define VIMBRA_OPTIONAL_BIND(name) entries.name = Resolve(lib.hModule, #name);
    DECODER_OPTIONAL_ENTRY_POINTS(VIMBRA_OPTIONAL_BIND)
#undef VIMBRA_OPTIONAL_BIND
    return entries;
}

BOOL GetOpenMediaInfo(const OptionalEntryPoints& entries, MediaInfo& info) {
    if (entries.DLL_GetMediaInfo == nullptr)
        return FALSE;
    MediaInfoBlock block{};
    block.tag = {0, 1};
    block.info.cbSize = sizeof(MediaInfo);
    const int32_t iResult = entries.DLL_GetMediaInfo(&block);
    TRACE("vimbra program: DLL_GetMediaInfo = %d\n", static_cast<int>(iResult));
    if (iResult != DECODER_OK)
        return FALSE;
    // Copied only after success, so a failed query leaves the caller's info untouched.
    info = block.info;
    // The names are the library's: whatever it wrote, they end inside their fields.
    info.szContainer[sizeof info.szContainer - 1] = '\0';
    info.szVideoCodec[sizeof info.szVideoCodec - 1] = '\0';
    info.szAudioCodec[sizeof info.szAudioCodec - 1] = '\0';
    return TRUE;
}

BOOL SetLibraryDeinterlace(const OptionalEntryPoints& entries, BOOL bOn) {
    if (entries.DLL_SetDeinterlace == nullptr)
        return FALSE;
    DeinterlaceBlock block{};
    block.tag = {0, 1};
    // bValue is one byte: a BOOL of 256 stored directly would become 0.
    block.bOn.bValue = bOn ? 1 : 0;
    const int32_t iResult = entries.DLL_SetDeinterlace(&block);
    TRACE("vimbra program: DLL_SetDeinterlace = %d\n", static_cast<int>(iResult));
    return iResult == DECODER_OK;
}
