// The batch cutter's pure rules: range points, the frames they select, output names and
// compressor lookup.
#include "batch_rules.h"

#include <gtest/gtest.h>

namespace {

using Kind = RangePoint::Kind;

// A bare whole number is a frame; a trailing s or a colon makes it a time, with each field to the
// left worth sixty times more. "1:01:02.5" is 3600 + 60 + 2.5 = 3662.5 seconds, and spaces around
// the text are ignored.
TEST(BatchRangePoint, FramesAndTimes) {
    struct Case {
        const char* text;
        Kind kind;
        double value;
    } cases[] = {{"0", Kind::Frame, 0},
                 {"120", Kind::Frame, 120},
                 {"12.5s", Kind::Seconds, 12.5},
                 {"3s", Kind::Seconds, 3},
                 {"1:02.040", Kind::Seconds, 62.04},
                 {"1:01:02.5", Kind::Seconds, 3662.5},
                 {" 7 ", Kind::Frame, 7}};
    for (const Case& c : cases) {
        auto p = ParseRangePoint(QString::fromLatin1(c.text));
        ASSERT_TRUE(p) << c.text;
        EXPECT_EQ(p->kind, c.kind) << c.text;
        EXPECT_DOUBLE_EQ(p->value, c.value) << c.text;
    }
    // Among the refusals, "1.5" is neither a whole frame nor marked as a time, "1:60" has a
    // seconds field above 59, and "99999999999" does not fit a 32-bit frame number.
    for (const char* bad : {"", "-1", "1.5", "s", "1:60", "abc", "12.5ms", "1::2", "99999999999"})
        EXPECT_FALSE(ParseRangePoint(QString::fromLatin1(bad))) << bad;
}

TEST(BatchRange, TimesRoundToFramesAndHalvesSplitAsTheWindowDoes) {
    // At 25 frames a second 0.4 s is frame 10 and 1.6 s is frame 40, the same range as f10 to f40.
    // 0.02 s is exactly half a frame and goes to 0.
    RangePoint none, f10{Kind::Frame, 10}, f40{Kind::Frame, 40}, t04{Kind::Seconds, 0.4},
        t16{Kind::Seconds, 1.6}, t_half{Kind::Seconds, 0.02};
    struct Case {
        RangePoint start, end;
        Half half;
        int32_t frames;
        int32_t want_start, want_end;
    } cases[] = {
        {none, none, Half::Whole, 75, 0, 75},  {f10, f40, Half::Whole, 75, 10, 40},
        {t04, t16, Half::Whole, 75, 10, 40},   {t_half, none, Half::Whole, 75, 0, 75},
        {none, none, Half::First, 101, 0, 50}, {none, none, Half::Second, 101, 50, 101},
        {none, none, Half::First, 103, 0, 52}, {none, none, Half::Second, 103, 52, 103},
    };
    for (const Case& c : cases) {
        QString error;
        auto r = ResolveRange(c.start, c.end, c.half, c.frames, 25, &error);
        ASSERT_TRUE(r) << error.toStdString();
        EXPECT_EQ(r->start, c.want_start);
        EXPECT_EQ(r->end, c.want_end);
    }
}

TEST(BatchRange, RefusesEmptyBackwardsAndTooLongRanges) {
    QString error;
    EXPECT_FALSE(ResolveRange({Kind::Frame, 40}, {Kind::Frame, 10}, Half::Whole, 75, 25, &error));
    EXPECT_FALSE(ResolveRange({Kind::Frame, 10}, {Kind::Frame, 10}, Half::Whole, 75, 25, &error));
    // An end of 75 is the whole of a 75-frame movie, because the end is exclusive; 76 is the first
    // value past it.
    EXPECT_FALSE(ResolveRange({}, {Kind::Frame, 76}, Half::Whole, 75, 25, &error));
    EXPECT_TRUE(error.contains(QLatin1String("past the end")));
    // A frame rate of 0 is refused even though neither point is a time that would need converting.
    EXPECT_FALSE(ResolveRange({}, {}, Half::Whole, 75, 0, &error));
}

TEST(BatchOutputName, CutsFourCharactersLikeTheWindow) {
    // Four characters are cut whatever they are: "clip.mpeg" loses "mpeg" and keeps its dot, and
    // "ab" is too short and leaves nothing before "_cut.avi". An empty folder adds no slash.
    EXPECT_EQ(CutOutputName("/m/clip.mpg", ""), "clip_cut.avi");
    EXPECT_EQ(CutOutputName("/m/clip.mpeg", "out"), "out/clip._cut.avi");
    EXPECT_EQ(CutOutputName("ab", "d"), "d/_cut.avi");
}

// The entries are chosen to collide: both MPEG-4 encoders start with the same words, and only the
// letter after "part 2 " tells them apart.
const std::vector<CodecEntry> kCodecs = {
    {"Direct stream copy", "copy"},
    {"libav MPEG-4 part 2 encoder", "@device:cm:{V}\\avenc_mpeg4"},
    {"libav MPEG-4 part 2 Microsoft variant version 3 encoder", "@device:cm:{V}\\avenc_msmpeg4"},
    {"x264 H.264 Encoder", "@device:cm:{V}\\x264enc"},
    {"L.A.M.E. mp3 encoder", "@device:cm:{A}\\lamemp3enc"},
};

TEST(BatchCodecs, NamesIdentifiersAndUniquePrefixes) {
    struct Case {
        const char* wanted;
        const char* id;
    } cases[] = {{"x264 h.264 encoder", "@device:cm:{V}\\x264enc"},
                 {"X264", "@device:cm:{V}\\x264enc"},
                 {"@device:cm:{V}\\avenc_mpeg4", "@device:cm:{V}\\avenc_mpeg4"},
                 {"avenc_msmpeg4", "@device:cm:{V}\\avenc_msmpeg4"},
                 {"libav MPEG-4 part 2 M", "@device:cm:{V}\\avenc_msmpeg4"},
                 {"lame", "@device:cm:{A}\\lamemp3enc"},
                 {"l.a", "@device:cm:{A}\\lamemp3enc"},
                 {"copy", "copy"},
                 {"COPY", "copy"},
                 {"direct stream copy", "copy"},
                 {"Direct", "copy"}};
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(MatchCodec(QString::fromLatin1(c.wanted), kCodecs, &error).toStdString(), c.id)
            << c.wanted << ": " << error.toStdString();
    }
}

TEST(BatchCodecs, AmbiguousAndUnknownNamesListCloseMatches) {
    QString error;
    // "libav" begins two names. The call gives an empty result instead of picking the first, and
    // the message lists the two candidates but not the others.
    EXPECT_TRUE(MatchCodec("libav", kCodecs, &error).isEmpty());
    EXPECT_TRUE(error.contains(QLatin1String("ambiguous")));
    EXPECT_TRUE(error.contains(QLatin1String("avenc_mpeg4")));
    EXPECT_TRUE(error.contains(QLatin1String("avenc_msmpeg4")));
    EXPECT_FALSE(error.contains(QLatin1String("x264enc")));

    // "x265" is no prefix of an entry but is one letter away from "x264", so the message suggests
    // that encoder alone.
    EXPECT_TRUE(MatchCodec("x265", kCodecs, &error).isEmpty());
    EXPECT_TRUE(error.contains(QLatin1String("x264enc"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QLatin1String("lamemp3enc")));

    // With nothing similar to offer, the message leaves out the list of close matches. The empty
    // text below is formally a prefix of every name and still selects none.
    EXPECT_TRUE(MatchCodec("zzzzzzzzzz", kCodecs, &error).isEmpty());
    EXPECT_FALSE(error.contains(QLatin1String("close matches")));
    EXPECT_TRUE(MatchCodec("", kCodecs, &error).isEmpty());
}

TEST(BatchCopyCounts, Text) {
    struct Case {
        CopyCounts counts;
        // Only a count of exactly 1 takes the singular; 0 takes the plural. The re-encoded count
        // is shown even when it is 0.
        const char* text;
    } cases[] = {{{240, 10}, "240 frames copied, 10 re-encoded"},
                 {{1, 0}, "1 frame copied, 0 re-encoded"},
                 {{0, 30}, "0 frames copied, 30 re-encoded"}};
    for (const Case& c : cases) EXPECT_EQ(CopyCountsText(c.counts).toStdString(), c.text);
}

TEST(BatchCodecs, EditDistance) {
    EXPECT_EQ(EditDistance("x265", "x264"), 1);
    EXPECT_EQ(EditDistance("", "abc"), 3);
    // Three single-letter steps: k becomes s, e becomes i, and g is added.
    EXPECT_EQ(EditDistance("kitten", "sitting"), 3);
}

}  // namespace
