// The child process that does one cut: probes the source, resolves the range, writes the
// file beside the target, reads it back and puts it in place, telling the parent how it goes in
// lines on its standard output:
//   progress POSITION_S LENGTH_S
//   copied FRAMES_COPIED FRAMES_REENCODED   (with the video copied, before done)
//   done FRAMES LENGTH_S
//   error MESSAGE
#pragma once

#include <QStringList>

/// The hidden first argument that makes the program a worker.
inline constexpr const char* kWorkerFlag = "--cut-one";

/// The environment variable that gives the worker its parent's process id.
inline constexpr const char* kWorkerParent = "QV_BATCH_PARENT";

/// Makes the worker end with its parent, and remove its unfinished file when it is ended.
void GuardWorker();

/// Arguments after the flag: SOURCE TARGET START END HALF VIDEO_ID AUDIO_ID REPLACE (empty
/// strings for what is not given; REPLACE is "replace" to replace an existing TARGET). The cut
/// is written to a new file beside TARGET, read back, and only then put at TARGET. Returns the
/// exit status: 0 written and checked, 1 otherwise.
int RunCutWorker(const QStringList& args);
