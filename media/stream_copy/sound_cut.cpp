// Which stored sound AVI holds, and where a copy of it is cut.
#include "media/stream_copy/sound_cut.h"

#include <gst/pbutils/pbutils.h>

#include <algorithm>

namespace media {
namespace {

struct Fit {
    const char* caps;
    const char* name;
};

// What avimux writes unchanged, within the rates and channels it takes.
constexpr Fit kFits[] = {
    {"audio/mpeg, mpegversion=1, layer=3, rate=[1000,96000], channels=[1,2]", "MP3"},
    {"audio/mpeg, mpegversion=1, layer=2, rate=[1000,96000], channels=[1,2]", "MP2"},
    {"audio/x-ac3, rate=[1000,96000], channels=[1,6]", "AC-3"},
    {"audio/x-raw, format={U8,S16LE,S24LE,S32LE}, layout=interleaved, rate=[1000,96000]", "PCM"},
};

// Short names of formats that are not held as they are, for the reason a copy is refused.
constexpr Fit kOthers[] = {
    {"audio/mpeg, mpegversion={2,4}", "AAC"},
    {"audio/mpeg, mpegversion=1", "MPEG audio"},
    {"audio/x-raw", "PCM"},
    {"audio/x-vorbis", "Vorbis"},
    {"audio/x-opus", "Opus"},
    {"audio/x-eac3", "E-AC-3"},
    {"audio/x-flac", "FLAC"},
};

bool Matches(const GstCaps* caps, const char* description) {
    GstCaps* wanted = gst_caps_from_string(description);
    const bool match = wanted && gst_caps_is_subset(caps, wanted);
    if (wanted) gst_caps_unref(wanted);
    return match;
}

std::string DescriptionOf(const GstCaps* caps) {
    gst_pb_utils_init();
    gchar* text = gst_pb_utils_get_codec_description(caps);
    std::string name = text ? text : "unknown";
    g_free(text);
    return name;
}

}  // namespace

bool SoundFitsAvi(const GstCaps* caps, std::string* name) {
    for (const Fit& fit : kFits) {
        if (Matches(caps, fit.caps)) {
            *name = fit.name;
            return true;
        }
    }
    for (const Fit& other : kOthers) {
        if (Matches(caps, other.caps)) {
            *name = other.name;
            return false;
        }
    }
    *name = DescriptionOf(caps);
    return false;
}

bool KeepsPacket(gint64 start, gint64 duration, gint64 from, gint64 to) {
    const gint64 middle = start + std::max<gint64>(duration, 0) / 2;
    return middle >= from && middle < to;
}

PcmStep NextPcmStep(gint64 at, guint64 count, gint64 want, gint64 end) {
    if (want >= end) return {};
    if (at > want) return {guint64(std::min(at, end) - want), 0, 0};
    const guint64 skip = guint64(want - at);
    if (skip >= count) return {0, count, 0};
    return {0, skip, std::min(count - skip, guint64(end - want))};
}

}  // namespace media
