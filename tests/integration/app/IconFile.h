// Reads the single 8-bit image of an .ico file (as res/draw_icons.py writes it), so that a
// test can compare what the window drew with the icon's own pixels.
#pragma once

#include <winapi.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace vimbra::test {

// Holds a decoded icon as two parallel arrays, colour and opacity, both indexed y * nWidth + x
// from the top row down. ReadIconFile fills them by following the file's own offsets from
// directory to bitmap header, palette, colour rows and mask rows. The accessors do not check x and
// y, so callers stay inside nWidth and nHeight. Reads past the file's end go through at() and
// throw.
struct IconImage {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<COLORREF> pixels; // top-down
    std::vector<bool> opaque;

    COLORREF Pixel(int x, int y) const { return pixels[y * nWidth + x]; }
    bool Opaque(int x, int y) const { return opaque[y * nWidth + x]; }
};

inline IconImage ReadIconFile(const std::string& stPath) {
    std::ifstream in(stPath, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    auto u16 = [&](size_t i) { return static_cast<uint32_t>(b.at(i) | b.at(i + 1) << 8); };
    auto u32 = [&](size_t i) { return u16(i) | u16(i + 2) << 16; };
    // 22 bytes are the 6-byte directory header and one 16-byte entry. The size test comes first,
    // so an empty or unopened file gets this message. Type 1 is an icon.
    if (b.size() < 22 || u16(2) != 1 || u16(4) != 1)
        throw std::runtime_error("not a one-image icon: " + stPath);
    const size_t nImage = u32(18);
    IconImage icon;
    icon.nWidth = static_cast<int>(u32(nImage + 4));
    // A 32 x 32 icon stores the height 64.
    icon.nHeight = static_cast<int>(u32(nImage + 8)) / 2; // colour rows, then mask rows
    if (u16(nImage + 14) != 8)
        throw std::runtime_error("not a 256-colour icon: " + stPath);
    // The bitmap header begins with its own size, so the palette of four-byte entries follows
    // directly.
    const size_t nPalette = nImage + u32(nImage);
    const size_t nColours = nPalette + 256 * 4;
    const size_t nMask = nColours + static_cast<size_t>(icon.nWidth * icon.nHeight);
    // The mask has one bit per pixel, its rows rounded up to 32 bits: width 32 takes 4 bytes,
    // width 48 takes 8.
    const size_t nMaskStride = ((icon.nWidth + 31) / 32) * 4;
    icon.pixels.resize(static_cast<size_t>(icon.nWidth * icon.nHeight));
    icon.opaque.resize(icon.pixels.size());
    for (int y = 0; y < icon.nHeight; ++y) {
        const int row = icon.nHeight - 1 - y; // bottom-up in the file
        for (int x = 0; x < icon.nWidth; ++x) {
            const uint8_t index = b.at(nColours + static_cast<size_t>(row * icon.nWidth + x));
            const size_t p = nPalette + index * 4u;
            // Palette entries are stored blue, green, red, so red is the third byte.
            icon.pixels[y * icon.nWidth + x] = RGB(b.at(p + 2), b.at(p + 1), b.at(p));
            const uint8_t mask = b.at(nMask + row * nMaskStride + x / 8);
            // A set mask bit means transparent, and the leftmost pixel is the high bit: x = 10
            // tests 0x20 in the row's second byte.
            icon.opaque[y * icon.nWidth + x] = (mask & (0x80 >> (x % 8))) == 0;
        }
    }
    return icon;
}

} // namespace vimbra::test
