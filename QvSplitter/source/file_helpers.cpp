// File helpers on POSIX and Qt.
#include "source/file_helpers.h"

#include <fcntl.h>
#include <glob.h>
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

}  // namespace

QString StripPath(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

QString StripNulls(const QString& text) {
    QString out = text;
    out.remove(QChar(u'\0'));
    return out;
}

QString GetTempFolder() {
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateFolder(runtime))
        return StripNulls(QString::fromLocal8Bit(runtime));
    QByteArray folder = QFile::encodeName(QDir::tempPath() + QStringLiteral("/qvsplitter-") +
                                          QString::number(getuid()));
    mkdir(folder.constData(), 0700);  // an existing folder is checked below like a new one
    if (!IsPrivateFolder(folder)) return {};
    return QFile::decodeName(folder);
}

bool FileExists(const QString& path) {
    if (path.isEmpty() || QFileInfo(path).isDir()) return false;
    int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool PathFound(const QString& path) {
    if (path.isEmpty()) return false;
    glob_t found{};
    int status = glob(QFile::encodeName(path).constData(), GLOB_NOSORT, nullptr, &found);
    bool any = status == 0 && found.gl_pathc > 0;
    globfree(&found);
    return any;
}
