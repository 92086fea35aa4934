// Switching the main window's whole command surface off for a busy phase and on again.
#pragma once

class frmSplitter;

/// Disables the position bar, the file commands, the toolbar (but "Stop"), the hidden file
/// strip's controls and every editing control. File > Exit stays usable.
void DisableCommands(frmSplitter& f);

/// Enables what `DisableCommands` disabled, and the Play commands whether or not a file has
/// been saved.
void EnableCommands(frmSplitter& f);
