// The preview player's routines: opening a file, the bar's buttons, the timer, the sliders, the
// speed options, showing the controls or the video, and releasing the graph.
#pragma once

#include <QString>

class frmPreview;

/// Loading the window: its size, normal speed, the timer, the buttons disabled, centred.
void LoadPreview(frmPreview& p);
/// Connects the buttons, menus, sliders, options and timer to the routines below.
void ConnectPreviewHandlers(frmPreview& p);

/// Opens a file, shows its facts, sizes the window to the video and starts playing. A failing
/// step is passed over.
void FileOpen(frmPreview& p, const QString& path);

void PlayPreview(frmPreview& p);
void PausePreview(frmPreview& p);
void StopPreview(frmPreview& p);
/// Stop, then close the window.
void ExitPreview(frmPreview& p);
/// One tick of the 250 ms timer: the elapsed time and the seek bar follow the movie.
void PreviewTick(frmPreview& p);
/// Plays from `start_s` and pauses once the movie reaches `stop_s` (Play again starts over
/// from `start_s`).
void PlayRange(frmPreview& p, double start_s, double stop_s);
/// The check of the range's end, run every few milliseconds while a range plays.
void StopAtEndOfRange(frmPreview& p);
/// The seek bar was moved: the movie goes to that place (milliseconds), playing or not.
void SeekPreview(frmPreview& p, int ms);
/// Rate option 0, 1 or 2: 50%, 100%, 200%.
void ChooseRate(frmPreview& p, int index);
/// "Show Controls" / "Show Video".
void ToggleControls(frmPreview& p);
/// The video box got a new size: the window follows it.
void SizeToVideo(frmPreview& p, int width_px, int height_px);

/// Lets go of the graph as closing does: stops it, moves its window off the screen, drops its
/// owner and every view. Failures are ignored.
void ReleasePlayer(frmPreview& p, bool pump);
