// The Open command: choose a movie, probe its streams, show its facts and select all of it.
#pragma once

#include <QString>

class QMimeData;
class frmSplitter;

/// File > Open and the "FileOpen" button.
void OpenMovie(frmSplitter& f);

/// Opens the movie at `name` as the Open command does after its dialog: from the command
/// line, a drop, or the recent files.
void OpenMovieFile(frmSplitter& f, const QString& name);

/// Applies a video stream's length (seconds) and frame rate to the trim state and controls.
void SetStreamInfo(frmSplitter& f, double length_s, double rate);

/// The movie a drag brings: the first local file among its addresses, empty when it holds
/// none or when the window cannot open a movie now (a save or a step-through is running).
QString DroppedMovie(const frmSplitter& f, const QMimeData* data);
