// What an export writes besides the recording's own bytes: its default name, the sidecar
// text that says where it came from, and the folder's SHA256SUMS. Pure text, no files: the
// export commands (export/) fill them in and the commit (ExportCommit.h) writes them.
#pragma once

#include "recording/ClockText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The base name of an export (no extension) of the recording fileName (a name, not a path):
// its name without extension with its date and time replaced by the picture's recording time
// (or "_" and that time where it has none), "ch03_2026-12-20_14-32-05.120"; where the
// recording's time is unknown, the name, "_" and the position ("ch03_00-12-05.120", which
// holds no date).
std::string DefaultExportBase(std::string_view fileName, const std::optional<CivilTime>& time,
                              int64_t iPositionMs);

// "00:12:05.120" (hours as many digits as needed).
std::string FormatPosition(int64_t iPositionMs);

// "2026-12-20 14:32:05.120 UTC".
std::string FormatUtc(int64_t iUtcMs);

// Where an export came from, as the sidecar gives it.
struct ExportSourceFacts {
    std::string stPath; // as opened, UTF-8
    int64_t nSize = 0;
    std::string stSha256; // lower-case hex
};

// The recording clock at an exported picture.
struct ExportClockFacts {
    bool bKnown = false;
    int64_t iRecorderUtcMs = 0; // by the recorder's clock, uncorrected
    std::string stSource;       // where the start came from, as the clock's tooltip says
    RecorderZone zone;          // the recorder's zone for its file names
    int64_t iCorrectionMs = 0;  // the folder's clock error (+ fast)
};

// What the window showed at the time.
struct ExportViewFacts {
    std::string stZoom = "none";        // "none", "200%", "2x at 120,80 320x240", ...
    std::string stAdjustments = "none"; // "none", "brightness +10, gamma -5"
    std::string stDeinterlacing = "off";
    bool Differs() const {
        return stZoom != "none" || stAdjustments != "none" || stDeinterlacing == "on";
    }
};

struct ExportedFile {
    std::string stName; // within the target folder
    int64_t nSize = 0;
    std::string stSha256;
};

struct FrameExportFacts {
    std::string stProgram; // "Vimbra 1.2.0"
    int64_t iExportUtcMs = 0;
    ExportSourceFacts source;
    int64_t iPictureMs = 0; // from the recording's first picture
    int64_t iPictureNumber = 0;
    ExportClockFacts clock;
    ExportViewFacts view;
    ExportedFile picture;
    std::optional<ExportedFile> viewPicture; // where the view differs
};

struct ClipExportFacts {
    std::string stProgram;
    int64_t iExportUtcMs = 0;
    ExportSourceFacts source;
    int64_t iInMs = 0, iOutMs = 0;          // the marks, from the first picture
    int64_t iFirstMs = 0, iLastMs = 0;      // the first and last exported pictures
    ExportClockFacts firstClock, lastClock; // the recording clock at those two pictures
    bool bRemuxed = false;
    int64_t iStartShiftMs = 0; // how far the export's start was moved (zlk)
    ExportedFile clip;
};

// The sidecar: UTF-8 "key: value" lines, one each, in a fixed order; a value's line breaks
// and backslashes written as \n and \\ so that each stays on its line.
std::string FrameSidecarText(const FrameExportFacts& facts);
std::string ClipSidecarText(const ClipExportFacts& facts);

// One line of SHA256SUMS as sha256sum writes it: "<hash>  <name>\n", a name holding a line
// break or a backslash escaped, the line then starting with "\".
std::string Sha256SumsLine(const std::string& stSha256, const std::string& stName);

// SHA256SUMS's text after an export: the lines of the files named in files replaced (or
// added at the end, in the order given), every other line kept as it stands.
std::string UpdateSha256Sums(std::string_view existing, const std::vector<ExportedFile>& files);
