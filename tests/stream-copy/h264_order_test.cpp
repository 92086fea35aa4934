// H.264 picture order, read back from x264's own streams: how many pictures a decoder holds
// back, where each stored picture shows, and the settings that make x264 hold back as many as
// a given stream.
#include "media/stream_copy/h264_order.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using media::h264::Picture;
using media::h264::Sequence;

constexpr int kRate = 25;

struct Encoded {
    std::string headers;  // the first access unit's, parameter sets among them
    std::vector<Picture> pictures;
    std::vector<int64_t> shows;  // each picture's frame, from its time
};

/// `frames` frames of a test picture through `encoder` (a launch fragment), in stored order.
Encoded Encode(const std::string& encoder, int frames) {
    Encoded out;
    const std::string description =
        "videotestsrc num-buffers=" + std::to_string(frames) +
        " pattern=ball ! video/x-raw,width=64,height=48,framerate=" + std::to_string(kRate) +
        "/1 ! " + encoder + " ! appsink name=coded sync=false";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    g_clear_error(&error);
    if (!pipeline) return out;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "coded");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    std::optional<Sequence> sequence;
    while (GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink))) {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_READ);
        if (out.headers.empty()) {
            out.headers.assign(reinterpret_cast<const char*>(map.data), map.size);
            sequence = media::h264::ReadSequence(out.headers);
        }
        if (sequence) {
            if (auto picture = media::h264::ReadPicture(*sequence, map.data, map.size))
                out.pictures.push_back(*picture);
        }
        out.shows.push_back(std::llround(double(GST_BUFFER_PTS(buffer)) * kRate / GST_SECOND));
        gst_buffer_unmap(buffer, &map);
        gst_sample_unref(sample);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    // x264enc's times start far from 0.
    if (out.shows.empty()) return out;
    const int64_t first = *std::min_element(out.shows.begin(), out.shows.end());
    for (int64_t& frame : out.shows) frame -= first;
    return out;
}

constexpr char kX264[] =
    "x264enc pass=quant quantizer=20 byte-stream=true speed-preset=faster key-int-max=10";

struct OrderCase {
    const char* settings;
    const char* caps;  // after the encoder
    int reorder;
};

class H264OrderTest : public ::testing::TestWithParam<OrderCase> {
protected:
    void SetUp() override { ASSERT_TRUE(gst_init_check(nullptr, nullptr, nullptr)); }
};

// Three groups of pictures, each from an IDR picture.
TEST_P(H264OrderTest, PicturesShowInTheOrderTheirCountsGive) {
    const Encoded encoded = Encode(std::string(kX264) + GetParam().settings + GetParam().caps, 25);
    const auto sequence = media::h264::ReadSequence(encoded.headers);
    ASSERT_TRUE(sequence);
    EXPECT_EQ(sequence->reorder, GetParam().reorder);
    EXPECT_EQ(sequence->poc_type, GetParam().reorder > 0 ? 0 : 2);
    ASSERT_EQ(encoded.pictures.size(), 25u);
    EXPECT_EQ(media::h264::ShowingFrames(*sequence, encoded.pictures, 0), encoded.shows);
}

TEST_P(H264OrderTest, MatchingSettingsHoldBackAsManyPictures) {
    const auto source =
        media::h264::ReadSequence(Encode(std::string(kX264) + GetParam().settings +
                                             " option-string=level=30" + GetParam().caps,
                                         3)
                                      .headers);
    ASSERT_TRUE(source);
    const auto settings = media::h264::MatchingX264Settings(*source);
    ASSERT_TRUE(settings);
    const auto made = media::h264::ReadSequence(Encode(kX264 + *settings, 3).headers);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->reorder, source->reorder);
    EXPECT_EQ(made->profile, source->profile);
    EXPECT_EQ(made->level, 30);
}

INSTANTIATE_TEST_SUITE_P(
    X264, H264OrderTest,
    ::testing::Values(OrderCase{" bframes=0", "", 0},
                      OrderCase{" bframes=1 b-pyramid=false", "", 1},
                      OrderCase{" bframes=2 b-pyramid=true b-adapt=false", "", 2},
                      OrderCase{" bframes=3 b-pyramid=true b-adapt=false", "", 2},
                      OrderCase{" bframes=3 b-pyramid=true",
                                " ! video/x-h264,stream-format=byte-stream,profile=main", 2}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The counts' low bits wrap: each is taken nearest the last reference picture's.
TEST(ShowingFramesTest, CountsWrapAroundTheirLowBits) {
    Sequence sequence;
    sequence.poc_lsb_bits = 4;
    // Counts 0 6 2 4 12 8 10 18 14 16, the B-pictures not referred to, stored as 16 ones do.
    const std::vector<std::pair<uint32_t, bool>> stored = {
        {0, true},  {6, true},   {2, false}, {4, false},  {12, true},
        {8, false}, {10, false}, {2, true},  {14, false}, {0, false}};
    std::vector<Picture> pictures;
    for (const auto& [lsb, reference] : stored) pictures.push_back({false, reference, lsb});
    pictures[0].idr = true;
    EXPECT_EQ(media::h264::ShowingFrames(sequence, pictures, 100),
              (std::vector<int64_t>{100, 103, 101, 102, 106, 104, 105, 109, 107, 108}));
}

TEST(MatchingX264SettingsTest, RefusesDeeperReorderThanX264Makes) {
    Sequence sequence;
    sequence.reorder = 3;
    EXPECT_FALSE(media::h264::MatchingX264Settings(sequence));
}

}  // namespace
