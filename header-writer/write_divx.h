// Rewrites the two video codes of an AVI file in place.
#pragma once

#include <QString>
#include <optional>
#include <utility>

#include "avi_header.h"

namespace hedrix {

/// How a write ended.
enum class WriteStatus {
    Written,      ///< both codes written
    UnknownCode,  ///< the code asked for is none of "MP43", "DIV3", "AP41": nothing written
    NotFound,     ///< no file at the path: nothing written, nothing created
    ReadOnly,     ///< the file carries no write permission at all: left unchanged
    NotWritable,  ///< the file could not be opened for writing: left unchanged
    TooShort,     ///< the file ends before byte 192: left unchanged
    NoKnownCode,  ///< byte 112 no longer holds a known codec's code: left unchanged
    Replaced,     ///< the file was replaced or changed since it was opened: nothing written
    InUse,        ///< a program writing the file holds its lock: nothing written
    WriteFailed,  ///< a write or the close failed part way, or the file changed meanwhile
};

/// The outcome of `WriteDiVx`, with the system's reason where there is one.
struct WriteResult {
    WriteResult(WriteStatus status_in = WriteStatus::Written, QString reason_in = {},
                qint64 file_length_bytes_in = -1)
        : status(status_in),
          reason(std::move(reason_in)),
          file_length_bytes(file_length_bytes_in) {}

    WriteStatus status;
    QString reason;            ///< the system's error text, for the failures that have one
    qint64 file_length_bytes;  ///< the file's length, for `TooShort`
};

/// Writes `sCodec` ("MP43", "DIV3" or "AP41", case-sensitive) into `sLoadedFileName`: the
/// lower-case form at offset 112 and the upper-case form at offset 188. The file keeps its
/// length and every other byte; it is never created, truncated or extended. Length and codes
/// are checked on the open file just before the write: a file that no longer holds a known
/// code at 112, or that is not the file `opened` names (when given), is not written.
WriteResult WriteDiVx(const QString& sLoadedFileName, const QString& sCodec,
                      const std::optional<FileIdentity>& opened = std::nullopt);

/// The message telling the user why `path` was not written; empty for `Written`.
QString WriteFailureMessage(const QString& path, const WriteResult& result);

}  // namespace hedrix
