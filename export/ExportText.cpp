/*
 * Builds the text that goes with an export: default file names, the frame and clip sidecars, and
 * the folder's SHA256SUMS. Each sidecar function collects its lines in a local Lines object, so
 * the order of the Add calls is the order in the finished text. UpdateSha256Sums recognises lines
 * through NameOfLine and writes new ones through Sha256SumsLine, so the escaping in those two has
 * to change together. The functions keep no state between calls.
 */
#include "ExportText.h"

#include <cstdio>

namespace {

std::string Escaped(std::string_view value) {
    std::string out;
    for (char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Only values pass through Escaped; keys are appended raw, so a key must not hold a line break.
class Lines {
public:
    void Add(const char* pszKey, std::string_view value) {
        m_text += pszKey;
        m_text += ": ";
        m_text += Escaped(value);
        m_text += '\n';
    }
    // The temporary from to_string lives until the call ends, long enough for the string_view the
    // other overload takes.
    void Add(const char* pszKey, int64_t value) { Add(pszKey, std::to_string(value)); }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

std::string ZoneText(const RecorderZone& zone) {
    return zone.bMachine ? std::string("machine") : FormatUtcOffset(zone.nOffsetMinutes);
}

// 725120 gives "725120 (00:12:05.120)". A negative value keeps its sign in the number while
// FormatPosition shows it as 00:00:00.000.
std::string MsWithPosition(int64_t ms) {
    return std::to_string(ms) + " (" + FormatPosition(ms) + ")";
}

void AddClock(Lines& l, const char* pszPrefix, const ExportClockFacts& c) {
    const std::string p(pszPrefix);
    // An unknown clock gets one line and no corrected time; its default of 0 ms would otherwise
    // print like a real date.
    if (!c.bKnown) {
        l.Add((p + "recording_time").c_str(), "unknown");
        return;
    }
    l.Add((p + "recording_time").c_str(), FormatUtc(c.iRecorderUtcMs));
    // A positive correction means a fast clock, hence the subtraction: 14:32:05.120 with 5000 ms
    // fast gives 14:32:00.120.
    l.Add((p + "recording_time_corrected").c_str(), FormatUtc(c.iRecorderUtcMs - c.iCorrectionMs));
}

void AddClockSettings(Lines& l, const ExportClockFacts& c) {
    l.Add("recording_time_source", c.bKnown ? c.stSource : std::string("none"));
    // Zone and correction are written even when the recording time is unknown.
    l.Add("recorder_zone", ZoneText(c.zone));
    l.Add("clock_correction", FormatClockError(c.iCorrectionMs));
}

void AddHead(Lines& l, const char* pszKind, const std::string& stProgram, int64_t iExportUtcMs,
             const ExportSourceFacts& s) {
    l.Add("export", pszKind);
    l.Add("program", stProgram);
    l.Add("exported_utc", FormatUtc(iExportUtcMs));
    l.Add("source", s.stPath);
    l.Add("source_size", s.nSize);
    l.Add("source_sha256", s.stSha256);
}

void AddFile(Lines& l, const char* pszPrefix, const ExportedFile& f) {
    const std::string p(pszPrefix);
    l.Add(p.c_str(), f.stName);
    l.Add((p + "_size").c_str(), f.nSize);
    l.Add((p + "_sha256").c_str(), f.stSha256);
}

// sha256sum's rule: a name with a line break or backslash is written escaped, the line
// marked with a leading backslash.
bool NeedsEscape(std::string_view name) {
    // Has to cover the same characters that Sha256SumsLine replaces, since a name passing this
    // test skips that loop.
    return name.find_first_of("\\\n\r") != std::string_view::npos;
}

// The file a SHA256SUMS line names, undone as sha256sum -c reads it; empty for a line that
// is no checksum line.
std::string NameOfLine(std::string_view line) {
    const bool escaped = !line.empty() && line[0] == '\\';
    if (escaped)
        line.remove_prefix(1);
    const size_t gap = line.find(' ');
    // The hash is followed by two characters, a blank and a second one that is skipped unread. A
    // line ending right after the first blank is refused here, which also keeps the substr below
    // within range.
    if (gap == std::string_view::npos || gap + 2 > line.size())
        return {};
    std::string_view name = line.substr(gap + 2);
    if (!escaped)
        return std::string(name);
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // A pair is consumed at once, so \\n yields a backslash and the letter n, not a line feed.
        // A lone backslash at the end stays as it is.
        if (name[i] == '\\' && i + 1 < name.size()) {
            const char c = name[++i];
            out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            out += name[i];
        }
    }
    return out;
}

} // namespace

std::string FormatPosition(int64_t iPositionMs) {
    // The remainder of a negative number is negative in C++, which would put minus signs inside
    // the fields.
    if (iPositionMs < 0)
        iPositionMs = 0;
    // Even the largest int64_t gives 13 hour digits, so the text fits with room to spare.
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld",
                  static_cast<long long>(iPositionMs / 3600000),
                  static_cast<long long>(iPositionMs / 60000 % 60),
                  static_cast<long long>(iPositionMs / 1000 % 60),
                  static_cast<long long>(iPositionMs % 1000));
    return text;
}

std::string FormatUtc(int64_t iUtcMs) {
    // A fixed offset of zero instead of the machine's zone, so the result does not depend on the
    // computer's settings.
    const CivilTime t = UtcMsToCivil(iUtcMs, RecorderZone{false, 0});
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d UTC", t.nYear, t.nMonth,
                  t.nDay, t.nHour, t.nMinute, t.nSecond, t.nMillisecond);
    return text;
}

std::string DefaultExportBase(std::string_view fileName, const std::optional<CivilTime>& time,
                              int64_t iPositionMs) {
    size_t dot = fileName.rfind('.');
    // A leading dot starts the name, not an extension: ".cam" stays whole, while "a.b.avi" becomes
    // "a.b".
    if (dot == std::string_view::npos || dot == 0)
        dot = fileName.size();
    const std::string_view stem = fileName.substr(0, dot);
    if (time)
        return NameWithTime(stem, *time);
    // The position in a form no date pattern reads ("00-12-05.120"); a date already in the
    // name stays, as the only one.
    std::string position = FormatPosition(iPositionMs);
    // Windows does not allow a colon in a file name.
    for (char& c : position)
        if (c == ':')
            c = '-';
    return std::string(stem) + "_" + position;
}

std::string FrameSidecarText(const FrameExportFacts& f) {
    Lines l;
    AddHead(l, "frame", f.stProgram, f.iExportUtcMs, f.source);
    l.Add("picture_ms", MsWithPosition(f.iPictureMs));
    l.Add("picture_number", f.iPictureNumber);
    AddClock(l, "", f.clock);
    AddClockSettings(l, f.clock);
    l.Add("view_zoom", f.view.stZoom);
    l.Add("view_adjustments", f.view.stAdjustments);
    l.Add("view_deinterlacing", f.view.stDeinterlacing);
    l.Add("note", "the picture file holds the recording's own picture at its own size; none of "
                  "the view's settings is applied to it");
    AddFile(l, "picture", f.picture);
    // Without a view picture its three lines are left out, not written empty.
    if (f.viewPicture)
        AddFile(l, "view_picture", *f.viewPicture);
    return l.Text();
}

std::string ClipSidecarText(const ClipExportFacts& f) {
    Lines l;
    AddHead(l, "clip", f.stProgram, f.iExportUtcMs, f.source);
    l.Add("in_ms", MsWithPosition(f.iInMs));
    l.Add("out_ms", MsWithPosition(f.iOutMs));
    l.Add("first_picture_ms", MsWithPosition(f.iFirstMs));
    l.Add("last_picture_ms", MsWithPosition(f.iLastMs));
    AddClock(l, "first_picture_", f.firstClock);
    AddClock(l, "last_picture_", f.lastClock);
    // Source, zone and correction are stated once, from the first picture's clock; the last
    // picture's clock contributes just its two times above.
    AddClockSettings(l, f.firstClock);
    l.Add("method", f.bRemuxed ? "remuxed through libavformat, streams copied"
                               : "copied without re-encoding");
    l.Add("start_shift_ms", f.iStartShiftMs);
    AddFile(l, "clip", f.clip);
    return l.Text();
}

std::string Sha256SumsLine(const std::string& stSha256, const std::string& stName) {
    if (!NeedsEscape(stName))
        return stSha256 + "  " + stName + "\n";
    std::string name;
    // NameOfLine undoes exactly these replacements. A name a\b is written as a\\b and the line
    // gets a leading backslash to say so.
    for (char c : stName)
        name += c == '\\'   ? std::string("\\\\")
                : c == '\n' ? std::string("\\n")
                : c == '\r' ? std::string("\\r")
                            : std::string(1, c);
    return "\\" + stSha256 + "  " + name + "\n";
}

std::string UpdateSha256Sums(std::string_view existing, const std::vector<ExportedFile>& files) {
    // Marks the files that already have their line, so a second old line for the same name is
    // dropped instead of repeated.
    std::vector<bool> written(files.size(), false);
    std::string out;
    size_t at = 0;
    while (at < existing.size()) {
        size_t end = existing.find('\n', at);
        // A last line without a line break is still handled, and gets one when written back.
        // Setting at past the end then stops the loop.
        const bool last = end == std::string_view::npos;
        if (last)
            end = existing.size();
        const std::string_view line = existing.substr(at, end - at);
        at = end + 1;
        const std::string name = NameOfLine(line);
        bool replaced = false;
        // An empty name means the line is no checksum line; it skips the search and is copied
        // unchanged below.
        for (size_t i = 0; i < files.size() && !name.empty(); ++i)
            if (files[i].stName == name) {
                if (!written[i])
                    out += Sha256SumsLine(files[i].stSha256, files[i].stName);
                written[i] = true;
                replaced = true;
            }
        if (!replaced) {
            out.append(line);
            out += '\n';
        }
    }
    // Files that had no line before are appended here; with an empty existing text, this loop
    // writes the whole result.
    for (size_t i = 0; i < files.size(); ++i)
        if (!written[i])
            out += Sha256SumsLine(files[i].stSha256, files[i].stName);
    return out;
}
