// Telling a render that has stopped moving from one that is only slow.
#pragma once

#include <chrono>

/// How long a render may stand at one position before it is given up.
inline constexpr std::chrono::seconds kRenderStallLimit{60};

/// Follows a running render's position.
class ProgressWatch {
public:
    using Clock = std::chrono::steady_clock;

    explicit ProgressWatch(Clock::duration limit = kRenderStallLimit) : limit_(limit) {}

    /// Whether the render has stood at `position_s` for the whole limit up to `now`.
    bool Stalled(double position_s, Clock::time_point now) {
        if (!seen_ || position_s != position_s_) {
            seen_ = true;
            position_s_ = position_s;
            since_ = now;
        }
        return now - since_ >= limit_;
    }

private:
    Clock::duration limit_;
    bool seen_ = false;
    double position_s_ = 0;
    Clock::time_point since_;
};
