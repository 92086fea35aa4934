// Running the cuts of a batch.
#include "batch_runner.h"

#include <fcntl.h>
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

int g_signal_pipe[2] = {-1, -1};
bool g_json = false;

void SayInterrupted() {
    constexpr char kText[] = "QvBatch: interrupted; partial files removed\n";
    constexpr char kEvent[] = "{\"event\":\"interrupted\"}\n";
    [[maybe_unused]] ssize_t n = write(STDERR_FILENO, kText, sizeof kText - 1);
    if (g_json) n = write(STDOUT_FILENO, kEvent, sizeof kEvent - 1);
}

// Ended while cutting in this process: what the parent and its worker would do together.
void OnEndOfCutHere(int signal) {
    OutputFile::RemoveUnfinished();
    SayInterrupted();
    _exit(128 + signal);
}

// Whether files in the target's folder can be written without a name: only such a file goes
// by itself when the program is killed outright (a worker's named one is removed by the
// worker, which outlives its parent's death long enough).
bool UnnamedFilesIn(const QString& target) {
    const QByteArray folder = QFileInfo(target).absolutePath().toLocal8Bit();
    const int fd = open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
}

void GuardCutHere(bool json) {
    g_json = json;
    struct sigaction action {};
    action.sa_handler = OnEndOfCutHere;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
}

constexpr int kStopWait_ms = 5000;

void OnInterrupt(int signal) {
    char byte = static_cast<char>(signal);
    [[maybe_unused]] ssize_t n = write(g_signal_pipe[1], &byte, 1);
}

struct Job {
    int index = 0;
    QString input, target;
    std::unique_ptr<QProcess> process;
    QElapsedTimer clock;
    QString error, buffered;
    bool checked = false, refused = false;
    std::optional<CopyCounts> copied;
};

}  // namespace

struct BatchRun::Impl {
    Impl(const BatchOptions& o, BatchEvents e) : options_(o), events_(std::move(e)) {}

    void Prepare() {
        std::set<QString> targets;
        for (const QString& input : options_.inputs) {
            auto job = std::make_unique<Job>();
            job->index = static_cast<int>(jobs_.size());
            job->input = input;
            job->target = options_.output.isEmpty() ? CutOutputName(input, options_.output_dir)
                                                    : options_.output;
            QString refused = Refusal(*job);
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
        if ((target.exists() || target.isSymLink()) && !options_.force)
            return job.target + QStringLiteral(" exists; not replaced (use --force)");
        return {};
    }

    void StartMore() {
        while (running_ < options_.jobs && !waiting_.empty()) {
            Job* job = waiting_.front();
            waiting_.pop_front();
            Start(*job);
        }
        if (running_ == 0 && !finished_) {
            finished_ = true;
            if (events_.finished) events_.finished();
        }
    }

    QStringList WorkerArgs(const Job& job) const {
        return {job.input,         job.target,
                options_.start,    options_.end,
                options_.half,     options_.video_id,
                options_.audio_id, options_.force ? QStringLiteral("replace") : QString()};
    }

    void Start(Job& job) {
        if (options_.single_cut_here && jobs_.size() == 1 && options_.worker.isEmpty() &&
            UnnamedFilesIn(job.target))
            return CutHere(job);
        job.process = std::make_unique<QProcess>();
        QProcess* p = job.process.get();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->setStandardErrorFile(QProcess::nullDevice());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kWorkerParent), QString::number(getpid()));
        p->setProcessEnvironment(environment);
        QObject::connect(p, &QProcess::readyReadStandardOutput, [this, &job] { Read(job); });
        QObject::connect(p, &QProcess::finished,
                         [this, &job](int code, QProcess::ExitStatus) { Finished(job, code); });
        ++running_;
        job.clock.start();
        p->start(
            options_.worker.isEmpty() ? QCoreApplication::applicationFilePath() : options_.worker,
            QStringList{QString::fromLatin1(kWorkerFlag)} + WorkerArgs(job));
        if (!p->waitForStarted()) {
            --running_;
            Failed(job, QStringLiteral("the worker process could not be started"));
        }
    }

    // The cut as a worker does it, reported as a worker's lines would be; an ending signal
    // meanwhile removes the unfinished file and ends the program.
    void CutHere(Job& job) {
        ++running_;
        job.clock.start();
        GuardCutHere(options_.json);
        const CutOutcome outcome =
            CutOne(WorkerArgs(job), [this, &job](double position, double length) {
                Progress(job, position, length);
                return true;
            });
        --running_;
        job.checked = outcome.status == 0;
        job.refused = outcome.status == 2;
        job.error = outcome.message;
        job.copied = outcome.copied;
        Conclude(job);
    }

    void Read(Job& job) {
        job.buffered += QString::fromUtf8(job.process->readAllStandardOutput());
        qsizetype end;
        while ((end = job.buffered.indexOf(u'\n')) >= 0) {
            QString line = job.buffered.left(end);
            job.buffered.remove(0, end + 1);
            Line(job, line);
        }
    }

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
        else if (words.value(0) == QLatin1String("refused"))
            job.error = line.mid(8), job.refused = true;
    }

    void Progress(Job& job, double position, double length) {
        if (length <= 0) return;
        int percent = static_cast<int>(std::clamp(position / length, 0.0, 1.0) * 100);
        double elapsed = job.clock.elapsed() / 1000.0;
        if (events_.progress)
            events_.progress(job.index, percent, elapsed > 0 ? position / elapsed : 0);
    }

    void Finished(Job& job, int code) {
        Read(job);
        --running_;
        if (stopped_) return;
        job.checked = job.checked && code == 0;
        job.process.release()->deleteLater();
        Conclude(job);
    }

    void Conclude(Job& job) {
        if (job.refused) return Refused(job);
        // The worker put its file in place itself once it was read back.
        if (job.checked)
            Written(job);
        else
            Failed(job, job.error.isEmpty() ? QStringLiteral("the cut stopped unexpectedly")
                                            : job.error);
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

    // Every other cut would be refused too: the batch ends here.
    void Refused(Job& job) {
        refused_ = true;
        Stop();
        if (events_.refused)
            events_.refused(job.error);
        else
            Failed(job, job.error);
        finished_ = true;
        if (events_.finished) events_.finished();
    }

    void Stop() {
        stopped_ = true;
        waiting_.clear();
        // A worker that is asked to end removes its unfinished file.
        for (auto& job : jobs_)
            if (job->process) job->process->terminate();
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
    std::deque<Job*> waiting_;
    int running_ = 0, failures_ = 0;
    bool stopped_ = false, finished_ = false, refused_ = false;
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

bool BatchRun::Refused() const { return impl_->refused_; }

namespace {

void Emit(const QJsonObject& object) {
    std::printf("%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

BatchEvents TerminalEvents(const BatchOptions& o) {
    BatchEvents e;
    auto next = std::make_shared<std::vector<int>>(o.inputs.size(), 0);
    e.progress = [o, next](int index, int percent, double speed) {
        int& due = (*next)[index];
        if (o.quiet || percent < due) return;
        if (o.json) {
            due = percent + 1;
            Emit(QJsonObject{{"event", "progress"},
                             {"input", o.inputs[index]},
                             {"percent", percent},
                             {"speed", std::round(speed * 100) / 100}});
            return;
        }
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
    e.failed = [o](int index, const QString& message) {
        if (o.json)
            Emit(
                QJsonObject{{"event", "failed"}, {"input", o.inputs[index]}, {"message", message}});
        std::fprintf(stderr, "QvBatch: %s: %s\n", qPrintable(o.inputs[index]), qPrintable(message));
        std::fflush(stderr);
    };
    e.refused = [](const QString& message) {
        std::fprintf(stderr, "QvBatch: %s\nTry 'QvBatch --help' for more information.\n",
                     qPrintable(message));
    };
    e.finished = [] { QCoreApplication::exit(0); };
    return e;
}

}  // namespace
int RunBatch(const BatchOptions& options) {
    if (pipe(g_signal_pipe) != 0) return 1;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
    BatchOptions here = options;
    here.single_cut_here = true;
    BatchRun run(here, TerminalEvents(options));
    int interrupted = 0;
    QSocketNotifier interrupt(g_signal_pipe[0], QSocketNotifier::Read);
    QObject::connect(&interrupt, &QSocketNotifier::activated, [&] {
        char signal = 0;
        if (read(g_signal_pipe[0], &signal, 1) != 1 || interrupted) return;
        interrupted = signal;
        run.Stop();
        std::fprintf(stderr, "QvBatch: interrupted; partial files removed\n");
        if (options.json) Emit(QJsonObject{{"event", "interrupted"}});
        QCoreApplication::exit(128 + signal);
    });
    run.Start();
    if (run.Running()) QCoreApplication::exec();
    if (interrupted) return 128 + interrupted;
    if (run.Refused()) return 2;
    return run.Failures() == 0 ? 0 : 1;
}
