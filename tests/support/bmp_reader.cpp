// A small reader for uncompressed 24-bit BMP files, to check what the detector writes.
#include <fstream>
#include <iterator>

#include "test_movies.h"

namespace {

// Builds the value from single bytes, lowest first, so the host's byte order does not matter. The
// top byte is widened to unsigned before the shift to keep it out of the sign bit.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;

}  // namespace

std::optional<Bitmap> ReadBmp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // These 54 bytes cover every fixed offset read below, the last being the four bytes at 30.
    if (b.size() < kFileHeaderBytes + kInfoHeaderBytes || b[0] != 'B' || b[1] != 'M')
        return std::nullopt;
    const uint32_t data_at = U32(b, 10);
    if (U32(b, 14) < kInfoHeaderBytes) return std::nullopt;
    Bitmap bmp;
    bmp.width = int32_t(U32(b, 18));
    const int32_t stated_height = int32_t(U32(b, 22));
    bmp.bits_per_pixel = U16(b, 28);
    const uint32_t compression = U32(b, 30);
    if (U16(b, 26) != 1 || bmp.bits_per_pixel != 24 || compression != 0) return std::nullopt;
    // A negative height in the file means that the top row is stored first.
    bmp.bottom_up = stated_height > 0;
    bmp.height = stated_height < 0 ? -stated_height : stated_height;
    if (bmp.width <= 0 || bmp.height <= 0 || bmp.width > 1 << 15 || bmp.height > 1 << 15)
        return std::nullopt;
    // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored in 16.
    const size_t row_bytes = (size_t(bmp.width) * 3 + 3) & ~size_t(3);
    // The size stated in the header must match the real one, so a file cut short is refused.
    if (U32(b, 2) != b.size() || data_at + row_bytes * bmp.height > b.size()) return std::nullopt;
    bmp.rgb.resize(size_t(bmp.width) * 3 * bmp.height);
    for (int y = 0; y < bmp.height; ++y) {
        // The result has its top row first: with 48 rows stored bottom up, row 0 comes from stored
        // row 47.
        const int file_row = bmp.bottom_up ? bmp.height - 1 - y : y;
        const uint8_t* src = b.data() + data_at + row_bytes * file_row;
        uint8_t* dst = bmp.rgb.data() + size_t(y) * bmp.width * 3;
        for (int x = 0; x < bmp.width; ++x) {  // stored blue, green, red
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return bmp;
}
