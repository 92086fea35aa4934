// Puts MPEG-4 part 2 pictures of our encoder on the clock of the stream they are spliced into.
// Each picture header (VOP) says where in its second it shows, in ticks of the resolution the
// layer header (VOL) gives; our encoder counts 65535 ticks a second from its first frame, a
// copied stream mostly the frame rate's from the movie's start. Readers that place pictures by
// those times (ours, for AVI: the keyframes, and with B-frames every picture) need one clock
// through the file, so the encoded layer headers take the copied stream's resolution and each
// picture its time on that clock.
// Bytes only (mpeg4_retime.h takes GStreamer's buffers); private to media/.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace media {

/// A stream's clock: ticks a second, and the tick frame 0 shows at.
struct Mpeg4Clock {
    uint32_t resolution = 0;
    int64_t origin = 0;
    int num = 0, den = 1;  ///< frames a second

    /// The tick frame `k` shows at.
    int64_t TickOf(int64_t k) const;
};

/// The clock of a stream whose `headers` (its VOL) give the resolution and whose first
/// picture, in `first_packet`, shows as frame 0 (as readers of AVI take it); the frame rate is
/// left to set. Nothing when either cannot be read.
std::optional<Mpeg4Clock> ClockOf(const std::vector<uint8_t>& headers,
                                  const std::vector<uint8_t>& first_packet);

/// Rewrites the packets of one run of our encoder, in stored order, onto a clock. The run's
/// own clock starts at its first frame, movie frame `first`.
class Mpeg4Retimer {
public:
    Mpeg4Retimer(const Mpeg4Clock& clock, int64_t first) : clock_(clock), first_(first) {}

    /// `packet` with its VOL and VOP on the clock; nothing when its headers cannot be read or
    /// rewritten.
    std::optional<std::vector<uint8_t>> Retime(const std::vector<uint8_t>& packet);

private:
    std::optional<std::vector<uint8_t>> Layer(const uint8_t* unit, size_t size);
    std::optional<std::vector<uint8_t>> Picture(const uint8_t* unit, size_t size);

    Mpeg4Clock clock_;
    int64_t first_;
    uint32_t resolution_ = 0;  // of the run's own VOL
    // Whole seconds of the last two references, in stored order: on the run's own clock, and
    // on the new one (from the first picture on).
    int64_t own_second_ = 0, own_previous_ = 0;
    std::optional<int64_t> second_, previous_;
};

}  // namespace media
