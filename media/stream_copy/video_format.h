// What a stored video format allows a copy into AVI: whether AVI holds it, which encoder makes
// frames its decoder continues from, how its pictures are ordered and where its stream headers
// are. Read from caps and packets only. Private to media/.
#pragma once

#include <gst/gst.h>

#include <string>
#include <vector>

#include "com/types.h"
#include "media/gst_support.h"

namespace media {

struct VideoCopyFormat {
    bool copyable = false;
    std::string reason;  ///< why not, one line
    bool intra_only = false;
    std::string
        encoder;  ///< launch fragment of the matching encoder, for the frames before a keyframe
};

VideoCopyFormat CopyFormatOf(const GstCaps* stored);

/// The stored caps as the AVI multiplexer takes them (Xvid as MPEG-4, H.264 as a byte stream).
GstCaps* AviCapsOf(const GstCaps* stored);

/// True when the packet holds a picture shown before one stored ahead of it (a B-frame).
bool ShowsOutOfOrder(const GstCaps* stored, GstBuffer* packet);

/// Why frames stored out of showing order cannot be copied, given the stream's `headers`;
/// empty when they can (MPEG-4 part 2; H.264 whose pictures tell their order, at a depth the
/// head's encoder can match).
std::string WhyNotInShowingOrder(const GstCaps* stored, const std::string& headers);

/// True when `keyframe` starts a group of pictures that later stored frames may reach back
/// across (H.264's I-picture that is not an IDR picture: an open GOP).
bool StartsOpenGop(const GstCaps* stored, GstBuffer* keyframe);

/// True when the format's B-pictures are never referred to and each reference shows after the
/// B-pictures stored behind it (MPEG-4 part 2): a copy can then follow where its frames show.
bool ShowsBehindReferences(const GstCaps* stored);

/// True when the packet holds more than one MPEG-4 part 2 picture (DivX's and Xvid's packed
/// B-frames: a reference and the B-frame after it in one frame).
bool HoldsSeveralPictures(const GstCaps* stored, GstBuffer* packet);

/// The stream headers a decoder needs before a keyframe (MPEG-4 part 2's VOL, H.264's
/// parameter sets), taken from `keyframe`; empty when the format has
/// none in its pictures or `keyframe` holds none.
std::string StreamHeadersIn(const GstCaps* stored, GstBuffer* keyframe);

/// The stream's headers: those of its first packet, else those the container keeps apart (the
/// caps' codec data).
std::string StreamHeadersOf(const GstCaps* stored, GstBuffer* first_packet);

/// Encoder options that make the re-encoded frames' headers agree with the stream's
/// `headers` where a decoder keeps a setting from one header to the next (MPEG-4 part 2's
/// quarter-pixel motion, which a version 1 header leaves unsaid, and its quantiser type).
std::string MatchingEncoderSettings(const GstCaps* stored, const std::string& headers);

/// Why the re-encoded frames cannot match the stream's `headers` (MPEG-1/2's colour format);
/// empty when they can.
std::string WhyNotMatched(const GstCaps* stored, const std::string& headers);

/// True for MPEG-1/2 video, each of whose copied groups of pictures gets the stream headers.
bool IsMpeg12(const GstCaps* stored);

/// Our encoder's packets made to join the copied stream whose headers are `headers` (MPEG-1/2:
/// its profile and level, no sequence end between them); others are left as they are.
HRESULT JoinEncodedFrames(const GstCaps* stored, const std::string& headers,
                          std::vector<GstRef<GstBuffer>>* packets);

/// A copy of the bytes of a stored packet; empty when it cannot be read.
std::vector<uint8_t> BytesOf(GstBuffer* buffer);

/// True for an MPEG-1/2 packet whose picture starts a group of pictures.
bool StartsGroupOfPictures(const GstCaps* stored, GstBuffer* packet);

/// For MPEG-1/2, how many pictures of the group `keyframe` starts show before it (its temporal
/// reference); 0 for other formats.
uint32_t ShownBefore(const GstCaps* stored, GstBuffer* keyframe);

/// `packet` (floating ownership passed) with its MPEG-1/2 picture's temporal reference less
/// `shift`; as it is for other formats or a shift of 0.
GstBuffer* WithEarlierReference(const GstCaps* stored, GstBuffer* packet, uint32_t shift);

/// `keyframe` with `headers` before it when it lacks its own.
GstBuffer* WithStreamHeaders(const GstCaps* stored, GstBuffer* keyframe,
                             const std::string& headers);

}  // namespace media
