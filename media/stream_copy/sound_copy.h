// Direct stream copy of a clip's sound: the stored packets of the first audio stream passed to
// the AVI multiplexer as they are (PCM trimmed to the sample, compressed sound cut on the packet
// boundaries nearest to the range's ends), never decoded. Private to media/.
#pragma once

#include <gst/gst.h>

#include <atomic>
#include <memory>
#include <string>

#include "media/stream_copy/stored_sound.h"
#include "media/timeline/clip_frames.h"
#include "media/timeline/timeline_plan.h"

namespace media {

/// Whether the first audio stream of `path` can be copied into AVI as it is stored (MP3,
/// MP2, AC-3, PCM); when not, `reason` says why in one line ("this movie's sound (AAC) is
/// re-encoded: AVI cannot hold it as it is" or the like). When it can, `opened` (when given)
/// receives the stored sound as opened to tell, for the copy's source to read on.
bool CanCopySound(const std::string& path, std::string* reason,
                  std::unique_ptr<StoredSound>* opened = nullptr);

/// What a sound copy has passed as it plays: its packets so far, and whether that is all of its
/// range. Written by the source's streaming thread.
struct SoundCopyTally {
    std::atomic<long> packets = 0;
    std::atomic<bool> ended = false;
};

/// A source element with one always "src" pad carrying the stored sound of `clip`'s range
/// (ClipPlan from media/timeline/timeline_plan.h; PictureFactsCache from
/// media/timeline/clip_frames.h gives the file's picture origin and rate, so the sound
/// lines up with the frames the picture group passes): stamped from 0; null with *result
/// set on failure. Nothing is read ahead: the range is read as the source plays (on its own
/// thread, beside the other streams), and `tally` counts what it passes. `opened` is the
/// file's stored sound as CanCopySound opened it, or null to open it here.
///
/// Where the stored sound ends inside the range, the copy ends with it (fewer packets, no
/// padding); a range wholly past the sound gives a source that ends at once (0 packets). PCM
/// that starts after the range does is preceded by silence, so every sample keeps its place;
/// compressed sound that does is written from the start all the same (AVI's sound has no start
/// time of its own, and silence would have to be encoded).
GstElement* MakeSoundCopySource(const ClipPlan& clip, PictureFactsCache& pictures, HRESULT* result,
                                std::shared_ptr<SoundCopyTally> tally,
                                std::unique_ptr<StoredSound> opened = nullptr);

/// The packets a copy of `clip`'s range passes, read through from the file opened anew.
HRESULT CountSoundPackets(const ClipPlan& clip, PictureFactsCache& pictures, long* packets);

}  // namespace media
