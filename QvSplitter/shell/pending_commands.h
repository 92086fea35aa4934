// Commands carried out by the save and player code: the toolbar and menus call them here.
#pragma once

class frmSplitter;

/// File > Save As... and the "SaveAs" button: the save command.
void SaveCommand(frmSplitter& f);
/// File > Play and the "Play" button: plays the file named by lblPlaybackFileName.
void PlaySavedFile(frmSplitter& f);
/// The "PreviewFromDisk" button (the hidden cmdPreview): plays the source movie.
void PreviewSource(frmSplitter& f);
/// Starts the step-through of the trimmed range, or stops the one running.
void ToggleStepThrough(frmSplitter& f);
/// The "Half" button: the split-in-half dialog.
void SplitInHalf(frmSplitter& f);
