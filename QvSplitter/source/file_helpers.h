// Small file helpers shared by the main program.
#pragma once

#include <QString>

/// The characters after the last "/" (the whole text when there is none).
QString StripPath(const QString& path);

/// The text with every NUL character removed.
QString StripNulls(const QString& text);

/// The user's private temporary folder: $XDG_RUNTIME_DIR when set, else a folder of mode 0700
/// under the system temporary folder that belongs to the user and is not a link; empty when
/// no such folder can be had.
QString GetTempFolder();

/// True when the path names a file that can be opened for reading.
bool FileExists(const QString& path);

/// True when the path (wildcards allowed) matches at least one file or folder.
bool PathFound(const QString& path);
