// The program's pictures, drawn in code so they stay sharp at any size: the toolbar's image
// list, the logo and the pictures of the information windows.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

/// The toolbar picture with this key ("FileOpen", "SaveAs", "OneHalf", ...); each has a dark
/// outline and a light rim so it reads on light and dark toolbars alike.
QIcon ToolPicture(const QString& key);

/// The logo across the top of the splash and about windows.
QPixmap LogoPicture(int width, int height);

/// The film strip that scrolls in the about window.
QPixmap FilmStripPicture(int width, int height);

/// The support window's pictures: "Mail", "Tutorial", "Web" and "Support".
QPixmap SupportPicture(const QString& kind, int size);
