// ShellDeleteFile and RegistryGetKeyValue.
#include "shell/shell_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "registry/lookup.h"
#include "source/file_helpers.h"

// Wraps file deletion and registry lookup so that callers get simple results: an error number or a
// QVariant. Deletion picks the trash, a recursive removal or a single removal; the lookup picks
// the QVariant's type from the stored value's type.
int32_t ShellDeleteFile(QString& path, bool allow_undo, bool /*confirm*/, bool /*show_progress*/) {
    // The length test keeps the root path "/" intact.
    if (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    if (!PathFound(path)) return 0;
    const QFileInfo entry(path);
    // Cleared so that an old error is not reported as this delete's failure.
    errno = 0;
    bool done = false;
    // A link to a folder is removed as a link; the folder it points to keeps its contents.
    if (allow_undo)
        done = QFile::moveToTrash(path);
    else if (entry.isDir() && !entry.isSymLink())
        done = QDir(path).removeRecursively();
    else
        done = QFile::remove(path);
    return done ? 0 : (errno != 0 ? errno : EIO);
}

QVariant RegistryGetKeyValue(registry::Hive root, const QString& key, const QString& value_name) {
    QString path = key;
    while (path.endsWith(u'\\')) path.chop(1);
    std::optional<registry::Value> value;
    if (registry::LookUpValue(root, path.toStdString(), value_name.toStdString(), value) != S_OK)
        return {};
    switch (value->type) {
        case registry::ValueType::String: {
            // The text ends at its first NUL, as a C string does.
            const std::string& text = value->text;
            return QString::fromUtf8(text.c_str());
        }
        case registry::ValueType::Binary:
            // The explicit size keeps zero bytes inside the data.
            return QByteArray(reinterpret_cast<const char*>(value->bytes.data()),
                              static_cast<qsizetype>(value->bytes.size()));
        case registry::ValueType::Number:
            return QVariant::fromValue<quint32>(value->number);
    }
    return {};
}
