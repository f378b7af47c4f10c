// The optional entry points of a loaded decoder library (decoderapi/DecoderOptional.h),
// bound beside its DecoderLibrary record, which keeps exactly the 25. The main window binds
// them for each record at start-up (LoadDecoders) and keeps them in table order with the
// records; the recording clock asks the open file's library what it holds through them.
#pragma once

#include "afx.h"
#include "DecoderOptional.h"

struct DecoderLibrary;

struct OptionalEntryPoints {
    const DecoderLibrary* pLibrary = nullptr; // the record these belong to
#define VIMBRA_OPTIONAL_MEMBER(name) DecoderEntryPoint name = nullptr;
    DECODER_OPTIONAL_ENTRY_POINTS(VIMBRA_OPTIONAL_MEMBER)
#undef VIMBRA_OPTIONAL_MEMBER
};

// lib's optional entry points from its module, each null when not exported.
OptionalEntryPoints BindOptionalEntryPoints(const DecoderLibrary& lib);

// DLL_GetMediaInfo for the open file, where the library has it: TRUE with info filled when
// it answered 0. One call, traced like the others.
BOOL GetOpenMediaInfo(const OptionalEntryPoints& entries, MediaInfo& info);

// DLL_SetDeinterlace with bOn, where the library has it; FALSE where it has not or refused.
BOOL SetLibraryDeinterlace(const OptionalEntryPoints& entries, BOOL bOn);
