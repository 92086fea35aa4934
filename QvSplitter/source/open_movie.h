// The Open command: choose a movie, probe its streams, show its facts and select all of it.
#pragma once

class frmSplitter;

/// File > Open and the "FileOpen" button.
void OpenMovie(frmSplitter& f);

/// Applies a video stream's length (seconds) and frame rate to the trim state and controls.
void SetStreamInfo(frmSplitter& f, double length_s, double rate);
