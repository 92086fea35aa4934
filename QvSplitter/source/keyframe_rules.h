// Keyframe arithmetic for the window: neighbouring keyframes of a frame, which keyframes the
// position bar can mark, and the lines that tell how a save splits into copied and re-encoded
// frames.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

/// Keyframes closer together than this (pixels, on average over the bar) are not marked: the
/// marks would run into one grey band.
inline constexpr int kMinKeyframeGapPx = 4;

/// Whether `frame` is one of `keyframes` (ascending).
bool IsKeyframe(const std::vector<int64_t>& keyframes, int64_t frame);

/// The last keyframe before `frame`; empty when there is none.
std::optional<int64_t> PreviousKeyframe(const std::vector<int64_t>& keyframes, int64_t frame);

/// The first keyframe after `frame`; empty when there is none.
std::optional<int64_t> NextKeyframe(const std::vector<int64_t>& keyframes, int64_t frame);

/// Where the keyframes are marked on a bar `width_px` wide that shows frames 0 to
/// `frame_count` (frame k at width x k / frame_count, rounded), left to right, one mark per
/// pixel; none when there are more keyframes than fit kMinKeyframeGapPx apart, or no frames.
std::vector<int> KeyframeMarkPositions(const std::vector<int64_t>& keyframes, int64_t frame_count,
                                       int width_px);

/// Before a save with the picture copied: how the range splits, e.g. "Direct stream copy: 12
/// frames will be re-encoded (up to the first keyframe), 288 copied as they are."; `after` of
/// those re-encoded come after the copy, where frames stored out of showing order end it.
QString CopyPlanText(int64_t reencoded, int64_t copied, int64_t after = 0);

/// While and after a save with the picture copied, e.g. "288 frames copied, 12 re-encoded".
QString CopyCountsText(int64_t copied, int64_t reencoded);
