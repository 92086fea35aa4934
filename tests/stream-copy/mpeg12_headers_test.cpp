// The MPEG-1/2 header rules: what a sequence header says, where stored pictures show, and the
// mends our encoder's frames and the first copied group get.
#include "media/stream_copy/mpeg12_headers.h"

#include <gtest/gtest.h>

namespace {

using media::mpeg12::Picture;

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (const int b : bytes) s.push_back(char(b));
    return s;
}

// ffmpeg's 176 x 144, 25 fps: square samples; the MPEG-2 one Main@Main, progressive, 4:2:0.
const std::string kMpeg1 = Bytes({0, 0, 1, 0xB3, 0x0B, 0x00, 0x90, 0x13, 0xFF, 0xFF, 0xE0, 0x18});
const std::string kMpeg2 = kMpeg1 + Bytes({0, 0, 1, 0xB5, 0x14, 0x8A, 0x00, 0x01, 0x00, 0x00});

TEST(Mpeg12HeadersTest, ReadsTheSequenceAndItsExtension) {
    const auto one = media::mpeg12::ReadSequence(kMpeg1);
    ASSERT_TRUE(one);
    EXPECT_FALSE(one->mpeg2);
    EXPECT_EQ(one->width, 176);
    EXPECT_EQ(one->height, 144);
    EXPECT_EQ(one->aspect, 1);
    EXPECT_EQ(one->rate_code, 3);
    const auto two = media::mpeg12::ReadSequence(kMpeg2);
    ASSERT_TRUE(two);
    EXPECT_TRUE(two->mpeg2);
    EXPECT_EQ(two->profile_level, 0x48);
    EXPECT_TRUE(two->progressive);
    EXPECT_EQ(two->chroma, 1);
    EXPECT_FALSE(media::mpeg12::ReadSequence(Bytes({0, 0, 1, 0xB8, 0, 8, 0, 0x40})));
}

TEST(Mpeg12HeadersTest, MatchesTheEncoderOrSaysWhyNot) {
    struct Case {
        media::mpeg12::Sequence sequence;
        const char* has;  // nullptr: refused
    } cases[] = {
        {{false, 176, 144, 1, 3, 0, true, 1}, " format=0"},
        {{true, 176, 144, 3, 3, 0x48, true, 1}, " aspect=3"},
        {{true, 720, 576, 2, 3, 0x48, false, 1}, " interlace-mode=1"},
        {{true, 720, 576, 2, 3, 0x48, true, 2}, nullptr},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto settings = media::mpeg12::MatchingMpeg2encSettings(c.sequence, &why);
        EXPECT_EQ(settings.has_value(), c.has != nullptr);
        if (settings) {
            EXPECT_NE(settings->find(c.has), std::string::npos) << *settings;
        } else {
            EXPECT_FALSE(why.empty());
        }
    }
}

// I0 P3 B1 B2 | I6 B4 B5 P9 B7 B8: an open group after a closed one.
TEST(Mpeg12HeadersTest, PicturesShowByTheirTemporalReferences) {
    const std::vector<Picture> pictures = {
        {true, false, 0}, {false, false, 3}, {false, true, 1},  {false, true, 2}, {true, false, 2},
        {false, true, 0}, {false, true, 1},  {false, false, 5}, {false, true, 3}, {false, true, 4}};
    const std::vector<int64_t> places = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<int64_t> shows = {0, 3, 1, 2, 6, 4, 5, 9, 7, 8};
    EXPECT_EQ(media::mpeg12::ShowingFrames(places, pictures, std::vector<int64_t>(10, -1)), shows);
    // A program stream decodes a frame ahead: its showing times set the places right.
    std::vector<int64_t> early = places, told(10, -1);
    for (int64_t& place : early) --place;
    told[1] = 3;
    EXPECT_EQ(media::mpeg12::ShowingFrames(early, pictures, told), shows);
    EXPECT_FALSE(media::mpeg12::ShowingFrames({0}, {{false, false, 0}}, {-1}));
}

TEST(Mpeg12HeadersTest, EncodedFramesJoinTheStream) {
    // mpeg2enc's Main@Low extension and a sequence end after the picture.
    const std::string ours = kMpeg1 + Bytes({0, 0, 1, 0xB5, 0x14, 0xAA, 0, 1, 0, 0}) +
                             Bytes({0, 0, 1, 0x00, 0x00, 0x0F, 0, 0, 1, 0xB7});
    const auto sequence = media::mpeg12::ReadSequence(kMpeg2);
    const std::vector<uint8_t> joined =
        media::mpeg12::Joined({ours.begin(), ours.end()}, *sequence);
    const std::string expected = kMpeg2 + Bytes({0, 0, 1, 0x00, 0x00, 0x0F});
    EXPECT_EQ(std::string(joined.begin(), joined.end()), expected);
}

TEST(Mpeg12HeadersTest, TheFirstGroupCountsFromItsKeyframe) {
    struct Case {
        uint32_t reference, shift, expected;
    } cases[] = {{2, 2, 0}, {5, 2, 3}, {3, 2, 1}, {1, 2, 1023}, {700, 0, 700}};
    for (const Case& c : cases) {
        // Picture header: temporal reference (10 bits), then the picture type.
        const uint8_t type = 0x08;  // P
        std::vector<uint8_t> picture = {
            0, 0, 1, 0, uint8_t(c.reference >> 2), uint8_t((c.reference & 3) << 6 | type)};
        const auto shifted = media::mpeg12::WithEarlierReference(picture, c.shift);
        const auto read = media::mpeg12::ReadPicture(shifted.data(), shifted.size());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->temporal_reference, c.expected);
        EXPECT_EQ(shifted[5] & 0x3F, type);
    }
}

}  // namespace
