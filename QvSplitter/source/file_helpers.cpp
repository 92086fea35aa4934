// File helpers on POSIX and Qt.
#include "source/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A folder we may write the snapshot into: ours, a real folder, closed to everyone else.
bool IsPrivateFolder(const QByteArray& path) {
    struct stat info {};
    if (lstat(path.constData(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

// Relative names in these variables depend on the current folder and are not used.
bool IsAbsoluteFolder(const QByteArray& path) {
    struct stat info {};
    return path.startsWith('/') && stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// $TMPDIR when it names a folder, else /tmp, as the C library's temporary files do.
QString SystemTempFolder() {
    QByteArray tmpdir = qgetenv("TMPDIR");
    if (IsAbsoluteFolder(tmpdir)) return QDir::cleanPath(QFile::decodeName(tmpdir));
    return QStringLiteral("/tmp");
}

}  // namespace

QString StripPath(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

QString StripNulls(const QString& text) {
    QString out = text;
    out.remove(QChar(u'\0'));
    return out;
}

QString GetTempFolder() {
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && IsPrivateFolder(runtime))
        return StripNulls(QString::fromLocal8Bit(runtime));
    QByteArray folder = QFile::encodeName(SystemTempFolder() + QStringLiteral("/qvsplitter-") +
                                          QString::number(getuid()));
    mkdir(folder.constData(), 0700);  // an existing folder is checked below like a new one
    if (!IsPrivateFolder(folder)) return {};
    return QFile::decodeName(folder);
}

bool FileExists(const QString& path) {
    if (path.isEmpty()) return false;
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // Non-blocking, in case a pipe took the file's place since the check: its open would wait
    // for a writer.
    int fd = open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    return regular;
}

bool PathFound(const QString& path) {
    struct stat info {};
    return !path.isEmpty() && lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool FileOrLinkExists(const QString& path) {
    const QFileInfo entry(path);
    return entry.exists() || entry.isSymLink();
}
