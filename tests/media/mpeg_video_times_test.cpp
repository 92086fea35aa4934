// Reading where MPEG-1/2 pictures show from their headers and decoding times.
#include "media/mpeg_video_times.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint64_t kMs = 1000000;
constexpr uint64_t kFrame = 40 * kMs;

/// A parsed buffer: an optional sequence and group header, then a picture header.
std::vector<uint8_t> PictureBuffer(uint32_t temporal_reference, bool group) {
    std::vector<uint8_t> b = {0, 0, 1, 0xB3, 0x16, 0x01, 0x20, 0x13};  // sequence header start
    if (group) b.insert(b.end(), {0, 0, 1, 0xB8, 0x00, 0x08, 0x00, 0x00});
    // picture start code, then 10 bits of temporal reference and 3 of coding type
    b.insert(b.end(), {0, 0, 1, 0x00, uint8_t(temporal_reference >> 2),
                       uint8_t((temporal_reference & 3) << 6 | 1 << 3), 0xFF, 0xF8});
    return b;
}

TEST(MpegVideoTimesTest, ReadsThePicturesTemporalReferenceAndGroupStart) {
    for (uint32_t tr : {0u, 1u, 2u, 5u, 511u, 1023u}) {
        for (bool group : {false, true}) {
            const std::vector<uint8_t> b = PictureBuffer(tr, group);
            const auto picture = mpeg_video::ReadPicture(b.data(), b.size());
            ASSERT_TRUE(picture) << tr;
            EXPECT_EQ(picture->temporal_reference, tr);
            EXPECT_EQ(picture->starts_group, group);
        }
    }
    const std::vector<uint8_t> b = PictureBuffer(3, true);
    EXPECT_FALSE(mpeg_video::ReadPicture(b.data(), b.size() - 4)) << "header cut short";
    EXPECT_FALSE(mpeg_video::ReadPicture(b.data(), 16)) << "no picture header";
}

TEST(MpegVideoTimesTest, DelayIsShowingPlaceLessStoredPlace) {
    const struct {
        uint32_t tr;
        uint64_t stored;
        int64_t delay;
    } cases[] = {{2, 0, 2}, {0, 1, -1},   {1, 2, -1},    {5, 3, 2},
                 {0, 0, 0}, {1, 1023, 2}, {1023, 1, -2}, {4, 1028, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(mpeg_video::ShowDelay(c.tr, c.stored), c.delay) << c.tr << " at " << c.stored;
}

// The last group of a program stream as ffmpeg writes it with two B-frames: the keyframe and
// two of the B-frames carry no timestamp. In stored order: decoding time, temporal reference,
// the stamp if any, the time the picture shows.
TEST(MpegVideoTimesTest, UnstampedPicturesShowInTheirPlace) {
    const struct {
        uint64_t dts_ms;
        uint32_t tr;
        std::optional<uint64_t> pts_ms;
        uint64_t shows_ms;
    } group[] = {{4260, 2, {}, 4380},   {4300, 0, 4300, 4300}, {4340, 1, {}, 4340},
                 {4380, 5, 4500, 4500}, {4420, 3, {}, 4420},   {4460, 4, {}, 4460}};
    // The lag learnt from any stamped picture of the group is the same.
    for (const auto& stamped : group) {
        if (!stamped.pts_ms) continue;
        const uint64_t stored = uint64_t(&stamped - group);
        const int64_t lag = mpeg_video::LagOf(*stamped.pts_ms * kMs, stamped.dts_ms * kMs,
                                              mpeg_video::ShowDelay(stamped.tr, stored), kFrame);
        EXPECT_EQ(lag, int64_t(kFrame));
        for (uint64_t i = 0; i < std::size(group); ++i) {
            const int64_t delay = mpeg_video::ShowDelay(group[i].tr, i);
            EXPECT_EQ(mpeg_video::ShowTime(group[i].dts_ms * kMs, delay, kFrame, lag),
                      group[i].shows_ms * kMs)
                << "picture " << i;
        }
    }
    EXPECT_FALSE(mpeg_video::ShowTime(0, -2, kFrame, int64_t(kFrame))) << "before zero";
}

}  // namespace
