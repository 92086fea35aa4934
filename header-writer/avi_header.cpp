// Where the two video codes sit in an AVI file's header, and reading them.
#include "avi_header.h"

#include <QFile>
#include <QFileInfo>

namespace hedrix {

std::optional<QByteArray> ReadHeaderBytes(const QString& path) {
    // Only ordinary files: opening a named pipe for reading would wait for a writer forever.
    if (!QFileInfo(path).isFile()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray header = file.read(kHeaderReadLength);
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return header;
}

HeaderCodes CodesFromHeader(const QByteArray& header) {
    // The bytes are 8-bit characters; Latin-1 keeps one character per byte.
    return {QString::fromLatin1(header.mid(kHandlerCodeOffset, kCodeLength)),
            QString::fromLatin1(header.mid(kCompressionCodeOffset, kCodeLength))};
}

}  // namespace hedrix
