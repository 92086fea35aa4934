// MPEG-1/2 video's sequence and picture headers, read and mended as a copy needs them.
#include "media/stream_copy/mpeg12_headers.h"

#include "media/mpeg4_times.h"
#include "media/start_codes.h"

namespace media::mpeg12 {
namespace {

// StartCodes gives the offset of these code bytes, not of the 00 00 01 before them, so a unit's
// fields begin one byte further on.
constexpr uint8_t kPicture = 0x00, kSequence = 0xB3, kExtension = 0xB5, kSequenceEnd = 0xB7,
                  kGroup = 0xB8;
constexpr uint32_t kSequenceExtension = 1;

// mpeg2enc's formats: generic MPEG-1 and generic MPEG-2. A fine fixed quantiser, no B-frames
// (stored as they show), a sequence header for each group; the bit rate and buffer only bound
// the rate control, which must never give up (the encoder ends the process when it does).
constexpr char kMpeg1[] = " format=0";
constexpr char kMpeg2[] = " format=3";
constexpr char kQuality[] =
    " quantisation=2 bitrate=8000 bufsize=4000 constraints=false b-per-refframe=0"
    " sequence-header-every-gop=true";

// The reader must already stand past the extension's 4-bit id; the fields are read in the order
// they are stored.
void ReadExtension(mpeg4::BitReader& r, Sequence& s) {
    s.mpeg2 = true;
    s.profile_level = int(r.Read(8));
    s.progressive = r.Read(1);
    s.chroma = int(r.Read(2));
}

}  // namespace

std::optional<Sequence> ReadSequence(const std::string& headers) {
    const auto* data = reinterpret_cast<const uint8_t*>(headers.data());
    const size_t size = headers.size();
    std::optional<Sequence> s;
    for (const size_t at : StartCodes(data, size)) {
        mpeg4::BitReader r(data + at + 1, size - at - 1);
        if (data[at] == kSequence && !s) {
            s.emplace();
            s->width = int(r.Read(12));
            s->height = int(r.Read(12));
            s->aspect = int(r.Read(4));
            s->rate_code = int(r.Read(4));
            if (r.overrun) return std::nullopt;
        } else if (data[at] == kExtension && s && !s->mpeg2) {
            // An extension with another id leaves `mpeg2` false, so a later one can still be taken
            // as the sequence extension.
            if (r.Read(4) == kSequenceExtension) ReadExtension(r, *s);
        } else if (data[at] == kPicture || (data[at] == kSequence && s)) {
            // Extensions after a picture or a second sequence header do not describe the first
            // header, so the search ends there.
            break;
        }
    }
    return s;
}

std::optional<std::string> MatchingMpeg2encSettings(const Sequence& sequence, std::string* why) {
    // MPEG-1 headers carry no chroma field and keep the default of 1, so they pass here.
    if (sequence.chroma != 1) {
        *why = "the encoder here makes MPEG-2 video in 4:2:0 colour only";
        return std::nullopt;
    }
    // The aspect code is not passed on for MPEG-1, whose codes mean pixel shapes rather than
    // display ratios.
    if (!sequence.mpeg2) return std::string(kMpeg1) + kQuality + " interlace-mode=0";
    std::string settings = std::string(kMpeg2) + kQuality;
    settings += sequence.progressive ? " interlace-mode=0" : " interlace-mode=1";
    // mpeg2enc's display aspect ratios are MPEG-2's codes 1 to 4.
    if (sequence.aspect >= 1 && sequence.aspect <= 4)
        settings += " aspect=" + std::to_string(sequence.aspect);
    return settings;
}

std::optional<Picture> ReadPicture(const uint8_t* data, size_t size) {
    Picture picture;
    for (const size_t at : StartCodes(data, size)) {
        // The group header is stored ahead of its picture, so it is noted before the picture
        // header ends the search.
        if (data[at] == kGroup) picture.starts_group = true;
        if (data[at] != kPicture) continue;
        mpeg4::BitReader r(data + at + 1, size - at - 1);
        picture.temporal_reference = r.Read(10);
        const uint32_t type = r.Read(3);
        picture.b_picture = type == 3;
        picture.intra = type == 1;
        if (r.overrun) return std::nullopt;
        return picture;
    }
    return std::nullopt;
}

// `places` and `told` need an entry for each picture. With a group at place 0 and temporal
// references 2, 0, 1, the pictures show as 2, 0, 1; if the second is told to be frame 1, the shift
// is 1 and they become 3, 1, 2.
std::optional<std::vector<int64_t>> ShowingFrames(const std::vector<int64_t>& places,
                                                  const std::vector<Picture>& pictures,
                                                  const std::vector<int64_t>& told) {
    if (pictures.empty()) return std::vector<int64_t>{};
    if (!pictures[0].starts_group) return std::nullopt;
    std::vector<int64_t> shows(pictures.size());
    int64_t group = 0;
    std::optional<int64_t> shift;
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].starts_group) group = places[i];
        shows[i] = group + int64_t(pictures[i].temporal_reference);
        // The first told picture alone sets the shift, and it moves pictures stored before it too.
        if (!shift && told[i] >= 0) shift = told[i] - shows[i];
    }
    for (int64_t& show : shows) show += shift.value_or(0);
    return shows;
}

std::vector<uint8_t> Joined(std::vector<uint8_t> packet, const Sequence& sequence) {
    const std::vector<size_t> codes = StartCodes(packet.data(), packet.size());
    // Going from the last code to the first keeps the remaining offsets valid when bytes are
    // erased.
    for (auto at = codes.rbegin(); at != codes.rend(); ++at) {
        uint8_t* unit = packet.data() + *at;
        if (*unit == kSequenceEnd) {
            // Takes out four bytes, the three of the prefix and the code itself.
            packet.erase(packet.begin() + ptrdiff_t(*at - 3), packet.begin() + ptrdiff_t(*at + 1));
        } else if (*unit == kExtension && *at + 2 < packet.size() &&
                   unit[1] >> 4 == kSequenceExtension && sequence.mpeg2) {
            // The extension's first two bytes: id (4 bits), profile and level (8), ...
            unit[1] = uint8_t((unit[1] & 0xF0) | (sequence.profile_level >> 4));
            // Profile and level straddle two bytes: 0x48 puts 4 in the low half of the first and 8
            // in the high half of the second.
            unit[2] = uint8_t((unit[2] & 0x0F) | (sequence.profile_level & 0x0F) << 4);
        }
    }
    return packet;
}

std::vector<uint8_t> WithEarlierReference(std::vector<uint8_t> packet, uint32_t shift) {
    for (const size_t at : StartCodes(packet.data(), packet.size())) {
        if (packet[at] != kPicture || at + 2 >= packet.size()) continue;
        const uint32_t reference = (uint32_t(packet[at + 1]) << 2 | packet[at + 2] >> 6);
        // Temporal references wrap at 1024, and adding 1024 first keeps the unsigned difference
        // from going below zero: 5 less 2 gives 3, 1 less 3 gives 1022.
        const uint32_t shifted = (reference + 1024 - shift % 1024) % 1024;
        packet[at + 1] = uint8_t(shifted >> 2);
        // The low six bits belong to the picture type and the field after it, so they stay as they
        // are.
        packet[at + 2] = uint8_t((packet[at + 2] & 0x3F) | (shifted & 3) << 6);
        break;
    }
    return packet;
}

}  // namespace media::mpeg12
