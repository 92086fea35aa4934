// The toolbar's and the menus' dispatch: every button and entry to the routine that does it.
#pragma once

#include <QString>

class frmSplitter;

/// A click on the toolbar button with this key (compared without regard to case). A running
/// step-through started from the toolbar stops first, unless the key is "PreviewTrimmed".
void ToolbarButtonClick(frmSplitter& f, const QString& key);

/// Connects the toolbar and every menu entry to their commands.
void ConnectCommands(frmSplitter& f);

/// File > Exit and the "Exit" button: closes the main window (its close handling runs).
void CloseMainWindow(frmSplitter& f);
