// The window's button commands: "Open" and "Change".
#pragma once

#include <QString>

namespace hedrix {

class frmHeaderWriter;

/// The open dialog's filter: AVI movies only.
inline const QString kAviNameFilter = QStringLiteral("AVI Movies(*.avi)");

/// "Open": asks for an AVI file, shows its path and loads it. A cancelled dialog or an
/// unreadable file ends the command without a message.
void OpenCommand(frmHeaderWriter& form);

/// "Change": writes the chosen option's codes into the loaded file and shows the result.
/// Every refusal is told to the user; a file is changed in its eight code bytes or not at all.
void ChangeCommand(frmHeaderWriter& form);

}  // namespace hedrix
