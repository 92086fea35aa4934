// Which stored sound AVI holds as it is, and where a copy of it is cut.
#include "media/stream_copy/sound_cut.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The name is checked for refused formats too, so that a refusal can still say which format it
// met.
struct FitCase {
    const char* caps;
    bool fits;
    const char* name;
};

class SoundFitsAviTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(SoundFitsAviTest, NamesTheFormatAndSaysWhetherAviHoldsIt) {
    // Caps strings can be parsed only once GStreamer is set up; calling gst_init again for each
    // case does no harm.
    gst_init(nullptr, nullptr);
    const FitCase& c = GetParam();
    GstCaps* caps = gst_caps_from_string(c.caps);
    ASSERT_NE(caps, nullptr) << c.caps;
    std::string name;
    // EXPECT rather than ASSERT from here on, so that a failed check still reaches the unref of
    // the caps this test owns.
    EXPECT_EQ(media::SoundFitsAvi(caps, &name), c.fits) << c.caps;
    EXPECT_EQ(name, c.name) << c.caps;
    gst_caps_unref(caps);
}

// Some cases mark the limits: S24LE at 96000 Hz fits while S16LE at 192000 Hz does not, and MPEG
// layers 2 and 3 fit under their own names while layer 1 is refused under a general one.
INSTANTIATE_TEST_SUITE_P(
    Formats, SoundFitsAviTest,
    ::testing::Values(
        FitCase{"audio/mpeg, mpegversion=1, layer=3, rate=44100, channels=2, parsed=true", true,
                "MP3"},
        FitCase{"audio/mpeg, mpegversion=1, layer=2, rate=48000, channels=1, parsed=true", true,
                "MP2"},
        FitCase{"audio/x-ac3, rate=48000, channels=6, framed=true", true, "AC-3"},
        FitCase{"audio/x-raw, format=S16LE, layout=interleaved, rate=48000, channels=2", true,
                "PCM"},
        FitCase{"audio/x-raw, format=U8, layout=interleaved, rate=8000, channels=1", true, "PCM"},
        FitCase{"audio/x-raw, format=S24LE, layout=interleaved, rate=96000, channels=2", true,
                "PCM"},
        // Byte order and floats AVI's PCM does not have.
        FitCase{"audio/x-raw, format=S16BE, layout=interleaved, rate=48000, channels=2", false,
                "PCM"},
        FitCase{"audio/x-raw, format=F32LE, layout=interleaved, rate=48000, channels=2", false,
                "PCM"},
        FitCase{"audio/x-raw, format=S16LE, layout=interleaved, rate=192000, channels=2", false,
                "PCM"},
        FitCase{"audio/mpeg, mpegversion=4, stream-format=raw, rate=44100, channels=2", false,
                "AAC"},
        FitCase{"audio/mpeg, mpegversion=1, layer=1, rate=44100, channels=2", false, "MPEG audio"},
        FitCase{"audio/x-vorbis, rate=44100, channels=2", false, "Vorbis"},
        FitCase{"audio/x-opus, rate=48000, channels=2", false, "Opus"},
        FitCase{"audio/x-eac3, rate=48000, channels=2", false, "E-AC-3"}));

// Start and duration share the unit of the range. With a duration of 0 the start alone decides.
struct PacketCase {
    const char* what;
    gint64 start, duration;
    bool kept;
};

class KeepsPacketTest : public ::testing::TestWithParam<PacketCase> {};

// The range [1000, 2000) with packets of 100.
TEST_P(KeepsPacketTest, KeepsThePacketsBetweenTheBoundariesNearestToTheEnds) {
    const PacketCase& c = GetParam();
    // The expected answers follow the packet's middle, which has to lie in [1000, 2000). A start
    // of 950 has its middle at 1000 and is kept, 940 has it at 990 and is not; 1940 gives 1990 and
    // is kept, 1950 gives 2000 and is not.
    EXPECT_EQ(media::KeepsPacket(c.start, c.duration, 1000, 2000), c.kept) << c.what;
}

// The two "half" cases settle the tie: a packet split evenly by a boundary belongs to the range
// that begins there, so two ranges that meet neither share it nor lose it.
INSTANTIATE_TEST_SUITE_P(Packets, KeepsPacketTest,
                         ::testing::Values(PacketCase{"wholly before", 800, 100, false},
                                           PacketCase{"mostly before the start", 940, 100, false},
                                           PacketCase{"half before the start", 950, 100, true},
                                           PacketCase{"mostly after the start", 960, 100, true},
                                           PacketCase{"on the start", 1000, 100, true},
                                           PacketCase{"inside", 1500, 100, true},
                                           PacketCase{"mostly before the end", 1940, 100, true},
                                           PacketCase{"half after the end", 1950, 100, false},
                                           PacketCase{"on the end", 2000, 100, false},
                                           PacketCase{"no length, on the start", 1000, 0, true},
                                           PacketCase{"no length, on the end", 2000, 0, false}));

// All positions count samples: the buffer covers [at, at + count), `want` is the next sample the
// output needs and `end` is the first one past the cut.
struct PcmCase {
    const char* what;
    gint64 at;
    guint64 count;
    gint64 want, end;
    media::PcmStep step;
};

class PcmStepTest : public ::testing::TestWithParam<PcmCase> {};

TEST_P(PcmStepTest, TrimsToTheSample) {
    const PcmCase& c = GetParam();
    const media::PcmStep step = media::NextPcmStep(c.at, c.count, c.want, c.end);
    EXPECT_EQ(step.silence, c.step.silence) << c.what;
    EXPECT_EQ(step.skip, c.step.skip) << c.what;
    EXPECT_EQ(step.take, c.step.take) << c.what;
}

// Skipped samples lie before `want`, taken ones stop at `end`: a buffer of 2000 from 0 with 300 to
// 1000 wanted skips 300, takes 700 and leaves the rest. A gap gives a step of silence alone, 400 -
// 300 = 100, with nothing taken from the buffer yet. Silence stops at the end as well, so a buffer
// at 1200 asks for 1000 - 300 = 700 and not 900.
INSTANTIATE_TEST_SUITE_P(
    Buffers, PcmStepTest,
    ::testing::Values(PcmCase{"wholly before", 0, 100, 300, 1000, {0, 100, 0}},
                      PcmCase{"ends on the wanted sample", 200, 100, 300, 1000, {0, 100, 0}},
                      PcmCase{"holds the start", 250, 100, 300, 1000, {0, 50, 50}},
                      PcmCase{"starts on it", 300, 100, 300, 1000, {0, 0, 100}},
                      PcmCase{"holds the end", 950, 100, 950, 1000, {0, 0, 50}},
                      PcmCase{"holds both ends", 0, 2000, 300, 1000, {0, 300, 700}},
                      PcmCase{"starts after it", 400, 100, 300, 1000, {100, 0, 0}},
                      PcmCase{"starts after the end", 1200, 100, 300, 1000, {700, 0, 0}},
                      PcmCase{"nothing more wanted", 1000, 100, 1000, 1000, {0, 0, 0}},
                      PcmCase{"before the origin", -100, 400, 0, 1000, {0, 100, 300}}));

}  // namespace
