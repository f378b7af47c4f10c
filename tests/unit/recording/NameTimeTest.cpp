/*
 * Checks that a recording's date and time can be found in its file name and written into one.
 * Reading accepts several layouts but demands exactly one real date and time, since a wrong start
 * would be worse than none. Writing uses a single layout, and each written name is fed back to the
 * reader, which ties the two functions together. The reading cases are parameters of one test, so
 * each name passes or fails on its own.
 */
#include "recording/NameTime.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace {

struct NameCase {
    const char* name;
    bool found;
    CivilTime time;
    // Where the date's first digit stands, counted from 0: 5 after "ch03_", 6 after "CAM 2 ".
    size_t pos;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NameCase. Without it a failure would show the struct's raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class NameTimeCases : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameTimeCases, ReadsTheOneRealDateAndTime) {
    const NameCase& c = GetParam();
    auto m = FindNameTime(c.name);
    ASSERT_EQ(m.has_value(), c.found);
    // For a refused name the match is empty and must not be dereferenced below.
    if (!c.found)
        return;
    EXPECT_EQ(m->time, c.time);
    EXPECT_EQ(m->nPos, c.pos);
    // The flag is derived from the expected time, so a name ending in .000 would not fit this
    // table: its milliseconds are present but zero.
    EXPECT_EQ(m->bMilliseconds, c.time.nMillisecond != 0);
}

constexpr CivilTime kT{2026, 12, 20, 14, 32, 5, 0};
constexpr CivilTime kTms{2026, 12, 20, 14, 32, 5, 120};

// Digits touching the date or time spoil the match, as in ch0320261220143205, while a separator
// before them does not. 2100 is no leap year, being divisible by 100 but not by 400, and second 60
// is refused.
INSTANTIATE_TEST_SUITE_P(
    Names, NameTimeCases,
    ::testing::Values(
        // Each pattern, bare, with milliseconds, and with a camera prefix or suffix.
        NameCase{"20261220143205.mpg", true, kT, 0}, NameCase{"20261220_143205.mpg", true, kT, 0},
        NameCase{"20261220-143205.mpg", true, kT, 0},
        NameCase{"2026-12-20_14-32-05.mpg", true, kT, 0},
        NameCase{"2026-12-20 14.32.05.mpg", true, kT, 0},
        NameCase{"2026-12-20_14.32.05.mpg", true, kT, 0},
        NameCase{"20261220143205.120.mpg", true, kTms, 0},
        NameCase{"ch03_2026-12-20_14-32-05.120.zlk", true, kTms, 5},
        NameCase{"2026-12-20 14.32.05.120", true, kTms, 0},
        NameCase{"ch03_20261220_143205.mpg", true, kT, 5},
        NameCase{"20261220-143205_ch03.mpg", true, kT, 0},
        NameCase{"CAM 2 2026-12-20_14.32.05 motion.mpg", true, kT, 6},
        NameCase{"2024-02-29_00-00-00.mpg", true, CivilTime{2024, 2, 29, 0, 0, 0, 0}, 0},
        // A fourth digit after the milliseconds makes it no millisecond field; the time stands.
        NameCase{"20261220143205.1234.mpg", true, kT, 0},
        // None, or not a date and time.
        NameCase{"clip.mpg", false, {}, 0}, NameCase{"2026-12-20.mpg", false, {}, 0},
        NameCase{"ch0320261220143205.mpg", false, {}, 0},
        NameCase{"202612201432051.mpg", false, {}, 0},
        // Two candidates: ambiguous, so neither.
        NameCase{"20261220_143205-20261220_150000.mpg", false, {}, 0},
        NameCase{"2026-12-20_14-32-05 copy of 20261219143205.mpg", false, {}, 0},
        // Impossible dates and times.
        NameCase{"20261320143205.mpg", false, {}, 0}, NameCase{"20260230_143205.mpg", false, {}, 0},
        NameCase{"2025-02-29_10-00-00.mpg", false, {}, 0},
        NameCase{"2100-02-29_10-00-00.mpg", false, {}, 0},
        NameCase{"20261220_243205.mpg", false, {}, 0},
        NameCase{"20261220_146005.mpg", false, {}, 0},
        NameCase{"20261220_143260.mpg", false, {}, 0},
        NameCase{"00000000_000000.mpg", false, {}, 0}),
    [](const ::testing::TestParamInfo<NameCase>& info) {
        // Test names must be unique and hold only letters, digits and underscores. The index keeps
        // apart names that become equal, such as 20261220_143205.mpg and 20261220-143205.mpg.
        std::string id = std::to_string(info.index) + "_";
        for (const char* p = info.param.name; *p; ++p)
            id += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return id;
    });

// A new time goes before the extension, after an underscore; a leading dot, as in .hidden, starts
// no extension. Where two times stand, the first is replaced and the second removed with its
// separators kept, which leaves the "_b_" in the last row.
TEST(NameWithTime, ReplacesTheTimeOrAddsOneAndReadsBack) {
    struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"ch03_20261220_143205.mpg", "ch03_2026-12-21_09-05-07.004.mpg"},
        {"ch03_2026-12-20_14-32-05.120.zlk", "ch03_2026-12-21_09-05-07.004.zlk"},
        {"ch03.zlk", "ch03_2026-12-21_09-05-07.004.zlk"},
        {"noextension", "noextension_2026-12-21_09-05-07.004"},
        {".hidden", ".hidden_2026-12-21_09-05-07.004"},
        // An impossible or doubled time is replaced too, so the name reads back as one.
        {"20261320143205.mpg", "2026-12-21_09-05-07.004.mpg"},
        {"a_20261220_143205_b_20261220_150000.mpg", "a_2026-12-21_09-05-07.004_b_.mpg"},
    };
    // The single-digit fields show the zero padding: 4 ms must come out as .004, since .4 would
    // mean 400 ms.
    const CivilTime t{2026, 12, 21, 9, 5, 7, 4};
    for (const auto& c : cases) {
        std::string named = NameWithTime(c.name, t);
        EXPECT_EQ(named, c.expected) << c.name;
        // The written name must hold one time only, or the reader would call it ambiguous and
        // return nothing.
        auto back = FindNameTime(named);
        ASSERT_TRUE(back.has_value()) << named;
        EXPECT_EQ(back->time, t) << named;
    }
}

} // namespace
