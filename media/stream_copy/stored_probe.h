// What a movie's pictures tell, read from its stored frames for a copy that decodes nothing,
// and the opened stream kept for the copy. Private to media/.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "media/stream_copy/stored_video.h"
#include "media/timeline/clip_frames.h"

namespace media {

/// Keeps what the probe of `path` learnt, while a keeper lives; any other kept probe goes.
void KeepStoredProbe(const std::string& path, const PictureFacts& facts,
                     std::unique_ptr<StoredVideo> video);

/// The picture facts the probe of `path` learnt without decoding, while they are kept.
std::optional<PictureFacts> KeptStoredFacts(const std::string& path);

/// The probe's opened stream of `path`, at its start, taken for good; null when none is kept.
std::unique_ptr<StoredVideo> TakeKeptStoredVideo(const std::string& path);

/// Counts the keepers up (+1) or down (-1); at none the kept facts and stream go.
void KeepStoredMovieFor(int change);

}  // namespace media
