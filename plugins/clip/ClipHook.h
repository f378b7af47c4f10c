// The decoder libraries' DLL_ExportClip over the cutter: a MediaHooks::exportClip for each
// plug-in, which cuts only recordings of its own format. Included by Tarnwell.cpp and
// zelkor.cpp (it needs the engine's MediaHost.h, which the zlk tool is built without).
#pragma once

#include "DecoderOptional.h"
#include "MediaHost.h"
#include "clip.h"

namespace clip {

inline int decoderResult(Outcome o) {
    switch (o) {
    case Outcome::Done:
        return DECODER_OK;
    case Outcome::NoSource:
        return DECODER_ERR_NO_FILE;
    case Outcome::Unreadable:
        return DECODER_ERR_UNREADABLE;
    case Outcome::NotRecording:
        return DECODER_ERR_FORMAT;
    case Outcome::NoVideo:
        return DECODER_ERR_NO_VIDEO;
    case Outcome::BadSpan:
    case Outcome::SameFile:
        return DECODER_ERR_PARAM;
    case Outcome::WriteFailed:
        return DECODER_ERR_RESOURCE;
    case Outcome::Cancelled:
        return DECODER_ERR_CANCELLED;
    }
    return DECODER_ERR_RESOURCE;
}

// zlk: true for zelkor, which cuts zlk recordings only; false for Tarnwell, which cuts the rest.
inline int exportClipHook(bool zlk, const std::string& source, const std::string& target,
                          int64_t inMs, int64_t outMs,
                          const vimbra::engine::TimingProgressHook& progress,
                          vimbra::engine::ClipExported& out) {
    if (looksLikeZlk(source) != zlk)
        return DECODER_ERR_FORMAT;
    const Result r = cut(source, target, inMs, outMs, progress);
    if (r.outcome != Outcome::Done)
        return decoderResult(r.outcome);
    out.remuxed = r.method == Method::Remuxed;
    out.firstMs = r.firstMs;
    out.lastMs = r.lastMs;
    out.startShiftMs = r.startShiftMs;
    out.bytes = r.bytes;
    return DECODER_OK;
}

} // namespace clip
