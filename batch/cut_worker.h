// The child process that does one cut: probes the source, resolves the range, writes the
// file beside the target, reads it back and puts it in place, telling the parent how it goes in
// lines on its standard output:
//   progress POSITION_S LENGTH_S
//   copied FRAMES_COPIED FRAMES_REENCODED   (with the video copied, before done)
//   done FRAMES LENGTH_S
//   error MESSAGE
//   refused MESSAGE      (a compressor name that names none: no input can be cut)
#pragma once

#include <QStringList>
#include <optional>

#include "cut_file.h"

/// The hidden first argument that makes the program a worker.
inline constexpr const char* kWorkerFlag = "--cut-one";

/// The environment variable that gives the worker its parent's process id.
inline constexpr const char* kWorkerParent = "QV_BATCH_PARENT";

/// Makes the worker end with its parent, and remove its unfinished file when it is ended.
void GuardWorker();

/// Arguments after the flag: SOURCE TARGET START END HALF VIDEO AUDIO REPLACE (empty strings
/// for what is not given; VIDEO and AUDIO name compressors as --video and --audio take them;
/// REPLACE is "replace" to replace an existing TARGET). The cut is written to a new file beside
/// TARGET, read back, and only then put at TARGET. Returns the exit status: 0 written and
/// checked, 2 refused, 1 otherwise.
int RunCutWorker(const QStringList& args);

/// How one cut ended: status 0 written and checked (`frames` frames, `length_s` long), 2
/// refused (a compressor name that names none), 1 failed; `message` says why.
struct CutOutcome {
    int status = 1;
    QString message;
    int32_t frames = 0;
    double length_s = 0;
    std::optional<CopyCounts> copied;  // with the video copied: frames copied and re-encoded
};

/// The worker's cut, arguments as RunCutWorker takes them, for a process that reports it
/// itself; `progress` is called as the graph runs.
CutOutcome CutOne(const QStringList& args, const CutProgress& progress);
