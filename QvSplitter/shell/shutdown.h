// The main window's close handling.
#pragma once

class frmSplitter;

/// Runs when the main window is asked to close, whatever asked. True when the close is
/// refused (a step-through is running); otherwise the snapshot file is deleted, the media
/// detector released, every other window closed and "HideSelected" stored.
bool CloseQuery(frmSplitter& f);
