// Pure rules of the batch cutter: range points given as frames or times, the frames they
// select, the output name of a cut, compressor lookup by name or identifier and the copy
// report.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

/// A start or end as the user typed it: a frame number, or a time in seconds.
struct RangePoint {
    enum class Kind { Unset, Frame, Seconds };
    Kind kind = Kind::Unset;
    double value = 0;
};

/// "120" is a frame; "12.5s", "1:02.040" and "1:02:03.5" are times. Empty when malformed.
std::optional<RangePoint> ParseRangePoint(const QString& text);

enum class Half { Whole, First, Second };

/// "first" or "second"; empty for anything else.
std::optional<Half> ParseHalf(const QString& text);

/// Frames start (inclusive) to end (exclusive), as the window's selection start and end.
struct FrameRange {
    int32_t start = 0;
    int32_t end = 0;
};

/// The frames a start, an end and a half select in a movie of `frame_count` frames at `rate`
/// frames a second (frame k is k / rate seconds; a time is rounded to the nearest frame, halves
/// to even). The start defaults to 0 and the end to the last frame; a half splits the movie as
/// the window does (0 to M and M to N, M = N / 2 rounded halves to even). `error` says why
/// there is no range.
std::optional<FrameRange> ResolveRange(RangePoint start, RangePoint end, Half half,
                                       int32_t frame_count, double rate, QString* error);

/// The output file of a cut of `input` in `dir`: the file name without its last four
/// characters, then "_cut.avi" ("clip.mpg" gives "clip_cut.avi").
QString CutOutputName(const QString& input, const QString& dir);

/// One compressor as the component lists it.
struct CodecEntry {
    QString name;  // friendly name
    QString id;    // identifier, "@device:cm:{CATEGORY}\factory"
};

/// The identifier `wanted` names: the identifier itself or its factory part (case-insensitive),
/// the friendly name (case-insensitive) or a unique prefix of the name or the factory part.
/// Otherwise empty, and `error` lists the ambiguous entries or the close matches.
QString MatchCodec(const QString& wanted, const std::vector<CodecEntry>& codecs, QString* error);

/// The video frames of a cut passed into the file as they were stored, and those re-encoded.
struct CopyCounts {
    int32_t copied = 0;
    int32_t reencoded = 0;
};

/// "240 frames copied, 10 re-encoded", for the reports.
QString CopyCountsText(CopyCounts counts);

/// Edit distance between two texts (insertions, deletions and substitutions).
int EditDistance(const QString& a, const QString& b);
