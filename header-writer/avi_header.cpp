// Where the two video codes sit in an AVI file's header, and reading them.
#include "avi_header.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

namespace hedrix {

std::optional<FileIdentity> IdentityOfOpenFile(int fd) {
    struct stat facts {};
    if (fd < 0 || fstat(fd, &facts) != 0) return std::nullopt;
    return FileIdentity{static_cast<quint64>(facts.st_dev), static_cast<quint64>(facts.st_ino),
                        facts.st_ctim.tv_sec, facts.st_ctim.tv_nsec};
}

std::optional<HeaderRead> ReadHeaderBytes(const QString& path) {
    // Only ordinary files: opening a named pipe for reading would wait for a writer forever.
    if (!QFileInfo(path).isFile()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const std::optional<FileIdentity> identity = IdentityOfOpenFile(file.handle());
    QByteArray header = file.read(kHeaderReadLength);
    if (!identity || file.error() != QFileDevice::NoError) return std::nullopt;
    return HeaderRead{std::move(header), *identity};
}

HeaderCodes CodesFromHeader(const QByteArray& header) {
    // The bytes are 8-bit characters; Latin-1 keeps one character per byte.
    return {QString::fromLatin1(header.mid(kHandlerCodeOffset, kCodeLength)),
            QString::fromLatin1(header.mid(kCompressionCodeOffset, kCodeLength))};
}

}  // namespace hedrix
