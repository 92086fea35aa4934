// Keyframe arithmetic for the window.
#include "source/keyframe_rules.h"

#include <algorithm>

#include "render-recipe/rounding.h"

// Answers the window's questions about keyframes from plain numbers, keeping no state between
// calls. The searches and the bar marks take a keyframe list that must be ascending: the binary
// searches rely on it, and so does the dropping of repeated marks. The text functions build on one
// frame-count helper and word the split that the caller has already worked out.
bool IsKeyframe(const std::vector<int64_t>& keyframes, int64_t frame) {
    return std::binary_search(keyframes.begin(), keyframes.end(), frame);
}

std::optional<int64_t> PreviousKeyframe(const std::vector<int64_t>& keyframes, int64_t frame) {
    // The first keyframe at or after the frame, so the one before it is strictly earlier: with 0,
    // 12, 24, frame 12 gives 0 and frame 13 gives 12. An empty list also ends at begin().
    auto at_or_after = std::lower_bound(keyframes.begin(), keyframes.end(), frame);
    if (at_or_after == keyframes.begin()) return std::nullopt;
    return *std::prev(at_or_after);
}

std::optional<int64_t> NextKeyframe(const std::vector<int64_t>& keyframes, int64_t frame) {
    auto after = std::upper_bound(keyframes.begin(), keyframes.end(), frame);
    if (after == keyframes.end()) return std::nullopt;
    return *after;
}

std::vector<int> KeyframeMarkPositions(const std::vector<int64_t>& keyframes, int64_t frame_count,
                                       int width_px) {
    std::vector<int> marks;
    if (frame_count <= 0 || width_px <= 0) return marks;
    // 100 keyframes still fit a bar of 400 pixels; 101 leave it without marks.
    if (static_cast<double>(keyframes.size()) * kMinKeyframeGapPx > width_px) return marks;
    for (int64_t frame : keyframes) {
        if (frame < 0 || frame > frame_count) continue;
        const int x = RoundHalfEven(static_cast<double>(width_px) * static_cast<double>(frame) /
                                    static_cast<double>(frame_count));
        // Ascending frames give positions that never fall, so comparing with the last mark is
        // enough to drop repeats.
        if (marks.empty() || marks.back() != x) marks.push_back(x);
    }
    return marks;
}

namespace {

QString Frames(int64_t count) {
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" frame") : QStringLiteral(" frames"));
}

}  // namespace

QString CopyPlanText(int64_t reencoded, int64_t copied, int64_t after) {
    if (copied == 0)
        return QStringLiteral("Direct stream copy: no keyframe in the range, so all ") +
               Frames(reencoded) + QStringLiteral(" will be re-encoded.");
    if (reencoded == 0)
        return QStringLiteral("Direct stream copy: all ") + Frames(copied) +
               QStringLiteral(" will be copied as they are.");
    // Here `reencoded` is not 0, so the first two cases cannot both hold. With 12 re-encoded,
    // `after` 0 puts all before the copy, 12 all behind it, and 5 splits them 7 and 5.
    const QString where = after == 0 ? QStringLiteral("up to the first keyframe")
                          : after == reencoded
                              ? QStringLiteral("after the last frame the copy can end on")
                              : QStringLiteral(
                                    "up to the first keyframe and after the last "
                                    "frame the copy can end on");
    return QStringLiteral("Direct stream copy: ") + Frames(reencoded) +
           QStringLiteral(" will be re-encoded (") + where + QStringLiteral("), ") +
           QString::number(copied) + QStringLiteral(" copied as they are.");
}

// The copied count comes first here, unlike in CopyPlanText; swapped arguments would still
// compile.
QString CopyCountsText(int64_t copied, int64_t reencoded) {
    return Frames(copied) + QStringLiteral(" copied, ") + QString::number(reencoded) +
           QStringLiteral(" re-encoded");
}
