// The exports' default names, sidecar lines and SHA256SUMS updates.
#include "export/ExportText.h"
#include "recording/NameTime.h"

#include <gtest/gtest.h>

namespace {

// Builds the facts of an export by hand and checks the text made from them, with nothing read from
// or written to disk. Names from DefaultExportBase are read back through FindNameTime, so the two
// must agree on the form of a date. The sidecar tests fill a facts struct, format it and search
// for whole lines, which leaves the order of the lines free. SHA256SUMS updates are compared
// exactly, since there the order and the untouched lines matter too.
TEST(ExportText, DefaultNamesHoldExactlyOneDateAndTime) {
    // The recordings' own names say 14:00:00, so 14-32-05.120 in a result can have come from this
    // time alone.
    const CivilTime t{2026, 12, 20, 14, 32, 5, 120};
    struct Case {
        const char* recording;
        bool known;
        // Gives the name its time when no clock is known: 725120 ms is 12 min 5.120 s, so
        // 00-12-05.120. Hours run past a day: 90061001 ms becomes 25-01-01.001.
        int64_t positionMs;
        // A date and time already in the recording's name is replaced where it stands, so " cam"
        // stays behind it; a name without one gets it at the end.
        const char* base;
    } cases[] = {
        {"ch03.zlk", true, 0, "ch03_2026-12-20_14-32-05.120"},
        {"ch03_20261220_140000.mpg", true, 0, "ch03_2026-12-20_14-32-05.120"},
        {"2026-12-20_14-00-00 cam.zlk", true, 0, "2026-12-20_14-32-05.120 cam"},
        {"noext", true, 0, "noext_2026-12-20_14-32-05.120"},
        {"ch03.zlk", false, 725120, "ch03_00-12-05.120"},
        {"long.mpg", false, 90061001, "long_25-01-01.001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recording);
        const std::string base =
            DefaultExportBase(c.recording, c.known ? std::optional(t) : std::nullopt, c.positionMs);
        EXPECT_EQ(base, c.base);
        // Read back as the recording clock reads names: the picture's time, or no date.
        const auto found = FindNameTime(base + ".png");
        EXPECT_EQ(found.has_value(), c.known);
        // A failed EXPECT does not end the test, so found is checked again before it is used.
        if (found && c.known) {
            EXPECT_EQ(found->time, t);
        }
    }
}

FrameExportFacts SampleFrame() {
    FrameExportFacts f;
    f.stProgram = "Vimbra 1.0";
    f.iExportUtcMs = 1766500000123;
    f.source = {"/cases/ch03.zlk", 1234567, std::string(64, 'a')};
    f.iPictureMs = 725120;
    f.iPictureNumber = 18128;
    // The zone's 180 minutes appear as UTC+03:00 but do not move the times, which stay in UTC. A
    // positive error means a fast clock and is subtracted: 192000 ms is 3 min 12 s, so
    // 14:32:05.120 is corrected to 14:28:53.120.
    f.clock = {true, 1766241125120, "из заголовка записи", RecorderZone{false, 180}, 192000};
    f.picture = {"ch03_2026-12-20_14-32-05.120.png", 4096, std::string(64, 'b')};
    return f;
}

// The keys and values a recipient reads; one line each, whatever the values hold.
TEST(ExportText, FrameSidecarSaysWhereThePictureCameFrom) {
    FrameExportFacts f = SampleFrame();
    const std::string text = FrameSidecarText(f);
    for (const char* line : {
             "export: frame\n",
             "program: Vimbra 1.0\n",
             "exported_utc: 2025-12-23 14:26:40.123 UTC\n",
             "source: /cases/ch03.zlk\n",
             "source_size: 1234567\n",
             "picture_ms: 725120 (00:12:05.120)\n",
             "picture_number: 18128\n",
             "recording_time: 2025-12-20 14:32:05.120 UTC\n",
             "recording_time_corrected: 2025-12-20 14:28:53.120 UTC\n",
             "recording_time_source: из заголовка записи\n",
             "recorder_zone: UTC+03:00\n",
             "clock_correction: +00:03:12.000\n",
             "view_zoom: none\n",
             "picture: ch03_2026-12-20_14-32-05.120.png\n",
             "picture_size: 4096\n",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_NE(text.find("source_sha256: " + std::string(64, 'a') + "\n"), std::string::npos);
    EXPECT_EQ(text.find("view_picture"), std::string::npos);

    f.view.stAdjustments = "brightness +40";
    f.viewPicture = ExportedFile{"x.view.png", 10, std::string(64, 'c')};
    // A raw line break here would split the entry in two; it must come out as a backslash and an
    // n, and the backslash itself doubled.
    f.source.stPath = "/cases/odd\nname\\.zlk";
    // The clock's time and source stay filled in, so "unknown" and "none" below show that this
    // flag outranks them.
    f.clock.bKnown = false;
    const std::string more = FrameSidecarText(f);
    EXPECT_NE(more.find("view_adjustments: brightness +40\n"), std::string::npos);
    EXPECT_NE(more.find("view_picture: x.view.png\n"), std::string::npos);
    EXPECT_NE(more.find("source: /cases/odd\\nname\\\\.zlk\n"), std::string::npos);
    EXPECT_NE(more.find("recording_time: unknown\n"), std::string::npos);
    EXPECT_NE(more.find("recording_time_source: none\n"), std::string::npos);
    // Every line is "key: value".
    size_t at = 0, lines = 0;
    while (at < more.size()) {
        const size_t end = more.find('\n', at);
        // Must end the test: with npos, end + 1 wraps to 0 and the loop would start over for ever.
        ASSERT_NE(end, std::string::npos);
        EXPECT_NE(more.substr(at, end - at).find(": "), std::string::npos);
        at = end + 1;
        ++lines;
    }
    // An empty text would pass the loop above without a single check.
    EXPECT_GT(lines, 15u);
}

TEST(ExportText, ClipSidecarGivesTheSpanAndBothFiles) {
    ClipExportFacts c;
    c.stProgram = "Vimbra 1.0";
    c.source = {"/cases/a.zlk", 99, std::string(64, 'a')};
    // Four different values, so that no two can be swapped unseen: the span asked for is 2040 to
    // 5000, the pictures copied run from 2000 to 4960.
    c.iInMs = 2040;
    c.iOutMs = 5000;
    c.iFirstMs = 2000;
    c.iLastMs = 4960;
    // The empty zone is what gives "recorder_zone: machine" below.
    c.firstClock = {true, 1767268802000, "из заголовка записи", {}, 0};
    c.lastClock = {true, 1767268804960, "из заголовка записи", {}, 0};
    c.iStartShiftMs = 2000;
    c.clip = {"a_2026-01-01_12-00-02.000.zlk", 421142, std::string(64, 'd')};
    const std::string text = ClipSidecarText(c);
    for (const char* line :
         {"export: clip\n", "in_ms: 2040 (00:00:02.040)\n", "out_ms: 5000 (00:00:05.000)\n",
          "first_picture_ms: 2000 (00:00:02.000)\n", "last_picture_ms: 4960 (00:00:04.960)\n",
          "first_picture_recording_time: 2026-01-01 12:00:02.000 UTC\n",
          "last_picture_recording_time: 2026-01-01 12:00:04.960 UTC\n",
          "method: copied without re-encoding\n", "start_shift_ms: 2000\n",
          "clip: a_2026-01-01_12-00-02.000.zlk\n", "clip_size: 421142\n", "source_size: 99\n",
          "recorder_zone: machine\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    c.bRemuxed = true;
    EXPECT_NE(ClipSidecarText(c).find("method: remuxed"), std::string::npos);
}

TEST(ExportText, Sha256SumsReplacesItsOwnLinesAndKeepsTheRest) {
    const std::string h1(64, '1'), h2(64, '2'), h3(64, '3');
    const std::string before = h1 + "  other.mpg\n" + "# a note\n" + h1 + "  a.png\n" + "\\" + h1 +
                               "  odd\\nname\n" + h1 + " *binary.zlk\n";
    // The name is given with its real line break and must still find the escaped line in the list.
    // The size, 1 here, does not reach the text.
    const std::string after =
        UpdateSha256Sums(before, {{"a.png", 1, h2}, {"odd\nname", 1, h3}, {"new.txt", 1, h3}});
    // Replaced lines keep their places and a new name goes at the end.
    EXPECT_EQ(after, h1 + "  other.mpg\n" + "# a note\n" + h2 + "  a.png\n" + "\\" + h3 +
                         "  odd\\nname\n" + h1 + " *binary.zlk\n" + h3 + "  new.txt\n");
    // A name that needs escaping also puts a backslash before the hash, as sha256sum writes it.
    EXPECT_EQ(UpdateSha256Sums("", {{"b\\c", 1, h1}}), "\\" + h1 + "  b\\\\c\n");
    // A last line without its line break is kept and ended.
    EXPECT_EQ(UpdateSha256Sums(h1 + "  x", {{"y", 1, h2}}), h1 + "  x\n" + h2 + "  y\n");
}

} // namespace
