// The control's icon: a strip of film with a clamp squeezing it, in the 16 standard colours.
#include "icon.h"

namespace trellon {
namespace {

// The 16-colour palette; index 0 is transparent.
constexpr uint32_t kPalette[16] = {
    0x00000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

// Indices into kPalette, which must change together with it. kBlack picks entry 8, 0xFF808080;
// entry 0, the palette's only black, has alpha 0 and would leave a hole.
constexpr int kBlack = 8, kWhite = 15, kGrey = 7, kYellow = 11, kRed = 9, kNavy = 4;

int IconIndex(int x, int y) {
    bool in_strip = y >= 6 && y <= 25;
    if (!in_strip) return (x >= 12 && x <= 19 && (y <= 3 || y >= 28)) ? kRed : 0;
    bool edge = y == 6 || y == 25;
    // Holes fall on columns 1, 5, 9 and so on up to 29, two rows high near each edge of the strip.
    bool perforation = (y == 8 || y == 9 || y == 22 || y == 23) && x % 4 == 1;
    if (edge) return kBlack;
    if (perforation) return kWhite;
    bool frame = y >= 11 && y <= 20;
    // Alternates by the parity of x + y: (12, 11) sums to 23 and is yellow, (13, 11) sums to 24
    // and is red.
    if (frame && x >= 12 && x <= 19) return (x + y) % 2 ? kYellow : kRed;
    if (frame && (x == 11 || x == 20)) return kNavy;
    return frame ? kGrey : kBlack;
}

}  // namespace

uint32_t IconPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= kIconSize_px || y >= kIconSize_px) return 0;
    return kPalette[IconIndex(x, y)];
}

void DrawIcon(const PixelSurface& surface, int left, int top) {
    for (int y = 0; y < kIconSize_px; ++y) {
        for (int x = 0; x < kIconSize_px; ++x) {
            int sx = left + x, sy = top + y;
            if (sx < 0 || sy < 0 || sx >= surface.width || sy >= surface.height) continue;
            uint32_t pixel = IconPixel(x, y);
            // Pixels with alpha 0 are skipped so that the background shows through; the others
            // replace it without blending. The stride counts pixels, not bytes.
            if (pixel >> 24) surface.pixels[sy * surface.stride_px + sx] = pixel;
        }
    }
}

}  // namespace trellon
