// Start codes found in picture data where 01 bytes and zero runs come anywhere.
#include "media/start_codes.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

/// The offsets a byte-by-byte search gives: after each 00 00 01 followed by a byte, the next
/// search starting past that byte.
std::vector<size_t> ByteByByte(const Bytes& b) {
    std::vector<size_t> at;
    for (size_t i = 0; i + 3 < b.size(); ++i)
        if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) at.push_back(i += 3);
    return at;
}

TEST(StartCodesTest, FindsWhatAByteByByteSearchFinds) {
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"none", {0x12, 0x01, 0x00, 0x01, 0x34}},
        {"at the start", {0, 0, 1, 0xB6, 0x55}},
        {"with nothing after it", {0x55, 0, 0, 1}},
        {"a long zero run before", {0, 0, 0, 0, 0, 1, 0x20}},
        {"one inside the code byte of another", {0, 0, 1, 0, 0, 1, 0xB6, 0}},
        {"back to back", {0, 0, 1, 0xB0, 0, 0, 1, 0xB5, 0, 0, 1, 0x00}},
        {"01 bytes right at the front", {1, 1, 0, 1, 0, 0, 1, 9}},
        {"too short", {0, 1}},
        {"empty", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(media::StartCodes(c.bytes.data(), c.bytes.size()), ByteByByte(c.bytes)) << c.what;
}

TEST(StartCodesTest, AgreeWithAByteByByteSearchOnNoisyData) {
    // Bytes drawn mostly from {0, 1} so that start codes and near misses abound.
    Bytes bytes;
    for (uint32_t x = 7; bytes.size() < 20000;) {
        x = x * 1103515245 + 12345;
        bytes.push_back((x >> 16) % 5 == 0 ? uint8_t(x >> 24) : uint8_t((x >> 20) & 1));
    }
    EXPECT_EQ(media::StartCodes(bytes.data(), bytes.size()), ByteByByte(bytes));
}

TEST(StartCodesTest, FindStartCodeBeginsAtTheGivenPlace) {
    const Bytes b = {0, 0, 1, 0xB6, 0, 0, 1, 0xB6};
    EXPECT_EQ(media::FindStartCode(b.data(), b.size(), 0), 0u);
    EXPECT_EQ(media::FindStartCode(b.data(), b.size(), 1), 4u);
    EXPECT_EQ(media::FindStartCode(b.data(), b.size(), 5), media::kNoStartCode);
    EXPECT_EQ(media::FindStartCode(b.data(), b.size(), 100), media::kNoStartCode);
}

}  // namespace
