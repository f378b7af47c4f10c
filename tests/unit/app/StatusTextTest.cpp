// The texts that follow from numbers: the clock and the speed step; and the names taken
// from a path that choose and title a recording, and the rules by which a library claims one.
#include "decoder/DecoderLibrary.h"
#include "transport/StatusText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FormatClock, HoursMinutesSecondsZeroFilledHoursUnlimited) {
    const struct {
        int iSeconds;
        const char* pszText;
    } cases[] = {
        {0, "00:00:00"},    {1, "00:00:01"},      {59, "00:00:59"},
        {60, "00:01:00"},   {3599, "00:59:59"},   {3725, "01:02:05"},
        {5400, "01:30:00"}, {359999, "99:59:59"}, {360000, "100:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatClock(c.iSeconds).str(), c.pszText) << c.iSeconds;
}

TEST(SpeedText, EachStepAndNormalForAnythingElse) {
    const char* const texts[] = {"/16", "/8", "/4", "/2", "x1", "x2", "x4", "x8", "x16"};
    for (int i = -4; i <= 4; ++i)
        EXPECT_EQ(SpeedText(i).str(), texts[i + 4]) << i;
    EXPECT_EQ(SpeedText(5).str(), "x1");
    EXPECT_EQ(SpeedText(-5).str(), "x1");
}

TEST(PathNames, ExtensionAndFileName) {
    const struct {
        const char* pszPath;
        const char* pszExtension;
        const char* pszName;
    } cases[] = {
        {"/rec/cam1.zlk", "zlk", "cam1.zlk"},
        {"/rec.d/cam1", "d/cam1", "cam1"}, // the last "." wins, even in a folder's name
        {"cam1.tar.MPG", "MPG", "cam1.tar.MPG"},
        {"mpg", "mpg", "mpg"},
        {"/rec/", "/rec/", ""},
        {"/rec/a.", "", "a."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileExtensionOf(c.pszPath).str(), c.pszExtension) << c.pszPath;
        EXPECT_EQ(FileNameOf(c.pszPath).str(), c.pszName) << c.pszPath;
    }
}

TEST(FindDecoderFor, FirstRecordWithTheExtensionInAnyLetterCase) {
    DecoderLibrary mpg, zlk, zlk2;
    mpg.stExtension = "mpg";
    zlk.stExtension = "zlk";
    zlk2.stExtension = "zlk";
    CPtrArray decoders;
    decoders.Add(&mpg);
    decoders.Add(&zlk);
    decoders.Add(&zlk2);
    EXPECT_EQ(FindDecoderFor(decoders, "mpg"), &mpg);
    EXPECT_EQ(FindDecoderFor(decoders, "zlk"), &zlk);
    EXPECT_EQ(FindDecoderFor(decoders, "ZLK"), &zlk);
    EXPECT_EQ(FindDecoderFor(decoders, "Mpg"), &mpg);
    EXPECT_EQ(FindDecoderFor(decoders, "mp"), nullptr);
    EXPECT_EQ(FindDecoderFor(decoders, "mpgg"), nullptr);
    EXPECT_EQ(FindDecoderFor(decoders, ""), nullptr);
    EXPECT_EQ(FindDecoderFor(CPtrArray(), "mpg"), nullptr);
}

// The playlist takes a path by its last three characters, opening by its whole extension;
// both in any letter case, and the first record of the table wins.
TEST(ClaimingDecoder, TheTwoRulesSideBySide) {
    DecoderLibrary mpg, zlk, zlk2;
    mpg.stExtension = "mpg";
    zlk.stExtension = "zlk";
    zlk2.stExtension = "zlk";
    CPtrArray decoders;
    decoders.Add(&mpg);
    decoders.Add(&zlk);
    decoders.Add(&zlk2);
    const struct {
        const char* pszPath;
        const DecoderLibrary* pPlayList;
        const DecoderLibrary* pOpen;
    } cases[] = {
        {"/rec/a.mpg", &mpg, &mpg},
        {"/rec/a.ZLK", &zlk, &zlk},
        {"/rec/a.Mpg", &mpg, &mpg},
        {"/rec/cammpg", &mpg, nullptr}, // no dot: the playlist takes it, the open refuses it
        {"/rec/a.xzlk", &zlk, nullptr}, // a longer extension ending the same
        {"mpg", &mpg, &mpg},            // no dot at all: the whole path is the extension
        {"pg", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"/rec.mpg/a", nullptr, nullptr},
        {"/rec/a.avi", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClaimingDecoder(decoders, c.pszPath, ClaimRule::PlayList), c.pPlayList)
            << c.pszPath;
        EXPECT_EQ(ClaimingDecoder(decoders, c.pszPath, ClaimRule::Open), c.pOpen) << c.pszPath;
    }
    EXPECT_EQ(ClaimingDecoder(CPtrArray(), "a.mpg", ClaimRule::PlayList), nullptr);
}

} // namespace
