// Deleting a file or folder as the desktop shell does, and reading a registry value.
#pragma once

#include <QString>
#include <QVariant>

#include "registry/store.h"

/// Deletes the file or folder at `path` (a trailing "/" is removed from the caller's text).
/// With `allow_undo` it goes to the trash. 0 when nothing was found or the delete worked,
/// otherwise an error number. `confirm` and `show_progress` ask for no window here: the
/// delete is always silent.
int32_t ShellDeleteFile(QString& path, bool allow_undo, bool confirm, bool show_progress);

/// A value of the registry store: a string as QString, binary data as QByteArray, a 32-bit
/// number as quint32; an empty QVariant when the key or value is missing or unreadable.
/// The key path's names are joined by "\"; a trailing "\" is allowed.
QVariant RegistryGetKeyValue(registry::Hive root, const QString& key, const QString& value_name);
