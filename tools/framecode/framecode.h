// framecode: the frame number and clock that the sample maker burns into every picture,
// and the reader that gets the number back from pixels.
//
// Written by the sample maker (tools/samples) on YUV420P frames before encoding; read by
// tests and benchmarks from whatever they can grab: a video window's pixels (the picture
// scaled to the window, 32-bit BGRA) or a captured 24-bit BMP at the recording's size.
//
// The code is one row of large black and white cells placed by fractions of the picture,
// so that it survives compression and any scaling: a start pair (white, black), 20 data
// bits (white = 1, most significant first), an even-parity cell and a white stop cell. The
// clock above it reads "hh:mm:ss #nnnnnn" in a block font, for people.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace framecode {

inline constexpr int kDataBits = 20;
inline constexpr uint32_t kMaxFrame = (1u << kDataBits) - 1;

// One YUV420P picture to draw on (planes owned by the caller).
struct Yuv420 {
    uint8_t* y;
    uint8_t* u;
    uint8_t* v;
    int strideY, strideU, strideV;
    int width, height;
};

// Draws the code for frame (taken modulo kMaxFrame + 1) and the clock for the time of that
// frame at fpsNum/fpsDen frames per second.
void draw(const Yuv420& picture, uint32_t frame, int fpsNum, int fpsDen);

enum class PixelFormat { Bgra32, Bgr24 };

// A picture to read: rows of `stride` bytes, top row first unless bottomUp (as in a BMP).
struct Image {
    const uint8_t* pixels;
    int width, height, stride;
    PixelFormat format;
    bool bottomUp = false;
};

// The frame number shown, or -1 when no valid code is found (another picture, a blank
// window, a picture too small or too blurred to read).
int64_t read(const Image& image);

// A 24-bit BMP file as it is stored (BGR rows, usually bottom-up), for reading captured frames.
struct Bitmap {
    int width = 0, height = 0, stride = 0;
    bool bottomUp = true;
    std::vector<uint8_t> pixels;
    Image image() const {
        return {pixels.data(), width, height, stride, PixelFormat::Bgr24, bottomUp};
    }
};
// False when the file is missing or is not an uncompressed 24-bit BMP.
bool loadBmp(const std::string& path, Bitmap& out);

} // namespace framecode
