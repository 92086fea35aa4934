// Frame snapshots: the grab through the snapshot file, the three panels, the one-second
// refresh of the selected panel and the reactions of the panel labels.
#pragma once

#include <QString>

class frmSplitter;

/// The slider's frame as media time in seconds; 0 when there is no frame rate.
double CurrentFrameTime(frmSplitter& f);

/// The snapshot file every grab passes through.
QString SnapshotPath(const frmSplitter& f);

/// Writes the frame at `time_s` into the snapshot file at the selected picture's size and
/// shows it there; false when the write failed (the panel then shows the previous file).
bool GrabFrame(frmSplitter& f, double time_s, bool pump_before_load = false);

void GrabSelectedFrame(frmSplitter& f);
void ShowStartFrame(frmSplitter& f);
void ShowEndFrame(frmSplitter& f);

/// One tick of the one-second refresh.
void RefreshSelectedFrame(frmSplitter& f);

/// Connects the label reactions (run whenever code sets those labels).
void ConnectLabelReactions(frmSplitter& f);
