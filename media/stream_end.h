// Where a video stream's last frame shows, worked out from its frames near the end of the file
// in decoding order, as a parser hands them to the decoder: nothing is decoded. Header only, so
// the rule is tested on its own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

/// Follows frames in decoding order. Not every frame carries a presentation time of its own:
/// a program stream needs one only every 0.7 s and stamps just the frame that starts a packet;
/// AVI stamps keyframes only. Such a frame is placed one frame after the frame before it, or at
/// its decoding time where that is later (frames left out of an AVI leave a gap there).
class StreamEnd {
public:
    using Ns = std::optional<uint64_t>;

    /// One frame: its own presentation and decoding times, when it has them, and its duration.
    void Add(Ns pts, Ns dts, uint64_t duration) {
        Ns start = pts;
        if (pts) {
            // Frames shown in the order they are decoded show a fixed time after it.
            reordered_ |= last_pts_ && *pts < *last_pts_;
            if (dts) {
                const int64_t delay = int64_t(*pts - *dts);
                reordered_ |= delay_ && *delay_ != delay;
                delay_ = delay;
            }
            last_pts_ = pts;
        } else {
            untimed_ = true;
            start = dts;
            if (previous_) start = std::max(start.value_or(0), *previous_ + duration);
        }
        if (!start) return;
        previous_ = start;
        if (!last_start_ || *start > *last_start_) last_start_ = start;
    }

    /// Start of the last frame; none when no frame told.
    Ns last_start() const { return last_start_; }

    /// False when the frames are shown in another order than they are decoded and some of
    /// them had no time of their own: then only decoding the end tells where the last shows.
    bool exact() const { return !(reordered_ && untimed_); }

private:
    Ns last_start_;
    Ns previous_;  // where the frame before showed
    Ns last_pts_;  // the latest presentation time a frame carried, in decoding order
    std::optional<int64_t>
        delay_;  // from decoding to showing, of the latest frame stamped with both
    bool reordered_ = false;
    bool untimed_ = false;
};
