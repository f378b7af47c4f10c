/*
 * Draws a frame number into a YUV420P picture as black and white cells with a readable clock, and
 * gets the number back from pixels. draw and read place the cells through the same constants and
 * cellX, so a change of layout affects both and makes older pictures unreadable. read measures the
 * brightness of each cell, judges it against the start and stop cells and checks parity. loadBmp
 * fills a Bitmap, whose image() can be passed to read.
 */
#include "framecode.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace framecode {

namespace {

constexpr int kCells = 2 + kDataBits + 2; // start pair, data, parity, stop
// Where things go, as fractions of the picture: independent of size and of scaling.
constexpr double kQuietX0 = 0.03, kQuietX1 = 0.97, kQuietY0 = 0.845, kQuietY1 = 0.955;
// The cells lie inside the black quiet area, so scaling blends the outer ones with black, not with
// the picture. Each is 0.9 / 24 = 0.0375 of the width: 27 pixels at 720.
constexpr double kCellX0 = 0.05, kCellX1 = 0.95, kCellY0 = 0.86, kCellY1 = 0.94;
constexpr uint8_t kWhite = 235, kBlack = 16; // studio-range luma

// 5x7 block font, one row per byte, bit 4 leftmost.
using Glyph = std::array<uint8_t, 7>;
const Glyph* glyph(char c) {
    static const Glyph digits[10] = {
        {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
        {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
        {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
        {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
        {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
    };
    static const Glyph colon = {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00};
    static const Glyph hash = {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A};
    if (c >= '0' && c <= '9')
        return &digits[c - '0'];
    if (c == ':')
        return &colon;
    if (c == '#')
        return &hash;
    return nullptr;
}

// Paints up to but not including x1 and y1. Clipping comes first, so text too wide for a small
// picture is cut off and not written outside the planes.
void fill(const Yuv420& p, int x0, int y0, int x1, int y1, uint8_t luma) {
    x0 = std::clamp(x0, 0, p.width);
    x1 = std::clamp(x1, 0, p.width);
    y0 = std::clamp(y0, 0, p.height);
    y1 = std::clamp(y1, 0, p.height);
    if (x0 >= x1 || y0 >= y1)
        return;
    for (int y = y0; y < y1; ++y)
        std::memset(p.y + size_t(y) * size_t(p.strideY) + size_t(x0), luma, size_t(x1 - x0));
    // Grey chroma over every chroma sample the rectangle touches keeps the cells neutral.
    const int cx0 = x0 / 2, cx1 = (x1 + 1) / 2, cy0 = y0 / 2, cy1 = (y1 + 1) / 2;
    for (int y = cy0; y < cy1; ++y) {
        std::memset(p.u + size_t(y) * size_t(p.strideU) + size_t(cx0), 128, size_t(cx1 - cx0));
        std::memset(p.v + size_t(y) * size_t(p.strideV) + size_t(cx0), 128, size_t(cx1 - cx0));
    }
}

int at(double fraction, int size) {
    return int(fraction * size + 0.5);
}

std::array<bool, kCells> cells(uint32_t frame) {
    std::array<bool, kCells> c{};
    c[0] = true;
    c[1] = false;
    bool parity = false;
    for (int i = 0; i < kDataBits; ++i) {
        // The highest bit goes first: for frame 5 the data cells 19 and 21 are white, and two
        // white bits leave parity false.
        const bool bit = (frame >> (kDataBits - 1 - i)) & 1;
        c[size_t(2 + i)] = bit;
        parity ^= bit;
    }
    c[kCells - 2] = parity;
    c[kCells - 1] = true;
    return c;
}

// Left edge of cell i. cellX(i + 1) serves as its right edge, so neighbours share one rounded
// edge: at width 720, cell 1 spans 63 to 90.
int cellX(int i, int width) {
    return at(kCellX0 + (kCellX1 - kCellX0) * i / kCells, width);
}

} // namespace

void draw(const Yuv420& p, uint32_t frame, int fpsNum, int fpsDen) {
    frame &= kMaxFrame;
    fill(p, at(kQuietX0, p.width), at(kQuietY0, p.height), at(kQuietX1, p.width),
         at(kQuietY1, p.height), kBlack);
    const auto c = cells(frame);
    const int y0 = at(kCellY0, p.height), y1 = at(kCellY1, p.height);
    for (int i = 0; i < kCells; ++i)
        if (c[size_t(i)])
            fill(p, cellX(i, p.width), y0, cellX(i + 1, p.width), y1, kWhite);

    // Rounded down, in 64 bits so that the product cannot overflow. Frame 90125 at 25/1 gives 3605
    // and the text 01:00:05 #090125.
    const long long seconds = fpsNum > 0 ? (long long)frame * fpsDen / fpsNum : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld #%06u", seconds / 3600 % 100,
                  seconds / 60 % 60, seconds % 60, frame % 1000000);
    const int s = std::max(1, std::min(p.height / 144, p.width / 176));
    const int len = int(std::strlen(text));
    const int x0 = at(0.03, p.width), y0t = at(0.03, p.height);
    // A character takes 6 font pixels, 5 of glyph and 1 of gap, inside a border of 2: 16
    // characters make a box of 99 by 11.
    fill(p, x0, y0t, x0 + (len * 6 + 3) * s, y0t + 11 * s, kBlack);
    for (int k = 0; k < len; ++k) {
        const Glyph* g = glyph(text[k]);
        if (!g)
            continue;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if ((*g)[size_t(row)] & (0x10 >> col)) {
                    const int x = x0 + (2 + k * 6 + col) * s, y = y0t + (2 + row) * s;
                    fill(p, x, y, x + s, y + s, kWhite);
                }
    }
}

int64_t read(const Image& img) {
    if (!img.pixels || img.width < 2 * kCells || img.height < 24)
        return -1;
    const int bpp = img.format == PixelFormat::Bgra32 ? 4 : 3;
    if (img.stride < img.width * bpp)
        return -1;
    const int y0 = at(kCellY0, img.height), y1 = at(kCellY1, img.height);
    // Only the middle half of a cell is averaged, because compression and scaling blur its edges;
    // max keeps at least one row for tiny cells.
    const int sy0 = y0 + (y1 - y0) / 4, sy1 = std::max(sy0 + 1, y1 - (y1 - y0) / 4);
    std::array<int, kCells> level{};
    for (int i = 0; i < kCells; ++i) {
        const int x0 = cellX(i, img.width), x1 = cellX(i + 1, img.width);
        const int sx0 = x0 + (x1 - x0) / 4, sx1 = std::max(sx0 + 1, x1 - (x1 - x0) / 4);
        long sum = 0, n = 0;
        for (int y = sy0; y < sy1 && y < img.height; ++y) {
            const int row = img.bottomUp ? img.height - 1 - y : y;
            const uint8_t* line = img.pixels + size_t(row) * size_t(img.stride);
            for (int x = sx0; x < sx1 && x < img.width; ++x) {
                const uint8_t* px = line + size_t(x) * size_t(bpp);
                // Bytes are blue, green, red; the weights add up to 256, so the shift brings luma
                // back to 0 to 255.
                sum += (29 * px[0] + 150 * px[1] + 77 * px[2]) >> 8;
                ++n;
            }
        }
        level[size_t(i)] = n ? int(sum / n) : 0;
    }
    // The picture supplies its own reference levels, with the darker of the two white cells as
    // white. A blank window has contrast 0 and is turned away here.
    const int white = std::min(level[0], level[kCells - 1]);
    const int black = level[1];
    const int contrast = white - black;
    if (contrast < 64)
        return -1;
    // With white 235 and black 16, mid is 125 and margin 54: up to 71 reads as 0, from 179 as 1,
    // and anything between fails.
    const int mid = (white + black) / 2, margin = contrast / 4;
    uint32_t frame = 0;
    bool parity = false;
    for (int i = 2; i < kCells - 1; ++i) {
        const int v = level[size_t(i)];
        if (std::abs(v - mid) < margin)
            return -1; // neither black nor white: not our picture, or too blurred
        const bool bit = v > mid;
        if (i < 2 + kDataBits)
            frame = (frame << 1) | uint32_t(bit);
        // The parity cell joins the sum but not the number. One misread cell makes the sum odd and
        // the result -1; two would cancel out.
        parity ^= bit;
    }
    return parity ? -1 : int64_t(frame);
}

bool loadBmp(const std::string& path, Bitmap& out) {
    std::ifstream f(path, std::ios::binary);
    std::array<uint8_t, 54> h{};
    if (!f.read(reinterpret_cast<char*>(h.data()), h.size()) || h[0] != 'B' || h[1] != 'M')
        return false;
    auto u32 = [&](int o) {
        return uint32_t(h[size_t(o)]) | uint32_t(h[size_t(o + 1)]) << 8 |
               uint32_t(h[size_t(o + 2)]) << 16 | uint32_t(h[size_t(o + 3)]) << 24;
    };
    const uint32_t dataOffset = u32(10);
    const int32_t width = int32_t(u32(18)), height = int32_t(u32(22));
    const int bits = h[28] | h[29] << 8;
    // The limits keep the buffer below 1 GB and rule out a height that std::abs could not negate.
    if (bits != 24 || u32(30) != 0 || width <= 0 || width > 16384 || height == 0 ||
        height > 16384 || height < -16384)
        return false;
    out.width = width;
    out.height = std::abs(height);
    out.bottomUp = height > 0;
    // BMP rows are padded to 4 bytes: width 2 has 6 bytes of pixels and a stride of 8.
    out.stride = (width * 3 + 3) & ~3;
    out.pixels.assign(size_t(out.stride) * size_t(out.height), 0);
    // A file cut short makes the read fail and returns false, but out has been overwritten by
    // then.
    f.seekg(dataOffset);
    return bool(
        f.read(reinterpret_cast<char*>(out.pixels.data()), std::streamsize(out.pixels.size())));
}

} // namespace framecode
