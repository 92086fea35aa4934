// Rewrites the two video codes of an AVI file in place.
#include "write_divx.h"

#include <sys/file.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "avi_header.h"
#include "codec_rules.h"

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

// The code at 112 as it stands in the open file now.
QString HandlerCodeNow(QFile& file) {
    if (!file.seek(kHandlerCodeOffset)) return {};
    return QString::fromLatin1(file.read(kCodeLength));
}

// Checks the open file itself, so nothing that happened to the path since it was opened
// (or since the window showed it) can steer the write.
std::optional<WriteResult> RefusalBeforeWrite(QFile& file,
                                              const std::optional<FileIdentity>& opened) {
    if (opened && IdentityOfOpenFile(file.handle()) != opened) {
        return WriteResult{WriteStatus::Replaced};
    }
    const qint64 length_bytes = file.size();
    if (length_bytes < kMinimumWritableLength) {
        return WriteResult{WriteStatus::TooShort, {}, length_bytes};
    }
    if (!RecognizeCodec(HandlerCodeNow(file))) return WriteResult{WriteStatus::NoKnownCode};
    return std::nullopt;
}

WriteResult WriteCodes(QFile& file, const QString& code) {
    const qint64 length_before = file.size();
    const bool written = WriteAt(file, kHandlerCodeOffset, code.toLower().toLatin1()) &&
                         WriteAt(file, kCompressionCodeOffset, code.toUpper().toLatin1());
    file.flush();
    // A file cut short by someone else between the check and the write grows back with zeros.
    const bool same_length = file.size() == length_before;
    file.close();  // a failed flush shows in error()
    if (!written || file.error() != QFileDevice::NoError) {
        return {WriteStatus::WriteFailed, file.errorString()};
    }
    if (!same_length) {
        return {WriteStatus::WriteFailed,
                QStringLiteral("its length changed while it was written")};
    }
    return {WriteStatus::Written};
}

}  // namespace

WriteResult WriteDiVx(const QString& sLoadedFileName, const QString& sCodec,
                      const std::optional<FileIdentity>& opened) {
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
    // A program that writes a movie locks it until it is finished, and would write its header
    // again at the end. The lock stays ours until the file is closed.
    if (flock(file.handle(), LOCK_EX | LOCK_NB) != 0) return {WriteStatus::InUse};
    const std::optional<WriteResult> refusal = RefusalBeforeWrite(file, opened);
    const WriteResult result = refusal ? *refusal : WriteCodes(file, sCodec);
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
        case WriteStatus::NoKnownCode:
            return QStringLiteral(
                       "The file\n%1\nno longer holds a known video code at byte %2. It was "
                       "left unchanged.")
                .arg(path)
                .arg(kHandlerCodeOffset);
        case WriteStatus::Replaced:
            return QStringLiteral(
                       "The file\n%1\nhas been replaced or changed since it was opened. "
                       "Nothing was written; open it again to change it.")
                .arg(path);
        case WriteStatus::InUse:
            return QStringLiteral(
                       "The file\n%1\nis being written by another program. Nothing was "
                       "written; change it once that program has finished.")
                .arg(path);
        case WriteStatus::WriteFailed:
            return QStringLiteral(
                       "Writing the video codes to the file\n%1\nfailed (%2). Its "
                       "codes may be only partly written.")
                .arg(path, result.reason);
    }
    return {};
}

}  // namespace hedrix
