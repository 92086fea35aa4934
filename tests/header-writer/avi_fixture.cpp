// Small real AVI movies for the header-writer tests, and ffprobe as the independent reader.
#include "avi_fixture.h"

#include <QApplication>
#include <QFile>
#include <QProcess>

namespace hedrix_test {
namespace {

constexpr int kToolTimeout_ms = 60000;

// Makes the movie once per test run; later calls get the same path.
// gst-launch-1.0 videotestsrc num-buffers=25 ! video/x-raw,width=64,height=48
//     ! avenc_msmpeg4 threads=1 ! avimux ! filesink location=movie.avi
QString SourceMovie() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString out = dir.filePath(QStringLiteral("movie.avi"));
        QProcess gst;
        gst.start(
            QStringLiteral("gst-launch-1.0"),
            {"-q", "videotestsrc", "num-buffers=25", "!", "video/x-raw,width=64,height=48", "!",
             "avenc_msmpeg4", "threads=1", "!", "avimux", "!", "filesink", "location=" + out});
        const bool ok = gst.waitForFinished(kToolTimeout_ms) &&
                        gst.exitStatus() == QProcess::NormalExit && gst.exitCode() == 0;
        return ok && QFile::exists(out) ? out : QString();
    }();
    return path;
}

}  // namespace

void EnsureApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "hedrix_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives for the whole run
}

AviFolder::AviFolder() = default;

QString AviFolder::CopyMovie(const QString& name) const {
    const QString source = SourceMovie();
    if (source.isEmpty() || !QFile::copy(source, Path(name))) return {};
    // A copy keeps the source's permissions; make sure it is an ordinary writable file.
    QFile::setPermissions(
        Path(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return Path(name);
}

QString AviFolder::WriteFile(const QString& name, const QByteArray& bytes) const {
    QFile file(Path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return Path(name);
}

QString AviFolder::Path(const QString& name) const { return dir_.filePath(name); }

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool PatchFile(const QString& path, qint64 offset, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) && file.seek(offset) &&
           file.write(bytes) == bytes.size();
}

QByteArray WithCodes(QByteArray before, const QByteArray& code) {
    before.replace(112, 4, code.toLower());
    before.replace(188, 4, code.toUpper());
    return before;
}

int FfprobeFrameCount(const QString& path) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                 "stream=nb_read_frames", "-of", "csv=p=0", path});
    if (!probe.waitForFinished(kToolTimeout_ms) || probe.exitCode() != 0) return -1;
    bool ok = false;
    const int frames = probe.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? frames : -1;
}

}  // namespace hedrix_test
