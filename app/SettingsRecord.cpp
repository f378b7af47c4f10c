// Settings.dat: the 24-byte record.
#include "app/Settings.h"

#include <cstdint>

namespace {

void PutInt32(BYTE* p, int32_t v) {
    // Going through unsigned keeps the shifts well defined for negative values: -2 becomes
    // 0xFFFFFFFE and is stored as FE FF FF FF.
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(u >> (8 * i));
}

int32_t GetInt32(const BYTE* p) {
    uint32_t u = 0;
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would
    // shift into the sign bit.
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(p[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

} // namespace

std::array<BYTE, kSettingsBytes> EncodeSettings(const SettingsRecord& record) {
    std::array<BYTE, kSettingsBytes> bytes{};
    PutInt32(&bytes[0], record.rcPos.left);
    PutInt32(&bytes[4], record.rcPos.top);
    PutInt32(&bytes[8], record.rcPos.right);
    PutInt32(&bytes[12], record.rcPos.bottom);
    bytes[16] = record.bMaximized ? 1 : 0;
    // Offset 17 is unaligned, so the width goes byte by byte into 17 to 20.
    PutInt32(&bytes[17], record.iPlayListWidth);
    bytes[21] = record.bShowPlayList ? 1 : 0;
    bytes[22] = record.b3x4 ? 1 : 0;
    bytes[23] = record.bSound ? 1 : 0;
    return bytes;
}

BOOL DecodeSettings(const BYTE* pBytes, size_t nBytes, SettingsRecord& record) {
    if (pBytes == nullptr || nBytes < kSettingsBytes)
        return FALSE;
    // Numbers are taken unchecked; ReadSettings handles empty rectangles and negative widths.
    record.rcPos = {GetInt32(&pBytes[0]), GetInt32(&pBytes[4]), GetInt32(&pBytes[8]),
                    GetInt32(&pBytes[12])};
    // Any nonzero byte counts as set, so 2 reads as TRUE.
    record.bMaximized = pBytes[16] != 0;
    record.iPlayListWidth = GetInt32(&pBytes[17]);
    record.bShowPlayList = pBytes[21] != 0;
    record.b3x4 = pBytes[22] != 0;
    record.bSound = pBytes[23] != 0;
    return TRUE;
}
