// Where the program finds its help pages and where it writes its output, from the folder it
// runs from: a portable layout (the build tree, or a folder copied whole) keeps the help pages
// beside the program; an installed program has them in its data folder and never writes
// beside itself.
#pragma once

#include <QString>

/// The help page whose presence beside the program marks a portable layout.
inline constexpr const char* kGeneralHelpPage = "QvSplitter.html";

/// True when the program folder holds the general help page itself.
bool IsPortableLayout(const QString& program_folder);

/// The help folder: the program folder in a portable layout, else `data_from_bin` (the
/// installed data folder relative to the program folder) resolved against it.
QString HelpFolderFor(const QString& program_folder, bool portable, const QString& data_from_bin);

/// The output folder's base: the program folder only in a portable layout the user may write
/// to, else `user_data`.
QString OutputBaseFor(const QString& program_folder, bool portable, bool writable,
                      const QString& user_data);

/// HelpFolderFor with this build's installed data folder.
QString HelpFolder(const QString& program_folder);
