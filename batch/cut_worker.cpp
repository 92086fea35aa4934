// The child process that does one cut.
#include "cut_worker.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "avi_facts.h"
#include "cut_file.h"
#include "media/media_det.h"
#include "media/stream_copy/stream_copy.h"
#include "output-file/output_file.h"

namespace {

CutOutcome Failed(const QString& message, int status = 1) {
    return {status, QString(message).replace(u'\n', u' '), 0, 0, std::nullopt};
}

std::optional<RangePoint> PointArg(const QString& text) {
    if (text.isEmpty()) return RangePoint{};
    return ParseRangePoint(text);
}

QString OutputError(int error, const QString& target) {
    QString text = QString::fromStdString(OutputErrorText(error, target.toStdString()));
    if (error == EEXIST) return text + QStringLiteral("; not replaced (use --force)");
    if (error == EBUSY) return text + QStringLiteral("; not replaced");
    return QStringLiteral("cannot write ") + target + QStringLiteral(": ") + text;
}

// The written file must hold the frames asked for, at the source's rate. Its headers and
// index tell; the multiplexer wrote them from what passed through it.
QString CheckWritten(const QString& path, int32_t frames, double rate) {
    const AviFacts written = ReadAviFacts(path);
    if (!written.error.isEmpty())
        return QStringLiteral("the written file is not whole: ") + written.error;
    double expected_s = frames / rate;
    if (written.video_frames != frames || std::abs(written.length_s() - expected_s) > 1.5 / rate)
        return QStringLiteral("the written file holds %1 frames (%2 s), not %3 (%4 s)")
            .arg(written.video_frames)
            .arg(written.length_s(), 0, 'f', 3)
            .arg(frames)
            .arg(expected_s, 0, 'f', 3);
    return {};
}

// Writes the cut beside the target, reads it back and puts it in place.
QString WriteCut(CutRequest request, int32_t frames, double rate, bool replace,
                 const CutProgress& progress, std::optional<CopyCounts>* copied) {
    OutputFile out;
    const QString target = request.target;
    if (!out.Create(target.toStdString())) return OutputError(out.error(), target);
    request.target = QString::fromStdString(out.WritePath());
    QString error = CutRange(request, progress, copied);
    if (!error.isEmpty() && out.WriteFailure()) return OutputError(out.WriteFailure(), target);
    if (error.isEmpty()) error = CheckWritten(request.target, frames, rate);
    if (error.isEmpty() && !out.Commit(replace)) error = OutputError(out.error(), target);
    return error;
}

// Whether the cut starts between keyframes, as the source's AVI index tells: its first frames
// are then re-encoded, and libav, which takes about as long to load as the rest of the opening
// takes, had better load beside it.
bool StartsBetweenKeyframes(const QString& source, const QStringList& args) {
    const AviFacts avi = ReadAviFacts(source);
    auto start = PointArg(args[2]), end = PointArg(args[3]);
    std::optional<Half> half = args[4].isEmpty() ? Half::Whole : ParseHalf(args[4]);
    if (!avi.error.isEmpty() || avi.keyframes.empty() || !start || !end || !half) return false;
    QString error;
    auto range =
        ResolveRange(*start, *end, *half, int32_t(avi.video_frames), avi.video_rate, &error);
    return range && size_t(range->start) < avi.keyframes.size() && !avi.keyframes[range->start];
}

// Asked to end (by the parent, by its death or by the terminal): the unfinished file goes.
void OnEnd(int signal) {
    OutputFile::RemoveUnfinished();
    _exit(128 + signal);
}

}  // namespace

void GuardWorker() {
    // The parent stops workers itself on Ctrl+C; one left behind by a parent that died goes too.
    std::signal(SIGINT, SIG_IGN);
    for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) std::signal(signal, OnEnd);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const char* parent = std::getenv(kWorkerParent);
    if (parent && std::atol(parent) != getppid()) raise(SIGTERM);  // gone before the line above
}

CutOutcome CutOne(const QStringList& args, const CutProgress& progress) {
    if (args.size() != 8) return Failed(QStringLiteral("bad worker arguments"));
    const QString& source = args[0];
    const QString& target = args[1];
    QString error;
    bool unknown = false;
    const QString video_id = ResolveCodec(args[5], 1, &error, &unknown);
    const QString audio_id =
        error.isEmpty() ? ResolveCodec(args[6], 2, &error, &unknown) : QString();
    if (unknown) return Failed(error, 2);
    if (!error.isEmpty()) return Failed(error);
    const bool copying = video_id == QLatin1String(media::kStreamCopyId);
    if (copying && StartsBetweenKeyframes(source, args)) StartCopyWarmUpForHead();
    KeepOpenedMovie keep;  // the probe's open of the source serves the cut
    SourceFacts facts = ProbeSource(source, copying);
    if (!facts.error.isEmpty()) return Failed(facts.error);
    auto start = PointArg(args[2]), end = PointArg(args[3]);
    std::optional<Half> half = args[4].isEmpty() ? Half::Whole : ParseHalf(args[4]);
    if (!start || !end || !half) return Failed(QStringLiteral("bad range"));
    auto range = ResolveRange(*start, *end, *half, facts.frames, facts.rate, &error);
    if (!range) return Failed(error);
    CutRequest request{
        source,          target,   ClipTimesOf(range->start, range->end - range->start, facts.rate),
        facts.has_audio, video_id, audio_id};
    const int32_t frames = range->end - range->start;
    std::optional<CopyCounts> copied;
    error = WriteCut(request, frames, facts.rate, args[7] == QLatin1String("replace"), progress,
                     &copied);
    if (!error.isEmpty()) return Failed(error);
    return {0, {}, frames, frames / facts.rate, copied};
}

int RunCutWorker(const QStringList& args) {
    const CutOutcome outcome = CutOne(args, [](double position, double length) {
        std::printf("progress %.3f %.3f\n", position, length);
        std::fflush(stdout);
        return true;
    });
    if (outcome.copied)
        std::printf("copied %d %d\n", outcome.copied->copied, outcome.copied->reencoded);
    if (outcome.status == 0)
        std::printf("done %d %.3f\n", outcome.frames, outcome.length_s);
    else
        std::printf("%s %s\n", outcome.status == 2 ? "refused" : "error",
                    qPrintable(outcome.message));
    std::fflush(stdout);
    return outcome.status;
}
