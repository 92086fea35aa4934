// Stored video formats: the copy table, picture order and stream headers, from the bytes.
#include "media/stream_copy/video_format.h"

#include <optional>
#include <string_view>
#include <vector>

#include "media/mpeg4_times.h"
#include "media/start_codes.h"
#include "media/stream_copy/h264_order.h"
#include "media/stream_copy/mpeg12_headers.h"

namespace media {
namespace {

// Frames before the first keyframe are encoded at a constant, fine quantizer, never from a
// bitrate guessed from the container; without B-frames, so they are stored as they show.
constexpr char kMpegVideoQuality[] = " pass=quant quantizer=2 max-bframes=0";
// The element name must stay first: CopyFormatOf cuts each encoder text at its first space to get
// the factory it looks up.
constexpr char kH264Quality[] =
    "x264enc pass=quant quantizer=16 bframes=0 byte-stream=true speed-preset=faster";

constexpr char kOutOfOrder[] = "this movie's frames are stored out of showing order";

// libav's MPEG-1/2 encoders here take every stream's time base as a nanosecond, a frame rate
// they refuse: MPEG-1/2 frames are made with mpeg2enc, framed into pictures by the parser.
constexpr char kMpeg12Encoder[] = "mpeg2enc";
constexpr char kMpeg12Framing[] = " ! mpegvideoparse";

// Groups caps by how their pictures are marked by start codes. Other also takes in formats that
// can be copied, such as the intra-only ones and Microsoft's MPEG-4 variants, so it does not mean
// "not copyable".
enum class Family { Other, Mpeg4, H264, Mpeg12 };

// Gives an empty name for null, empty or ANY caps, which then match no format. Callers compare
// this name before they call IntOf, which reads the first structure without checking that there is
// one.
std::string_view NameOf(const GstCaps* caps) {
    if (!caps || gst_caps_is_empty(caps) || gst_caps_is_any(caps)) return {};
    return gst_structure_get_name(gst_caps_get_structure(caps, 0));
}

// A field that is absent, or not an int, reads as 0.
int IntOf(const GstCaps* caps, const char* field) {
    int value = 0;
    gst_structure_get_int(gst_caps_get_structure(caps, 0), field, &value);
    return value;
}

Family FamilyOf(const GstCaps* caps) {
    const std::string_view name = NameOf(caps);
    // DivX counts as MPEG-4 part 2 only from version 4 on; version 3 falls through to Other, and
    // CopyFormatOf pairs it with the msmpeg4 encoder instead.
    if (name == "video/x-xvid" || (name == "video/x-divx" && IntOf(caps, "divxversion") >= 4) ||
        (name == "video/mpeg" && IntOf(caps, "mpegversion") == 4))
        return Family::Mpeg4;
    if (name == "video/x-h264") return Family::H264;
    if (name == "video/mpeg" && IntOf(caps, "mpegversion") <= 2) return Family::Mpeg12;
    return Family::Other;
}

// `at` is the index of the byte behind a 00 00 01 prefix, so data[at] is the code itself and the
// picture or slice header starts at at + 1.
bool IsBPicture(Family family, const uint8_t* data, size_t size, size_t at) {
    const uint8_t code = data[at];
    // The first two bits behind the code are the coding type: a next byte of 0x80 starts with
    // binary 10, which is 2, a B-picture.
    if (family == Family::Mpeg4 && code == 0xB6) {
        mpeg4::BitReader r(data + at + 1, size - at - 1);
        return r.Read(2) == 2;
    }
    if (family == Family::Mpeg12 && code == 0x00) {
        mpeg4::BitReader r(data + at + 1, size - at - 1);
        r.Read(10);  // temporal_reference
        return r.Read(3) == 3;
    }
    // The low five bits of the byte are the NAL unit type: 0x41 gives 1, a slice of a non-IDR
    // picture, and 0x65 gives 5, a slice of an IDR picture.
    if (family == Family::H264 && ((code & 0x1F) == 1 || (code & 0x1F) == 5)) {
        const std::vector<uint8_t> header = h264::Unescaped(data + at + 1, size - at - 1, 16);
        mpeg4::BitReader r(header.data(), header.size());
        h264::ReadUe(r);  // first_mb_in_slice
        // Slice types 5 to 9 repeat 0 to 4 for pictures whose slices all share one type, so both 1
        // and 6 mean B.
        return h264::ReadUe(r) % 5 == 1;
    }
    return false;
}

// For H.264 this is true of each slice, so one picture can match several times; that is why
// HoldsSeveralPictures counts only for MPEG-4 part 2.
bool IsPicture(Family family, uint8_t code) {
    switch (family) {
        case Family::Mpeg4:
            return code == 0xB6;
        case Family::H264:
            return (code & 0x1F) == 1 || (code & 0x1F) == 5;
        case Family::Mpeg12:
            return code == 0x00;
        default:
            return false;
    }
}

bool IsHeader(Family family, uint8_t code) {
    switch (family) {
        case Family::Mpeg4:
            // Codes below 0x20 are video objects and 0x20 to 0x2F are their layers; 0xB0 starts
            // the visual object sequence and 0xB5 the visual object.
            return code < 0x30 || code == 0xB0 || code == 0xB5;  // VO, VOL, VOS
        case Family::H264:
            return (code & 0x1F) == 7 || (code & 0x1F) == 8;  // SPS, PPS
        case Family::Mpeg12:
            return code == 0xB3 || code == 0xB5;  // sequence header and its extensions
        default:
            return false;
    }
}

/// Where the unit starting after the start code at `at` ends: at the next start code, less the
/// zero bytes that lead into it.
size_t UnitEnd(const uint8_t* data, size_t size, const std::vector<size_t>& codes, size_t i) {
    // The entries of `codes` point behind the three-byte prefix, hence the 3: with the next entry
    // at 20, its prefix fills 17 to 19 and this unit ends at 17 at the latest. The last unit runs
    // to the end of the data and keeps any zeros there.
    size_t end = i + 1 < codes.size() ? codes[i + 1] - 3 : size;
    while (end > codes[i] && data[end - 1] == 0 && i + 1 < codes.size()) --end;
    return end;
}

/// Skips a quantiser matrix of a VOL header: up to 64 values, a zero ending it early.
void SkipMatrix(mpeg4::BitReader& r) {
    for (int i = 0; i < 64 && r.Read(8) != 0 && !r.overrun; ++i) {
    }
}

/// What an MPEG-4 part 2 video object layer header says of its coding tools.
struct Mpeg4Layer {
    bool mpeg_quant = false;
    // Stays false for a version 1 header, which has no bit for it.
    bool quarter_sample = false;
};

// Walks the header bit by bit, so each field ahead of the wanted ones must be read at its exact
// width even when its value is dropped. Gives nothing when there is no layer header, when the
// layer uses a shape or sprite not handled here, or when the data ends too soon.
std::optional<Mpeg4Layer> ReadLayer(const uint8_t* data, size_t size) {
    const std::optional<size_t> at = mpeg4::After(data, size, 0x20);
    if (!at) return std::nullopt;
    mpeg4::BitReader r(data + *at, size - *at);
    const std::optional<mpeg4::LayerStart> start = mpeg4::ReadLayerToResolution(r);
    if (!start || start->shape != 0) return std::nullopt;  // only rectangular pictures
    const uint32_t verid = start->verid;
    const uint32_t resolution = r.Read(16);
    if (resolution == 0) return std::nullopt;
    r.Read(1);
    // The width of the fixed time increment depends on the resolution read above, so a wrong
    // resolution would shift every field after it.
    if (r.Read(1)) r.Read(mpeg4::IncrementBits(resolution));  // fixed_vop_rate
    r.Read(1 + 13 + 1 + 13 + 1);                              // width and height in markers
    r.Read(1 + 1);                                            // interlaced, obmc_disable
    // The field is one bit in version 1 and two bits later, so global motion compensation, value
    // 2, can only be met in later versions.
    const uint32_t sprite = r.Read(verid == 1 ? 1 : 2);
    if (sprite == 1) return std::nullopt;  // static sprites
    if (sprite == 2) r.Read(6 + 2 + 1);    // global motion compensation
    if (r.Read(1)) r.Read(4 + 4);          // not_8_bit
    Mpeg4Layer layer;
    layer.mpeg_quant = r.Read(1);
    if (layer.mpeg_quant) {
        // Each matrix has its own flag bit, first the intra one, then the non-intra one.
        if (r.Read(1)) SkipMatrix(r);
        if (r.Read(1)) SkipMatrix(r);
    }
    if (verid != 1) layer.quarter_sample = r.Read(1);
    // Overrun is tested once, after the last field, so a truncated header is refused rather than
    // half believed.
    if (r.overrun) return std::nullopt;
    return layer;
}

}  // namespace

// The text differs by family. MPEG-4 part 2 gives options with a leading space, such as "
// mpeg-quant=1 flags=qpel" when the layer uses both; MPEG-1/2 gives its settings followed by the
// parser element. An empty result can mean that nothing needs setting or that the headers could
// not be read or matched, so callers cannot tell these apart here; WhyNotMatched gives the reason
// for MPEG-1/2.
std::string MatchingEncoderSettings(const GstCaps* stored, const std::string& headers) {
    if (FamilyOf(stored) == Family::H264) {
        const auto sequence = h264::ReadSequence(headers);
        const auto settings = sequence ? h264::MatchingX264Settings(*sequence) : std::nullopt;
        return settings.value_or("");
    }
    if (FamilyOf(stored) == Family::Mpeg12) {
        std::string why;
        const auto sequence = mpeg12::ReadSequence(headers);
        const auto settings =
            sequence ? mpeg12::MatchingMpeg2encSettings(*sequence, &why) : std::nullopt;
        return settings ? *settings + kMpeg12Framing : "";
    }
    if (FamilyOf(stored) != Family::Mpeg4) return "";
    const auto layer = ReadLayer(reinterpret_cast<const uint8_t*>(headers.data()), headers.size());
    if (!layer) return "";
    return std::string(layer->mpeg_quant ? " mpeg-quant=1" : "") +
           (layer->quarter_sample ? " flags=qpel" : "");
}

// Decides in three steps: intra-only formats are accepted at once without an encoder, since any of
// their frames can start a copy; other formats are paired with an encoder; then that encoder must
// be installed. An `encoder` still empty after the switch means the format is refused.
VideoCopyFormat CopyFormatOf(const GstCaps* stored) {
    const std::string_view name = NameOf(stored);
    for (const char* intra :
         {"video/x-raw", "image/jpeg", "video/x-huffyuv", "video/x-dv", "image/png"})
        if (name == intra) return {true, "", true, ""};
    std::string encoder;
    switch (FamilyOf(stored)) {
        case Family::Mpeg4:
            encoder = std::string("avenc_mpeg4") + kMpegVideoQuality;
            break;
        case Family::H264:
            encoder = kH264Quality;
            break;
        case Family::Mpeg12:
            encoder = kMpeg12Encoder;
            break;
        case Family::Other:
            if ((name == "video/x-msmpeg" && IntOf(stored, "msmpegversion") == 43) ||
                (name == "video/x-divx" && IntOf(stored, "divxversion") == 3))
                encoder = std::string("avenc_msmpeg4") + kMpegVideoQuality;
            else if (name == "video/x-msmpeg" && IntOf(stored, "msmpegversion") == 42)
                encoder = std::string("avenc_msmpeg4v2") + kMpegVideoQuality;
    }
    if (encoder.empty()) {
        // Only picks the message: these formats fit in AVI but have no encoder paired with them
        // above, while the rest are reported as not storable.
        const bool avi = name == "video/x-msmpeg" || name == "video/x-wmv" ||
                         name == "video/x-h263" || name == "video/x-divx";
        return {false,
                avi ? "there is no encoder here for this movie's video"
                    : "this movie's video cannot be stored in AVI",
                false, ""};
    }
    // "avenc_mpeg4 pass=quant ..." gives "avenc_mpeg4". "mpeg2enc" has no space, so find returns
    // npos and substr keeps the whole text.
    const std::string factory = encoder.substr(0, encoder.find(' '));
    GstElementFactory* found = gst_element_factory_find(factory.c_str());
    if (!found)
        return {false, "the encoder this movie's video needs (" + factory + ") is not installed",
                false, ""};
    // The lookup returned a reference of our own; only the factory's presence matters.
    gst_object_unref(found);
    return {true, "", false, encoder};
}

// Works on a copy, so `stored` keeps its fields and the caller owns the result. The caps must hold
// at least one structure.
GstCaps* AviCapsOf(const GstCaps* stored) {
    GstCaps* caps = gst_caps_copy(stored);
    GstStructure* s = gst_caps_get_structure(caps, 0);
    const std::string_view name = gst_structure_get_name(s);
    if (name == "video/x-xvid") {
        gst_structure_set_name(s, "video/mpeg");
        gst_structure_set(s, "mpegversion", G_TYPE_INT, 4, "systemstream", G_TYPE_BOOLEAN, FALSE,
                          nullptr);
    } else if (name == "video/x-h264") {
        // A byte stream carries its parameter sets in the packets, so the codec data is dropped
        // here. StreamHeadersOf still needs that field, and must therefore be given the stored
        // caps, not these.
        gst_structure_remove_fields(s, "codec_data", "variant", nullptr);
        gst_structure_set(s, "stream-format", G_TYPE_STRING, "byte-stream", "alignment",
                          G_TYPE_STRING, "au", nullptr);
    }
    return caps;
}

// False also covers formats without a rule here and packets that cannot be mapped.
bool ShowsOutOfOrder(const GstCaps* stored, GstBuffer* packet) {
    const Family family = FamilyOf(stored);
    if (family == Family::Other) return false;
    GstMapInfo map;
    if (!gst_buffer_map(packet, &map, GST_MAP_READ)) return false;
    bool b = false;
    for (const size_t at : StartCodes(map.data, map.size))
        b = b || IsBPicture(family, map.data, map.size, at);
    gst_buffer_unmap(packet, &map);
    return b;
}

// Meant for a stream already known to hold B-frames. H.264 passes only with picture order count
// type 0, frames without fields, a reorder depth of at least 1, and settings x264 can match; a
// sequence header that cannot be read is refused too.
std::string WhyNotInShowingOrder(const GstCaps* stored, const std::string& headers) {
    if (FamilyOf(stored) == Family::Mpeg4 || FamilyOf(stored) == Family::Mpeg12) return "";
    if (FamilyOf(stored) != Family::H264) return kOutOfOrder;
    const auto sequence = h264::ReadSequence(headers);
    if (!sequence || sequence->poc_type != 0 || !sequence->frames_only) return kOutOfOrder;
    if (sequence->reorder < 1 || !h264::MatchingX264Settings(*sequence))
        return "the encoder here cannot hold back frames as this movie's H.264 video does";
    return "";
}

// One IDR slice (type 5) anywhere in the packet is enough to make the start closed. A packet that
// cannot be mapped gives false.
bool StartsOpenGop(const GstCaps* stored, GstBuffer* keyframe) {
    if (FamilyOf(stored) != Family::H264) return false;
    GstMapInfo map;
    if (!gst_buffer_map(keyframe, &map, GST_MAP_READ)) return false;
    bool idr = false;
    for (const size_t at : StartCodes(map.data, map.size)) idr = idr || (map.data[at] & 0x1F) == 5;
    gst_buffer_unmap(keyframe, &map);
    return !idr;
}

bool ShowsBehindReferences(const GstCaps* stored) { return FamilyOf(stored) == Family::Mpeg4; }

bool HoldsSeveralPictures(const GstCaps* stored, GstBuffer* packet) {
    const Family family = FamilyOf(stored);
    GstMapInfo map;
    // The family is tested before mapping, so a return here never leaves the packet mapped.
    if (family != Family::Mpeg4 || !gst_buffer_map(packet, &map, GST_MAP_READ)) return false;
    int pictures = 0;
    for (const size_t at : StartCodes(map.data, map.size))
        pictures += IsPicture(family, map.data[at]);
    gst_buffer_unmap(packet, &map);
    return pictures > 1;
}

// Collects the header units up to the first picture, skipping others such as user data or group
// headers, and puts a three-byte start code before each whatever the length of the stored one.
std::string StreamHeadersIn(const GstCaps* stored, GstBuffer* keyframe) {
    const Family family = FamilyOf(stored);
    std::string headers;
    GstMapInfo map;
    if (family == Family::Other || !gst_buffer_map(keyframe, &map, GST_MAP_READ)) return headers;
    const std::vector<size_t> codes = StartCodes(map.data, map.size);
    // The headers before the first picture.
    for (size_t i = 0; i < codes.size() && !IsPicture(family, map.data[codes[i]]); ++i) {
        if (!IsHeader(family, map.data[codes[i]])) continue;
        // The length must be given, as the text begins with zero bytes and would otherwise count
        // as empty.
        headers.append("\0\0\1", 3);
        const size_t end = UnitEnd(map.data, map.size, codes, i);
        headers.append(reinterpret_cast<const char*>(map.data + codes[i]), end - codes[i]);
    }
    gst_buffer_unmap(keyframe, &map);
    return headers;
}

std::string StreamHeadersOf(const GstCaps* stored, GstBuffer* first_packet) {
    std::string headers = StreamHeadersIn(stored, first_packet);
    const GValue* codec_data =
        gst_structure_get_value(gst_caps_get_structure(stored, 0), "codec_data");
    // The codec data goes through the same scan as a packet, so it yields headers only where they
    // stand behind start codes.
    if (headers.empty() && codec_data && GST_VALUE_HOLDS_BUFFER(codec_data))
        headers = StreamHeadersIn(stored, gst_value_get_buffer(codec_data));
    return headers;
}

// Takes over the caller's reference to `keyframe`: it is either handed back unchanged or consumed
// by the append, so only the returned buffer may be used afterwards.
GstBuffer* WithStreamHeaders(const GstCaps* stored, GstBuffer* keyframe,
                             const std::string& headers) {
    if (headers.empty() || !StreamHeadersIn(stored, keyframe).empty()) return keyframe;
    GstBuffer* front = gst_buffer_new_memdup(headers.data(), headers.size());
    // The joined buffer keeps the metadata of its front part, so the keyframe's timestamps and
    // flags must be copied there before the append.
    gst_buffer_copy_into(front, keyframe, GST_BUFFER_COPY_METADATA, 0, 0);
    return gst_buffer_append(front, keyframe);
}

}  // namespace media

namespace media {

// Only MPEG-1/2 is judged here; an empty answer for another format means it was not checked.
std::string WhyNotMatched(const GstCaps* stored, const std::string& headers) {
    if (FamilyOf(stored) != Family::Mpeg12) return "";
    const auto sequence = mpeg12::ReadSequence(headers);
    if (!sequence) return "this movie's MPEG video has no sequence header";
    std::string why;
    return mpeg12::MatchingMpeg2encSettings(*sequence, &why) ? "" : why;
}

bool IsMpeg12(const GstCaps* stored) { return FamilyOf(stored) == Family::Mpeg12; }

// Replaces the packets in place, one by one. On E_FAIL in the middle, those already handled stay
// replaced, so the list should not be used after a failure.
HRESULT JoinEncodedFrames(const GstCaps* stored, const std::string& headers,
                          std::vector<GstRef<GstBuffer>>* packets) {
    if (FamilyOf(stored) != Family::Mpeg12) return S_OK;
    const auto sequence = mpeg12::ReadSequence(headers);
    if (!sequence) return E_FAIL;
    for (GstRef<GstBuffer>& packet : *packets) {
        GstMapInfo map;
        if (!gst_buffer_map(packet.Get(), &map, GST_MAP_READ)) return E_FAIL;
        const std::vector<uint8_t> joined =
            mpeg12::Joined(std::vector<uint8_t>(map.data, map.data + map.size), *sequence);
        gst_buffer_unmap(packet.Get(), &map);
        GstBuffer* out = gst_buffer_new_memdup(joined.data(), joined.size());
        // Timestamps and flags come from the old packet, so this must run before `packet` is
        // pointed at the new buffer.
        gst_buffer_copy_into(out, packet.Get(), GST_BUFFER_COPY_METADATA, 0, 0);
        packet = GstRef<GstBuffer>::Adopt(out);
    }
    return S_OK;
}

// The bytes are copied out before unmapping, so they outlive the buffer. A buffer of no bytes
// gives the same empty result as one that cannot be read.
std::vector<uint8_t> BytesOf(GstBuffer* buffer) {
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return {};
    std::vector<uint8_t> bytes(map.data, map.data + map.size);
    gst_buffer_unmap(buffer, &map);
    return bytes;
}

bool StartsGroupOfPictures(const GstCaps* stored, GstBuffer* packet) {
    if (FamilyOf(stored) != Family::Mpeg12) return false;
    const std::vector<uint8_t> bytes = BytesOf(packet);
    const auto picture = mpeg12::ReadPicture(bytes.data(), bytes.size());
    return picture && picture->starts_group;
}

// For pictures stored as I, B, B and shown as B, B, I, the I-picture has temporal reference 2: two
// pictures show before it. A keyframe whose picture header cannot be read also gives 0.
uint32_t ShownBefore(const GstCaps* stored, GstBuffer* keyframe) {
    if (FamilyOf(stored) != Family::Mpeg12) return 0;
    const std::vector<uint8_t> bytes = BytesOf(keyframe);
    const auto picture = mpeg12::ReadPicture(bytes.data(), bytes.size());
    return picture ? picture->temporal_reference : 0;
}

// The caller gives up `packet` and must go on with the returned buffer: the same one when nothing
// changes, otherwise a new one, with the old released once its metadata has been copied.
GstBuffer* WithEarlierReference(const GstCaps* stored, GstBuffer* packet, uint32_t shift) {
    if (FamilyOf(stored) != Family::Mpeg12 || shift == 0) return packet;
    const std::vector<uint8_t> bytes = mpeg12::WithEarlierReference(BytesOf(packet), shift);
    GstBuffer* out = gst_buffer_new_memdup(bytes.data(), bytes.size());
    gst_buffer_copy_into(out, packet, GST_BUFFER_COPY_METADATA, 0, 0);
    gst_buffer_unref(packet);
    return out;
}

}  // namespace media
