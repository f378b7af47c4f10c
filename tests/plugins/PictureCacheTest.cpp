// The step-back and nearby-seek cache on its own, with synthetic pictures: a picture is
// just its number, so what is shown after each operation can be checked exactly.
#include "PictureCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Cache = vimbra::engine::PictureCache<int>;

constexpr int64_t kPeriod = 40'000;

// Picture n at n * 40 ms.
Cache::Entry picture(int n, size_t bytes = 100) {
    return Cache::Entry{n, n * kPeriod, bytes};
}

// Pictures first..last advanced through in order.
void play(Cache& c, int first, int last, size_t bytes = 100) {
    for (int n = first; n <= last; ++n)
        c.advance(picture(n, bytes));
}

// Every picture held, oldest first, read by stepping back to the start and forward again
// (the cache's own operations, so this also checks that they walk the same stretch).
std::vector<int> held(Cache c) {
    while (c.stepBack()) {
    }
    std::vector<int> out{c.current().picture};
    while (c.nextAhead())
        c.advance(c.takeAhead()), out.push_back(c.current().picture);
    return out;
}

struct LimitCase {
    const char* name;
    size_t maxBytes;
    int64_t historyUs;
    size_t pictureBytes;
    std::vector<int> history; // left behind the shown picture 9
};

void PrintTo(const LimitCase& k, std::ostream* os) {
    *os << k.name;
}

class PictureCacheLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(PictureCacheLimits, HistoryIsBoundedByTimeAndBytes) {
    const LimitCase& k = GetParam();
    Cache c(k.maxBytes, k.historyUs);
    play(c, 0, 9, k.pictureBytes);
    EXPECT_EQ(c.current().picture, 9);
    std::vector<int> history;
    Cache walk = c;
    while (walk.stepBack())
        history.insert(history.begin(), walk.current().picture);
    EXPECT_EQ(history, k.history);
    EXPECT_EQ(c.historyBytes(), k.history.size() * k.pictureBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureCacheLimits,
    ::testing::Values(LimitCase{"unbounded", 1 << 20, 10'000'000, 100, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
                      // 200 ms behind picture 9 reaches back to picture 4.
                      LimitCase{"byTime", 1 << 20, 5 * kPeriod, 100, {4, 5, 6, 7, 8}},
                      LimitCase{"byBytes", 350, 10'000'000, 100, {6, 7, 8}},
                      LimitCase{"bytesTighterThanTime", 250, 5 * kPeriod, 100, {7, 8}},
                      LimitCase{"timeTighterThanBytes", 1 << 20, 2 * kPeriod, 100, {7, 8}},
                      // Never less than the one picture before: stepping back always has one.
                      LimitCase{"oneHugePicture", 10, 10'000'000, 1000, {8}},
                      LimitCase{"noTime", 1 << 20, 0, 100, {8}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SeekCase {
    const char* name;
    int64_t targetUs;
    bool served;
    int shown; // afterwards
};

void PrintTo(const SeekCase& k, std::ostream* os) {
    *os << k.name;
}

class PictureCacheSeeks : public ::testing::TestWithParam<SeekCase> {};

TEST_P(PictureCacheSeeks, SeeksInsideTheStretchAreServed) {
    // Picture 5 behind (the rest trimmed by time), 6 shown, 7..9 decoded ahead.
    Cache c(1 << 20, 4 * kPeriod);
    play(c, 0, 9);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(c.stepBack());
    ASSERT_EQ(held(c), (std::vector<int>{5, 6, 7, 8, 9}));
    ASSERT_EQ(c.current().picture, 6);

    const SeekCase& k = GetParam();
    EXPECT_EQ(c.seekWithin(k.targetUs), k.served);
    EXPECT_EQ(c.current().picture, k.shown);
    // Whatever moved, the stretch held is the same consecutive pictures.
    EXPECT_EQ(held(c), (std::vector<int>{5, 6, 7, 8, 9}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureCacheSeeks,
    ::testing::Values(
        SeekCase{"startOfHistory", 5 * kPeriod, true, 5},
        SeekCase{"betweenPictures", 5 * kPeriod + 39'999, true, 5},
        SeekCase{"justBeforeShown", 6 * kPeriod - 1, true, 5},
        SeekCase{"shown", 6 * kPeriod, true, 6}, SeekCase{"ahead", 8 * kPeriod + 1, true, 8},
        // The last picture ahead may have a successor not yet decoded.
        SeekCase{"lastAhead", 9 * kPeriod, false, 6}, SeekCase{"pastAhead", 20 * kPeriod, false, 6},
        SeekCase{"beforeHistory", 5 * kPeriod - 1, false, 6}, SeekCase{"negative", -1, false, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureCache, SteppingBackAcrossTheStartOfTheHistory) {
    Cache c(1 << 20, 3 * kPeriod);
    play(c, 10, 20);
    ASSERT_EQ(held(c), (std::vector<int>{17, 18, 19, 20}));
    for (int n = 19; n >= 17; --n) {
        ASSERT_TRUE(c.stepBack());
        EXPECT_EQ(c.current().picture, n);
    }
    EXPECT_FALSE(c.stepBack()) << "the history is used up";
    EXPECT_EQ(c.current().picture, 17);

    // The pictures before it decoded again (the decoder's own bound: 3 periods) become the
    // history; the one shown until now goes ahead.
    Cache older(1 << 20, 3 * kPeriod);
    play(older, 10, 16);
    c.prependHistory(std::move(older));
    EXPECT_EQ(c.current().picture, 16);
    EXPECT_EQ(held(c), (std::vector<int>{13, 14, 15, 16, 17, 18, 19, 20}));
    for (int n = 15; n >= 13; --n) {
        ASSERT_TRUE(c.stepBack());
        EXPECT_EQ(c.current().picture, n);
    }
    EXPECT_FALSE(c.stepBack());
    // Forward again replays everything ahead in order, the history trimmed behind.
    for (int n = 14; n <= 20; ++n) {
        ASSERT_NE(c.nextAhead(), nullptr);
        c.advance(c.takeAhead());
        EXPECT_EQ(c.current().picture, n);
    }
    EXPECT_EQ(c.nextAhead(), nullptr);
    EXPECT_EQ(held(c), (std::vector<int>{17, 18, 19, 20}));
}

// Pictures decoded in the background go in front of the history, the shown picture staying;
// everything held stays within the budget, the latest pictures ahead giving way.
TEST(PictureCache, PreparedPicturesGoInFrontOfTheHistoryWithinTheBudget) {
    Cache c(1000, 10 * kPeriod);
    play(c, 17, 20);
    for (int i = 0; i < 3; ++i)
        c.stepBack(); // 17 shown, 18..20 ahead, nothing behind
    EXPECT_EQ(c.bytes(), 400u);
    EXPECT_EQ(c.aheadBytes(), 300u);

    Cache older(1000, 10 * kPeriod);
    play(older, 5, 16);
    c.prependOlder(std::move(older));
    EXPECT_EQ(c.current().picture, 17);
    // The history's own bounds: 1000 bytes (ten pictures) behind the shown one.
    EXPECT_EQ(held(c), (std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    EXPECT_EQ(c.historyBytes(), 1000u);
    c.trimAhead(1200);
    EXPECT_EQ(held(c), (std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
    EXPECT_EQ(c.bytes(), 1200u);
    EXPECT_EQ(c.lastPts(), 18 * kPeriod);
    c.trimAhead(0);
    EXPECT_EQ(c.nextAhead(), nullptr) << "only pictures ahead give way";
    EXPECT_EQ(c.bytes(), 1100u);

    Cache none(1000, kPeriod);
    c.prependOlder(std::move(none));
    EXPECT_EQ(c.firstPts(), 7 * kPeriod);
}

TEST(PictureCache, KeepingOnlyTheShownPicture) {
    Cache c(1 << 20, 10'000'000);
    EXPECT_FALSE(c.hasCurrent());
    EXPECT_FALSE(c.seekWithin(0));
    play(c, 0, 5);
    c.stepBack();
    c.dropAllButCurrent();
    EXPECT_EQ(held(c), (std::vector<int>{4}));
    EXPECT_EQ(c.historyBytes(), 0u);
    EXPECT_EQ(c.lastPts(), 4 * kPeriod);
}

} // namespace
