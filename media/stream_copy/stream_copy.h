// Direct stream copy: passing a movie's stored frames into the AVI file as they are, where the
// format allows, and re-encoding only the frames before the first keyframe of the range (and,
// where frames are stored out of showing order, those after the last frame a copy can end on).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/bstr.h"
#include "com/com_ptr.h"
#include "com/guid.h"
#include "com/unknown.h"
#include "media/graph/interfaces.h"
#include "media/media_export.h"

namespace media {

/// The identifier and the name under which the compressor lists offer the copy, first in the
/// video list and first in the audio list.
inline constexpr char kStreamCopyId[] = "copy";
inline constexpr char kStreamCopyName[] = "Direct stream copy";

/// What a copy's probe learns of a movie without decoding anything.
struct StoredMovieFacts {
    double length_s = 0;  // from the first frame to the end of the last
    int rate_num = 0, rate_den = 1;
    bool has_sound = false;
};

/// Reads the facts of an AVI movie whose frames are stored in showing order from its stored
/// frames alone: the same facts the media detector gets by decoding. S_FALSE, with nothing
/// learnt, for any other movie, whose facts then take decoding. While a KeepOpenedMovie
/// lives, the facts and the opened stream stay for the copy of the same file.
QV_MEDIA_EXPORT HRESULT ProbeStoredMovie(const std::string& path, StoredMovieFacts* facts);

/// The frames of the first video stream that decoding can start from, as frame numbers of the
/// frame rule (the numbers the panels and the slider use), ascending. Reads the stored frames
/// only; nothing is decoded. Every frame of an intra-only stream is a keyframe.
QV_MEDIA_EXPORT HRESULT ReadKeyframes(const std::string& path, std::vector<int64_t>* keyframes);
/// As above, and in `copy_ends` the frames a copy can end on when frames are stored out of
/// showing order (each frame stored before such a frame shows no later than it; with MPEG-4
/// part 2, only those before the first later keyframe stored ahead of fewer B-frames than
/// others, which no copy runs across); empty when any frame can end a copy.
QV_MEDIA_EXPORT HRESULT ReadKeyframes(const std::string& path, std::vector<int64_t>* keyframes,
                                      std::vector<int64_t>* copy_ends);

/// How a smart copy of frames [first, last] splits: the frames before the first keyframe at or
/// after `first` are re-encoded, the rest copied; without a keyframe in the range, all of it is
/// re-encoded.
struct CopySplit {
    int64_t reencoded = 0;
    int64_t copied = 0;
    int64_t after = 0;  ///< of those re-encoded, the frames after the copy
};
QV_MEDIA_EXPORT CopySplit SplitForCopy(const std::vector<int64_t>& keyframes, int64_t first,
                                       int64_t last);
/// As above, the copy ending on the last of `copy_ends` (ascending) in the range, the frames
/// after it re-encoded too; with `copy_ends` empty, any frame ends a copy.
QV_MEDIA_EXPORT CopySplit SplitForCopy(const std::vector<int64_t>& keyframes, int64_t first,
                                       int64_t last, const std::vector<int64_t>& copy_ends);

/// Answered by the smart render engine's front end (a filter of its graph) once it is built:
/// switches a group from decoding to direct stream copy. `kind` is the group's kind, 0 video
/// and 1 audio, as in SetMediaTypeForVB.
struct IAMStreamCopy : IUnknown {
    static constexpr IID iid = MakeGuid("C4A1E2D3-5B6F-4A70-8E9D-2F1B3C4D5E6F");
    /// S_OK when the group of `kind` can be copied into AVI; S_FALSE when not, with `reason`
    /// a one-line text such as "this movie's video cannot be stored in AVI".
    virtual HRESULT CanCopy(LONG kind, BSTR* reason) = 0;
    /// Makes the group of `kind` copy, before the graph runs; the group's output pin then
    /// carries the stored format and is linked to the same multiplexer input as before.
    virtual HRESULT SetCopy(LONG kind) = 0;
    /// The frames (video) or packets (sound) the group copies and re-encodes for its range,
    /// once SetCopy has switched it (VFW_E_WRONG_STATE before).
    virtual HRESULT GetCopyCounts(LONG kind, LONG* copied, LONG* reencoded) = 0;

protected:
    ~IAMStreamCopy() = default;
};

/// The copy switch of the front end in `graph` (a filter graph), or empty when none of its
/// filters answers.
inline ComPtr<IAMStreamCopy> FindStreamCopy(IUnknown* graph) {
    ComPtr<IFilterGraph> filters_of;
    ComPtr<IEnumFilters> filters;
    if (!graph || FAILED(graph->QueryInterface(IFilterGraph::iid, filters_of.PutVoid())) ||
        FAILED(filters_of->EnumFilters(filters.Put())) || !filters)
        return {};
    for (ComPtr<IBaseFilter> filter; filters->Next(1, filter.Put(), nullptr) == S_OK;) {
        ComPtr<IAMStreamCopy> copy;
        if (SUCCEEDED(filter->QueryInterface(IAMStreamCopy::iid, copy.PutVoid()))) return copy;
    }
    return {};
}

}  // namespace media
