// Where the two video codes sit in an AVI file's header, and reading them.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace hedrix {

/// Offset of the first stream's codec handler code (the stream header's fccHandler).
inline constexpr qint64 kHandlerCodeOffset = 112;
/// Offset of the video format's compression code (the bitmap header's biCompression).
inline constexpr qint64 kCompressionCodeOffset = 188;
/// Length of each code in bytes.
inline constexpr qint64 kCodeLength = 4;
/// A file must hold at least this many bytes before both codes can be written in place.
inline constexpr qint64 kMinimumWritableLength = kCompressionCodeOffset + kCodeLength;
/// How much of the file's start is read to show its codes.
inline constexpr qint64 kHeaderReadLength = 1024;

/// The two codes as shown, one character a byte. A file too short for a code gives the
/// characters it has.
struct HeaderCodes {
    QString handler;      ///< the 4 characters at offset 112
    QString compression;  ///< the 4 characters at offset 188
};

/// Which file a path named when it was opened, and in which state: device, inode and the time
/// of its last change. A file deleted and made again (even on a reused inode), another file
/// renamed over the path, or a file changed by another program, has another identity.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 changed_s = 0;
    qint64 changed_ns = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

/// The start of a file and which file it was.
struct HeaderRead {
    QByteArray bytes;  ///< the first 1024 bytes, fewer when the file is shorter
    FileIdentity identity;
};

/// Reads the first 1024 bytes of `path`; nothing when it is not an ordinary file or cannot be
/// opened for reading.
std::optional<HeaderRead> ReadHeaderBytes(const QString& path);

/// The identity of an open file; nothing when the descriptor cannot be examined.
std::optional<FileIdentity> IdentityOfOpenFile(int fd);

/// Picks the two codes out of the header bytes.
HeaderCodes CodesFromHeader(const QByteArray& header);

}  // namespace hedrix
