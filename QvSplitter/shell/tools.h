// The Tools menu's companion programs: which are installed, starting them, and placing the
// capture tool's window.
#pragma once

#include <QRect>
#include <QString>

class frmSplitter;

/// Where each companion program is expected.
QString BatchEncoderPath(const frmSplitter& f);
QString HeaderWriterPath(const frmSplitter& f);
QString CapturePath(const frmSplitter& f);
QString ConverterPath(const frmSplitter& f);
QString IndeoPath(const frmSplitter& f);
QString VirtualDubPath(const frmSplitter& f);
QString WindowsMediaEncoderPath(const frmSplitter& f);

/// Shows the Tools entries whose programs exist ("Convert" always shows).
void ShowInstalledTools(frmSplitter& f);

void StartBatchEncoder(frmSplitter& f);
/// Tools > AVI Header Writer: Hedrix, from the program's folder.
void StartHeaderWriter(frmSplitter& f);
void StartCaptureTool(frmSplitter& f);
void StartConverter(frmSplitter& f);
void StartIndeoEncoder(frmSplitter& f);
void StartVirtualDub(frmSplitter& f);
void StartWindowsMediaEncoder(frmSplitter& f);

/// The capture tool's window, in pixels, centred on a screen of this size: 320 x 300 for the
/// sibling program's "320X240" setting (compared without regard to case), else 640 x 540.
QRect CapturePlacement(int screen_width, int screen_height, const QString& active_window);

/// The message shown when the capture tool is missing.
QString CaptureMissingMessage(const QString& program_folder);
