// QvBatch: cut one range out of one or many movies from the command line.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <string>

#include "batch_runner.h"
#include "com/module.h"
#include "cut_file.h"
#include "cut_worker.h"
#include "media/media_det.h"
#include "qv_version.h"
#include "usage_text.h"
#include "window_module.h"

namespace {

// Starts QvBatch in one of three roles chosen from the raw arguments: a worker doing one cut when
// the worker flag comes first, the batch window when there are no arguments, and the command line
// otherwise. The command line checks what can be judged without opening a movie, gathers it in a
// BatchOptions and hands that to RunBatch. Points are checked for form only, as their limits
// depend on each movie's frame count, which the worker finds. Every role returns its exit status
// through main; wrong usage gives 2.
int UsageError(const QString& message) {
    std::fprintf(stderr, "QvBatch: %s\nTry 'QvBatch --help' for more information.\n",
                 qPrintable(message));
    return 2;
}

// 0 when listed; 1 with a message when the compressors cannot be listed.
int PrintCodecs() {
    // Video is printed before audio is listed, so a failure on the second pass returns 1 with the
    // video list already on the standard output.
    for (int category : {1, 2}) {
        QString error;
        std::vector<CodecEntry> codecs = ListCodecs(category, &error);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "QvBatch: the compressors cannot be listed: %s\n",
                         qPrintable(error));
            return 1;
        }
        std::printf("%s compressors:\n", category == 1 ? "Video" : "Audio");
        for (const CodecEntry& e : codecs)
            std::printf("  %s\n      %s\n", qPrintable(e.name), qPrintable(e.id));
    }
    return 0;
}

int CommandLine(QCoreApplication& app) {
    QCommandLineParser p;
    // The descriptions are empty because --help prints kUsageText, not text generated by the
    // parser. An option added here needs its entry there as well.
    p.addOptions({{"start", "", "POINT"},
                  {"end", "", "POINT"},
                  {"half", "", "HALF"},
                  {"video", "", "CODEC"},
                  {"audio", "", "CODEC"},
                  {"list-codecs", ""},
                  {{"o", "output"}, "", "FILE"},
                  {"output-dir", "", "DIR"},
                  {"force", ""},
                  {{"j", "jobs"}, "", "N"},
                  {{"q", "quiet"}, ""},
                  {"json", ""},
                  {{"h", "help"}, ""},
                  {"version", ""}});
    // Parses without letting Qt print or exit, so a bad option takes the same UsageError path,
    // with status 2, as the checks below.
    if (!p.parse(app.arguments())) return UsageError(p.errorText());
    // Help, version and the codec list are answered before the inputs are checked, so they work
    // without a movie. Given together, help wins over version, and version over the list.
    if (p.isSet("help")) {
        std::fputs(kUsageText, stdout);
        return 0;
    }
    if (p.isSet("version")) {
        std::printf("QvBatch %s\n", QV_VERSION);
        return 0;
    }
    if (p.isSet("list-codecs")) return PrintCodecs();
    BatchOptions o;
    o.inputs = p.positionalArguments();
    o.start = p.value("start");
    o.end = p.value("end");
    o.half = p.value("half");
    o.output = p.value("output");
    o.output_dir = p.value("output-dir");
    o.force = p.isSet("force");
    o.quiet = p.isSet("quiet");
    o.json = p.isSet("json");
    // One job per processor within 1 to 4: 2 processors give 2 jobs, 16 give 4. An explicit --jobs
    // replaces this and has no upper limit, so --jobs 8 gives 8.
    o.jobs = std::clamp(QThread::idealThreadCount(), 1, 4);
    if (o.inputs.isEmpty()) return UsageError(QStringLiteral("no input movie given"));
    for (const QString& point : {o.start, o.end})
        if (!point.isEmpty() && !ParseRangePoint(point))
            return UsageError(
                QStringLiteral("'%1' is neither a frame number nor a time").arg(point));
    if (!o.half.isEmpty() && !ParseHalf(o.half))
        return UsageError(QStringLiteral("--half takes first or second"));
    // Asks whether the options were given, not whether they hold text, so even an empty --start
    // clashes with --half.
    if (!o.half.isEmpty() && (p.isSet("start") || p.isSet("end")))
        return UsageError(QStringLiteral("--half goes without --start and --end"));
    if (p.isSet("jobs")) {
        bool ok = false;
        o.jobs = p.value("jobs").toInt(&ok);
        // Text that is not a whole number clears ok; 0 and negative numbers parse but are refused
        // by the second test.
        if (!ok || o.jobs < 1) return UsageError(QStringLiteral("--jobs takes a number from 1"));
    }
    if (!o.output.isEmpty() && (o.inputs.size() > 1 || p.isSet("output-dir")))
        return UsageError(
            QStringLiteral("-o names the output of a single input; use --output-dir"));
    if (!o.output_dir.isEmpty() && !QDir(o.output_dir).exists())
        return UsageError(QStringLiteral("no folder ") + o.output_dir);
    // InsertCompressors does nothing without a video identifier, so an audio compressor given
    // alone would be ignored without a word.
    if (p.isSet("audio") && !p.isSet("video"))
        return UsageError(QStringLiteral("--audio needs --video: the compressors go in together"));
    // The workers resolve the names: this process starts them without loading the media
    // framework or reading the registry store.
    o.video_id = p.value("video");
    o.audio_id = p.value("audio");
    return RunBatch(o);
}

// Without arguments (as the Tools menu starts it): the batch window, from its module beside the
// media library.
int RunWindow(int& argc, char* argv[]) {
    std::string error;
    // The address of CreateMediaDet serves only to tell which loaded library to look beside; the
    // function is not called. The cast trusts the module's entry to have the WindowEntry
    // signature.
    auto entry = reinterpret_cast<WindowEntry>(com::ModuleEntryBeside(
        reinterpret_cast<const void*>(&CreateMediaDet), kWindowModule, kWindowEntry, &error));
    if (!entry) {
        std::fprintf(stderr, "QvBatch: the batch window cannot be shown: %s\n", error.c_str());
        return 1;
    }
    return entry(&argc, argv);
}

}  // namespace

int main(int argc, char* argv[]) {
    // With the signal ignored, a write past the file size limit fails with an error the program
    // can report instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // The flag counts only as the first argument; elsewhere it reaches the option parser like any
    // other text.
    if (argc > 1 && qstrcmp(argv[1], kWorkerFlag) == 0) {
        // Comes first so that the signal handlers and the tie to the parent are in place before
        // any output file exists.
        GuardWorker();
        // No warm-up: a worker opens its movie at once, and loading the plugins of every other
        // kind of movie beside that open only slows it down.
        QCoreApplication app(argc, argv);
        // Drops the program name and the flag, leaving the eight arguments CutOne insists on.
        return RunCutWorker(app.arguments().mid(2));
    }
    // Decided before an application object is made: Qt allows one per process, and the window's
    // entry receives argc and argv untouched.
    if (argc == 1) return RunWindow(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QvBatch"));
    return CommandLine(app);
}
