// Pure rules of the batch cutter.
#include "batch_rules.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "render-recipe/rounding.h"

// Turns the text a user typed for a cut into checked values, with no state kept between calls.
// ParseRangePoint and ParseHalf read the range, and ResolveRange then fits it to a movie's rate
// and length. MatchCodec goes from exact match to unique prefix to a list of near misses, which
// CloseMatches ranks by EditDistance. Malformed text gives an empty result, and the functions that
// take `error` write a message there when they find no answer.
std::optional<RangePoint> ParseRangePoint(const QString& text) {
    static const QRegularExpression frame(QStringLiteral("^\\d+$"));
    static const QRegularExpression seconds(QStringLiteral("^(\\d+(?:\\.\\d*)?)s$"));
    static const QRegularExpression clock(
        QStringLiteral("^(?:(\\d+):)?(\\d+):(\\d{1,2}(?:\\.\\d*)?)$"));
    QString t = text.trimmed();
    if (frame.match(t).hasMatch()) {
        bool ok = false;
        double value = t.toDouble(&ok);
        // Frame numbers end up as int32_t in FrameOf, so "2147483648" is refused here instead of
        // overflowing there.
        if (!ok || value > INT32_MAX) return {};
        return RangePoint{RangePoint::Kind::Frame, value};
    }
    if (auto m = seconds.match(t); m.hasMatch())
        return RangePoint{RangePoint::Kind::Seconds, m.captured(1).toDouble()};
    if (auto m = clock.match(t); m.hasMatch()) {
        double s = m.captured(3).toDouble();
        // Only the seconds field is bounded: "1:75" is refused, while "90:00" is accepted as 5400
        // seconds.
        if (s >= 60) return {};
        // Without an hours part the first capture is empty and converts to 0. "1:02:03.5" gives
        // 3600 + 120 + 3.5 = 3723.5 seconds.
        double value = m.captured(1).toDouble() * 3600 + m.captured(2).toDouble() * 60 + s;
        return RangePoint{RangePoint::Kind::Seconds, value};
    }
    return {};
}

std::optional<Half> ParseHalf(const QString& text) {
    if (text == QLatin1String("first")) return Half::First;
    if (text == QLatin1String("second")) return Half::Second;
    return {};
}

namespace {

// An unset point takes `fallback`, which lets the caller default a start to 0 and an end to the
// frame count. At 25 frames a second, 12.5 seconds is 312.5 and rounds to the even frame 312.
int32_t FrameOf(RangePoint p, double rate, int32_t fallback) {
    switch (p.kind) {
        case RangePoint::Kind::Frame:
            return RoundHalfEven(p.value);
        case RangePoint::Kind::Seconds:
            return RoundHalfEven(p.value * rate);
        case RangePoint::Kind::Unset:
            break;
    }
    return fallback;
}

}  // namespace

std::optional<FrameRange> ResolveRange(RangePoint start, RangePoint end, Half half,
                                       int32_t frame_count, double rate, QString* error) {
    if (rate <= 0 || frame_count <= 0) {
        *error = QStringLiteral("the movie has no frame rate or no frames");
        return {};
    }
    FrameRange r;
    // Both halves use this one value, so they meet without a gap or an overlap: 5 frames split at
    // 2, 7 frames at 4. With 1 frame the middle is 0, so the first half is empty and is refused
    // below.
    int32_t middle = RoundHalfEven(frame_count / 2.0);
    if (half == Half::First) {
        r = {0, middle};
    } else if (half == Half::Second) {
        r = {middle, frame_count};
    } else {
        r = {FrameOf(start, rate, 0), FrameOf(end, rate, frame_count)};
    }
    // Together with the next check this also bounds the start: once the end is within the movie, a
    // start before the end must be too.
    if (r.end > frame_count) {
        *error = QStringLiteral("the end (frame %1) is past the end of the movie (frame %2)")
                     .arg(r.end)
                     .arg(frame_count);
        return {};
    }
    if (r.start >= r.end) {
        *error = QStringLiteral("the start (frame %1) must come before the end (frame %2)")
                     .arg(r.start)
                     .arg(r.end);
        return {};
    }
    return r;
}

QString CutOutputName(const QString& input, const QString& dir) {
    QString name = QFileInfo(input).fileName();
    // Four characters go whatever they are, and a name of four or fewer becomes empty, which
    // leaves just "_cut.avi".
    name.chop(std::min<qsizetype>(4, name.size()));
    QString file = name + QStringLiteral("_cut.avi");
    return dir.isEmpty() ? file : dir + u'/' + file;
}

int EditDistance(const QString& a, const QString& b) {
    // One row of the distance table is enough. After pass i, row[j] is the distance between the
    // first i characters of `a` and the first j of `b`; the starting row is the cost of inserting
    // j characters.
    std::vector<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            // This cell is about to be overwritten, but its old value is the diagonal neighbour of
            // the next column, so it is kept for that step.
            int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

namespace {

// The part after the last backslash; an identifier without one is returned whole.
QString FactoryOf(const QString& id) { return id.section(u'\\', -1); }

QString Listed(const std::vector<const CodecEntry*>& entries) {
    QStringList lines;
    for (const CodecEntry* e : entries)
        lines << QStringLiteral("  %1  (%2)").arg(e->name, FactoryOf(e->id));
    return lines.join(u'\n');
}

// Entries whose name or factory is within a few edits of `wanted` (whole or as a prefix).
std::vector<const CodecEntry*> CloseMatches(const QString& wanted,
                                            const std::vector<CodecEntry>& codecs) {
    std::vector<std::pair<int, const CodecEntry*>> scored;
    // Longer names may differ more: up to 8 characters allow 2 edits, 12 characters allow 4.
    const int limit = std::max<int>(2, static_cast<int>(wanted.size()) / 3);
    for (const CodecEntry& e : codecs) {
        int best = INT32_MAX;
        for (const QString& key : {e.name.toLower(), FactoryOf(e.id).toLower()}) {
            best = std::min(best, EditDistance(wanted, key));
            // Comparing with an equally long start of the key keeps a long name from counting
            // against a short typo: "xvdi" is 2 edits from the "xvid" that begins "xvid codec".
            best = std::min(best, EditDistance(wanted, key.left(wanted.size())));
            // Empty text is contained in every key, so an empty request scores every entry 0 and
            // the first eight are offered.
            if (key.contains(wanted)) best = 0;
        }
        if (best <= limit) scored.push_back({best, &e});
    }
    // The stable sort keeps entries with equal scores in the order of the component's list.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const CodecEntry*> result;
    for (size_t i = 0; i < scored.size() && i < 8; ++i) result.push_back(scored[i].second);
    return result;
}

}  // namespace

QString MatchCodec(const QString& wanted_text, const std::vector<CodecEntry>& codecs,
                   QString* error) {
    const QString wanted = wanted_text.trimmed().toLower();
    // Exact matches are tried over the whole list first, so a full name that also begins a longer
    // one is not called ambiguous. Entries without an identifier are passed over because an empty
    // result means failure.
    for (const CodecEntry& e : codecs)
        if (!e.id.isEmpty() && (e.id.toLower() == wanted || FactoryOf(e.id).toLower() == wanted ||
                                e.name.toLower() == wanted))
            return e.id;
    std::vector<const CodecEntry*> prefixed;
    if (!wanted.isEmpty())
        for (const CodecEntry& e : codecs)
            if (e.name.toLower().startsWith(wanted) || FactoryOf(e.id).toLower().startsWith(wanted))
                prefixed.push_back(&e);
    if (prefixed.size() == 1) return prefixed.front()->id;
    if (prefixed.size() > 1) {
        *error = QStringLiteral("\"%1\" is ambiguous; it starts the names of:\n%2")
                     .arg(wanted_text, Listed(prefixed));
        return {};
    }
    std::vector<const CodecEntry*> close = CloseMatches(wanted, codecs);
    *error = close.empty() ? QStringLiteral("no compressor is called \"%1\"").arg(wanted_text)
                           : QStringLiteral("no compressor is called \"%1\"; close matches:\n%2")
                                 .arg(wanted_text, Listed(close));
    return {};
}

QString CopyCountsText(CopyCounts counts) {
    return QStringLiteral("%1 %2 copied, %3 re-encoded")
        .arg(counts.copied)
        .arg(counts.copied == 1 ? QStringLiteral("frame") : QStringLiteral("frames"))
        .arg(counts.reencoded);
}
