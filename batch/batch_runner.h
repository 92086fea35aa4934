// Running the cuts of a batch: one worker process per file, at most `jobs` at a time, their
// progress shown, their files moved into place when written and checked, and every worker
// stopped and every partial file removed on an interrupt.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "batch_rules.h"

struct BatchOptions {
    QStringList inputs;
    QString start, end, half;  // as typed; empty when not given
    // Names or identifiers ("copy": direct stream copy), resolved by the workers; empty: none.
    QString video_id, audio_id;
    QString output, output_dir;
    bool force = false, quiet = false, json = false;
    int jobs = 1;
    QString worker;  // the program run as a worker; empty: this program
    /// A batch of one cut runs it in this process, blocking, instead of in a worker (no window
    /// to keep alive meanwhile; one program start less).
    bool single_cut_here = false;
};

/// What a run reports, from the event loop; `index` is the input's position.
struct BatchEvents {
    std::function<void(int index, int percent, double speed)> progress;
    /// `copied`: with the video copied, how many frames were copied and re-encoded.
    std::function<void(int index, const QString& target, double seconds,
                       const std::optional<CopyCounts>& copied)>
        written;
    std::function<void(int index, const QString& message)> failed;
    std::function<void()> finished;  // every input written or failed
    /// A compressor name that names none: the batch stops; nothing more is cut.
    std::function<void(const QString& message)> refused;
};

/// One batch in progress. Start returns at once; the work goes on in worker processes.
class BatchRun {
public:
    BatchRun(const BatchOptions& options, BatchEvents events);
    ~BatchRun();
    void Start();
    /// Kills every worker and removes the partial files.
    void Stop();
    bool Running() const;
    int Failures() const;
    bool Refused() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Cuts every input, reporting on the terminal; 0 when every file was written and checked, 1 when
/// any failed, 2 when a compressor name was refused, 130 when interrupted. Needs a running
/// QCoreApplication.
int RunBatch(const BatchOptions& options);
