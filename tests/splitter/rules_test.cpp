// The pure rules of the main program: rounding, time texts, words, names and filters.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <limits>

#include "render-recipe/rounding.h"
#include "source/file_names.h"
#include "source/recent_files.h"
#include "source/selection_editing.h"
#include "source/selection_history.h"
#include "source/time_text.h"

TEST(RoundingTest, HalvesGoToEven) {
    // Ties go to the even neighbour, so 299.5 and 300.5 both give 300. Values beyond the int32_t
    // range stop at its limits, and NaN gives 0.
    const struct {
        double value;
        int32_t expected;
    } cases[] = {
        {299.5, 300},
        {300.5, 300},
        {10.5, 10},
        {11.5, 12},
        {199.33, 199},
        {199.5, 200},
        {200.5, 200},
        {-0.5, 0},
        {-1.5, -2},
        {0.49999999, 0},
        {1e12, std::numeric_limits<int32_t>::max()},
        {-1e12, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value;
}

TEST(SliderStepsTest, StepAtLeastOneFrame) {
    // The small change is a hundredth of the frames and the large one a tenth, each rounded half
    // to even and then raised to at least 1. For 150 frames, 1.5 becomes 2 and the large change is
    // 15; for 5 frames, 0.05 and 0.5 both round to 0 and end up as 1.
    const struct {
        int32_t frames, small_change, large_change;
    } cases[] = {
        {0, 1, 1},
        {1, 1, 1},
        {4, 1, 1},
        {5, 1, 1},
        {15, 1, 2},
        {50, 1, 5},
        {51, 1, 5},
        {75, 1, 8},
        {150, 2, 15},
        {250, 2, 25},
        {1000, 10, 100},
        {40000, 400, 4000},
        {INT32_MAX, 21474836, 214748365},
    };
    for (const auto& c : cases) {
        const SliderSteps steps = SliderStepsFor(c.frames);
        EXPECT_EQ(steps.small_change, c.small_change) << c.frames;
        EXPECT_EQ(steps.large_change, c.large_change) << c.frames;
    }
}

TEST(TimeTextTest, WritesPlainDecimals) {
    // Two decimals at most, with trailing zeros and the zero before the point dropped, though a
    // value that rounds to nothing is still written "0". Ties go to even: 0.125 gives .12 and
    // 0.375 gives .38. 1/40 counts as the tie .025 and gives .02, although its binary value isn't
    // exactly that.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.5, ".5"},  {4, "4"},           {12.25, "12.25"}, {0, "0"},       {29.97002997, "29.97"},
        {25, "25"},   {23.976, "23.98"},  {0.125, ".12"},   {0.375, ".38"}, {1.0 / 40, ".02"},
        {0.004, "0"}, {3600.1, "3600.1"}, {-0.5, "-.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecimalText(c.value), c.text) << c.value;
}

TEST(TimeTextTest, FrameTimeUsesTheFrameRate) {
    EXPECT_EQ(FrameTimeText(25, 25.0), "1");
    EXPECT_EQ(FrameTimeText(1, 30000.0 / 1001), ".03");
    // A rate of 0 gives "0" instead of a division by zero.
    EXPECT_EQ(FrameTimeText(300, 0.0), "0");
}

TEST(DescribeTimeTest, WordsForTimes) {
    // Seconds are rounded half to even before they are split up: 3725.5 becomes 3726, which is 1
    // hour, 2 minutes and 6 seconds, while 2.5 becomes 2. The mode is matched by case, so "START"
    // gets no leading words, just like "none".
    const struct {
        double time_s;
        const char* mode;
        const char* words;
    } cases[] = {
        {0, "none", "0 hours , 0 minutes , 0 seconds."},
        {1, "none", "0 hours , 0 minutes , 1 second."},
        {61, "none", "0 hours , 1 minute , 1 second."},
        {3600, "none", "1 hour , 0 minutes , 0 seconds."},
        {3725.5, "end", "Total time = 1 hour , 2 minutes , 6 seconds."},
        {2.5, "start", "Start time = 0 hours , 0 minutes , 2 seconds."},
        {90, "START", "0 hours , 1 minute , 30 seconds."},
        {7322, "end", "Total time = 2 hours , 2 minutes , 2 seconds."},
    };
    for (const auto& c : cases) EXPECT_EQ(DescribeTimeText(c.time_s, c.mode), c.words) << c.time_s;
}

// The clip line subtracts the two time texts as the decimals they are: .16 to 1.16 is one
// second, although 1.16 - 0.16 falls a hair short of 1 in binary.
TEST(DescribeTimeTest, ClipLineTruncatesTheLength) {
    // The length is cut to whole seconds, not rounded: 64.25 less 1.5 is 62.75, written as 1
    // minute and 2 seconds. An end at or before the start, or a text that isn't a number, gives an
    // empty line.
    const struct {
        const char* start;
        const char* end;
        const char* line;
    } cases[] = {
        {"1.5", "64.25", "Trimmed clip: 0 hours , 1 minute , 2 seconds."},
        {"0", ".99", "Trimmed clip: 0 hours , 0 minutes , 0 seconds."},
        {".16", "1.16", "Trimmed clip: 0 hours , 0 minutes , 1 second."},
        {".28", "1.28", "Trimmed clip: 0 hours , 0 minutes , 1 second."},
        {"1.1", "2.1", "Trimmed clip: 0 hours , 0 minutes , 1 second."},
        {".7", "3.7", "Trimmed clip: 0 hours , 0 minutes , 3 seconds."},
        {"4.35", "3604.35", "Trimmed clip: 1 hour , 0 minutes , 0 seconds."},
        {"0", "86400", "Trimmed clip: 24 hours , 0 minutes , 0 seconds."},
        {"4", "4", ""},
        {"5", "4", ""},
        {"abc", "4", ""},
        {"0", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipLineText(c.start, c.end).toStdString(), c.line) << c.start << " " << c.end;
    // Every pair of frame times at common rates, as the labels write them.
    for (double rate : {25.0, 30000.0 / 1001, 24.0, 50.0}) {
        for (int start = 0; start < 300; start += 7) {
            // The end begins at the start itself, so the empty line of a clip without length is
            // covered along with the positive lengths.
            for (int end = start; end < start + 200; ++end) {
                const QString a = FrameTimeText(start, rate), b = FrameTimeText(end, rate);
                // Each product may lie a hair beside a whole number, so the difference is rounded
                // to the nearest hundredth here. That makes the expected value independent of the
                // way ClipLineText reads its texts.
                const int64_t hundredths = std::llround(b.toDouble() * 100 - a.toDouble() * 100);
                const QString line = ClipLineText(a, b);
                ASSERT_EQ(line.isEmpty(), hundredths <= 0)
                    << a.toStdString() << " " << b.toStdString();
                if (hundredths > 0) {
                    // Integer division drops the part of a second: 199 hundredths are 1 second.
                    ASSERT_EQ(line, "Trimmed clip: " + TimeWords(hundredths / 100))
                        << a.toStdString() << " to " << b.toStdString();
                }
            }
        }
    }
}

TEST(DescribeTimeTest, ReadsDecimalTextsInHundredths) {
    // Digits past the second decimal round half to even, and all of them count: 1.125 is a tie and
    // gives 112, while 1.1251 lies above it and gives 113. Leading zeros don't make a number too
    // long, but sixteen significant digits are refused. Unlike an unreadable text, "0" gives a
    // real 0, so callers can tell the two apart.
    const struct {
        const char* text;
        std::optional<int64_t> hundredths;
    } cases[] = {
        {"1.16", 116},
        {".16", 16},
        {"0", 0},
        {"4", 400},
        {"12.5", 1250},
        {"3.", 300},
        {" 7 ", 700},
        {"-.5", -50},
        {"1.125", 112},
        {"1.135", 114},
        {"1.1251", 113},
        {"0.999", 100},
        {"86399.99", 8639999},
        {"000000000000000000012", 1200},
        {"1234567890123456", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1e3", std::nullopt},
        {".", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Hundredths(c.text), c.hundredths) << c.text;
}

TEST(TypedNumberTest, AcceptsIntegersAndPointDecimalsOnly) {
    // The whole text has to be a number, apart from spaces around it. Exponents, decimal commas
    // and trailing letters are refused rather than read in part.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1000", 1000},
        {"10.5", 10.5},
        {" 7 ", 7},
        {".5", 0.5},
        {"-1", -1},
        {"3.", 3},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1e3", std::nullopt},
        {"1,5", std::nullopt},
        {"12abc", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(TypedNumber(c.text), c.value) << c.text;
    EXPECT_EQ(LabelNumber("12.25"), 12.25);
    // LabelNumber is more lenient than TypedNumber: it takes the number a text begins with, and
    // gives 0 when there is none.
    EXPECT_EQ(LabelNumber("7 frames"), 7);
    EXPECT_EQ(LabelNumber("none"), 0);
}

TEST(FileNamesTest, SuggestedTargetCutsFourCharacters) {
    // Four characters go, whatever the extension's length. From "movie.mpeg" that takes "mpeg" and
    // leaves the point, hence "movie._2.avi"; from "movie.avi" it takes ".avi". A name shorter
    // than four characters leaves nothing before the number.
    EXPECT_EQ(SuggestedTarget("/clips/movie.mpeg", 2), "/clips/movie._2.avi");
    EXPECT_EQ(SuggestedTarget("/clips/movie.avi", 2), "/clips/movie_2.avi");
    EXPECT_EQ(SuggestedTarget("/a/b.avi", 0), "/a/b_0.avi");
    EXPECT_EQ(SuggestedTarget("ab", 1), "_1.avi");
}

TEST(FileNamesTest, FreeSuggestedTargetSkipsTakenNames) {
    const QStringList taken = {"/a/b_2.avi", "/a/b_3.avi", "/a/b_5.avi"};
    // The check for existing files is passed in, so the test needs no files on disk. Numbers 2, 3
    // and 5 are taken: counting from 2 ends at 4, and from 5 at 6.
    auto exists = [&taken](const QString& path) { return taken.contains(path); };
    EXPECT_EQ(FreeSuggestedTarget("/a/b.avi", 0, exists), "/a/b_0.avi");
    EXPECT_EQ(FreeSuggestedTarget("/a/b.avi", 2, exists), "/a/b_4.avi");
    EXPECT_EQ(FreeSuggestedTarget("/a/b.avi", 5, exists), "/a/b_6.avi");
    // Counting ends without overflowing.
    EXPECT_EQ(FreeSuggestedTarget("/a/b.avi", INT32_MAX, [](const QString&) { return true; }),
              "/a/b_2147483647.avi");
    // Everything taken: a thousand tries, then the last name tried.
    EXPECT_EQ(FreeSuggestedTarget("/a/b.avi", 0, [](const QString&) { return true; }),
              "/a/b_999.avi");
}

TEST(FileNamesTest, FilterOffersEveryMovieKindAndAllFiles) {
    const QStringList entries = QtNameFilter(SetFilter()).split(";;");
    ASSERT_GE(entries.size(), 3);
    EXPECT_TRUE(entries.first().startsWith("All movies ("));
    EXPECT_EQ(entries.last(), "All files (*)");
    for (const char* pattern :
         {"*.avi", "*.mp4", "*.m4v", "*.mov", "*.mkv", "*.webm", "*.mpg", "*.mpeg", "*.vob", "*.ts",
          "*.m2ts", "*.mts", "*.wmv", "*.asf", "*.flv", "*.ogv", "*.3gp", "*.ivf", "*.qva"}) {
        SCOPED_TRACE(pattern);
        const QString word = QString::fromLatin1(pattern);
        // Splitting at spaces and brackets compares whole patterns, so a longer pattern that
        // merely contains this one doesn't count.
        EXPECT_TRUE(entries.first().split(QRegularExpression("[ ()]")).contains(word));
        // Each pattern shows once in "All movies" and once in the entry of its kind.
        EXPECT_EQ(
            entries.filter(QRegularExpression("[( ]" + QRegularExpression::escape(word) + "[ )]"))
                .size(),
            2);
    }
    // A second bracket would mean that the patterns written in an entry's name were kept beside
    // the ones added for Qt.
    for (const QString& entry : entries) EXPECT_EQ(entry.count(u'('), 1) << entry.toStdString();
}

TEST(FileNamesTest, QtFormShowsEachPatternOnce) {
    // The source form alternates names and patterns between bars, with semicolons inside a pattern
    // list. A pattern list in brackets at the end of a name gives way to Qt's own, but other
    // brackets, such as "(v2)", stay part of the name.
    const struct {
        const char* filter;
        const char* qt;
    } cases[] = {
        {"Video files (*.avi)|*.avi", "Video files (*.avi)"},
        {"All Video Files(*.avi;*.mpg)|*.avi;*.mpg", "All Video Files (*.avi *.mpg)"},
        {"MP4|*.mp4;*.m4v|All files|*", "MP4 (*.mp4 *.m4v);;All files (*)"},
        {"Odd (v2) name|*.x", "Odd (v2) name (*.x)"},
    };
    for (const auto& c : cases) EXPECT_EQ(QtNameFilter(c.filter), c.qt) << c.filter;
}

TEST(SelectionHistoryTest, UndoRedoAndForgetting) {
    SelectionHistory history;
    // The range given to Reset is the ground state: it can be returned to but not undone, so Undo
    // has nothing to give right after it.
    history.Reset({0, 100});
    EXPECT_FALSE(history.Undo());
    history.Record({0, 100});  // the same range is no change
    EXPECT_FALSE(history.CanUndo());
    history.Record({10, 100});
    history.Record({10, 50});
    // Undo returns the range that becomes current, not the one being left.
    EXPECT_EQ(history.Undo(), (SelectionRange{10, 100}));
    EXPECT_EQ(history.Undo(), (SelectionRange{0, 100}));
    EXPECT_FALSE(history.Undo());
    EXPECT_EQ(history.Redo(), (SelectionRange{10, 100}));
    history.Record({20, 100});  // a new change forgets the undone one
    EXPECT_FALSE(history.Redo());
    EXPECT_EQ(history.Undo(), (SelectionRange{10, 100}));

    history.Reset({0, 5});
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    // These are 150 different ranges on top of the one from Reset, 151 in all. The count expected
    // below holds only while kLimit is no higher than that.
    for (int i = 1; i <= 150; ++i) history.Record({0, 5 + i});
    int undone = 0;
    while (history.Undo()) ++undone;
    // The limit counts the current range too, so one step fewer than kLimit can be undone.
    EXPECT_EQ(undone, int(SelectionHistory::kLimit) - 1);
}

TEST(ClipTextTest, FramesTheSaveHolds) {
    // The end frame isn't part of the clip: from 4 to 29 the save holds 29 - 4 = 25 frames, the
    // last of them 28. Equal or reversed ends hold nothing and give an empty text.
    EXPECT_EQ(ClipFramesText(4, 29), "Frames 4 to 28 (25 frames).");
    EXPECT_EQ(ClipFramesText(0, 75), "Frames 0 to 74 (75 frames).");
    EXPECT_EQ(ClipFramesText(7, 8), "Frame 7 (1 frame).");
    EXPECT_EQ(ClipFramesText(8, 8), "");
    EXPECT_EQ(ClipFramesText(9, 8), "");
}

TEST(RecentFilesTest, NewestFirstEachOnceAtMostTen) {
    QStringList recent;
    // Twelve files go into a list of ten, so files 0 and 1 drop off the end and file 2 becomes the
    // last.
    for (int i = 0; i < 12; ++i) recent = WithRecentFile(recent, QString("/m/%1.avi").arg(i));
    ASSERT_EQ(recent.size(), kRecentFilesLimit);
    EXPECT_EQ(recent.first(), "/m/11.avi");
    EXPECT_EQ(recent.last(), "/m/2.avi");
    recent = WithRecentFile(recent, "/m/5.avi");  // opened again: to the front, not twice
    EXPECT_EQ(recent.first(), "/m/5.avi");
    EXPECT_EQ(recent.count("/m/5.avi"), 1);
    EXPECT_EQ(recent.size(), kRecentFilesLimit);

    // The check below answers true for the empty name as well, so StillRecent has to drop that one
    // by itself. The repeated name keeps its first place.
    const QStringList stored = {"/m/a.avi", "", "/m/gone.avi", "/m/a.avi", "/m/b.avi"};
    EXPECT_EQ(StillRecent(stored, [](const QString& p) { return p != "/m/gone.avi"; }),
              QStringList({"/m/a.avi", "/m/b.avi"}));
}
