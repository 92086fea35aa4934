// Keyframe rules: neighbours of a frame, the marks a bar can show, the copy lines.
#include "source/keyframe_rules.h"

#include <gtest/gtest.h>

namespace {

// Tables of inputs and expected results pin down the keyframe rules, with no movie or window
// involved. Keyframes are sorted frame numbers counted from 0, and this list serves as the
// ordinary case in the neighbour and mark tables. The last test checks the wording built from
// frame counts.
const std::vector<int64_t> kEveryTwelfth = {0, 12, 24, 36};

}  // namespace

TEST(KeyframeRulesTest, NeighbouringKeyframes) {
    // Previous and next leave out the frame itself, so 12 gives 0 and 24 although it is a
    // keyframe. No neighbour on a side is nullopt, which keeps it apart from frame 0.
    const struct {
        std::vector<int64_t> keys;
        int64_t frame;
        std::optional<int64_t> previous, next;
        bool is_key;
    } cases[] = {
        {kEveryTwelfth, 0, std::nullopt, 12, true},
        {kEveryTwelfth, 1, 0, 12, false},
        {kEveryTwelfth, 11, 0, 12, false},
        {kEveryTwelfth, 12, 0, 24, true},  // from a keyframe to the ones either side
        {kEveryTwelfth, 13, 12, 24, false},
        {kEveryTwelfth, 36, 24, std::nullopt, true},
        {kEveryTwelfth, 50, 36, std::nullopt, false},  // past the last keyframe
        {kEveryTwelfth, -3, std::nullopt, 0, false},
        {{5, 9}, 2, std::nullopt, 5, false},  // a stream whose first frame is no keyframe
        {{}, 10, std::nullopt, std::nullopt, false},
        {{0, 1, 2, 3}, 2, 1, 3, true},  // intra-only: every frame
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PreviousKeyframe(c.keys, c.frame), c.previous) << c.frame;
        EXPECT_EQ(NextKeyframe(c.keys, c.frame), c.next) << c.frame;
        EXPECT_EQ(IsKeyframe(c.keys, c.frame), c.is_key) << c.frame;
    }
}

TEST(KeyframeRulesTest, MarksOnlyWhereTheyStayApart) {
    std::vector<int64_t> intra(300);
    for (int64_t i = 0; i < 300; ++i) intra[static_cast<size_t>(i)] = i;
    // A mark sits at key * width / frame count: 12 * 480 / 48 = 120. At 15 pixels the spacing is
    // 3.75, under the least gap of 4, so the list is empty. One close pair does not clear the bar,
    // as 0, 2, 600 shows. A key equal to the frame count still gets a mark, at the full width,
    // while 99 of 48 is dropped.
    const struct {
        std::vector<int64_t> keys;
        int64_t frame_count;
        int width_px;
        std::vector<int> expected;
    } cases[] = {
        {kEveryTwelfth, 48, 480, {0, 120, 240, 360}},
        {kEveryTwelfth, 48, 16, {0, 4, 8, 12}},  // exactly the least gap: still shown
        {kEveryTwelfth, 48, 15, {}},             // closer: none rather than a smear
        {intra, 300, 600, {}},                   // intra-only on a narrow bar
        {{0, 250}, 750, 600, {0, 200}},
        {{0, 1, 300}, 300, 600, {0, 2, 600}},
        {{0, 1, 300}, 3000, 600, {0, 60}},  // frames on one pixel give one mark
        {{0, 12, 99}, 48, 480, {0, 120}},   // beyond the end: not on the bar
        {kEveryTwelfth, 0, 480, {}},
        {kEveryTwelfth, 48, 0, {}},
        {{}, 48, 480, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyframeMarkPositions(c.keys, c.frame_count, c.width_px), c.expected)
            << c.keys.size() << " keys, " << c.frame_count << " frames, " << c.width_px << " px";
}

TEST(KeyframeRulesTest, CopyLinesCountFrames) {
    // The re-encoded count already includes the frames after the copy: 9 with 2 after means 7
    // before the first keyframe. That split picks the reason in brackets: 7 with 0 after names
    // only the start, 2 with 2 after only the end.
    const struct {
        int64_t reencoded, copied, after;
        const char* plan;
        const char* counts;
    } cases[] = {
        {7, 288, 0,
         "Direct stream copy: 7 frames will be re-encoded (up to the first keyframe), 288 copied "
         "as they are.",
         "288 frames copied, 7 re-encoded"},
        {2, 288, 2,
         "Direct stream copy: 2 frames will be re-encoded (after the last frame the copy can end "
         "on), 288 copied as they are.",
         "288 frames copied, 2 re-encoded"},
        {9, 288, 2,
         "Direct stream copy: 9 frames will be re-encoded (up to the first keyframe and after the "
         "last frame the copy can end on), 288 copied as they are.",
         "288 frames copied, 9 re-encoded"},
        {0, 300, 0, "Direct stream copy: all 300 frames will be copied as they are.",
         "300 frames copied, 0 re-encoded"},
        {5, 0, 0,
         "Direct stream copy: no keyframe in the range, so all 5 frames will be re-encoded.",
         "0 frames copied, 5 re-encoded"},
        {1, 1, 0,
         "Direct stream copy: 1 frame will be re-encoded (up to the first keyframe), 1 copied as "
         "they are.",
         "1 frame copied, 1 re-encoded"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CopyPlanText(c.reencoded, c.copied, c.after), QString::fromLatin1(c.plan));
        // The counts go in the opposite order here, copied first, to match the sentence.
        EXPECT_EQ(CopyCountsText(c.copied, c.reencoded), QString::fromLatin1(c.counts));
    }
}
