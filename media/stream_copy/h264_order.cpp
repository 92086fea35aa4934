// H.264 parameter sets and slice headers, as far as picture order needs them.
#include "media/stream_copy/h264_order.h"

#include <algorithm>
#include <tuple>

#include "media/start_codes.h"

namespace media::h264 {
namespace {

// Parameter sets are short; a slice header's fields come in its first bytes.
constexpr size_t kSetBytes = 1024;
constexpr size_t kSliceHeaderBytes = 32;

enum NalType { kSlice = 1, kIdr = 5, kSps = 7, kPps = 8 };

// Signed values alternate in sign as the code grows: 0, 1, 2, 3, 4 stand for 0, 1, -1, 2, -2.
int32_t ReadSe(mpeg4::BitReader& r) {
    const uint32_t code = ReadUe(r);
    return code % 2 ? int32_t((code + 1) / 2) : -int32_t(code / 2);
}

/// The payload of each NAL unit of `type` in a byte stream (after its header byte).
std::vector<std::vector<uint8_t>> Units(const uint8_t* data, size_t size, int type, size_t want) {
    std::vector<std::vector<uint8_t>> units;
    // A payload is not cut at the next start code: it holds up to `want` bytes and may run into
    // the following unit. The parsers stop by the syntax, not by the payload's end.
    for (const size_t at : StartCodes(data, size))
        if ((data[at] & 0x1F) == type)
            units.push_back(Unescaped(data + at + 1, size - at - 1, want));
    return units;
}

// Walks the lists only to leave the reader at the field after them. The first six have 16 entries
// and the others 64, but a delta that brings `next` to 0 ends a list early, as -8 does at the
// start.
void SkipScalingLists(mpeg4::BitReader& r, int lists) {
    for (int i = 0; i < lists; ++i) {
        if (!r.Read(1)) continue;
        const int size = i < 6 ? 16 : 64;
        for (int j = 0, last = 8, next = 8; j < size && next != 0 && !r.overrun; ++j) {
            next = (last + ReadSe(r) + 256) % 256;
            if (next != 0) last = next;
        }
    }
}

void SkipHrd(mpeg4::BitReader& r) {
    // The count is written less one. The loop stops at 32 entries, so a corrupt count cannot keep
    // it running.
    const uint32_t count = ReadUe(r) + 1;
    r.Read(4 + 4);
    for (uint32_t i = 0; i < count && i < 32; ++i) ReadUe(r), ReadUe(r), r.Read(1);
    r.Read(5 + 5 + 5 + 5);
}

/// The VUI up to max_num_reorder_frames; -1 without it.
int ReadReorder(mpeg4::BitReader& r) {
    // The value 255 means that the ratio follows as two explicit 16-bit numbers.
    if (r.Read(1) && r.Read(8) == 255) r.Read(16 + 16);  // aspect ratio
    if (r.Read(1)) r.Read(1);                            // overscan
    if (r.Read(1)) {                                     // video signal type
        r.Read(3 + 1);
        if (r.Read(1)) r.Read(8 + 8 + 8);
    }
    if (r.Read(1)) ReadUe(r), ReadUe(r);               // chroma location
    if (r.Read(1)) r.Read(32), r.Read(32), r.Read(1);  // timing
    const bool nal_hrd = r.Read(1);
    if (nal_hrd) SkipHrd(r);
    const bool vcl_hrd = r.Read(1);
    if (vcl_hrd) SkipHrd(r);
    if (nal_hrd || vcl_hrd) r.Read(1);  // low delay
    r.Read(1);                          // picture structure
    if (!r.Read(1)) return -1;          // bitstream restriction
    r.Read(1);
    for (int i = 0; i < 4; ++i) ReadUe(r);  // sizes and motion vector lengths
    return int(ReadUe(r));
}

// Fields have to be read strictly in order, since the length of each variable-length code decides
// where the next field starts. Those of no use here are still read, then discarded.
std::optional<Sequence> ParseSps(const std::vector<uint8_t>& sps) {
    mpeg4::BitReader r(sps.data(), sps.size());
    Sequence s;
    s.profile = int(r.Read(8));
    r.Read(8);
    s.level = int(r.Read(8));
    ReadUe(r);
    // Only these profiles carry the chroma format, bit depths and scaling lists at this point; for
    // the others the frame number length comes next.
    for (const int high : {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135}) {
        if (s.profile != high) continue;
        const uint32_t chroma = ReadUe(r);
        if (chroma == 3) s.separate_planes = r.Read(1);
        ReadUe(r), ReadUe(r), r.Read(1);  // bit depths, transform bypass
        if (r.Read(1)) SkipScalingLists(r, chroma == 3 ? 12 : 8);
    }
    // Both lengths are 4 to 16 bits, written less 4.
    const auto bits = [&r] { return int(std::min(ReadUe(r), 13u)) + 4; };
    s.frame_num_bits = bits();
    s.poc_type = int(ReadUe(r));
    if (s.poc_type == 0) {
        s.poc_lsb_bits = bits();
    } else if (s.poc_type == 1) {
        r.Read(1), ReadSe(r), ReadSe(r);
        for (uint32_t i = 0, n = ReadUe(r); i < n && i < 256; ++i) ReadSe(r);
    }
    ReadUe(r), r.Read(1), ReadUe(r), ReadUe(r);  // references, gaps, size
    s.frames_only = r.Read(1);
    if (!s.frames_only) r.Read(1);
    r.Read(1);
    if (r.Read(1)) ReadUe(r), ReadUe(r), ReadUe(r), ReadUe(r);  // cropping
    if (r.Read(1)) s.reorder = ReadReorder(r);
    // bits() turns every length code above 12 into 17, so these limits reject it along with sets
    // that end too soon.
    if (r.overrun || s.frame_num_bits > 16 || s.poc_lsb_bits > 16) return std::nullopt;
    return s;
}

}  // namespace

uint32_t ReadUe(mpeg4::BitReader& r) {
    // The loop also consumes the 1 bit that ends the zeros. Bits 00101 have two zeros, giving 3
    // plus the next two bits (01), so 4. The limit of 31 keeps the shift within 32 bits.
    int zeros = 0;
    while (zeros < 31 && r.Read(1) == 0 && !r.overrun) ++zeros;
    return (1u << zeros) - 1 + r.Read(zeros);
}

std::vector<uint8_t> Unescaped(const uint8_t* data, size_t size, size_t want) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < size && out.size() < want; ++i) {
        // An encoder puts a 03 after two zero bytes so that no start code appears inside a unit.
        // Stored 00 00 03 01 therefore reads as 00 00 01. The test looks at the input bytes, not
        // at what was kept.
        if (i >= 2 && data[i] == 3 && data[i - 1] == 0 && data[i - 2] == 0) continue;
        out.push_back(data[i]);
    }
    return out;
}

// Reads the first sequence set and the first picture set only; later ones are ignored. Without a
// picture set the sequence is still returned, with bottom_poc at its default.
std::optional<Sequence> ReadSequence(const std::string& headers) {
    const auto* data = reinterpret_cast<const uint8_t*>(headers.data());
    const auto sps = Units(data, headers.size(), kSps, kSetBytes);
    if (sps.empty()) return std::nullopt;
    std::optional<Sequence> s = ParseSps(sps[0]);
    const auto pps = Units(data, headers.size(), kPps, kSetBytes);
    if (s && !pps.empty()) {
        mpeg4::BitReader r(pps[0].data(), pps[0].size());
        ReadUe(r), ReadUe(r), r.Read(1);  // ids, entropy coding
        s->bottom_poc = r.Read(1);
    }
    return s;
}

std::optional<Picture> ReadPicture(const Sequence& sequence, const uint8_t* data, size_t size) {
    for (size_t i = 0; i + 3 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        // Moves to the unit's header byte, which the loop condition has shown to be inside the
        // data. Units other than slices, such as parameter sets ahead of the picture, are passed
        // over.
        i += 3;
        const int type = data[i] & 0x1F;
        if (type != kSlice && type != kIdr) continue;
        Picture p;
        p.idr = type == kIdr;
        p.reference = (data[i] >> 5) != 0;
        const std::vector<uint8_t> header =
            Unescaped(data + i + 1, size - i - 1, kSliceHeaderBytes);
        mpeg4::BitReader r(header.data(), header.size());
        ReadUe(r), ReadUe(r), ReadUe(r);  // first macroblock, slice type, picture parameters
        if (sequence.separate_planes) r.Read(2);
        r.Read(sequence.frame_num_bits);
        // The field flag is present only when the sequence allows fields. Pictures are counted as
        // whole frames here, so a field gives no answer.
        if (!sequence.frames_only && r.Read(1)) return std::nullopt;  // a field picture
        // An IDR slice has one more identifier before the picture order count; leaving it unread
        // would shift the count.
        if (p.idr) ReadUe(r);
        if (sequence.poc_type == 0) p.poc_lsb = r.Read(sequence.poc_lsb_bits);
        if (r.overrun) return std::nullopt;
        return p;
    }
    return std::nullopt;
}

std::vector<int64_t> ShowingFrames(const Sequence& sequence, const std::vector<Picture>& stored,
                                   int64_t first) {
    // Counts start again at each IDR picture, so the IDR number sorts first; the stored place
    // settles ties.
    std::vector<std::tuple<int64_t, int64_t, size_t>> order;  // IDR count, count, stored place
    const int64_t max_lsb = int64_t(1) << sequence.poc_lsb_bits;
    int64_t idrs = 0, prev_msb = 0, prev_lsb = 0;
    for (size_t i = 0; i < stored.size(); ++i) {
        const Picture& p = stored[i];
        if (p.idr) ++idrs, prev_msb = prev_lsb = 0;
        const int64_t lsb = p.poc_lsb;
        int64_t msb = prev_msb;
        // Only the low bits of the count are stored, so a jump of about half their range means a
        // wrap. With 4 bits, 2 after 14 becomes 18; a 14 stored after that 18 goes back to 14.
        if (lsb < prev_lsb && prev_lsb - lsb >= max_lsb / 2)
            msb += max_lsb;
        else if (lsb > prev_lsb && lsb - prev_lsb > max_lsb / 2)
            msb -= max_lsb;
        // Only reference pictures move the base for the next comparison, as the standard has it.
        if (p.reference) prev_msb = msb, prev_lsb = lsb;
        order.emplace_back(idrs, sequence.poc_type == 0 ? msb + lsb : int64_t(i), i);
    }
    std::sort(order.begin(), order.end());
    std::vector<int64_t> shows(stored.size());
    // Only the rank matters, so counts may go up in steps of two: counts 0, 8, 4 with `first` 100
    // show as 100, 102, 101.
    for (size_t rank = 0; rank < order.size(); ++rank)
        shows[std::get<2>(order[rank])] = first + int64_t(rank);
    return shows;
}

std::optional<std::string> MatchingX264Settings(const Sequence& sequence) {
    std::string settings;
    switch (sequence.reorder) {
        case -1:
        case 0:
            settings = " bframes=0";
            break;
        case 1:
            settings = " bframes=1 b-pyramid=false";
            break;
        case 2:
            settings = " bframes=2 b-pyramid=true";
            break;
        default:
            return std::nullopt;
    }
    // The result is a piece of a pipeline description, so the encoder's properties have to precede
    // the " ! " that begins the caps. An unlisted profile adds no caps.
    if (sequence.level > 0) settings += " option-string=level=" + std::to_string(sequence.level);
    // Without the stream format in the caps, x264enc would pick length-prefixed units.
    const char* profile = sequence.profile == 77 ? "main" : sequence.profile == 100 ? "high" : "";
    if (*profile)
        settings += std::string(" ! video/x-h264,stream-format=byte-stream,profile=") + profile;
    return settings;
}

}  // namespace media::h264
