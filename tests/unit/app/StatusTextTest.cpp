// The texts that follow from numbers: the clock and the speed step; and the names taken
// from a path that choose and title a recording.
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

} // namespace
