// The main window's loading of the decoder table.
#include "app/VimbraDlg.h"
#include "decoder/DecoderLibrary.h"

#include <memory>

void CVimbraDlg::LoadDecoders() {
    // Marks the start-up's stages on the diagnostic channel (bench/program splits by them).
    TRACE("vimbra program: loading the decoder libraries\n");
    for (const DecoderTableRow& row : g_DecoderTable) {
        // A library that is missing or does not load is left out without a word: its
        // files are refused by the playlist and fail to open.
        const HMODULE hModule = LoadLibraryA(row.pszLibrary);
        if (hModule == nullptr)
            continue;
        auto pLib = std::make_unique<DecoderLibrary>();
        pLib->hModule = hModule;
        pLib->stExtension = row.pszExtension;
        BindEntryPoints(*pLib);
        // Apart from the record, which keeps exactly its 25.
        m_OptionalEntries.push_back(BindOptionalEntryPoints(*pLib));
        m_Decoders.Add(pLib.release());
    }
    m_stFilter = BuildDecoderFilter(m_Decoders);
    TRACE("vimbra program: decoder libraries loaded\n");
}
