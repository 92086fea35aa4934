// H.264's picture order, read from its parameter sets and slice headers: where each stored
// picture shows, and the encoder settings whose pictures a decoder reorders as deep as the
// stream's. Pure rules on bytes; private to media/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media/mpeg4_times.h"

namespace media::h264 {

/// Unsigned Exp-Golomb code.
uint32_t ReadUe(mpeg4::BitReader& r);

/// The first `want` bytes of a NAL unit's payload with emulation prevention bytes taken out.
std::vector<uint8_t> Unescaped(const uint8_t* data, size_t size, size_t want);

/// What the sequence and picture parameter sets say of picture order.
struct Sequence {
    int profile = 0;
    int level = 0;
    int poc_type = 0;
    int frame_num_bits = 4;
    int poc_lsb_bits = 4;
    bool frames_only = true;  ///< no field pictures
    bool separate_planes = false;
    /// How many pictures a decoder holds back to show them in order (the VUI's
    /// max_num_reorder_frames); -1 when the stream leaves it unsaid.
    int reorder = -1;
    bool bottom_poc = false;  ///< slices give the bottom field's order apart
};

/// The first sequence parameter set in `headers` (a byte stream), with what the picture
/// parameter set there adds; nothing without a sequence parameter set.
std::optional<Sequence> ReadSequence(const std::string& headers);

/// One stored picture, from its first slice header.
struct Picture {
    bool idr = false;
    bool reference = false;  ///< later pictures may be predicted from it
    uint32_t poc_lsb = 0;
};

/// The picture in a byte-stream access unit; nothing when it holds no slice.
std::optional<Picture> ReadPicture(const Sequence& sequence, const uint8_t* data, size_t size);

/// The frame each picture shows as, in stored order, the first showing as frame `first`:
/// pictures show in the order of their picture order counts, counted afresh from each IDR
/// picture. Only for streams whose slices tell the count (type 0).
std::vector<int64_t> ShowingFrames(const Sequence& sequence, const std::vector<Picture>& stored,
                                   int64_t first);

/// x264enc options whose stream a decoder holds back as many pictures as `sequence`'s, with
/// the same profile and level; nothing when x264 cannot reorder that way.
std::optional<std::string> MatchingX264Settings(const Sequence& sequence);

}  // namespace media::h264
