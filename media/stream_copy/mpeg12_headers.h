// MPEG-1/2 video's sequence and picture headers, as far as a copy needs them: the settings the
// re-encoded frames must share with the copied ones, the place each stored picture shows in,
// and the small mends our encoder's frames get before they join a copied stream. Pure rules on
// bytes; private to media/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace media::mpeg12 {

/// What a sequence header (and, for MPEG-2, its extension) says.
struct Sequence {
    bool mpeg2 = false;  ///< a sequence extension follows the header
    int width = 0, height = 0;
    int aspect = 0;     ///< aspect_ratio_information
    int rate_code = 0;  ///< frame_rate_code
    int profile_level = 0;
    bool progressive = true;  ///< progressive_sequence; MPEG-1 is always progressive
    int chroma = 1;           ///< 1: 4:2:0, 2: 4:2:2, 3: 4:4:4
};

/// The first sequence header in `headers` (start codes and all); nothing without one.
std::optional<Sequence> ReadSequence(const std::string& headers);

/// Options for mpeg2enc whose frames a decoder continues from into the stream of `sequence`;
/// nothing, with `why`, when mpeg2enc cannot make such frames.
std::optional<std::string> MatchingMpeg2encSettings(const Sequence& sequence, std::string* why);

/// One stored picture, from its picture header.
struct Picture {
    bool starts_group = false;  ///< a group-of-pictures header comes before it
    bool b_picture = false;
    uint32_t temporal_reference = 0;
    bool intra = false;  ///< an I-picture
};

/// The picture in a packet; nothing when it holds no picture header.
std::optional<Picture> ReadPicture(const uint8_t* data, size_t size);

/// The frame each stored picture shows as: the stored place of the picture that starts its
/// group, plus its temporal reference, shifted so that the pictures whose showing frame the
/// container tells (`told`, -1 where it does not) show there. Nothing when the first picture
/// does not start a group.
std::optional<std::vector<int64_t>> ShowingFrames(const std::vector<int64_t>& places,
                                                  const std::vector<Picture>& pictures,
                                                  const std::vector<int64_t>& told);

/// Our encoder's packet made to join the copied stream of `sequence`: its sequence extension
/// given the stream's profile and level, any sequence end code taken out.
std::vector<uint8_t> Joined(std::vector<uint8_t> packet, const Sequence& sequence);

/// `packet` with its picture's temporal reference less `shift`: the first copied group of
/// pictures, whose leading B-frames (shown before its keyframe) are left out, counted from 0.
std::vector<uint8_t> WithEarlierReference(std::vector<uint8_t> packet, uint32_t shift);

}  // namespace media::mpeg12
