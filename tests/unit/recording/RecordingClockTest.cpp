// The recording clock: where the start comes from, the corrected time and the label's and
// tooltip's texts.
#include "recording/RecordingClock.h"

#include "MachineZone.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Moscow's fixed UTC+3 as the machine's zone, as a POSIX rule.
class MoscowMachine : public testing::Test {
    // Built before the test body, so the local times expected below do not depend on where the
    // test runs.
    vimbra::test::MachineZone m_zone{vimbra::test::kMoscow};
};

// 2026-12-20 11:32:05.120 UTC, 14:32:05.120 in Moscow.
constexpr int64_t kStartUtcMs = 1797766325120;

// The start is filled in even when the flag says it is unknown. Code that read it without testing
// the flag would report a header start and fail the rows that expect the name or nothing.
MediaInfo InfoWithStart(bool bKnown) {
    MediaInfo info{};
    info.cbSize = sizeof info;
    info.fFlags = bKnown ? MEDIA_INFO_START : 0;
    info.iStartUtcMs = kStartUtcMs;
    return info;
}

// The info may be null, which leaves only the name. A name is read in the zone passed in: 14:32:05
// at UTC+3 is the header's moment less its 120 ms, and 11:32:05.120 read as UTC is exactly that
// moment.
TEST_F(MoscowMachine, TheStartComesFromTheHeaderElseTheNameElseNowhere) {
    const MediaInfo known = InfoWithStart(true);
    const MediaInfo unknown = InfoWithStart(false);
    const RecorderZone machine{};
    const RecorderZone utc{false, 0};
    struct {
        const char* pszName;
        const MediaInfo* pInfo;
        const char* pszFile;
        RecorderZone zone;
        ClockSource source;
        int64_t iStartUtcMs;
    } cases[] = {
        // The header wins over a name that says otherwise.
        {"Header", &known, "ch01_20250101_000000.zlk", machine, ClockSource::Header, kStartUtcMs},
        {"NameInMachineZone", &unknown, "ch03_20261220_143205.mpg", machine, ClockSource::FileName,
         kStartUtcMs - 120},
        {"NameInFolderZone", nullptr, "2026-12-20_11-32-05.120.mpg", utc, ClockSource::FileName,
         kStartUtcMs},
        {"NoTimeInName", &unknown, "cam3.mpg", machine, ClockSource::None, 0},
        {"TwoTimesInName", nullptr, "20261220_143205-20261220_153205.mpg", machine,
         ClockSource::None, 0},
        {"ImpossibleDate", nullptr, "20260231_143205.mpg", machine, ClockSource::None, 0},
    };
    for (const auto& c : cases) {
        const RecordingStart start = FindRecordingStart(c.pInfo, c.pszFile, c.zone);
        EXPECT_EQ(start.source, c.source) << c.pszName;
        // Without a source the start means nothing, so the zeros in those rows are not compared.
        if (c.source != ClockSource::None) {
            EXPECT_EQ(start.iStartUtcMs, c.iStartUtcMs) << c.pszName;
        }
    }
}

TEST_F(MoscowMachine, TheLabelShowsTheCorrectedLocalTimeWithAMark) {
    CRecordingClock clock;
    // A clock that was not opened gives empty texts rather than a date in 1970.
    EXPECT_EQ(clock.LabelText(0), "");
    EXPECT_EQ(clock.TooltipText(), "");

    const RecordingStart start{ClockSource::Header, kStartUtcMs, {}};
    clock.Open(start, FolderClock{});
    EXPECT_EQ(clock.LabelText(0), "20.12.2026 14:32:05.120");
    // 3725001 ms is 1 h 2 min 5.001 s, added to 14:32:05.120.
    EXPECT_EQ(clock.LabelText(3725001), "20.12.2026 15:34:10.121");
    const std::string stTip = clock.TooltipText();
    EXPECT_NE(stTip.find("из заголовка записи"), std::string::npos) << stTip;
    EXPECT_NE(stTip.find("UTC+03:00"), std::string::npos) << stTip;
    // With a zero error the tooltip must not mention a correction at all.
    EXPECT_EQ(stTip.find("Поправка"), std::string::npos) << stTip;

    // The recorder is 3 min 12 s fast: the shown time is that much earlier.
    clock.Open(start, FolderClock{192000, {}});
    // The error is how far the recorder runs ahead, so it is subtracted: 14:32:05.120 less 3:12 is
    // 14:28:53.120.
    EXPECT_EQ(clock.LabelText(0), "20.12.2026 14:28:53.120 (испр.)");
    EXPECT_EQ(*clock.RecorderTimeMs(0) - *clock.ShownTimeMs(0), 192000);
    const std::string stCorrected = clock.TooltipText();
    for (const char* psz :
         {"Поправка: +00:03:12.000 (часы регистратора спешат)",
          "по часам регистратора: 20.12.2026 14:32:05.120", "с поправкой: 20.12.2026 14:28:53.120"})
        EXPECT_NE(stCorrected.find(psz), std::string::npos) << psz << "\n" << stCorrected;

    // Slow across midnight and the year.
    clock.Open(RecordingStart{ClockSource::FileName, kStartUtcMs, {false, 0}},
               FolderClock{-(11 * 3600000LL), {false, 0}});
    // Subtracting -11 h adds 11 h: 11:32:05.120 UTC becomes 22:32:05.120 UTC, which is
    // 01:32:05.120 the next day in the machine's zone. The recorder's zone, UTC here, does not
    // change the label.
    EXPECT_EQ(clock.LabelText(0), "21.12.2026 01:32:05.120 (испр.)");
    // The line end belongs to the search, or "UTC+03:00" would match as well.
    EXPECT_NE(clock.TooltipText().find("Пояс регистратора: UTC\n"), std::string::npos);
    EXPECT_NE(clock.TooltipText().find("отстают"), std::string::npos);

    // Closing returns the clock to its unopened state, with no label at any position.
    clock.Close();
    EXPECT_FALSE(clock.IsKnown());
    EXPECT_EQ(clock.LabelText(1000), "");
}

// The start may come from a damaged header, and signed overflow is undefined in C++. Adding 1000
// to INT64_MAX - 5 must stop at INT64_MAX, and so must taking away the error of -10. The label
// only has to exist; its text is left open.
TEST(RecordingClock, ACraftedStartSaturatesInsteadOfWrapping) {
    CRecordingClock clock;
    clock.Open(RecordingStart{ClockSource::Header, INT64_MAX - 5, {}}, FolderClock{-10, {}});
    EXPECT_EQ(*clock.RecorderTimeMs(1000), INT64_MAX);
    EXPECT_EQ(*clock.ShownTimeMs(1000), INT64_MAX);
    EXPECT_FALSE(clock.LabelText(1000).empty());
}

} // namespace
