// Small file helpers shared by the main program.
#pragma once

#include <QString>

/// The characters after the last "/" (the whole text when there is none).
QString StripPath(const QString& path);

/// The text with every NUL character removed.
QString StripNulls(const QString& text);

/// The user's private temporary folder: $XDG_RUNTIME_DIR when it is an absolute path to a
/// private folder, else a folder of mode 0700 under the system temporary folder ($TMPDIR when it
/// is an absolute path to a folder, else /tmp) that belongs to the user and is not a link;
/// empty when no such folder can be had.
QString GetTempFolder();

/// True when the path names a regular file that can be opened for reading. Never blocks: a
/// named pipe or a device is not a file here.
bool FileExists(const QString& path);

/// True when the path names an existing directory entry (file, folder, link). Every character
/// is literal: `*`, `?` and brackets are parts of the name, not patterns.
bool PathFound(const QString& path);

/// True when anything has this name: a file, a folder, or a link, even one pointing nowhere.
bool FileOrLinkExists(const QString& path);
