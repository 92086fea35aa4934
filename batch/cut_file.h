// One cut without a window: the source probed as the window's Open does, the range written
// with the window's recipe (timeline, smart render engine, AVI multiplexer and file writer,
// compressors spliced in by Trellon).
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "batch_rules.h"
#include "com/types.h"
#include "render-recipe/clip_times.h"

/// What the media detector says of a movie: the last video stream's rate and frames, and
/// whether any stream is sound. `error` is set when there is no video stream to cut.
struct SourceFacts {
    double rate = 0;
    double length_s = 0;
    int32_t frames = 0;
    bool has_audio = false;
    QString error;
};

/// The source's facts; for a cut that copies the video, read from the stored frames where
/// they tell them (nothing decoded), else by the media detector.
SourceFacts ProbeSource(const QString& path, bool copying_video = false);

/// Readies a copy whose first frames are to be re-encoded while the source opens: the graph's
/// and Trellon's libraries are loaded, then the media framework warms up for it.
void StartCopyWarmUpForHead();

struct CutRequest {
    QString source, target;
    ClipTimes times;
    bool has_audio = false;
    QString video_id, audio_id;  // empty: no compression; media::kStreamCopyId: copy
};

/// Called about ten times a second while the graph runs; returning false stops the cut.
using CutProgress = std::function<bool(double position_s, double length_s)>;

/// Writes the range; empty on success, else what went wrong. With the video copied, `copied`
/// (when given) receives how many frames were copied and how many re-encoded.
QString CutRange(const CutRequest& request, const CutProgress& progress,
                 std::optional<CopyCounts>* copied = nullptr);

/// The compressors Trellon lists, video (category 1) or audio (category 2), in its order. When
/// they cannot be listed the list is empty and `error` (when given) says why.
std::vector<CodecEntry> ListCodecs(int category, QString* error = nullptr);

/// The identifier of the compressor `wanted` names (an identifier names itself), empty for an
/// empty name. `error` says why there is none: `unknown` is set when the name matches none of
/// the compressors (or several), cleared when they cannot be listed.
QString ResolveCodec(const QString& wanted, int category, QString* error, bool* unknown);
