// The options file's text: what each form of line gives, and what writing it back keeps.
#include "options/Options.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Parses option texts with COptions::FromText, looks up one folder's clock and compares the counts
// of what was refused, all in memory. A table holds the forms of input, and one parameterised test
// runs each through parsing, writing with ToText and parsing again. The plain tests after it start
// from setters or from a text with unknown settings, then check what the written text holds or
// gives back. Most lookups use this one path, so a case tells a folder that was read from one that
// was not by the clock it returns.
const std::string kCam = "/media/evidence/cam3";

struct TextCase {
    const char* pszName;
    std::string text;
    FolderClock expected; // for kCam
    // Lines that could not be used at all; a well-formed line whose value makes no sense is not
    // counted.
    int nBadLines;
    // Folder sections left without a usable path. A bad path line therefore counts in both
    // numbers.
    int nBadFolders;
};

// GoogleTest finds this by the argument's type, so it must stay in TextCase's namespace; failures
// then show the name instead of the raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.pszName;
}

// 192000 ms is 3 min 12 s fast, and 180 minutes is UTC+03:00.
const FolderClock kFastMoscow{192000, {false, 180}};
// Also what a folder without an entry returns, so a refused section and a missing one look alike
// here and the counts tell more.
const FolderClock kMachine{};

// The instantiation's prefix puts these cases in the suite Forms/OptionsText, so the plain tests
// named OptionsText can use another fixture.
class OptionsText : public testing::TestWithParam<TextCase> {};

TEST_P(OptionsText, ReadsWhatItCanAndCountsTheRest) {
    const TextCase& c = GetParam();
    OptionsParseReport report;
    const COptions options = COptions::FromText(c.text, &report);
    EXPECT_EQ(options.GetFolderClock(kCam), c.expected);
    EXPECT_EQ(report.nBadLines, c.nBadLines);
    EXPECT_EQ(report.nBadFolders, c.nBadFolders);
    // What was read survives being written and read again.
    EXPECT_EQ(COptions::FromText(options.ToText()), options);
}

// The path repeats kCam and the values repeat kFastMoscow; change them together. The final line
// break lets cases append further lines directly.
const std::string kGood = "[folder]\npath=/media/evidence/cam3\nclock-error=+00:03:12.000\n"
                          "recorder-zone=UTC+03:00\n";

// Some counts traced: "garbage", "=x", "Bad-Key=1" and "no equals" make 4 bad lines. A bad escape
// spoils the path line and so its folder, giving 1 and 1. An unreadable header opens no section,
// so it and its two lines make 3 bad lines and no bad folder. In the merge the later section
// changes the error to -2000 and leaves the earlier zone. RawNul passes its length, 36, because a
// plain literal would be cut at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Forms, OptionsText,
    testing::Values(
        TextCase{"Empty", "", kMachine, 0, 0}, TextCase{"Clean", kGood, kFastMoscow, 0, 0},
        TextCase{"CommentsCrLfAndBlanks",
                 "# mine\r\n; also\r\n\r\n  [ folder ]  \r\n path = /media/evidence/cam3 \r\n"
                 "clock-error = 0:03:12\r\nrecorder-zone = +3\r\n",
                 kFastMoscow, 0, 0},
        TextCase{"NoFinalNewline", kGood.substr(0, kGood.size() - 1), kFastMoscow, 0, 0},
        TextCase{"GarbageLinesSkipped", "garbage\n" + kGood + "=x\nBad-Key=1\nno equals\n",
                 kFastMoscow, 4, 0},
        TextCase{"BadValuesHaveTheirDefaults",
                 "[folder]\npath=" + kCam + "\nclock-error=fast\nrecorder-zone=+15:00\n", kMachine,
                 0, 0},
        TextCase{"EmptyZoneIsNoZone", "[folder]\npath=" + kCam + "\nrecorder-zone=\n", kMachine, 0,
                 0},
        TextCase{"OneBadValueLeavesTheOther",
                 "[folder]\npath=" + kCam + "\nclock-error=-0:00:05.5\nrecorder-zone=Moscow\n",
                 FolderClock{-5500, {}}, 0, 0},
        TextCase{"FolderWithoutPath", "[folder]\nclock-error=+00:00:01\n", kMachine, 0, 1},
        TextCase{"RelativePath", "[folder]\npath=cam3\nclock-error=+00:00:01\n", kMachine, 0, 1},
        TextCase{"BadEscapeInPath", "[folder]\npath=/media/\\q\nclock-error=+00:00:01\n", kMachine,
                 1, 1},
        TextCase{"EscapedNulInPath", "[folder]\npath=/media\\x00\n", kMachine, 1, 1},
        TextCase{"RawControlByte", "[folder]\npath=/media/evidence/cam3\nclock-error=+1\x01\n",
                 kMachine, 1, 0},
        TextCase{"RawNul", std::string("[folder]\npath=/media/evidence/cam3\0\n", 36), kMachine, 1,
                 1},
        TextCase{"UnreadableHeaderSkipsItsLines",
                 "[Folder cam3]\npath=" + kCam + "\nclock-error=+00:00:01\n", kMachine, 3, 0},
        TextCase{"UnclosedHeader", "[folder\npath=" + kCam + "\nclock-error=+00:00:01\n", kMachine,
                 3, 0},
        TextCase{"LineTooLong",
                 kGood + "[folder]\npath=/" + std::string(COptions::kMaxLineBytes, 'a') + "\n",
                 kFastMoscow, 1, 1},
        TextCase{"TwoSectionsOfOneFolderMerge",
                 kGood + "[folder]\npath=" + kCam + "\nclock-error=-00:00:02\n",
                 FolderClock{-2000, {false, 180}}, 0, 0},
        TextCase{"KeyTwiceLaterHolds",
                 "[folder]\npath=" + kCam + "\nclock-error=+1:00:00\nclock-error=+2:00:00\n",
                 FolderClock{7200000, {}}, 0, 0}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.pszName; });

TEST(OptionsText, PathsOfAnyBytesComeBackExactly) {
    // Holds the bytes that could break a line or an escape, and ends in a space, which would be
    // lost if written bare, as blanks around a value are trimmed.
    const std::string stOdd =
        std::string("/media/ a\\b\tc\nd\re\x7f ") + "\xd0\xba\xd0\xb0\xd0\xbc ";
    COptions options;
    options.SetFolderClock(stOdd, kFastMoscow);
    const std::string text = options.ToText();
    // One line per key: nothing in the path breaks a line.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    OptionsParseReport report;
    const COptions back = COptions::FromText(text, &report);
    // A raw line feed would have left the rest of the path as a line of its own with no equals
    // sign.
    EXPECT_EQ(report.nBadLines, 0);
    EXPECT_EQ(back.GetFolderClock(stOdd), kFastMoscow);
}

// A later version's settings (keys, sections, values this one cannot read) survive this one
// changing a folder's clock.
TEST(OptionsText, WhatThisVersionDoesNotKnowIsKept) {
    // Four things to carry along: a key before any section, a whole section, a zone that cannot be
    // read and an extra key inside the folder.
    const std::string text = "zoom-mode=exact\n[view]\ndeinterlace=yadif\n[folder]\npath=" + kCam +
                             "\nclock-error=+00:00:01.000\nrecorder-zone=Europe/Moscow\n"
                             "note=cam over the door\n";
    COptions options = COptions::FromText(text);
    options.SetFolderClock(kCam, FolderClock{-1000, {}});
    options.SetFolderClock("/media/other", kFastMoscow);
    const std::string written = options.ToText();
    // The view section is searched as header and key together, so the key must still stand under
    // its own header.
    for (const char* psz : {"zoom-mode=exact\n", "[view]\ndeinterlace=yadif\n",
                            "note=cam over the door\n", "clock-error=-00:00:01.000\n"})
        EXPECT_NE(written.find(psz), std::string::npos) << psz;
    // The machine's zone is the default: set, it removes the unreadable value too.
    EXPECT_EQ(written.find("Europe/Moscow"), std::string::npos);
    EXPECT_EQ(COptions::FromText(written).GetFolderClock("/media/other"), kFastMoscow);
}

// The sections the view's and the exports' settings will take: set, found, written, read
// back, and gone when emptied.
TEST(OptionsText, ValuesOfSectionsHeldOnce) {
    COptions options;
    options.SetValue("view", "zoom-mode", "exact");
    options.SetValue("export", "folder", "/media/out put");
    options.SetFolderClock(kCam, kFastMoscow);
    const COptions back = COptions::FromText(options.ToText());
    // Ends the test on null, since the next line reads through the pointer.
    ASSERT_NE(back.FindValue("view", "zoom-mode"), nullptr);
    EXPECT_EQ(*back.FindValue("view", "zoom-mode"), "exact");
    EXPECT_EQ(*back.FindValue("export", "folder"), "/media/out put");
    // A key that was not set gives null, even though its section exists.
    EXPECT_EQ(back.FindValue("view", "deinterlace"), nullptr);
    EXPECT_EQ(back.GetFolderClock(kCam), kFastMoscow);
    // An empty value removes the key, and with its last key gone the section's header goes too.
    options.SetValue("view", "zoom-mode", "");
    EXPECT_EQ(options.ToText().find("[view]"), std::string::npos);
}

TEST(OptionsText, DefaultsRemoveTheFolder) {
    COptions options;
    options.SetFolderClock(kCam, kFastMoscow);
    options.SetFolderClock(kCam, FolderClock{});
    EXPECT_EQ(options.ToText().find("[folder]"), std::string::npos);
    // The text alone could hide an empty entry kept in memory; equality with a fresh object rules
    // that out.
    EXPECT_EQ(options, COptions{});
}

} // namespace
