// What the window remembers between runs, in the settings store: the recent movies, the folder
// the last one came from, and the window's size and place.
#pragma once

#include <QString>

class frmSplitter;

/// At start-up: the window's last size and place (false when none is stored, or it would be
/// off every screen) and the recent files that still exist.
bool RestoreWindowPlace(frmSplitter& f);
void ShowRecentFiles(frmSplitter& f);

/// A movie has opened: it heads the recent files, and its folder is where Open looks next.
void RememberOpenedMovie(frmSplitter& f, const QString& path);

/// The folder of the last movie opened; empty when none is stored.
QString LastMovieFolder();

/// At close: the window's size and place.
void RememberWindowPlace(const frmSplitter& f);
