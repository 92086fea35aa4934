// The frame-number picture of the test movies: drawing it and reading the number back.
#include <array>
#include <cstdlib>

#include "test_movies.h"

namespace {

constexpr int kGrid = 4;
// Three rows of four cells below the marker row, enough for the numbers 0 to 4095.
constexpr int kBits = 12;
struct Rgb {
    int r, g, b;
};
constexpr std::array<Rgb, kGrid> kMarkers = {
    {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}};

/// Mean colour of the middle half of cell (row, col).
Rgb CellMean(const uint8_t* rgb, int width, int height, int stride, int row, int col) {
    int x0 = col * width / kGrid, x1 = (col + 1) * width / kGrid;
    int y0 = row * height / kGrid, y1 = (row + 1) * height / kGrid;
    int qx = (x1 - x0) / 4, qy = (y1 - y0) / 4;
    // Drops a quarter on each side, where neighbouring cells blur in: the cell from 16 to 32 is
    // read from 20 to 28.
    x0 += qx, x1 -= qx, y0 += qy, y1 -= qy;
    // At least one pixel must remain, or the division by n below would be by zero.
    if (x1 <= x0) x1 = x0 + 1;
    if (y1 <= y0) y1 = y0 + 1;
    long long r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* p = rgb + size_t(y) * stride + size_t(x0) * 3;
        for (int x = x0; x < x1; ++x, p += 3, ++n) r += p[0], g += p[1], b += p[2];
    }
    return {int(r / n), int(g / n), int(b / n)};
}

bool NearColour(const Rgb& seen, const Rgb& want) {
    // Lossy coding and chroma subsampling blur colours; 80 levels per channel still tells
    // red from blue and white from grey.
    return std::abs(seen.r - want.r) < 80 && std::abs(seen.g - want.g) < 80 &&
           std::abs(seen.b - want.b) < 80;
}

}  // namespace

void DrawFramePicture(int index, uint8_t* rgb, int width, int height, int stride) {
    for (int y = 0; y < height; ++y) {
        int row = y * kGrid / height;
        for (int x = 0; x < width; ++x) {
            int col = x * kGrid / width;
            Rgb c;
            if (row == 0) {
                c = kMarkers[col];
            } else {
                // The lowest bit is at the left of row 1. Number 17 has bits 0 and 4 set, so the
                // first cells of rows 1 and 2 are white.
                int bit = (row - 1) * kGrid + col;
                int v = (index >> bit) & 1 ? 255 : 0;
                c = {v, v, v};
            }
            uint8_t* p = rgb + size_t(y) * stride + size_t(x) * 3;
            p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b);
        }
    }
}

int FrameIndexInPicture(const uint8_t* rgb, int width, int height, int stride) {
    if (!rgb || width < kGrid || height < kGrid || stride < width * 3) return -1;
    // The markers are checked first; without them a black picture would read as frame 0.
    for (int col = 0; col < kGrid; ++col)
        if (!NearColour(CellMean(rgb, width, height, stride, 0, col), kMarkers[col])) return -1;
    int index = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        Rgb c = CellMean(rgb, width, height, stride, 1 + bit / kGrid, bit % kGrid);
        // White needs a mean above 175 in each channel and black one below 80. Anything between
        // gives -1 rather than a guessed bit.
        if (NearColour(c, {255, 255, 255}))
            index |= 1 << bit;
        else if (!NearColour(c, {0, 0, 0}))
            return -1;
    }
    return index;
}

int FrameIndexInBitmap(const Bitmap& bitmap) {
    // The rows in `rgb` carry no padding, so the stride is just three bytes a pixel.
    return FrameIndexInPicture(bitmap.rgb.data(), bitmap.width, bitmap.height, bitmap.width * 3);
}
