// Keyframes in the window: the marks on the three panels and the position bar, the jumps of
// the selected frame from keyframe to keyframe, and how a copied save would split the range.
#pragma once

#include <QString>

class frmSplitter;

/// A movie was opened: its keyframes are read in the background and shown when known.
void ReadKeyframesOfMovie(frmSplitter& f, const QString& path);

/// The panels' keyframe badges and the position bar's marks follow the current frames.
void ShowKeyframeMarks(frmSplitter& f);

/// Edit > Previous / Next Keyframe (Ctrl+Left, Ctrl+Right): the selected frame moves to the
/// keyframe before or after it; nothing happens where there is none.
void GoToPreviousKeyframe(frmSplitter& f);
void GoToNextKeyframe(frmSplitter& f);

/// How a copy of the selection would split, as a line for the user (waiting for the keyframes
/// if need be).
QString CopyPlanLine(frmSplitter& f);

/// Connects the marks to the frame labels and to the end of the read.
void ConnectKeyframeMarks(frmSplitter& f);
