// Small real AVI movies for the header-writer tests, and ffprobe as the independent reader.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace hedrix_test {

/// A private folder of test files. `CopyMovie` gives a fresh copy of a 25-frame 64 x 48
/// MS-MPEG-4 v3 AVI made once per run by GStreamer (its codes at 112 and 188 are "MP43").
class AviFolder {
public:
    AviFolder();

    /// A fresh copy of the movie under `name`; empty when GStreamer could not make it.
    QString CopyMovie(const QString& name) const;
    /// A file of `bytes` under `name`.
    QString WriteFile(const QString& name, const QByteArray& bytes) const;
    /// The path `name` would have in the folder.
    QString Path(const QString& name) const;

private:
    QTemporaryDir dir_;
};

/// Makes the process's QApplication once (tests run on the offscreen platform).
void EnsureApplication();

/// Every byte of the file; empty when it cannot be read.
QByteArray ReadAll(const QString& path);
/// Overwrites `bytes` at `offset`, leaving the rest of the file as it was.
bool PatchFile(const QString& path, qint64 offset, const QByteArray& bytes);
/// `before` with the handler code at 112 and the compression code at 188 set to `code`'s
/// lower and upper case: what a rewrite must leave.
QByteArray WithCodes(QByteArray before, const QByteArray& code);
/// Video frames ffprobe decodes from the file's first video stream; -1 when it fails.
int FfprobeFrameCount(const QString& path);

}  // namespace hedrix_test
