// MPEG-4 part 2 layer and picture headers rewritten onto another clock, bit by bit: the time
// fields change width with the resolution, so the rest of each header unit moves with them
// and its stuffing is made again.
#include "media/stream_copy/mpeg4_clock.h"

#include "media/mpeg4_times.h"
#include "media/start_codes.h"

namespace media {
namespace {

constexpr uint8_t kVop = 0xB6;

bool IsLayer(uint8_t code) { return code >= 0x20 && code < 0x30; }

/// Reads bits from the front and tells where it stands.
class BitCursor {
public:
    BitCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint32_t Read(int bits) {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++at_) value = value << 1 | uint32_t(Bit(at_));
        return value;
    }
    bool Bit(size_t at) const { return at / 8 < size_ && (data_[at / 8] >> (7 - at % 8)) & 1; }
    size_t at() const { return at_; }
    bool overrun() const { return at_ > size_ * 8; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

/// Bits to put in place of others, packed from the high bit of each byte.
class Bits {
public:
    void Put(uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i) PutBit((value >> i) & 1);
    }
    /// Bits [from, to) of `data`; a whole byte at a time once this is at a byte's start.
    void Append(const uint8_t* data, size_t from, size_t to) {
        for (; from < to && count_ % 8; ++from) PutBit((data[from / 8] >> (7 - from % 8)) & 1);
        const unsigned shift = from % 8;
        for (; from + 8 <= to; from += 8, count_ += 8) {
            const size_t k = from / 8;
            bytes_.push_back(shift ? uint8_t(data[k] << shift | data[k + 1] >> (8 - shift))
                                   : data[k]);
        }
        for (; from < to; ++from) PutBit((data[from / 8] >> (7 - from % 8)) & 1);
    }
    void Append(const Bits& other) { Append(other.bytes_.data(), 0, other.count_); }
    size_t count() const { return count_; }
    std::vector<uint8_t> TakeBytes() { return std::move(bytes_); }

private:
    void PutBit(bool bit) {
        if (count_ % 8 == 0) bytes_.push_back(0);
        if (bit) bytes_.back() |= uint8_t(0x80 >> (count_ % 8));
        ++count_;
    }

    std::vector<uint8_t> bytes_;
    size_t count_ = 0;
};

/// The unit (the bytes after its start code) with bits [from, to) replaced by `with` and its
/// stuffing (a zero bit, then ones up to the next byte) made again; nothing when the stuffing
/// cannot be found.
std::optional<std::vector<uint8_t>> Replaced(const uint8_t* unit, size_t size, size_t from,
                                             size_t to, const Bits& with) {
    while (size > 0 && unit[size - 1] == 0) --size;  // zero bytes before the next start code
    if (size == 0 || unit[size - 1] == 0xFF) return std::nullopt;
    size_t ones = 0;
    while ((unit[size - 1] >> ones) & 1) ++ones;
    const size_t end = size * 8 - ones - 1;
    if (to > end) return std::nullopt;
    Bits out;
    out.Append(unit, 0, from);
    out.Append(with);
    out.Append(unit, to, end);
    out.Put(0, 1);
    while (out.count() % 8) out.Put(1, 1);
    return out.TakeBytes();
}

/// Where a VOL's time resolution starts, and its fixed picture rate ends; reads as
/// mpeg4::TimeResolution does.
struct LayerTimes {
    size_t from = 0, to = 0;
    uint32_t resolution = 0;
    std::optional<uint32_t> fixed_increment;
};

std::optional<LayerTimes> ReadLayerTimes(const uint8_t* unit, size_t size) {
    BitCursor r(unit, size);
    if (!mpeg4::ReadLayerToResolution(r)) return std::nullopt;
    LayerTimes t;
    t.from = r.at();
    t.resolution = r.Read(16);
    if (t.resolution == 0 || !r.Read(1)) return std::nullopt;
    if (r.Read(1)) t.fixed_increment = r.Read(mpeg4::IncrementBits(t.resolution));
    t.to = r.at();
    if (r.overrun()) return std::nullopt;
    return t;
}

}  // namespace

int64_t Mpeg4Clock::TickOf(int64_t k) const {
    const int64_t scaled = k * int64_t(resolution) * den;
    return origin + (scaled + num / 2) / num;
}

std::optional<Mpeg4Clock> ClockOf(const std::vector<uint8_t>& headers,
                                  const std::vector<uint8_t>& first_packet) {
    const auto resolution = mpeg4::TimeResolution(headers.data(), headers.size());
    if (!resolution) return std::nullopt;
    const auto in_second =
        mpeg4::TimeInSecond(first_packet.data(), first_packet.size(), *resolution);
    if (!in_second) return std::nullopt;
    return Mpeg4Clock{*resolution, *in_second};
}

std::optional<std::vector<uint8_t>> Mpeg4Retimer::Retime(const std::vector<uint8_t>& packet) {
    const uint8_t* data = packet.data();
    const size_t size = packet.size();
    if (!mpeg4::After(data, size, kVop)) return std::nullopt;
    // Unit by unit: the bytes up to each start code as they are, layers and pictures rewritten.
    std::vector<uint8_t> out;
    size_t copied = 0;
    for (size_t i = FindStartCode(data, size, 0); i != kNoStartCode && i + 3 < size;
         i = FindStartCode(data, size, i + 1)) {
        const uint8_t code = data[i + 3];
        if (!IsLayer(code) && code != kVop) continue;
        size_t end = FindStartCode(data, size, i + 4);
        if (end == kNoStartCode) end = size;
        const auto rewritten =
            IsLayer(code) ? Layer(data + i + 4, end - i - 4) : Picture(data + i + 4, end - i - 4);
        if (!rewritten) return std::nullopt;
        out.insert(out.end(), data + copied, data + i + 4);
        out.insert(out.end(), rewritten->begin(), rewritten->end());
        copied = end;
        i = end - 1;
    }
    out.insert(out.end(), data + copied, data + size);
    return out;
}

std::optional<std::vector<uint8_t>> Mpeg4Retimer::Layer(const uint8_t* unit, size_t size) {
    const auto times = ReadLayerTimes(unit, size);
    if (!times) return std::nullopt;
    resolution_ = times->resolution;
    Bits with;
    with.Put(clock_.resolution, 16);
    with.Put(1, 1);  // marker
    with.Put(times->fixed_increment ? 1 : 0, 1);
    if (times->fixed_increment)
        with.Put(uint64_t(*times->fixed_increment) * clock_.resolution / resolution_,
                 mpeg4::IncrementBits(clock_.resolution));
    return Replaced(unit, size, times->from, times->to, with);
}

std::optional<std::vector<uint8_t>> Mpeg4Retimer::Picture(const uint8_t* unit, size_t size) {
    if (resolution_ == 0) return std::nullopt;  // no layer header yet
    BitCursor r(unit, size);
    const bool b_picture = r.Read(2) == 2;
    int64_t own_seconds = 0;
    while (r.Read(1) && !r.overrun()) ++own_seconds;
    if (!r.Read(1)) return std::nullopt;  // marker
    const uint32_t own_increment = r.Read(mpeg4::IncrementBits(resolution_));
    if (r.overrun()) return std::nullopt;
    // The frame it shows as, by the run's own clock; whole seconds count from the reference
    // before (for a B-picture, the one before that).
    if (!b_picture) own_previous_ = own_second_, own_second_ += own_seconds;
    const int64_t own_tick =
        (b_picture ? own_previous_ + own_seconds : own_second_) * resolution_ + own_increment;
    const int64_t r_den = int64_t(resolution_) * clock_.den;
    const int64_t tick = clock_.TickOf(first_ + (own_tick * clock_.num + r_den / 2) / r_den);
    if (tick < 0) return std::nullopt;
    const int64_t second = tick / clock_.resolution;
    if (!second_) second_ = previous_ = second;  // the run's first picture starts the count
    const int64_t seconds = second - (b_picture ? *previous_ : *second_);
    if (seconds < 0 || seconds > 64) return std::nullopt;
    if (!b_picture) previous_ = second_, second_ = second;
    Bits with;
    for (int64_t n = 0; n < seconds; ++n) with.Put(1, 1);
    with.Put(0, 1);
    with.Put(1, 1);  // marker
    with.Put(uint64_t(tick - second * clock_.resolution), mpeg4::IncrementBits(clock_.resolution));
    return Replaced(unit, size, 2, r.at(), with);
}

}  // namespace media
