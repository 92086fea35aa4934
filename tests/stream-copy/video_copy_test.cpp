// Saving with the picture copied: every frame is the marked one, the frames from the first
// keyframe on are the source's own packets, only those before it (and, with B-frames, those
// after the last frame that ends a run in showing order) are re-encoded, and both ffmpeg and
// GStreamer decode the file without an error, timing every frame one frame after the one before.
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "../support/process_temp_folder.h"
#include "copy_movies.h"
#include "copy_render.h"
#include "media/media_det.h"
#include "media/stream_copy/head_stretches.h"
#include "movie_maker.h"
#include "saved_file.h"
#include "shown_frames.h"
#include "test_movies.h"

namespace {

using copy_test::CopyMovie;

// The folder is made at the first call and shared by all tests of the process, so files needed at
// the same time must have different names.
std::string TempFile(const std::string& name) {
    static const ProcessTempFolder folder("qv-copy-");
    return folder.Path(name);
}

/// The MD5 of each packet of the first video stream, in stored order. With `slices_only`, of
/// an H.264 stream's picture slices alone, as a byte stream: what a copy out of MP4 keeps
/// (its stream headers and delimiters are the byte stream's own).
std::vector<std::string> PacketHashes(const std::string& path, bool slices_only) {
    const std::string filter = std::string(path.ends_with(".mp4") ? "h264_mp4toannexb," : "") +
                               "filter_units=remove_types=6|7|8|9";
    const std::string text = copy_test::Capture(
        "ffmpeg -v error -nostdin -i '" + path + "' -map 0:v:0 -c copy " +
        (slices_only ? "-bsf:v '" + filter + "' " : "") + "-f framemd5 - 2>/dev/null");
    std::vector<std::string> hashes;
    std::istringstream lines(text);
    // stream, dts, pts, duration, size, hash, then any side data (MPEG-1/2's buffer
    // properties, where a packet holds a sequence header).
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 6; ++i) std::getline(fields, field, ',');
        hashes.push_back(field.substr(field.find_first_not_of(' ')));
    }
    return hashes;
}

/// The packets of the first video stream, in stored order, as they are stored.
std::vector<std::string> Packets(const std::string& path) {
    const std::string bytes = copy_test::Capture("ffmpeg -v error -nostdin -i '" + path +
                                                 "' -map 0:v:0 -c copy -f data - 2>/dev/null");
    std::istringstream sizes(copy_test::Capture(
        "ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 '" + path +
        "'"));
    std::vector<std::string> packets;
    size_t at = 0;
    for (std::string size; std::getline(sizes, size) && at < bytes.size();) {
        if (size.empty()) continue;  // after a packet's side data
        const size_t n = std::min(size_t(std::atol(size.c_str())), bytes.size() - at);
        packets.push_back(bytes.substr(at, n));
        at += n;
    }
    return packets;
}

/// An MPEG-1/2 packet with its picture's temporal reference taken out: a copy counts the
/// pictures of its first group of pictures from the keyframe, whose leading B-frames (shown
/// before it) it leaves out.
std::string WithoutTemporalReference(std::string packet) {
    const size_t picture = packet.find(std::string("\0\0\1\0", 4));
    if (picture != std::string::npos && picture + 5 < packet.size()) {
        packet[picture + 4] = 0;
        packet[picture + 5] = char(packet[picture + 5] & 0x3F);
    }
    return packet;
}

std::vector<std::string> Mpeg12Packets(const std::string& path) {
    std::vector<std::string> packets = Packets(path);
    for (std::string& packet : packets) packet = WithoutTemporalReference(packet);
    return packets;
}

bool IsMpeg12(const std::string& codec) { return codec == "mpeg1video" || codec == "mpeg2video"; }

/// How far each frame ffmpeg decodes is timed from its place: one number for a file whose
/// frames come one frame apart. Frames without a time (the last of a stream with B-frames)
/// are left out, and so is the first of MPEG-1 video in AVI, which ffmpeg times a frame before
/// the rest, in the files it writes itself too.
std::set<std::string> TimingOffsets(const std::string& path) {
    std::istringstream lines(copy_test::Capture(
        "ffprobe -v error -select_streams v:0 -show_entries frame=best_effort_timestamp -of "
        "csv=p=0 '" +
        path + "'"));
    const int from = copy_test::TimesFirstFrameEarly(path) ? 1 : 0;
    std::set<std::string> offsets;
    int place = 0;
    for (std::string line; std::getline(lines, line);) {
        const std::string time = line.substr(0, line.find(','));  // side data may follow
        if (time.empty()) continue;
        if (time != "N/A" && place >= from)
            offsets.insert(std::to_string(std::atoi(time.c_str()) - place));
        ++place;
    }
    return offsets;
}

/// The B-frames showing just before frame `k` (stored after it, when `k` is a keyframe of
/// MPEG-4 part 2).
int BFramesBefore(const std::string& types, int k) {
    int n = 0;
    while (k - n > 0 && types[size_t(k - n - 1)] == 'B') ++n;
    return n;
}

/// The split of [first, last]: re-encoded before the first keyframe and after the last frame
/// that is not a B-frame (with B-frames stored behind the frame they show before, a copy can
/// end only where no frame shown within it is still to come), copied in between. A later
/// keyframe stored ahead of fewer B-frames than the others (the short last group of ffmpeg's
/// MPEG-4 files) ends the copy before the frames it is stored ahead of (and starts none: the
/// frames from it on are re-encoded too, counted as after the copy); MPEG-1/2's pictures
/// tell where they show, and their copy goes on.
media::CopySplit ExpectedSplit(const CopyMovie& movie, const std::string& types, int first,
                               int last) {
    const std::vector<int64_t> keys = copy_test::KnownKeyframes(movie);
    const media::CopySplit split = media::SplitForCopy(keys, first, last);
    if (split.copied == 0) return split;
    const int key = first + int(split.reencoded);
    int longest = 0;
    if (!IsMpeg12(copy_test::CodecOf(copy_test::CopyMoviePath(movie))))
        for (const int64_t k : keys) longest = std::max(longest, BFramesBefore(types, int(k)));
    int end = last;
    for (const int64_t k : keys)
        if (k >= key && k <= end && BFramesBefore(types, int(k)) < longest)
            end = int(k) - BFramesBefore(types, int(k)) - 1;
    if (end < key) return {last - first + 1, 0, last - key + 1};  // nothing to copy from `key`
    while (types[size_t(end)] == 'B') --end;
    return {last - first + 1 - (end - key + 1), end - key + 1, last - end};
}

/// The pictures the media detector (the window's panels) shows for frames [first, first + count).
std::vector<int> ShownPictures(const std::string& movie, int first, int count) {
    return ShownFrames(movie, first, count, copy_test::kRate);
}

// Frames count from 0 and the last one is first + count - 1, so MidGop covers frames 17 to 36.
struct Cut {
    const char* name;
    int first, count;
};

// Four end on B-frames (with x264's: I B B P B B P B B P B P): the one after a keyframe, the
// one after a P-frame, the lone one before a group's last P-frame, and (with MPEG-4's
// I B B P B B ...) the second of two. ffmpeg's files with B-frames end on B I, the last
// keyframe stored ahead of the B-frame: a copy of the two starts on it (MPEG-4's cannot), from
// a seek that lands on it, where a program stream's pictures tell no showing time.
const Cut kCuts[] = {
    {"OnKeyframe", 12, 20},        {"MidGop", 17, 20},        {"OneBeforeKeyframe", 23, 15},
    {"NoKeyframeInside", 25, 5},   {"ToTheEnd", 41, 19},      {"Short", 24, 3},
    {"EndAfterKeyframe", 12, 14},  {"EndAfterPFrame", 24, 5}, {"EndOnLoneBFrame", 12, 23},
    {"EndOnSecondBFrame", 12, 18}, {"LastTwo", 58, 2}};

class VideoCopyTest : public ::testing::TestWithParam<CopyMovie> {};

TEST_P(VideoCopyTest, CopiesFromTheFirstKeyframeAndReencodesTheFramesBefore) {
    const CopyMovie& movie = GetParam();
    const std::string source = copy_test::CopyMoviePath(movie);
    const bool slices_only = source.ends_with(".mp4");
    const bool mpeg12 = IsMpeg12(copy_test::CodecOf(source));
    auto packets_of = [&](const std::string& path) {
        return mpeg12 ? Mpeg12Packets(path) : PacketHashes(path, slices_only);
    };
    const std::vector<std::string> source_packets = packets_of(source);
    ASSERT_EQ(source_packets.size(), size_t(copy_test::kFrames));
    const std::string types = copy_test::PictureTypes(source);
    ASSERT_EQ(types.size(), size_t(copy_test::kFrames));
    // What the window and QvBatch plan from.
    std::vector<int64_t> keyframes, copy_ends;
    ASSERT_EQ(media::ReadKeyframes(source, &keyframes, &copy_ends), S_OK);
    for (const Cut& cut : kCuts) {
        SCOPED_TRACE(cut.name);
        copy_test::CopyRender render;
        ASSERT_EQ(
            copy_test::BuildCut(source, cut.first, cut.count, copy_test::kRate, false, render),
            S_OK);
        ASSERT_EQ(render.copy->CanCopy(0, nullptr), S_OK);
        ASSERT_EQ(render.copy->SetCopy(0), S_OK);
        LONG copied = -1, reencoded = -1;
        ASSERT_EQ(render.copy->GetCopyCounts(0, &copied, &reencoded), S_OK);
        const int last = cut.first + cut.count - 1;
        const media::CopySplit split = ExpectedSplit(movie, types, cut.first, last);
        const int head =
            int(media::SplitForCopy(copy_test::KnownKeyframes(movie), cut.first, last).reencoded);
        EXPECT_EQ(copied, split.copied);
        EXPECT_EQ(reencoded, split.reencoded);
        const media::CopySplit planned = media::SplitForCopy(keyframes, cut.first, last, copy_ends);
        EXPECT_EQ(planned.copied, split.copied);
        EXPECT_EQ(planned.after, split.after);

        const std::string target = TempFile(std::string(movie.name) + "-" + cut.name + ".avi");
        ASSERT_TRUE(copy_test::WriteGroups(render.engine.Get(), 1, target));
        render.engine->ScrapIt();
        const render_test::SavedFile file = render_test::ReadSavedFile(target);
        EXPECT_EQ(file.frames, render_test::FrameRun(cut.first, cut.count));
        EXPECT_EQ(file.video_codec, copy_test::CodecOf(source));
        EXPECT_EQ(file.frame_rate, "25/1");
        const std::vector<std::string> packets = packets_of(target);
        ASSERT_EQ(packets.size(), size_t(cut.count));
        // Copied in stored order, each in its own place, less the B-frames stored behind the
        // keyframe (they show before it). Headers kept apart come before the first copied
        // keyframe. (A program or transport stream's are stored in the same order.)
        const int key = cut.first + head;
        for (int j = head + movie.headers_apart; j < head + int(split.copied); ++j) {
            const int stored = j == head ? key - BFramesBefore(types, key) : cut.first + j;
            EXPECT_TRUE(packets[size_t(j)] == source_packets[size_t(stored)]) << "frame " << j;
        }
        EXPECT_EQ(copy_test::Capture("ffmpeg -v error -nostdin -i '" + target + "' -f null - 2>&1"),
                  "");
        // Two frames may tell ffmpeg no times: the last of B-frames has none, and the first of
        // MPEG-1 in AVI is left out.
        if (cut.count > 2) {
            EXPECT_EQ(TimingOffsets(target).size(), 1u);
        }
        EXPECT_TRUE(RunProgram({"gst-launch-1.0", "-q", "filesrc", "location=" + target, "!",
                                "decodebin", "!", "fakesink"}));
        // GStreamer's frames, as the window shows them.
        EXPECT_EQ(ShownPictures(target, 0, cut.count), render_test::FrameRun(cut.first, cut.count));
        std::filesystem::remove(target);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, VideoCopyTest,
    ::testing::Values(copy_test::kMjpeg, copy_test::kMpeg4, copy_test::kMpeg4GlobalHeader,
                      copy_test::kMpeg4BFrames, copy_test::kMsMpeg4, copy_test::kH264,
                      copy_test::kMp4H264, copy_test::kH264BFrames, copy_test::kMp4H264BFrames,
                      copy_test::kMpeg2, copy_test::kMpeg2AviBFrames, copy_test::kMpeg2AviClosedGop,
                      copy_test::kMpeg1AviBFrames, copy_test::kMpeg1AviClosedGop,
                      copy_test::kMpeg1Ps, copy_test::kMpeg2Ps, copy_test::kMpeg1PsBFrames,
                      copy_test::kMpeg2Ts, copy_test::kMpeg1Ts),
    [](const auto& info) { return std::string(info.param.name); });

/// The frames ffmpeg decodes as keyframes, by their places.
std::vector<int64_t> KeyframePlaces(const std::string& path) {
    std::istringstream lines(copy_test::Capture(
        "ffprobe -v error -select_streams v:0 -show_entries frame=key_frame -of csv=p=0 '" + path +
        "'"));
    std::vector<int64_t> keys;
    int64_t place = 0;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) {
            if (line[0] == '1') keys.push_back(place);
            ++place;
        }
    return keys;
}

// A head long enough to be made by several encoders at once: each stretch starts with a
// keyframe of its own, the stretches join without a decoding error, and every frame is still
// the marked one.
class LongHeadTest : public ::testing::TestWithParam<CopyMovie> {};

TEST_P(LongHeadTest, IsMadeInStretchesThatJoinUnseen) {
    const CopyMovie& movie = GetParam();
    const std::string source = copy_test::CopyMoviePath(movie);
    const std::vector<std::string> source_packets = PacketHashes(source, false);
    ASSERT_EQ(source_packets.size(), size_t(movie.frames));
    const int first = 3, count = 110;
    const int head = int(
        media::SplitForCopy(copy_test::KnownKeyframes(movie), first, first + count - 1).reencoded);
    ASSERT_GE(head, 90);
    copy_test::CopyRender render;
    ASSERT_EQ(copy_test::BuildCut(source, first, count, copy_test::kRate, false, render), S_OK);
    ASSERT_EQ(render.copy->SetCopy(0), S_OK);
    LONG copied = -1, reencoded = -1;
    ASSERT_EQ(render.copy->GetCopyCounts(0, &copied, &reencoded), S_OK);
    // With B-frames the copy ends early, and its frames are stored out of showing order.
    const bool b_frames = copy_test::PictureTypes(source).find('B') != std::string::npos;
    if (!b_frames) {
        EXPECT_EQ(reencoded, head);
        EXPECT_EQ(copied, count - head);
    }
    const std::string target = TempFile(std::string(movie.name) + "-long-head.avi");
    ASSERT_TRUE(copy_test::WriteGroups(render.engine.Get(), 1, target));
    render.engine->ScrapIt();

    EXPECT_EQ(render_test::ReadSavedFile(target).frames, render_test::FrameRun(first, count));
    EXPECT_EQ(ShownPictures(target, 0, count), render_test::FrameRun(first, count));
    const std::vector<std::string> packets = PacketHashes(target, false);
    ASSERT_EQ(packets.size(), size_t(count));
    for (int j = head; j < count && !b_frames; ++j)
        EXPECT_EQ(packets[size_t(j)], source_packets[size_t(first + j)]) << "frame " << j;
    // Our encoders may start groups of their own too.
    const std::vector<int64_t> keys = KeyframePlaces(target);
    for (const uint64_t start : media::StretchStarts(head, g_get_num_processors()))
        EXPECT_TRUE(std::count(keys.begin(), keys.end(), int64_t(start))) << "frame " << start;
    EXPECT_TRUE(std::count(keys.begin(), keys.end(), head));
    EXPECT_EQ(copy_test::Capture("ffmpeg -v error -nostdin -i '" + target + "' -f null - 2>&1"),
              "");
    EXPECT_EQ(TimingOffsets(target).size(), 1u);
    EXPECT_TRUE(RunProgram({"gst-launch-1.0", "-q", "filesrc", "location=" + target, "!",
                            "decodebin", "!", "fakesink"}));
    std::filesystem::remove(target);
}

INSTANTIATE_TEST_SUITE_P(Sources, LongHeadTest,
                         ::testing::Values(copy_test::kMpeg4LongGop,
                                           copy_test::kMpeg4BFramesLongGop,
                                           copy_test::kMsMpeg4LongGop, copy_test::kH264LongGop),
                         [](const auto& info) { return std::string(info.param.name); });

// ffmpeg's AVI writer leaves the second video chunk of these movies empty: frame 1 repeats
// frame 0. In the copy the empty chunk stays an empty chunk, so the frames after it keep their
// places (ffmpeg's decoding leaves such a frame out; the media detector repeats the one before).
class CopyWithSoundTest : public ::testing::TestWithParam<CopyMovie> {};

TEST_P(CopyWithSoundTest, EveryFrameIsTheOneThePanelsShow) {
    const std::string source = copy_test::CopyMoviePath(GetParam());
    // The second cut begins on the empty chunk itself: what it has to show is frame 0, which lies
    // outside the cut. The first has the empty chunk inside, the third does not touch it.
    for (const Cut& cut :
         {Cut{"FromTheStart", 0, 20}, Cut{"FromTheEmptyFrame", 1, 15}, Cut{"MidGop", 17, 20}}) {
        SCOPED_TRACE(cut.name);
        copy_test::CopyRender render;
        ASSERT_EQ(
            copy_test::BuildCut(source, cut.first, cut.count, copy_test::kRate, false, render),
            S_OK);
        ASSERT_EQ(render.copy->SetCopy(0), S_OK);
        const std::string target = TempFile(std::string("sound-") + cut.name + ".avi");
        ASSERT_TRUE(copy_test::WriteGroups(render.engine.Get(), 1, target));
        render.engine->ScrapIt();
        // The last chunk's place counts the empty one.
        const std::string places = copy_test::Capture(
            "ffprobe -v error -select_streams v:0 -show_entries packet=dts -of csv=p=0 '" + target +
            "' | tail -n 1");
        // Places count from 0 in frames, so a cut of 20 ends at 19. The captured text still has
        // its line end.
        EXPECT_EQ(places, std::to_string(cut.count - 1) + "\n");
        // Compared by what is shown and not by packet, because the empty frame has no picture of
        // its own to hash.
        EXPECT_EQ(ShownPictures(target, 0, cut.count), ShownPictures(source, cut.first, cut.count));
        EXPECT_EQ(copy_test::Capture("ffmpeg -v error -nostdin -i '" + target + "' -f null - 2>&1"),
                  "");
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, CopyWithSoundTest,
                         ::testing::Values(copy_test::kMsMpeg4Sound, copy_test::kMpeg4Sound),
                         [](const auto& info) { return std::string(info.param.name); });

// Both groups copied: the picture as above, the sound's stored packets beside it.
TEST(CopyBothTest, PictureAndSoundKeepTheirFormatsAndLineUp) {
    const std::string source = copy_test::CopyMoviePath(copy_test::kMpeg4Sound);
    copy_test::CopyRender render;
    // With sound asked for, the picture is group 0 and the sound group 1.
    ASSERT_EQ(copy_test::BuildCut(source, 17, 20, copy_test::kRate, true, render), S_OK);
    ASSERT_EQ(render.copy->CanCopy(1, nullptr), S_OK);
    ASSERT_EQ(render.copy->SetCopy(0), S_OK);
    ASSERT_EQ(render.copy->SetCopy(1), S_OK);
    // Each starts at a value its check below refuses, so both checks fail if the call sets
    // nothing.
    LONG copied = 0, reencoded = -1;
    ASSERT_EQ(render.copy->GetCopyCounts(1, &copied, &reencoded), S_OK);
    EXPECT_GT(copied, 0);
    EXPECT_EQ(reencoded, 0);
    const std::string target = TempFile("both.avi");
    ASSERT_TRUE(copy_test::WriteGroups(render.engine.Get(), 2, target));
    render.engine->ScrapIt();
    const render_test::SavedFile file = render_test::ReadSavedFile(target);
    EXPECT_EQ(file.video_codec, "mpeg4");
    EXPECT_EQ(file.audio_codec, "mp3");
    const double frame_s = 1.0 / copy_test::kRate;
    // Sound is cut between whole packets, so it cannot match the 20 frames, 0.8 s, exactly; one
    // frame, 0.04 s, is allowed either way.
    EXPECT_NEAR(file.audio_length_s, 20 * frame_s, frame_s);
    EXPECT_NEAR(file.audio_start_s, file.video_start_s, frame_s);
    EXPECT_EQ(ShownPictures(target, 0, 20), ShownPictures(source, 17, 20));
}

/// The processors each of the process's threads may run on.
std::vector<std::string> ThreadProcessors() {
    std::vector<std::string> masks;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("Cpus_allowed_list:")) masks.push_back(line);
    }
    return masks;
}

// The copy's streaming threads keep to one processor while they stream; the threads go back
// to their pool with every processor the process has.
TEST(CopyBothTest, GivesTheStreamingThreadsBackAllProcessors) {
    const std::vector<std::string> before = ThreadProcessors();
    ASSERT_FALSE(before.empty());
    const std::string source = copy_test::CopyMoviePath(copy_test::kMpeg4Sound);
    copy_test::CopyRender render;
    ASSERT_EQ(copy_test::BuildCut(source, 17, 20, copy_test::kRate, true, render), S_OK);
    ASSERT_EQ(render.copy->SetCopy(0), S_OK);
    ASSERT_EQ(render.copy->SetCopy(1), S_OK);
    ASSERT_TRUE(copy_test::WriteGroups(render.engine.Get(), 2, TempFile("pool.avi")));
    render.engine->ScrapIt();
    for (const std::string& mask : ThreadProcessors()) EXPECT_EQ(mask, before[0]);
}

// Switched once the pins are connected, the groups keep their multiplexer inputs.
TEST(CopyBothTest, SwitchesAfterTheGroupsAreConnected) {
    const std::string source = copy_test::CopyMoviePath(copy_test::kMpeg4Sound);
    copy_test::CopyRender render;
    ASSERT_EQ(copy_test::BuildCut(source, 17, 20, copy_test::kRate, true, render), S_OK);
    const std::string target = TempFile("connected.avi");
    // The first failure is handed back and the sound is then not switched. The reference to
    // `render` is good because the callback is used within this call.
    ASSERT_TRUE(copy_test::WriteGroups(render.engine.Get(), 2, target, [&render] {
        const HRESULT video = render.copy->SetCopy(0);
        return FAILED(video) ? video : render.copy->SetCopy(1);
    }));
    render.engine->ScrapIt();
    const render_test::SavedFile file = render_test::ReadSavedFile(target);
    // A group left decoding would be saved as raw video, as the refusal test below shows, so the
    // codec names prove that the switch took effect.
    EXPECT_EQ(file.video_codec, "mpeg4");
    EXPECT_EQ(file.audio_codec, "mp3");
    EXPECT_EQ(ShownPictures(target, 0, 20), ShownPictures(source, 17, 20));
}

TEST(CopyBothTest, SoundAviCannotHoldIsRefusedWithItsReason) {
    const std::string source = copy_test::CopyMoviePath(copy_test::kMp4H264Aac);
    copy_test::CopyRender render;
    ASSERT_EQ(copy_test::BuildCut(source, 5, 10, copy_test::kRate, true, render), S_OK);
    BSTR reason = nullptr;
    // S_FALSE is a success code, so the exact value is compared; SUCCEEDED would not tell it from
    // a yes.
    EXPECT_EQ(render.copy->CanCopy(1, &reason), S_FALSE);
    EXPECT_NE(Utf8FromBstr(reason).find("this movie's sound"), std::string::npos);
    // The reason string belongs to the caller, who has to free it.
    SysFreeString(reason);
    // The answer is given for each group by itself: sound that is refused does not keep the
    // picture from being copied.
    EXPECT_EQ(render.copy->CanCopy(0, nullptr), S_OK);
}

struct Refusal {
    CopyMovie movie;
    const char* reason;
};

class CopyRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(CopyRefusalTest, SaysWhyAndLeavesTheGroupDecoding) {
    const Refusal& c = GetParam();
    copy_test::CopyRender render;
    ASSERT_EQ(copy_test::BuildCut(copy_test::CopyMoviePath(c.movie), 17, 10, copy_test::kRate,
                                  false, render),
              S_OK);
    BSTR reason = nullptr;
    EXPECT_EQ(render.copy->CanCopy(0, &reason), S_FALSE);
    EXPECT_EQ(Utf8FromBstr(reason), c.reason);
    SysFreeString(reason);
    // Unlike CanCopy, SetCopy has to report a refusal as a failure code; S_FALSE would not pass
    // here.
    EXPECT_FALSE(SUCCEEDED(render.copy->SetCopy(0)));
    const std::string target = TempFile(std::string(c.movie.name) + "-decoded.avi");
    ASSERT_TRUE(copy_test::WriteGroups(render.engine.Get(), 1, target));
    render.engine->ScrapIt();
    const render_test::SavedFile file = render_test::ReadSavedFile(target);
    // After the refused switch the same render still has to work: it writes decoded frames, all
    // ten of them in order.
    EXPECT_EQ(file.video_codec, "rawvideo");
    EXPECT_EQ(file.frames, render_test::FrameRun(17, 10));
}

constexpr char kOpenGop[] = "this movie's keyframes start open groups of pictures";
constexpr char kMpeg12Container[] =
    "MPEG-1 and MPEG-2 video is copied only out of AVI files and program or transport streams";

INSTANTIATE_TEST_SUITE_P(Sources, CopyRefusalTest,
                         ::testing::Values(Refusal{copy_test::kWebmVp8,
                                                   "this movie's video cannot be stored in AVI"},
                                           Refusal{copy_test::kMpeg2Mkv, kMpeg12Container}),
                         [](const auto& info) { return std::string(info.param.movie.name); });

// A program stream with its sound, whose last pictures come without a time: a copy of both to
// its end, from the middle of a group of pictures.
TEST(CopyBothTest, CopiesToTheUntimedEndOfAProgramStream) {
    const std::string source = TestMoviePath(TestMovie::MpegUntimedEnd);
    const int frames = 150, first = 130;
    copy_test::CopyRender render;
    ASSERT_EQ(copy_test::BuildCut(source, first, frames - first, copy_test::kRate, true, render),
              S_OK);
    ASSERT_EQ(render.copy->SetCopy(0), S_OK);
    ASSERT_EQ(render.copy->SetCopy(1), S_OK);
    LONG copied = 0, reencoded = 0;
    ASSERT_EQ(render.copy->GetCopyCounts(0, &copied, &reencoded), S_OK);
    EXPECT_EQ(copied, frames - 132);  // from the keyframe at 132
    EXPECT_EQ(reencoded, 2);
    const std::string target = TempFile("untimed-end.avi");
    ASSERT_TRUE(copy_test::WriteGroups(render.engine.Get(), 2, target));
    render.engine->ScrapIt();
    const render_test::SavedFile file = render_test::ReadSavedFile(target);
    EXPECT_EQ(file.video_codec, "mpeg1video");
    EXPECT_EQ(file.audio_codec, "mp2");
    const double frame_s = 1.0 / copy_test::kRate;
    EXPECT_NEAR(file.audio_length_s, (frames - first) * frame_s, 2 * frame_s);
    EXPECT_NEAR(file.audio_start_s, file.video_start_s, frame_s);
    EXPECT_EQ(file.frames, render_test::FrameRun(first, frames - first));
    EXPECT_EQ(copy_test::Capture("ffmpeg -v error -nostdin -i '" + target + "' -f null - 2>&1"),
              "");
    EXPECT_EQ(ShownPictures(target, 0, frames - first),
              render_test::FrameRun(first, frames - first));
}

// The B-frames stored after an open GOP's keyframe reach back across it: a copy cannot start
// there. (Decoding such an AVI from the middle is not yet frame-exact: no save follows here.)
TEST(CopySwitchTest, RefusesH264InOpenGroupsOfPictures) {
    copy_test::CopyRender render;
    ASSERT_EQ(copy_test::BuildCut(copy_test::CopyMoviePath(copy_test::kH264OpenGop), 17, 10,
                                  copy_test::kRate, false, render),
              S_OK);
    BSTR reason = nullptr;
    EXPECT_EQ(render.copy->CanCopy(0, &reason), S_FALSE);
    EXPECT_EQ(Utf8FromBstr(reason), kOpenGop);
    SysFreeString(reason);
    EXPECT_FALSE(SUCCEEDED(render.copy->SetCopy(0)));
}

TEST(CopySwitchTest, AnswersOnlyForTheGroupsItHas) {
    copy_test::CopyRender render;
    ASSERT_EQ(copy_test::BuildCut(copy_test::CopyMoviePath(copy_test::kMjpeg), 0, 5,
                                  copy_test::kRate, false, render),
              S_OK);
    EXPECT_EQ(render.copy->CanCopy(1, nullptr), E_INVALIDARG);
    EXPECT_EQ(render.copy->SetCopy(1), E_INVALIDARG);
    LONG copied = 0, reencoded = 0;
    // Nothing was switched to copying, so there are no counts to give yet.
    EXPECT_EQ(render.copy->GetCopyCounts(0, &copied, &reencoded), VFW_E_WRONG_STATE);
    // The state is wrong here as well, so this also fixes the order of the checks: the null
    // pointer is reported first.
    EXPECT_EQ(render.copy->GetCopyCounts(0, nullptr, &reencoded), E_POINTER);
}

}  // namespace
