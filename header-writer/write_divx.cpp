// Rewrites the two video codes of an AVI file in place.
#include "write_divx.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "avi_header.h"

namespace hedrix {
namespace {

bool IsKnownCode(const QString& code) {
    return code == QLatin1String("MP43") || code == QLatin1String("DIV3") ||
           code == QLatin1String("AP41");
}

// A file nobody may write is read-only, for root as well: opening it would succeed for root,
// but the user marked it so it would not change.
bool IsReadOnly(const QString& path) {
    const QFileDevice::Permissions write_bits =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return (QFile::permissions(path) & write_bits) == 0;
}

bool WriteAt(QFile& file, qint64 offset, const QByteArray& bytes) {
    return file.seek(offset) && file.write(bytes) == bytes.size();
}

WriteResult WriteCodes(QFile& file, const QString& code) {
    const qint64 length_bytes = file.size();
    if (length_bytes < kMinimumWritableLength) {
        return {WriteStatus::TooShort, {}, length_bytes};
    }
    const bool written = WriteAt(file, kHandlerCodeOffset, code.toLower().toLatin1()) &&
                         WriteAt(file, kCompressionCodeOffset, code.toUpper().toLatin1());
    file.close();  // flushes; a failed flush shows in error()
    if (!written || file.error() != QFileDevice::NoError) {
        return {WriteStatus::WriteFailed, file.errorString()};
    }
    return {WriteStatus::Written};
}

}  // namespace

WriteResult WriteDiVx(const QString& sLoadedFileName, const QString& sCodec) {
    if (!IsKnownCode(sCodec)) return {WriteStatus::UnknownCode};
    if (!QFileInfo::exists(sLoadedFileName)) return {WriteStatus::NotFound};
    if (IsReadOnly(sLoadedFileName)) return {WriteStatus::ReadOnly};

    QFile file(sLoadedFileName);
    // ReadWrite keeps the content (WriteOnly alone would truncate it); ExistingOnly makes sure
    // a file that vanished meanwhile is not created afresh.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        if (!QFileInfo::exists(sLoadedFileName)) return {WriteStatus::NotFound};
        return {WriteStatus::NotWritable, file.errorString()};
    }
    const WriteResult result = WriteCodes(file, sCodec);
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
    return result;
}

QString WriteFailureMessage(const QString& path, const WriteResult& result) {
    switch (result.status) {
        case WriteStatus::Written:
        case WriteStatus::UnknownCode:
            return {};
        case WriteStatus::NotFound:
            return QStringLiteral("The file\n%1\nno longer exists. Nothing was written.").arg(path);
        case WriteStatus::ReadOnly:
            return QStringLiteral("The file\n%1\nis read-only. It was left unchanged.").arg(path);
        case WriteStatus::NotWritable:
            return QStringLiteral(
                       "The file\n%1\ncannot be opened for writing (%2). It was left "
                       "unchanged.")
                .arg(path, result.reason);
        case WriteStatus::TooShort:
            return QStringLiteral(
                       "The file\n%1\nis only %2 bytes long, too short to hold both "
                       "video codes (%3 bytes are needed). It was left unchanged.")
                .arg(path)
                .arg(result.file_length_bytes)
                .arg(kMinimumWritableLength);
        case WriteStatus::WriteFailed:
            return QStringLiteral(
                       "Writing the video codes to the file\n%1\nfailed (%2). Its "
                       "codes may be only partly written.")
                .arg(path, result.reason);
    }
    return {};
}

}  // namespace hedrix
