// Cutting a span out of a recording without re-encoding: the work behind the decoder
// libraries' DLL_ExportClip and the zlk tool's `zlk cut`, which is built without the
// plug-ins, hence a library of its own beside plugins/zlk.
//
// A zlk recording is cut record by record (from the key frame at or before the in point,
// times rebased by whole milliseconds so that the header's start keeps the clock exact); an
// MPEG program stream pack by pack (from the pack that starts the GOP the in point's picture
// needs); anything else libavformat reads is remuxed with its streams copied. The source is
// only read; the target is written, flushed to the disk, and removed again on any failure or
// cancel. Times are milliseconds from the source's first picture, as the libraries play it.
// Nothing here throws; one cut per call, any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace clip {

enum class Outcome {
    Done,
    NoSource,     // the source does not exist
    Unreadable,   // it cannot be opened or read
    NotRecording, // no recording this code can cut
    NoVideo,      // a recording without pictures
    BadSpan,      // out before in, or a span with no picture in it
    SameFile,     // the target is the source itself (or a link to it): refused, untouched
    WriteFailed,  // the target could not be written (full, no permission): removed
    Cancelled,    // the progress callback said so: the target removed
};

enum class Method { Records, Packs, Remuxed };

struct Result {
    Outcome outcome = Outcome::Done;
    Method method = Method::Records;
    int64_t firstMs = 0; // the first and last exported pictures, in the source's times
    int64_t lastMs = 0;
    int64_t startShiftMs = 0; // zlk: how far the target's header start lies after the source's
    int64_t bytes = 0;        // the target's size
    std::string detail;       // what failed, for a message (English, one line)
};

// The share done (0..1000); true cancels.
using Progress = std::function<bool(int permille)>;

// Cuts [inMs, outMs] of source into target, choosing the method by what source holds.
Result cut(const std::string& source, const std::string& target, int64_t inMs, int64_t outMs,
           const Progress& progress = {});

Result cutZlk(const std::string& source, const std::string& target, int64_t inMs, int64_t outMs,
              const Progress& progress = {});
Result cutProgramStream(const std::string& source, const std::string& target, int64_t inMs,
                        int64_t outMs, const Progress& progress = {});
Result remux(const std::string& source, const std::string& target, int64_t inMs, int64_t outMs,
             const Progress& progress = {});

// Whether target names the file source is (the same file by another name included).
bool sameFile(const std::string& source, const std::string& target);

// Whether the file's first bytes look like a zlk recording, or an MPEG program stream (packs).
bool looksLikeZlk(const std::string& path);
bool looksLikeProgramStream(const std::string& path);

// "12.5" (seconds) or "hh:mm:ss.mmm" (also "mm:ss", fractions optional) as milliseconds;
// false for anything else.
bool parseClipTime(const std::string& text, int64_t& ms);

} // namespace clip
