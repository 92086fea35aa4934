// The child process that does one cut.
#include "cut_worker.h"

#include <cmath>
#include <cstdio>

#include "avi_facts.h"
#include "cut_file.h"
#include "media/media_det.h"

namespace {

int Fail(const QString& message) {
    std::printf("error %s\n", qPrintable(QString(message).replace(u'\n', u' ')));
    std::fflush(stdout);
    return 1;
}

std::optional<RangePoint> PointArg(const QString& text) {
    if (text.isEmpty()) return RangePoint{};
    return ParseRangePoint(text);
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
    std::printf("done %lld %.3f\n", static_cast<long long>(written.video_frames),
                written.length_s());
    std::fflush(stdout);
    return {};
}

}  // namespace

int RunCutWorker(const QStringList& args) {
    if (args.size() != 7) return Fail(QStringLiteral("bad worker arguments"));
    const QString& source = args[0];
    const QString& target = args[1];
    KeepOpenedMovie keep;  // the probe's open of the source serves the cut
    SourceFacts facts = ProbeSource(source);
    if (!facts.error.isEmpty()) return Fail(facts.error);
    auto start = PointArg(args[2]), end = PointArg(args[3]);
    std::optional<Half> half = args[4].isEmpty() ? Half::Whole : ParseHalf(args[4]);
    if (!start || !end || !half) return Fail(QStringLiteral("bad range"));
    QString error;
    auto range = ResolveRange(*start, *end, *half, facts.frames, facts.rate, &error);
    if (!range) return Fail(error);
    CutRequest request{
        source,          target,  ClipTimesOf(range->start, range->end - range->start, facts.rate),
        facts.has_audio, args[5], args[6]};
    error = CutRange(request, [](double position, double length) {
        std::printf("progress %.3f %.3f\n", position, length);
        std::fflush(stdout);
        return true;
    });
    if (!error.isEmpty()) return Fail(error);
    error = CheckWritten(target, range->end - range->start, facts.rate);
    return error.isEmpty() ? 0 : Fail(error);
}
