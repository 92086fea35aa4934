// From the program's entry to an idle main window: the load sequence, the settings write
// test and the paths derived at start-up.
#pragma once

#include <QString>

class frmSplitter;

/// The program's version as "major.minor.revision".
QString VersionText();

/// The main window's caption.
QString WindowCaption();

/// The folder that holds the program file: companion tools live there (and the help files,
/// in a portable layout).
QString ProgramFolder();

/// Where the output folder goes: the program's folder when it holds its help pages (a
/// portable layout) and the user can write there, else QvSplitter in the user's data folder.
QString OutputBaseFolder(const QString& program_folder);

/// The user's login name.
QString LoginName();

/// The ten lines shown when the settings store cannot be written.
QString RightsMessage(const QString& user);

/// The main window's load sequence. False when the settings store cannot be written: the
/// rights message has been shown and the program must end (the window was never shown).
bool LoadSplitter(frmSplitter& f, const QString& program_folder, const QString& output_base);
