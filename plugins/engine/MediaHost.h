// What a decoder library tells of a recording beyond playing it: the optional entry points
// DLL_GetMediaInfo, DLL_ProbeMedia, DLL_CheckTiming, DLL_ExportPicture and DLL_ExportClip
// (decoderapi/DecoderOptional.h). The
// host checks the blocks and keeps the calls off its lock where they read a file, so that
// probing and checking never wait for, or hold up, the open file's playback; each plug-in
// supplies what its container knows through these hooks.
#pragma once

#include "DecoderOptional.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vimbra::engine {

// A Source that can tell what it holds implements this as well: DLL_GetMediaInfo asks the
// open file's source, which answers from what it read while opening (no file access, no
// touching what the demux thread uses). The host sets iLengthMs (the length as played).
class MediaDescribed {
public:
    virtual ~MediaDescribed() = default;
    virtual void describe(MediaInfo& info) const = 0;
};

// What a timing check found, the events in decode order (only the first kept ones).
struct TimingReport {
    std::vector<TimingEvent> events;
    int64_t found = 0;
    int64_t pictures = 0;
    int64_t periodUs = 0;
    int64_t longestGapMs = 0;
    int64_t longestGapAtMs = 0;
};

// The share done (0..1000); true cancels.
using TimingProgressHook = std::function<bool(int permille)>;

// What a clip export wrote (ClipExportBlock's outputs).
struct ClipExported {
    bool remuxed = false;
    int64_t firstMs = 0, lastMs = 0, startShiftMs = 0, bytes = 0;
};

struct MediaHooks {
    // Fills info (cbSize already checked) for a path, read on the calling thread; a
    // DecoderResult code.
    std::function<int(const std::string& path, MediaInfo& info)> probe;
    // Reads the pictures' times; DECODER_ERR_CANCELLED when progress said so. keep: how many
    // events the caller has room for.
    std::function<int(const std::string& path, size_t keep, const TimingProgressHook& progress,
                      TimingReport& out)>
        checkTiming;
    // Cuts [inMs, outMs] of source into target without re-encoding (plugins/clip); a
    // DecoderResult code, the target removed unless DECODER_OK.
    std::function<int(const std::string& source, const std::string& target, int64_t inMs,
                      int64_t outMs, const TimingProgressHook& progress, ClipExported& out)>
        exportClip;
};

// The same checks FileOpen makes of a path before its container is opened.
int checkRecordingPath(const std::string& path);

// Fills a TimingReport from a zlk::TimingJudge (plugins/zlk/timing.h), keeping at most keep
// events: a template, so that the engine needs no zlk.
template <typename Judge> void reportTiming(const Judge& judge, size_t keep, TimingReport& out) {
    auto ms = [](int64_t us) { return us >= 0 ? us / 1000 : -((-us + 999) / 1000); };
    auto roundedMs = [](int64_t us) { return (us + 500) / 1000; };
    out.events.clear();
    for (const auto& f : judge.findings()) {
        if (out.events.size() >= keep)
            break;
        TimingEvent e{};
        e.nKind = int32_t(f.kind);
        e.iPositionMs = ms(f.positionUs);
        e.iLengthMs = roundedMs(f.lengthUs);
        e.iPicture = f.picture;
        out.events.push_back(e);
    }
    out.found = judge.found();
    out.pictures = judge.pictures();
    out.periodUs = judge.framePeriodUs();
    out.longestGapMs = roundedMs(judge.longestGapUs());
    out.longestGapAtMs = ms(judge.longestGapAtUs());
}

// Copies a short name into one of MediaInfo's 32-byte fields, cut to fit, NUL-ended.
void copyMediaName(char (&field)[32], const char* name);

} // namespace vimbra::engine
