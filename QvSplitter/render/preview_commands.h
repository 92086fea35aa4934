// The main window's commands that open the preview player.
#pragma once

class frmSplitter;
class frmPreview;

/// The source preview (the hidden button cmdPreview): opens a movie first when none is open,
/// then plays the source movie with the main window hidden.
void PreviewSource(frmSplitter& f);
/// File > Play and the toolbar's Play: plays the most recently saved file.
void PlaySavedFile(frmSplitter& f);

/// File > Play Selection (Space): the source's selected frames, start .. end - 1, in the
/// player; nothing without a selection.
void PlaySelection(frmSplitter& f);

/// Shows the player modally and returns when it has been closed.
void ShowPlayerModal(frmPreview& p);
