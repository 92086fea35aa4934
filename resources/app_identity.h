// The desktop identity of a program's windows: the desktop entry they belong to and their icon.
#pragma once

#include <QString>

// Names the desktop entry <domain>.<app> and sets the windows' icon from the icon theme, or from
// the copy built into the program when the theme has none (as when run from the build tree).
void SetDesktopIdentity(const QString& app);
