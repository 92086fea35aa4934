// QvBatch with direct stream copy: listed and chosen by identifier or name, an intra-only movie
// copied packet for packet (ffprobe's packet hashes), a long-GOP one re-encoded only up to its
// first keyframe, the report counting the frames, and a movie that cannot be copied into AVI
// refused with the reason.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "batch_process.h"
#include "saved_file.h"

using render_test::FrameRun;
using render_test::ReadSavedFile;

namespace {

// The MD5 of every video packet of `path`, in stored order.
QStringList PacketHashes(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {"-v", "error", "-select_streams", "v:0", "-show_packets", "-show_data_hash", "MD5",
             "-show_entries", "packet=data_hash", "-of", "csv=p=0", path});
    p.waitForFinished(60000);
    return QString::fromLatin1(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

class BatchCopy : public ::testing::Test {
protected:
    QString Out(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(BatchCopy, ListedFirstInBothLists) {
    BatchResult listed = RunBatch({"--list-codecs"});
    ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
    const QString entry = QStringLiteral("  Direct stream copy\n      copy\n");
    EXPECT_TRUE(listed.out.startsWith(QStringLiteral("Video compressors:\n") + entry))
        << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains(QStringLiteral("Audio compressors:\n") + entry));
}

// Every frame of an MJPEG movie is a keyframe: the range's packets go in unchanged, whichever
// way copy is named, and the report counts them.
TEST_F(BatchCopy, IntraOnlyVideoIsCopiedPacketForPacket) {
    const QString source = MjpegAvi();
    const QStringList source_packets = PacketHashes(source);
    ASSERT_EQ(source_packets.size(), 50);
    struct Case {
        QString video;
        bool json;
    } cases[] = {{"copy", false}, {"Direct stream copy", true}, {"direct", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.video.toStdString());
        const QString out = Out("copied.avi");
        QStringList args = {"--force", "--start", "10", "--end", "40",
                            "--video", c.video,   "-o", out,     source};
        if (c.json) args.prepend("--json");
        BatchResult r = RunBatch(args);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        if (c.json)
            EXPECT_TRUE(r.out.contains(QLatin1String("\"copied\":30,")) &&
                        r.out.contains(QLatin1String("\"reencoded\":0")))
                << r.out.toStdString();
        else
            EXPECT_TRUE(r.out.contains(QLatin1String("and checked")) &&
                        r.out.contains(QLatin1String("; 30 frames copied, 0 re-encoded")))
                << r.out.toStdString();
        EXPECT_EQ(PacketHashes(out), source_packets.mid(10, 30));
        EXPECT_EQ(ReadSavedFile(out.toStdString()).frames, FrameRun(10, 30));
    }
}

// MPEG-4 part 2 with a keyframe every 10 frames: the frames before the range's first keyframe
// are re-encoded, the rest are the source's packets, and the report says how many of each.
TEST_F(BatchCopy, LongGopMovieReencodesOnlyTheFramesBeforeItsFirstKeyframe) {
    const QString source = FfmpegMovie(
        "copy-mpeg4-g10.avi", {"-c:v", "mpeg4", "-q:v", "3", "-g", "10", "-bf", "0", "-f", "avi"});
    const QStringList source_packets = PacketHashes(source);
    ASSERT_EQ(source_packets.size(), 50);
    struct Case {
        int start, reencoded;
    } cases[] = {{20, 0}, {15, 5}, {19, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const QString out = Out("copied.avi");
        BatchResult r = RunBatch({"--force", "--start", QString::number(c.start), "--end", "40",
                                  "--video", "copy", "-o", out, source});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(
            r.out.contains(QStringLiteral("; 20 frames copied, %1 re-encoded\n").arg(c.reencoded)))
            << r.out.toStdString();
        EXPECT_EQ(PacketHashes(out).mid(c.reencoded), source_packets.mid(20, 20));
        EXPECT_EQ(ReadSavedFile(out.toStdString()).frames, FrameRun(c.start, 40 - c.start));
    }
}

// Copy for one stream and a compressor for the other, or copy for both, in one file; copied
// sound keeps its format and the picture's length within a frame (MP3 coded afresh pads to
// its own frames of 26 ms and adds the encoder's delay).
TEST_F(BatchCopy, CopyForEitherStreamBesideACompressorForTheOther) {
    const QString source = FfmpegMovie(
        "copy-mpeg4-g10-pcm.avi",
        {"-c:v", "mpeg4", "-q:v", "3", "-g", "10", "-bf", "0", "-c:a", "pcm_s16le", "-f", "avi"},
        2.0);
    struct Case {
        QString video, audio;
        std::string video_codec, audio_codec;
        double sound_within_s;
    } cases[] = {{"copy", "lamemp3enc", "mpeg4", "mp3", 0.06},
                 {"avenc_msmpeg4", "copy", "msmpeg4v3", "pcm_s16le", 0.04},
                 {"copy", "copy", "mpeg4", "pcm_s16le", 0.04}};
    for (const Case& c : cases) {
        SCOPED_TRACE((c.video + " " + c.audio).toStdString());
        const QString out = Out("mixed.avi");
        BatchResult r = RunBatch({"--force", "--start", "15", "--end", "40", "--video", c.video,
                                  "--audio", c.audio, "-o", out, source});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const render_test::SavedFile saved = ReadSavedFile(out.toStdString());
        EXPECT_EQ(saved.frames, FrameRun(15, 25));
        EXPECT_EQ(saved.video_codec, c.video_codec);
        EXPECT_EQ(saved.audio_codec, c.audio_codec);
        EXPECT_NEAR(saved.audio_length_s, 1.0, c.sound_within_s);
        if (c.video != "copy") continue;
        EXPECT_TRUE(r.out.contains(QLatin1String("; 20 frames copied, 5 re-encoded")));
        EXPECT_EQ(PacketHashes(out).mid(5), PacketHashes(source).mid(20, 20));
    }
}

// VP8 has no place in AVI: the input fails with the reason, nothing is written, and the
// other input of the batch is cut all the same.
TEST_F(BatchCopy, VideoThatCannotBeCopiedSaysWhy) {
    const QString webm = Vp8WebM(), mjpeg = MjpegAvi();
    BatchResult r =
        RunBatch({"--video", "copy", "--end", "10", "--output-dir", dir.path(), webm, mjpeg});
    EXPECT_EQ(r.status, 1);
    const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << r.err.toStdString();
    EXPECT_TRUE(lines[0].startsWith("QvBatch: " + webm + ": ")) << r.err.toStdString();
    EXPECT_TRUE(lines[0].contains(QLatin1String("AVI"))) << r.err.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"copy-mjpeg_cut.avi"});
}

// AAC has no place in AVI as it is: copying it is refused with the reason, as the copy's probe
// of the AVI file saw the sound, and nothing is written.
TEST_F(BatchCopy, SoundThatCannotBeCopiedSaysWhy) {
    const QString source = FfmpegMovie(
        "copy-mpeg4-aac.avi", {"-c:v", "mpeg4", "-q:v", "3", "-c:a", "aac", "-f", "avi"}, 2.0);
    BatchResult r = RunBatch({"--video", "copy", "--audio", "copy", "--start", "5", "--end", "30",
                              "-o", Out("aac.avi"), source});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(
        QLatin1String("this movie's sound (AAC) is re-encoded: AVI cannot hold it as it is")))
        << r.err.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A named pipe is not a movie: the copy's probe must not wait for a writer that never comes.
TEST_F(BatchCopy, APipeIsRefusedWithoutWaitingForAWriter) {
    const QString pipe = dir.path() + "/pipe.avi";
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QProcess p;
    p.start(QStringLiteral(QVBATCH_PATH),
            {"--video", "copy", "--start", "5", "--end", "20", "-o", Out("pipe-cut.avi"), pipe});
    const bool finished = p.waitForFinished(30000);
    if (!finished) {
        p.kill();
        p.waitForFinished();
    }
    ASSERT_TRUE(finished) << "QvBatch waited on the pipe";
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).startsWith("QvBatch: " + pipe + ": "));
}

}  // namespace
