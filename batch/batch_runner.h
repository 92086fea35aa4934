// Running the cuts of a batch: one worker process per file, at most `jobs` at a time, their
// progress shown, their files moved into place when written and checked, and every worker
// stopped and every partial file removed on an interrupt.
#pragma once

#include <QString>
#include <QStringList>

struct BatchOptions {
    QStringList inputs;
    QString start, end, half;    // as typed; empty when not given
    QString video_id, audio_id;  // resolved identifiers; empty: no compression
    QString output, output_dir;
    bool force = false, quiet = false, json = false;
    int jobs = 1;
};

/// Cuts every input; 0 when every file was written and read back, 1 when any failed, 130 when
/// interrupted. Needs a running QCoreApplication.
int RunBatch(const BatchOptions& options);
