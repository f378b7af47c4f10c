/*
 * Binds a decoder module's exports to the fields of a DecoderLibrary, builds the file-dialog
 * filter from the loaded libraries and picks the library for a path. DECODER_ENTRY_POINTS drives
 * both the binding and the name table used for tracing, so the two stay in step. hModule must be
 * set before binding. The lookups go by stExtension alone and return the array's own pointers, or
 * null when nothing matches.
 */
#include "decoder/DecoderLibrary.h"
#include "res/Texts.h"
#include "res/resource.h"

namespace {

// GetProcAddress answers with the generic function type; the library exports each name with
// the entry-point signature. Passing through void (*)() marks the conversion as intended.
DecoderEntryPoint Resolve(HMODULE hModule, LPCSTR pszName) {
    const FARPROC pProc = GetProcAddress(hModule, pszName);
    return reinterpret_cast<DecoderEntryPoint>(reinterpret_cast<void (*)()>(pProc));
}

struct EntryPointRow {
    DecoderEntryPoint DecoderLibrary::*pEntry;
    const char* pszName;
};
#define VIMBRA_ROW(name) {&DecoderLibrary::name, #name},
const EntryPointRow kEntryPoints[] = {DECODER_ENTRY_POINTS(VIMBRA_ROW)};
#undef VIMBRA_ROW

} // namespace

const char* EntryPointName(DecoderEntryPoint DecoderLibrary::*pEntry) {
    for (const EntryPointRow& row : kEntryPoints)
        if (row.pEntry == pEntry)
            return row.pszName;
    return "?";
}

void TraceEntryResult(DecoderEntryPoint DecoderLibrary::*pEntry, int32_t iResult) {
    TRACE("vimbra program: %s = %d\n", EntryPointName(pEntry), static_cast<int>(iResult));
}

// The reset clears everything but the extension and module, so nothing from an earlier binding
// survives. A name the module doesn't export leaves its field null.
void BindEntryPoints(DecoderLibrary& lib) {
    const CString stExtension = lib.stExtension;
    const HMODULE hModule = lib.hModule;
    lib = DecoderLibrary{};
    lib.stExtension = stExtension;
    lib.hModule = hModule;
#define VIMBRA_BIND(name) lib.name = Resolve(hModule, #name);
    DECODER_ENTRY_POINTS(VIMBRA_BIND)
#undef VIMBRA_BIND
}

// For "mpg" and "zlk" the text ends "(*.mpg, *.zlk)", NUL, "*.mpg;*.zlk", NUL; CString's own
// terminator then closes the list. The NULs are embedded, so the result must not be measured or
// copied as a plain C string.
CString BuildDecoderFilter(const CPtrArray& decoders) {
    CString stFilter = CString(ResText(IDS_MEDIA_FILES)) + " (";
    CString stPatterns = " ";
    for (INT_PTR i = 0; i < decoders.GetSize(); ++i) {
        const auto* pLib = static_cast<const DecoderLibrary*>(decoders[i]);
        if (i != 0)
            stFilter += ", ";
        stFilter += "*." + pLib->stExtension;
        stPatterns += "*." + pLib->stExtension + ";";
    }
    stFilter += ")";
    const int nA = stFilter.GetLength();
    const int nB = stPatterns.GetLength();
    stFilter += stPatterns;
    // The leading blank and the trailing ";" of the pattern list become the separators.
    // With no library the list is the blank alone and both indices name it.
    stFilter.SetAt(nA, '\0');
    stFilter.SetAt(nA + nB - 1, '\0');
    return stFilter;
}

// Without a dot ReverseFind gives -1, so Mid(0) returns the whole path.
CString FileExtensionOf(const CString& stPath) {
    return stPath.Mid(stPath.ReverseFind('.') + 1);
}

CString FileNameOf(const CString& stPath) {
    return stPath.Mid(stPath.ReverseFind('/') + 1);
}

DecoderLibrary* FindDecoderFor(const CPtrArray& decoders, const CString& stExtension) {
    for (INT_PTR i = 0; i < decoders.GetSize(); ++i) {
        auto* pLib = static_cast<DecoderLibrary*>(decoders[i]);
        if (pLib->stExtension.GetLength() == stExtension.GetLength() &&
            pLib->stExtension.CompareNoCase(stExtension) == 0)
            return pLib;
    }
    return nullptr;
}

// Outside ClaimRule::Open the last three characters decide, dot or not: "clipmpg" matches "mpg",
// while a four-letter extension can't match.
DecoderLibrary* ClaimingDecoder(const CPtrArray& decoders, const CString& stPath, ClaimRule rule) {
    if (rule == ClaimRule::Open)
        return FindDecoderFor(decoders, FileExtensionOf(stPath));
    // Right(3) would return a shorter path whole, which could then equal a shorter extension.
    if (stPath.GetLength() < 3)
        return nullptr;
    const CString stTail = stPath.Right(3);
    for (INT_PTR i = 0; i < decoders.GetSize(); ++i) {
        auto* pLib = static_cast<DecoderLibrary*>(decoders[i]);
        if (stTail.CompareNoCase(pLib->stExtension) == 0)
            return pLib;
    }
    return nullptr;
}
