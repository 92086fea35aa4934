// Running the cuts of a batch.
#include "batch_runner.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <deque>
#include <memory>
#include <set>

#include "batch_rules.h"
#include "cut_worker.h"
#include "output-file/output_file.h"

namespace {

// Runs the cuts as worker processes and turns what they print into events. Prepare queues the
// acceptable jobs and StartMore fills the free slots; each worker's output then goes through Read
// and Line, and Finished settles the job and calls StartMore again until nothing is left. RunBatch
// puts the terminal's reporting and exit code on top. Signals reach the event loop through this
// pipe, which must exist before the handlers are installed.
int g_signal_pipe[2] = {-1, -1};

// Applies to each wait on each worker in Stop, not to the whole shutdown.
constexpr int kStopWait_ms = 5000;

// A signal handler may call very little, and write is among what is allowed. The signal's number
// goes through the pipe, and the notifier in RunBatch does the real work in the event loop.
void OnInterrupt(int signal) {
    char byte = static_cast<char>(signal);
    [[maybe_unused]] ssize_t n = write(g_signal_pipe[1], &byte, 1);
}

// One input on its way through a worker. `buffered` holds output not yet ended by a newline, and
// `checked` is set only by the worker's "done" line. `process` is null before the start and again
// after the job is settled by Finished or Stop.
struct Job {
    int index = 0;
    QString input, target;
    std::unique_ptr<QProcess> process;
    QElapsedTimer clock;
    QString error, buffered;
    bool checked = false;
    std::optional<CopyCounts> copied;
};

}  // namespace

struct BatchRun::Impl {
    Impl(const BatchOptions& o, BatchEvents e) : options_(o), events_(std::move(e)) {}

    // Every input is judged before the first worker starts, so clashes between inputs are found
    // while nothing has been written. Refused jobs stay in jobs_ too, which keeps a job's index
    // equal to its input's position.
    void Prepare() {
        std::set<QString> targets;
        for (const QString& input : options_.inputs) {
            auto job = std::make_unique<Job>();
            job->index = static_cast<int>(jobs_.size());
            job->input = input;
            job->target = options_.output.isEmpty() ? CutOutputName(input, options_.output_dir)
                                                    : options_.output;
            QString refused = Refusal(*job);
            // The first input to name a path claims it, even if it is itself refused; later ones
            // fail here. Absolute paths make "a.avi" and "./a.avi" compare equal. This message
            // takes precedence over the job's own refusal.
            if (!targets.insert(QFileInfo(job->target).absoluteFilePath()).second)
                Failed(*job,
                       QStringLiteral("another input is cut into the same file ") + job->target);
            else if (!refused.isEmpty())
                Failed(*job, refused);
            else
                waiting_.push_back(job.get());
            jobs_.push_back(std::move(job));
        }
    }

    // Why the job's target must not be written, checked before the cut; the worker's final
    // no-replace rename is what holds when the target appears meanwhile.
    QString Refusal(const Job& job) const {
        QFileInfo target(job.target);
        switch (ClashOf(job.target.toStdString(), job.input.toStdString())) {
            case TargetClash::IsSource:
                return QStringLiteral("the output would replace the input");
            case TargetClash::IsFolder:
                return job.target + QStringLiteral(" is a folder");
            case TargetClash::None:
                break;
        }
        // exists() follows links and is false for a dangling one, so links are tested separately.
        // `force` lifts only this refusal, not the two above.
        if ((target.exists() || target.isSymLink()) && !options_.force)
            return job.target + QStringLiteral(" exists; not replaced (use --force)");
        return {};
    }

    // Fills free slots up to the job limit. A worker that fails to start gives its slot back
    // within Start, so the loop simply goes on to the next job.
    void StartMore() {
        while (running_ < options_.jobs && !waiting_.empty()) {
            Job* job = waiting_.front();
            waiting_.pop_front();
            Start(*job);
        }
        // Also reached when every job was refused and nothing ever ran. The flag keeps `finished`
        // from being reported twice.
        if (running_ == 0 && !finished_) {
            finished_ = true;
            if (events_.finished) events_.finished();
        }
    }

    void Start(Job& job) {
        job.process = std::make_unique<QProcess>();
        QProcess* p = job.process.get();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->setStandardErrorFile(QProcess::nullDevice());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kWorkerParent), QString::number(getpid()));
        p->setProcessEnvironment(environment);
        // The lambdas keep a reference to the job. That holds because jobs_ owns each Job through
        // its own pointer, so the object does not move when the vector grows.
        QObject::connect(p, &QProcess::readyReadStandardOutput, [this, &job] { Read(job); });
        QObject::connect(p, &QProcess::finished,
                         [this, &job](int code, QProcess::ExitStatus) { Finished(job, code); });
        ++running_;
        job.clock.start();
        p->start(
            options_.worker.isEmpty() ? QCoreApplication::applicationFilePath() : options_.worker,
            {QString::fromLatin1(kWorkerFlag), job.input, job.target, options_.start, options_.end,
             options_.half, options_.video_id, options_.audio_id,
             options_.force ? QStringLiteral("replace") : QString()});
        // QProcess emits no finished signal for a program that never started, so the count taken
        // above must be given back here.
        if (!p->waitForStarted()) {
            --running_;
            Failed(job, QStringLiteral("the worker process could not be started"));
        }
    }

    // Output arrives in arbitrary pieces. Complete lines are handed on, and an unfinished tail
    // waits in `buffered` for the next call.
    void Read(Job& job) {
        job.buffered += QString::fromUtf8(job.process->readAllStandardOutput());
        qsizetype end;
        while ((end = job.buffered.indexOf(u'\n')) >= 0) {
            QString line = job.buffered.left(end);
            job.buffered.remove(0, end + 1);
            Line(job, line);
        }
    }

    // The worker's protocol is one message a line: "progress POSITION LENGTH", "copied COPIED
    // REENCODED", "done" or "error TEXT". Unknown lines and wrong word counts are ignored. Error
    // text is cut from the raw line after its first six characters, so its spaces survive.
    void Line(Job& job, const QString& line) {
        QStringList words = line.split(u' ');
        if (words.value(0) == QLatin1String("progress") && words.size() == 3)
            Progress(job, words[1].toDouble(), words[2].toDouble());
        else if (words.value(0) == QLatin1String("copied") && words.size() == 3)
            job.copied = CopyCounts{words[1].toInt(), words[2].toInt()};
        else if (words.value(0) == QLatin1String("done"))
            job.checked = true;
        else if (words.value(0) == QLatin1String("error"))
            job.error = line.mid(6);
    }

    void Progress(Job& job, double position, double length) {
        if (length <= 0) return;
        // The percentage is truncated, so 100 appears only at the full length. At position 30 of
        // 120 after 10 seconds, this reports 25 percent at a speed of 3.
        int percent = static_cast<int>(std::clamp(position / length, 0.0, 1.0) * 100);
        double elapsed = job.clock.elapsed() / 1000.0;
        if (events_.progress)
            events_.progress(job.index, percent, elapsed > 0 ? position / elapsed : 0);
    }

    void Finished(Job& job, int code) {
        // Picks up what is still unread, since the "done" or "error" line that decides the outcome
        // may be in it.
        Read(job);
        --running_;
        // Stop waits on the processes, which can bring control here while it still owns them.
        // Releasing the process or starting another job now would upset its loop.
        if (stopped_) return;
        // The worker put its file in place itself once it was read back.
        if (code == 0 && job.checked)
            Written(job);
        else
            Failed(job, job.error.isEmpty() ? QStringLiteral("the cut stopped unexpectedly")
                                            : job.error);
        // This runs inside a signal of the process itself, so it must not be deleted on the spot.
        // Releasing it also leaves the pointer null, and Stop then skips the job.
        job.process.release()->deleteLater();
        StartMore();
    }

    void Written(Job& job) {
        if (events_.written)
            events_.written(job.index, job.target, job.clock.elapsed() / 1000.0, job.copied);
    }

    void Failed(Job& job, const QString& message) {
        ++failures_;
        if (events_.failed) events_.failed(job.index, message);
    }

    void Stop() {
        // Set before any waiting, so that Finished neither reports these jobs nor starts new ones.
        // A second call, as from the destructor, finds no processes left and does nothing more.
        stopped_ = true;
        waiting_.clear();
        // A worker that is asked to end removes its unfinished file.
        for (auto& job : jobs_)
            if (job->process) job->process->terminate();
        // All workers were asked to end before the first wait, so they wind down side by side. One
        // that outlasts its wait is killed, and the second wait collects it before the QProcess is
        // destroyed.
        for (auto& job : jobs_) {
            if (!job->process) continue;
            if (!job->process->waitForFinished(kStopWait_ms)) job->process->kill();
            job->process->waitForFinished(kStopWait_ms);
            job->process.reset();
        }
    }

    BatchOptions options_;
    BatchEvents events_;
    std::vector<std::unique_ptr<Job>> jobs_;
    // Points into jobs_, which owns the jobs.
    std::deque<Job*> waiting_;
    int running_ = 0, failures_ = 0;
    bool stopped_ = false, finished_ = false;
};

BatchRun::BatchRun(const BatchOptions& options, BatchEvents events)
    : impl_(std::make_unique<Impl>(options, std::move(events))) {}

BatchRun::~BatchRun() { impl_->Stop(); }

void BatchRun::Start() {
    impl_->Prepare();
    impl_->StartMore();
}

void BatchRun::Stop() { impl_->Stop(); }

bool BatchRun::Running() const { return impl_->running_ > 0; }

int BatchRun::Failures() const { return impl_->failures_; }

namespace {

void Emit(const QJsonObject& object) {
    std::printf("%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

BatchEvents TerminalEvents(const BatchOptions& o) {
    BatchEvents e;
    // The lowest percentage still to be shown for each input. It is shared because the callback is
    // held in a std::function, whose copies must all see the same values.
    auto next = std::make_shared<std::vector<int>>(o.inputs.size(), 0);
    e.progress = [o, next](int index, int percent, double speed) {
        int& due = (*next)[index];
        if (o.quiet || percent < due) return;
        if (o.json) {
            // JSON output reports each new percentage at most once.
            due = percent + 1;
            Emit(QJsonObject{{"event", "progress"},
                             {"input", o.inputs[index]},
                             {"percent", percent},
                             {"speed", std::round(speed * 100) / 100}});
            return;
        }
        // Text output moves to the next multiple of ten: after a line at 37%, the next one comes
        // at 40% or later.
        due = (percent / 10 + 1) * 10;
        std::printf("%s: %3d%%  %.1fx\n", qPrintable(o.inputs[index]), percent, speed);
        std::fflush(stdout);
    };
    e.written = [o](int index, const QString& target, double seconds,
                    const std::optional<CopyCounts>& copied) {
        if (o.json) {
            QJsonObject done{{"event", "done"},
                             {"input", o.inputs[index]},
                             {"output", target},
                             {"seconds", std::round(seconds * 100) / 100}};
            if (copied) {
                done["copied"] = copied->copied;
                done["reencoded"] = copied->reencoded;
            }
            Emit(done);
        } else if (!o.quiet) {
            std::printf("%s: written to %s and checked (%.1f s)%s\n", qPrintable(o.inputs[index]),
                        qPrintable(target), seconds,
                        copied ? qPrintable("; " + CopyCountsText(*copied)) : "");
        }
        std::fflush(stdout);
    };
    // Failures go to stderr even in quiet or JSON mode; JSON adds an event on stdout.
    e.failed = [o](int index, const QString& message) {
        if (o.json)
            Emit(
                QJsonObject{{"event", "failed"}, {"input", o.inputs[index]}, {"message", message}});
        std::fprintf(stderr, "QvBatch: %s: %s\n", qPrintable(o.inputs[index]), qPrintable(message));
        std::fflush(stderr);
    };
    // This only ends the event loop; RunBatch takes its result from the failure count.
    e.finished = [] { QCoreApplication::exit(0); };
    return e;
}

}  // namespace
int RunBatch(const BatchOptions& options) {
    if (pipe(g_signal_pipe) != 0) return 1;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
    BatchRun run(options, TerminalEvents(options));
    int interrupted = 0;
    QSocketNotifier interrupt(g_signal_pipe[0], QSocketNotifier::Read);
    QObject::connect(&interrupt, &QSocketNotifier::activated, [&] {
        char signal = 0;
        // Only the first signal counts; later ones are read from the pipe and dropped.
        if (read(g_signal_pipe[0], &signal, 1) != 1 || interrupted) return;
        interrupted = signal;
        run.Stop();
        std::fprintf(stderr, "QvBatch: interrupted; partial files removed\n");
        if (options.json) Emit(QJsonObject{{"event", "interrupted"}});
        // The shell convention for death by signal: SIGINT is 2, which gives 130.
        QCoreApplication::exit(128 + signal);
    });
    run.Start();
    // If every job has already failed, `finished` was reported before the loop began and its exit
    // call had no effect, so entering the loop would wait forever.
    if (run.Running()) QCoreApplication::exec();
    if (interrupted) return 128 + interrupted;
    return run.Failures() == 0 ? 0 : 1;
}
