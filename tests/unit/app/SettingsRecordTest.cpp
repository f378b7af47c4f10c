// Settings.dat's 24 bytes: the layout, the round trip, and files too short to apply.
#include "app/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SettingsRecord, FieldsAtTheirOffsetsLittleEndianInExactly24Bytes) {
    SettingsRecord record;
    record.rcPos = {0x01020304, -2, 800, 0x7FFFFFFF};
    record.bMaximized = TRUE;
    record.iPlayListWidth = 0x0A0B0C0D;
    record.bShowPlayList = FALSE;
    record.b3x4 = 7; // any true value is stored as 1
    record.bSound = TRUE;
    const auto bytes = EncodeSettings(record);
    const std::vector<BYTE> expected = {0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF,
                                        0x20, 0x03, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x7F,
                                        0x01, 0x0D, 0x0C, 0x0B, 0x0A, 0x00, 0x01, 0x01};
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.end()), expected);

    SettingsRecord back;
    ASSERT_TRUE(DecodeSettings(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.rcPos.left, record.rcPos.left);
    EXPECT_EQ(back.rcPos.top, -2);
    EXPECT_EQ(back.rcPos.right, 800);
    EXPECT_EQ(back.rcPos.bottom, 0x7FFFFFFF);
    EXPECT_TRUE(back.bMaximized);
    EXPECT_EQ(back.iPlayListWidth, 0x0A0B0C0D);
    EXPECT_FALSE(back.bShowPlayList);
    EXPECT_TRUE(back.b3x4);
    EXPECT_TRUE(back.bSound);
}

// Any byte other than 0 reads as true, as a file written elsewhere may hold.
TEST(SettingsRecord, FlagsReadAnyNonZeroByteAsTrue) {
    std::vector<BYTE> bytes(24, 0);
    bytes[16] = 0x80;
    bytes[21] = 2;
    bytes[22] = 0xFF;
    bytes[23] = 0;
    SettingsRecord record;
    ASSERT_TRUE(DecodeSettings(bytes.data(), bytes.size(), record));
    EXPECT_TRUE(record.bMaximized);
    EXPECT_TRUE(record.bShowPlayList);
    EXPECT_TRUE(record.b3x4);
    EXPECT_FALSE(record.bSound);
}

class ShortSettings : public testing::TestWithParam<size_t> {};

// A short file applies nothing: the record keeps what it held (the defaults).
TEST_P(ShortSettings, AppliesNothing) {
    const std::vector<BYTE> bytes(GetParam(), 0xAB);
    SettingsRecord record;
    record.iPlayListWidth = 123;
    EXPECT_FALSE(DecodeSettings(bytes.empty() ? nullptr : bytes.data(), bytes.size(), record));
    EXPECT_EQ(record.iPlayListWidth, 123);
    EXPECT_TRUE(record.bShowPlayList);
    EXPECT_EQ(record.rcPos.right, 0);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShortSettings, testing::Values(0u, 1u, 16u, 17u, 21u, 23u),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param); });

} // namespace
