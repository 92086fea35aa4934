// The rules of copying stored sound: which formats AVI holds as they are, which packets of a
// range are kept, and how PCM is trimmed to the sample. Private to media/.
#pragma once

#include <gst/gst.h>

#include <string>

namespace media {

/// Whether AVI holds sound of `caps` as it is stored (MP3, MP2, AC-3 and PCM that avimux takes
/// unchanged); `name` gets a short name of the format either way ("MP3", "AAC", ...).
bool SoundFitsAvi(const GstCaps* caps, std::string* name);

/// Whether a compressed packet starting at `start` and lasting `duration` belongs to the range
/// [from, to): the range's ends are moved to the packet boundaries nearest to them, so a packet
/// belongs when its middle lies in the range.
bool KeepsPacket(gint64 start, gint64 duration, gint64 from, gint64 to);

/// What to do with a PCM buffer holding samples [at, at + count) when sample `want` is the next
/// one wanted and the range ends before sample `end`: write `silence` samples first (the
/// buffer starts after `want`; it is looked at again afterwards), or skip `skip` samples of it
/// and take the following `take`.
struct PcmStep {
    guint64 silence = 0, skip = 0, take = 0;
};
PcmStep NextPcmStep(gint64 at, guint64 count, gint64 want, gint64 end);

}  // namespace media
