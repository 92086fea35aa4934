// After every change of the selection: the entry boxes show it and the history records it;
// undo and redo walk that history.
#pragma once

class frmSplitter;

/// The selection has changed, whatever changed it: the boxes show the current start and end,
/// and the change is recorded for undo (unless a larger change is under way).
void SelectionChanged(frmSplitter& f);

/// A new movie: its whole selection is the first entry of a fresh history.
void ResetSelectionHistory(frmSplitter& f);

/// Edit > Undo and Redo: the previous or the next selection, applied as if typed.
void UndoSelection(frmSplitter& f);
void RedoSelection(frmSplitter& f);

/// Edit > Set Start / Set End to Selected Frame (keys I and O), when the selection can be
/// edited: a movie is open and no busy phase has switched the commands off.
void MarkStartAtSelected(frmSplitter& f);
void MarkEndAtSelected(frmSplitter& f);

/// Switches the selection's entries (Edit menu, File > Play Selection) on (as far as there is
/// something to do) or off.
void EnableSelectionCommands(frmSplitter& f, bool enabled);
