// Reading where MPEG-4 Part 2 pictures show from their headers, and placing them near where
// an AVI file stores them.
#include "media/mpeg4_times.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

/// Start code 00 00 01 `code`, then the bits given, most significant first.
class Header {
public:
    explicit Header(uint8_t code) : bytes_{0, 0, 1, code} {}
    Header& Bits(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (bit_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= uint8_t(0x80 >> (bit_ % 8));
            ++bit_;
        }
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int bit_ = 0;
};

std::optional<uint32_t> ResolutionOf(const Header& h) {
    return mpeg4::TimeResolution(h.bytes().data(), h.bytes().size());
}

TEST(Mpeg4TimesTest, ReadsTheLayersTimeResolution) {
    // random access, object type, no layer identifier, square pixels, no control parameters,
    // rectangular, marker, resolution
    EXPECT_EQ(ResolutionOf(Header(0x20)
                               .Bits(0, 1)
                               .Bits(1, 8)
                               .Bits(0, 1)
                               .Bits(1, 4)
                               .Bits(0, 1)
                               .Bits(0, 2)
                               .Bits(1, 1)
                               .Bits(25, 16)),
              25u);
    // with a layer identifier, an extended pixel shape and buffer parameters
    EXPECT_EQ(ResolutionOf(Header(0x21)
                               .Bits(1, 1)
                               .Bits(17, 8)
                               .Bits(1, 1)
                               .Bits(2, 4)
                               .Bits(1, 3)
                               .Bits(15, 4)
                               .Bits(0xABCD, 16)
                               .Bits(1, 1)
                               .Bits(1, 2)
                               .Bits(0, 1)
                               .Bits(1, 1)
                               .Bits(0, 32)
                               .Bits(0, 32)
                               .Bits(0, 15)
                               .Bits(0, 0)
                               .Bits(0, 2)
                               .Bits(1, 1)
                               .Bits(30000, 16)),
              30000u);
    // no marker where one belongs; a header cut short; no layer header at all
    EXPECT_EQ(
        ResolutionOf(
            Header(0x20).Bits(0, 9).Bits(0, 1).Bits(1, 4).Bits(0, 1).Bits(0, 2).Bits(0, 1).Bits(
                25, 16)),
        std::nullopt);
    EXPECT_EQ(ResolutionOf(Header(0x20).Bits(0, 9)), std::nullopt);
    EXPECT_EQ(ResolutionOf(Header(0xB6).Bits(0, 32)), std::nullopt);
}

TEST(Mpeg4TimesTest, ReadsWhereAPictureShowsInItsSecond) {
    const struct {
        Header header;
        uint32_t resolution;
        std::optional<uint32_t> in_second;
    } cases[] = {
        // coding type, whole seconds (ones then a zero), marker, increment
        {Header(0xB6).Bits(0, 2).Bits(0, 1).Bits(1, 1).Bits(12, 5), 25, 12},
        {Header(0xB6).Bits(2, 2).Bits(0b110, 3).Bits(1, 1).Bits(3, 5), 25, 3},
        {Header(0xB6).Bits(1, 2).Bits(0, 1).Bits(1, 1).Bits(29999, 15), 30000, 29999},
        {Header(0xB6).Bits(0, 2).Bits(0, 1).Bits(0, 1).Bits(12, 5), 25, std::nullopt},  // marker
        {Header(0xB6).Bits(0, 2).Bits(0, 1).Bits(1, 1).Bits(30, 5), 25, std::nullopt},  // >= 25
        {Header(0x20).Bits(0, 16), 25, std::nullopt},  // no picture
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            mpeg4::TimeInSecond(c.header.bytes().data(), c.header.bytes().size(), c.resolution),
            c.in_second);
}

TEST(Mpeg4TimesTest, PlacesAPictureNearWhereItIsStored) {
    const struct {
        int64_t stored;
        uint32_t in_second, offset;
        int64_t shows;
    } cases[] = {
        {10, 12, 0, 12},  // a keyframe stored ahead of the two B-frames shown before it
        {11, 10, 0, 10},  // a B-frame shown before where it is stored
        {24, 1, 0, 26},   // across a whole second
        {26, 24, 0, 24},  // back across one
        {0, 7, 7, 0},     // the stream's own clock starts at 7
        {40, 22, 7, 40},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mpeg4::ShowTick(c.stored, c.in_second, c.offset, 25), c.shows) << c.stored;
}

}  // namespace
