// Start codes (00 00 01) of MPEG video and H.264 byte streams. Coded pictures are mostly
// picture data, in which 01 bytes are rare: the search runs from one 01 byte to the next
// (memchr's speed) and looks at the two bytes before each. Header only, so the search is tested
// on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace media {

constexpr size_t kNoStartCode = size_t(-1);

/// Where the first start code 00 00 01 at or after `from` begins; kNoStartCode for none.
inline size_t FindStartCode(const uint8_t* data, size_t size, size_t from) {
    for (size_t i = from + 2; i < size;) {
        const void* one = std::memchr(data + i, 1, size - i);
        if (!one) break;
        i = size_t(static_cast<const uint8_t*>(one) - data);
        if (data[i - 1] == 0 && data[i - 2] == 0) return i - 2;
        ++i;
    }
    return kNoStartCode;
}

/// Offsets of the bytes after each start code 00 00 01 that has a byte after it; a start code
/// does not begin inside the one before.
inline std::vector<size_t> StartCodes(const uint8_t* data, size_t size) {
    std::vector<size_t> at;
    for (size_t i = FindStartCode(data, size, 0); i != kNoStartCode && i + 3 < size;
         i = FindStartCode(data, size, i + 4))
        at.push_back(i + 3);
    return at;
}

}  // namespace media
