// Where stored pictures show when frames are stored out of showing order, read from the
// pictures themselves: H.264's from their order counts, MPEG-4 part 2's from which are
// B-pictures (each shown before the reference stored ahead of it), MPEG-1/2's from their
// temporal references. Private to media/.
#pragma once

#include <gst/gst.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media/stream_copy/h264_order.h"
#include "media/stream_copy/mpeg12_headers.h"

namespace media {

class StoredOrder {
public:
    /// For the stream of `caps` whose stream headers are `headers`; other formats are never
    /// readable.
    StoredOrder(const GstCaps* caps, const std::string& headers);

    /// Adds the next packet in stored order, `place` being the frame of its stored time and
    /// `told` that of the showing time the container tells apart from it (-1 where it does
    /// not); given up on at the first picture that cannot be read.
    void Add(const GstCaps* caps, GstBuffer* packet, int64_t place, bool keyframe,
             int64_t told = -1);
    bool readable() const { return readable_; }
    size_t size() const { return keyframes_.size(); }

    /// The frame each packet added shows as; H.264's counted on from `first`, the frame its
    /// first packet shows as (MPEG-4 part 2's and MPEG-1/2's stored places tell where they
    /// show).
    std::vector<int64_t> Shows(int64_t first) const;
    /// True when a copy can start at added packet `i` (an IDR picture of H.264, an I-picture
    /// starting a group of MPEG-1/2).
    bool StartsCopy(size_t i) const;
    /// The added packet before which every copy of them ends.
    size_t CopyLimit(const std::vector<int64_t>& shows) const;
    /// True when an added MPEG-1/2 packet's showing frame was told apart from its stored
    /// place: only then do the places of a stream whose decoding runs ahead come right.
    bool Told() const;

private:
    void AddMpeg12(GstBuffer* packet, int64_t place, int64_t told);

    bool readable_ = false;
    std::optional<h264::Sequence> sequence_;  // H.264
    std::vector<h264::Picture> pictures_;     // H.264
    std::vector<int64_t> places_;             // MPEG-4 part 2, MPEG-1/2
    std::vector<bool> b_pictures_;            // MPEG-4 part 2
    bool mpeg12_ = false;
    std::vector<mpeg12::Picture> mpeg12_pictures_;
    std::vector<int64_t> told_;  // MPEG-1/2
    std::vector<bool> keyframes_;
};

}  // namespace media
