// QvBatch run as users run it, on real movies, its files read back with ffprobe/ffmpeg; and
// beside a save of the same range through the main window.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "batch_process.h"
#include "movie_maker.h"
#include "save_fixture.h"
#include "saved_file.h"
#include "test_movies.h"

using render_test::FrameRun;
using render_test::ReadSavedFile;
using render_test::SavedFile;

namespace {

using Result = BatchResult;

// The frame-number movie with `frames` frames and sound, made as the Avi test movie is.
QString PatternMovie(int frames) {
    // The frame count is part of the name, so movies of different lengths do not share one cached
    // file.
    std::string name = "batch-pattern-" + std::to_string(frames) + "-v3.avi";
    return QString::fromStdString(CachedFile(name, [frames](const std::string& path) {
        PatternMovieRecipe r;
        r.frames = frames;
        r.video_encoder = "avenc_msmpeg4 bitrate=800000 threads=1";
        r.audio_encoder = "lamemp3enc";
        r.muxer = "avimux";
        return MakePatternMovie(r, path);
    }));
}

// Each test gets a fresh temporary directory that is removed with the fixture, so a listing shows
// just what the test and its QvBatch runs left there.
class BatchCli : public ::testing::Test {
protected:
    QString Out(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(BatchCli, FramesAndTimesGiveTheSameCut) {
    // The end is exclusive: 10 to 40 gives the 30 frames 10 to 39. At the movie's 25 frames a
    // second, 0.4 s is frame 10 and 1.6 s is frame 40, so both runs must cut the same range.
    Result frames =
        RunBatch({"--start", "10", "--end", "40", "-o", Out("f.avi"), Movie(TestMovie::Avi)});
    Result times = RunBatch(
        {"--start", "0.4s", "--end", "0:01.600", "-q", "-o", Out("t.avi"), Movie(TestMovie::Avi)});
    ASSERT_EQ(frames.status, 0) << frames.err.toStdString();
    ASSERT_EQ(times.status, 0) << times.err.toStdString();
    EXPECT_TRUE(frames.out.contains(QLatin1String("checked")));
    EXPECT_TRUE(times.out.isEmpty()) << "--quiet printed " << times.out.toStdString();
    SavedFile f = ReadSavedFile(Out("f.avi").toStdString());
    SavedFile t = ReadSavedFile(Out("t.avi").toStdString());
    EXPECT_EQ(f.frames, FrameRun(10, 30));
    EXPECT_EQ(t.frames, f.frames);
    // With no compressor named, the picture and the sound are written uncompressed.
    EXPECT_EQ(f.video_codec, "rawvideo");
    EXPECT_EQ(f.audio_codec, "pcm_s16le");
}

TEST_F(BatchCli, HalvesMatchTheWindowsSplit) {
    struct Case {
        int frames;
        const char* half;
        int first, count;
    } cases[] = {{101, "first", 0, 50},
                 {101, "second", 50, 51},
                 {103, "first", 0, 52},
                 {103, "second", 52, 51}};
    for (const Case& c : cases) {
        QString out = Out(QStringLiteral("h%1%2.avi").arg(c.frames).arg(c.half));
        Result r = RunBatch({"--half", c.half, "-q", "-o", out, PatternMovie(c.frames)});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(ReadSavedFile(out.toStdString()).frames, FrameRun(c.first, c.count))
            << c.frames << " " << c.half;
    }
}

TEST_F(BatchCli, ManyInputsOneBadFailsAlone) {
    QDir(dir.path()).mkdir("cuts");
    Result r = RunBatch({"--jobs", "2", "--start", "5", "--end", "25", "--output-dir", Out("cuts"),
                         Movie(TestMovie::Avi), Movie(TestMovie::RandomBytes),
                         Movie(TestMovie::VideoOnly), Movie(TestMovie::AudioFirst)});
    // One failed input makes the status 1, even though the other three are cut. The single line on
    // the error output shows that only the bad input was complained about.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("RandomBytes")) && r.err.count(u'\n') == 1)
        << r.err.toStdString();
    // The listing is sorted by name, so the movies below must be given in name order too.
    // Comparing the whole list also shows that the bad input left no file.
    QStringList written = QDir(Out("cuts")).entryList(QDir::Files, QDir::Name);
    QStringList expected;
    for (TestMovie m : {TestMovie::AudioFirst, TestMovie::Avi, TestMovie::VideoOnly})
        expected << QFileInfo(Movie(m)).completeBaseName() + "_cut.avi";
    EXPECT_EQ(written, expected) << written.join(' ').toStdString();
    for (const QString& name : written)
        EXPECT_EQ(ReadSavedFile(Out("cuts/" + name).toStdString()).frames, FrameRun(5, 20))
            << name.toStdString();
}

TEST_F(BatchCli, ExistingOutputIsLeftAloneWithoutForce) {
    QFile old(Out("x.avi"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("keep me");
    old.close();
    // The refusal has to leave the old bytes untouched, so the file's content is compared and not
    // just its existence.
    Result refused = RunBatch({"-o", Out("x.avi"), Movie(TestMovie::VideoOnly)});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QLatin1String("--force")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "keep me");
    old.close();
    Result forced = RunBatch({"--force", "-o", Out("x.avi"), Movie(TestMovie::VideoOnly)});
    EXPECT_EQ(forced.status, 0) << forced.err.toStdString();
    // No range was given, so the whole movie of 50 frames is written over the old text.
    EXPECT_EQ(ReadSavedFile(Out("x.avi").toStdString()).frames.size(), 50u);
}

TEST_F(BatchCli, InterruptStopsAndLeavesNoPartialFile) {
    QProcess p;
    // A failed start must end the test here: the process id would be 0, and kill with 0 signals
    // the test's own process group.
    ASSERT_NO_FATAL_FAILURE(StartLongCut(p, Out("long.avi")));
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_NE(p.exitCode(), 0);
    // 130 is the shell's convention for a program ended by a signal: 128 plus 2, the number of
    // SIGINT.
    EXPECT_EQ(p.exitCode(), 130);
    // Hidden files are listed as well, so a partial file under a dotted name would also be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(BatchCli, CodecNamesAreCheckedBeforeAnyCut) {
    Result unknown = RunBatch({"--video", "x265", "-o", Out("c.avi"), Movie(TestMovie::Avi)});
    // A bad codec name is a command line error with status 2, unlike a failed input, which gives
    // 1. The message is expected to name a compressor that does exist.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.contains(QLatin1String("x264enc"))) << unknown.err.toStdString();
    // "libav" fits more than one compressor, so it is refused rather than settled by picking one
    // of them.
    Result ambiguous = RunBatch({"--video", "libav", "-o", Out("c.avi"), Movie(TestMovie::Avi)});
    EXPECT_EQ(ambiguous.status, 2);
    EXPECT_TRUE(ambiguous.err.contains(QLatin1String("ambiguous")));
    EXPECT_FALSE(QFile::exists(Out("c.avi")));
    // Several inputs cut at once: the name is refused once, and nothing is written.
    Result batch = RunBatch({"--video", "x265", "--jobs", "2", "--output-dir", dir.path(),
                             Movie(TestMovie::Avi), PatternMovie(30), Movie(TestMovie::VideoOnly)});
    EXPECT_EQ(batch.status, 2);
    // A count of one shows that the message is not repeated for each of the three inputs.
    EXPECT_EQ(batch.err.count(QLatin1String("x264enc")), 1) << batch.err.toStdString();
    EXPECT_TRUE(batch.err.contains(QLatin1String("--help"))) << batch.err.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    Result listed = RunBatch({"--list-codecs"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_TRUE(listed.out.contains(QLatin1String("Video compressors:")));
    EXPECT_TRUE(listed.out.contains(QLatin1String("Audio compressors:")));
    EXPECT_TRUE(listed.out.contains(QLatin1String("\\lamemp3enc")));
}

TEST_F(BatchCli, BadCommandLinesAreRefused) {
    // Each line breaks one rule. For instance, 1.5 has no "s" and is not a whole frame number,
    // --half cannot go with --start, and one -o cannot serve two inputs. Status 2 sets these apart
    // from a failed input, so the line itself must be refused whether or not x.avi exists.
    for (QStringList args :
         {QStringList{"--start", "1.5", "x.avi"}, QStringList{"--half", "third", "x.avi"},
          QStringList{"--half", "first", "--start", "3", "x.avi"},
          QStringList{"-o", "a.avi", "x.avi", "y.avi"}, QStringList{"--jobs", "0", "x.avi"},
          QStringList{"--audio", "lame", "x.avi"}, QStringList{"--no-such-option", "x.avi"}}) {
        Result r = RunBatch(args);
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(QLatin1String("QvBatch: "))) << r.err.toStdString();
    }
    Result help = RunBatch({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains(QLatin1String("SIGINT")));
}

// A batch cut and a save through the window of the same range and compressors.
class BatchBesideWindow : public SaveTest {};

TEST_F(BatchBesideWindow, SameFramesAndStreams) {
    struct Case {
        const char* video;
        // Empty names stand for a save without chosen compressors: the dialog is accepted as it
        // is, and the batch run gets no codec options.
        const char* audio;
    } cases[] = {{"", ""}, {"avenc_msmpeg4", "lamemp3enc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.video);
        Open(TestMovie::Avi);
        Select(12, 47);
        // The script is queued before SaveAs because the dialog it answers opens during the save.
        if (*c.video)
            prompts.dialog_scripts.push_back(ChooseCodecs(c.video, c.audio));
        else
            prompts.dialog_scripts.push_back(ClickOk);
        SaveAs(Target("window.avi"));
        QStringList args = {"--start",
                            "12",
                            "--end",
                            "47",
                            "--force",
                            "-o",
                            Target("batch.avi"),
                            Movie(TestMovie::Avi)};
        if (*c.video) args << "--video" << c.video << "--audio" << c.audio;
        Result r = RunBatch(args);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        SavedFile w = ReadSavedFile(Target("window.avi").toStdString());
        SavedFile b = ReadSavedFile(Target("batch.avi").toStdString());
        // The batch file is first held against the known frames, 12 to 46, so two files that are
        // wrong in the same way cannot pass by agreeing.
        EXPECT_EQ(b.frames, FrameRun(12, 35));
        EXPECT_EQ(b.frames, w.frames);
        EXPECT_EQ(b.video_codec, w.video_codec);
        EXPECT_EQ(b.audio_codec, w.audio_codec);
        EXPECT_EQ(b.width, w.width);
        EXPECT_EQ(b.frame_rate, w.frame_rate);
        EXPECT_EQ(b.pixel_format, w.pixel_format);
        // Sound lengths may differ a little, but by less than one picture frame, which lasts 0.04
        // s at 25 frames a second.
        EXPECT_NEAR(b.audio_length_s, w.audio_length_s, 0.03);
        // The next round saves under the same name and should not meet an existing file. The batch
        // file can stay because --force overwrites it.
        QFile::remove(Target("window.avi"));
    }
}

}  // namespace
