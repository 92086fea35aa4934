// Reads an AVI file's two video codes into the window.
#pragma once

#include <QString>

namespace hedrix {

class frmHeaderWriter;

/// Reads the start of `sFile` and shows its codes, the recognised codec and the options to
/// change to. Returns false, leaving the window as it was, when the file cannot be read.
bool LoadFile(frmHeaderWriter& form, const QString& sFile);

}  // namespace hedrix
