// Our encoder's MPEG-4 part 2 headers rewritten onto a copied stream's clock: the layer's
// resolution, each picture's place in its second and its whole seconds, the rest of each
// header moved along bit for bit.
#include "media/stream_copy/mpeg4_clock.h"

#include <gtest/gtest.h>

#include <string>

#include "media/mpeg4_times.h"

namespace {

using Bytes = std::vector<uint8_t>;

/// A header unit: start code, then `bits` ('0' and '1') and the stuffing that ends a unit.
Bytes Unit(uint8_t code, std::string bits) {
    bits += '0';
    while (bits.size() % 8) bits += '1';
    Bytes out = {0, 0, 1, code};
    for (size_t i = 0; i < bits.size(); i += 8)
        out.push_back(uint8_t(std::stoi(bits.substr(i, 8), nullptr, 2)));
    return out;
}

std::string BitsOf(uint32_t value, int count) {
    std::string bits;
    for (int i = count - 1; i >= 0; --i) bits += (value >> i) & 1 ? '1' : '0';
    return bits;
}

// What follows the time fields, kept as it is.
const std::string kLayerRest = "1" + BitsOf(176, 13) + "1" + BitsOf(144, 13) + "1" + "01";
const std::string kPictureRest =
    "1"
    "0110101";

Bytes Layer(uint32_t resolution) {
    return Unit(0x20, "0" + BitsOf(1, 8) + "0" + "0001" + "0" + "00" + "1" +
                          BitsOf(resolution, 16) + "1" + "0" + kLayerRest);
}

/// A picture of type `type` (0 I, 1 P, 2 B), `seconds` whole seconds on, at `increment`.
Bytes Picture(uint32_t type, int seconds, uint32_t increment, uint32_t resolution,
              const std::string& rest = kPictureRest) {
    return Unit(0xB6, BitsOf(type, 2) + std::string(size_t(seconds), '1') + "0" + "1" +
                          BitsOf(increment, mpeg4::IncrementBits(resolution)) + "1" + rest);
}

Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Our encoder counts 65535 ticks a second from its first frame; 25 frames a second.
constexpr uint32_t kOwn = 65535;
uint32_t OwnTicks(int frames) { return uint32_t((uint64_t(frames) * kOwn + 12) / 25); }

struct Stored {
    uint32_t type;
    int own_frame;  // on the encoder's clock
    int seconds;    // whole seconds on the copied stream's clock, from the reference before
    uint32_t increment;
};

TEST(Mpeg4RetimerTest, PicturesTakeTheCopiedStreamsClock) {
    // A run from movie frame 41 (1 s and 16 frames on a clock of 25 ticks that starts at 0):
    // I41 P44 B42 B43, then P51 in the next second and B50 before it.
    const Stored run[] = {{0, 0, 0, 16}, {1, 3, 0, 19}, {2, 1, 0, 17},
                          {2, 2, 0, 18}, {1, 10, 1, 1}, {2, 9, 1, 0}};
    media::Mpeg4Retimer retimer({25, 0, 25, 1}, 41);
    int own_second = 0;
    for (size_t i = 0; i < std::size(run); ++i) {
        SCOPED_TRACE(i);
        const Stored& s = run[i];
        const uint32_t own = OwnTicks(s.own_frame);
        Bytes packet = Picture(s.type, int(own / kOwn) - own_second, own % kOwn, kOwn);
        if (s.type != 2) own_second = int(own / kOwn);
        if (i == 0) packet = Join(Layer(kOwn), packet);
        const auto out = retimer.Retime(packet);
        ASSERT_TRUE(out.has_value());
        Bytes expected = Picture(s.type, s.seconds, s.increment, 25);
        if (i == 0) expected = Join(Layer(25), expected);
        EXPECT_EQ(*out, expected);
    }
}

TEST(Mpeg4RetimerTest, AClockThatStartsLaterInItsSecond) {
    // The copied stream's frame 0 shows 7 ticks into its second: frame 20 shows at 27.
    media::Mpeg4Retimer retimer({25, 7, 25, 1}, 20);
    const auto out = retimer.Retime(Join(Layer(kOwn), Picture(0, 0, 0, kOwn)));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, Join(Layer(25), Picture(0, 0, 2, 25)));
}

TEST(Mpeg4RetimerTest, ThePictureDataAfterTheTimesMovesAlongBitForBit) {
    // Coded picture data of every length around a byte, and a long one, behind time fields
    // that shrink by a different count of bits each time: the encoder's whole seconds go (a
    // run's first picture counts from its own second) and its 16-bit place in the second
    // becomes 5 bits.
    std::string noise;
    for (uint32_t x = 12345; noise.size() < 4001;)
        noise += (x = x * 1103515245 + 12345) >> 30 & 1 ? '1' : '0';
    for (size_t length : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(15),
                          size_t(17), size_t(4001)}) {
        for (int frame : {0, 30, 60, 130}) {
            SCOPED_TRACE(testing::Message() << length << " bits at frame " << frame);
            media::Mpeg4Retimer retimer({25, 0, 25, 1}, 0);
            const uint32_t own = OwnTicks(frame);
            const std::string rest = "1" + noise.substr(0, length);
            const auto out = retimer.Retime(
                Join(Layer(kOwn), Picture(0, int(own / kOwn), own % kOwn, kOwn, rest)));
            ASSERT_TRUE(out.has_value());
            EXPECT_EQ(*out, Join(Layer(25), Picture(0, 0, frame % 25, 25, rest)));
        }
    }
}

TEST(Mpeg4RetimerTest, RefusesWhatItCannotRead) {
    media::Mpeg4Retimer retimer({25, 0, 25, 1}, 0);
    EXPECT_FALSE(retimer.Retime(Picture(0, 0, 0, kOwn)).has_value()) << "no layer before";
    EXPECT_FALSE(retimer.Retime(Join(Layer(kOwn), Bytes{0, 0, 1, 0xB6})).has_value())
        << "cut short";
    EXPECT_FALSE(retimer.Retime(Layer(kOwn)).has_value()) << "no picture";
}

TEST(Mpeg4ClockTest, IsReadFromTheLayerAndTheFirstPicture) {
    const auto clock = media::ClockOf(Layer(30000), Picture(0, 0, 1001, 30000));
    ASSERT_TRUE(clock.has_value());
    EXPECT_EQ(clock->resolution, 30000u);
    EXPECT_EQ(clock->origin, 1001);
    EXPECT_FALSE(media::ClockOf(Bytes{}, Picture(0, 0, 0, 25)).has_value());
}

}  // namespace
