// The child process that does one cut: probes the source, resolves the range, writes the
// file and reads it back, telling the parent how it goes in lines on its standard output:
//   progress POSITION_S LENGTH_S
//   done FRAMES LENGTH_S
//   error MESSAGE
#pragma once

#include <QStringList>

/// The hidden first argument that makes the program a worker.
inline constexpr const char* kWorkerFlag = "--cut-one";

/// Arguments after the flag: SOURCE TARGET START END HALF VIDEO_ID AUDIO_ID (empty strings
/// for what is not given). Returns the exit status: 0 written and checked, 1 otherwise.
int RunCutWorker(const QStringList& args);
