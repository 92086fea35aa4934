// The main window's layout pass, run on every size change, and the Hide/Show Selected Panel
// command that switches between its two arrangements.
#pragma once

#include <QString>

class QAction;
class frmSplitter;

/// Raises the window to its minimum size, places every control for the window's outer size
/// and refreshes the panels' contents at their new size.
void LayoutPass(frmSplitter& f);

/// Tools > Hide/Show Selected Panel and the "ShowHide" button: the entry's caption decides
/// the direction; then the layout pass runs.
void ToggleSelectedPanel(frmSplitter& f);

/// Sets the entry's caption and the "ShowHide" tooltip from `bHideSelected`.
void ShowPanelCaption(frmSplitter& f);

/// A menu entry's caption as the user reads it, without its mnemonic marker.
QString ActionCaption(const QAction* action);
