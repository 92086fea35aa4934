// QvBatch run as a user runs it, from the tests: its exit status and what it printed.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include "movie_maker.h"
#include "test_movies.h"

struct BatchResult {
    int status = -1;
    QString out, err;
};

inline BatchResult RunBatch(const QStringList& args, const QProcessEnvironment& environment =
                                                         QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(QVBATCH_PATH), args);
    p.waitForFinished(240000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

inline QString Movie(TestMovie m) { return QString::fromStdString(TestMoviePath(m)); }

// Starts QvBatch on the long movie and returns once its cut is under way.
inline void StartLongCut(QProcess& p, const QString& output) {
    p.start(QStringLiteral(QVBATCH_PATH), {"--json", "-o", output, Movie(TestMovie::Long)});
    ASSERT_TRUE(p.waitForStarted());
    QByteArray seen;
    while (!seen.contains("\"percent\":1") && p.state() == QProcess::Running) {
        p.waitForReadyRead(1000);
        seen += p.readAllStandardOutput();
    }
    ASSERT_EQ(p.state(), QProcess::Running) << seen.toStdString();
}

// The frame-number movie, 160 x 120, 25 fps, 50 frames, with `sound_s` of a tone, coded by
// ffmpeg with `codec_args`.
inline QString FfmpegMovie(const std::string& name, std::vector<std::string> codec_args,
                           double sound_s = 0) {
    return QString::fromStdString(CachedFile(name, [&](const std::string& path) {
        FfmpegMovieRecipe r;
        r.width = 160;
        r.height = 120;
        r.frames = 50;
        r.audio_s = sound_s;
        r.output_args = std::move(codec_args);
        return MakeFfmpegPatternMovie(r, path);
    }));
}

// Every frame a keyframe: copied whole.
inline QString MjpegAvi() {
    return FfmpegMovie("copy-mjpeg.avi", {"-c:v", "mjpeg", "-q:v", "3", "-f", "avi"});
}

// VP8, which AVI does not hold: never copied.
inline QString Vp8WebM() {
    return FfmpegMovie("copy-vp8.webm", {"-c:v", "libvpx", "-b:v", "300k", "-f", "webm"});
}
