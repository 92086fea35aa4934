// Where stored pictures show, read from the pictures of H.264 and MPEG-4 part 2.
#include "media/stream_copy/stored_order.h"

#include <algorithm>
#include <string_view>

#include "media/stream_copy/copy_run.h"
#include "media/stream_copy/video_format.h"

namespace media {

// The kind of stream is settled once here, and Add(), Shows(), StartsCopy() and CopyLimit() all
// branch on the same sequence_ and mpeg12_. H.264 with another poc_type keeps its sequence_ but is
// not readable, so Add() stores nothing and Shows() gives an empty list.
StoredOrder::StoredOrder(const GstCaps* caps, const std::string& headers) {
    const std::string_view name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    if (name == "video/x-h264") {
        sequence_ = h264::ReadSequence(headers);
        readable_ = sequence_ && sequence_->poc_type == 0;
    } else {
        mpeg12_ = IsMpeg12(caps);
        readable_ = mpeg12_ || ShowsBehindReferences(caps);
    }
}

void StoredOrder::Add(const GstCaps* caps, GstBuffer* packet, int64_t place, bool keyframe,
                      int64_t told) {
    if (!readable_) return;
    // Pushed for all three kinds, since size() counts this list. A packet whose picture then fails
    // to read is counted here but missing from the picture lists, so check readable() before using
    // an index below size().
    keyframes_.push_back(keyframe);
    if (mpeg12_) return AddMpeg12(packet, place, told);
    if (!sequence_) {
        places_.push_back(place);
        b_pictures_.push_back(ShowsOutOfOrder(caps, packet));
        return;
    }
    GstMapInfo map;
    if (!gst_buffer_map(packet, &map, GST_MAP_READ)) {
        readable_ = false;
        return;
    }
    const auto picture = h264::ReadPicture(*sequence_, map.data, map.size);
    gst_buffer_unmap(packet, &map);
    if (picture) pictures_.push_back(*picture);
    readable_ = picture.has_value();
}

void StoredOrder::AddMpeg12(GstBuffer* packet, int64_t place, int64_t told) {
    GstMapInfo map;
    if (!gst_buffer_map(packet, &map, GST_MAP_READ)) {
        readable_ = false;
        return;
    }
    const auto picture = mpeg12::ReadPicture(map.data, map.size);
    gst_buffer_unmap(packet, &map);
    // Temporal references count within a group, so the first picture must start one; later
    // pictures only have to be readable.
    readable_ = picture && (!mpeg12_pictures_.empty() || picture->starts_group);
    if (!readable_) return;
    mpeg12_pictures_.push_back(*picture);
    places_.push_back(place);
    told_.push_back(told);
}

std::vector<int64_t> StoredOrder::Shows(int64_t first) const {
    if (!readable_) return {};
    if (mpeg12_)
        return mpeg12::ShowingFrames(places_, mpeg12_pictures_, told_)
            .value_or(std::vector<int64_t>{});
    return sequence_ ? h264::ShowingFrames(*sequence_, pictures_, first)
                     : ShowsOfDelayedPictures(places_, b_pictures_);
}

bool StoredOrder::StartsCopy(size_t i) const {
    // MPEG-1/2 by the picture alone: a parser may flag the last packet of a file as a keyframe.
    if (mpeg12_) return mpeg12_pictures_[i].starts_group && mpeg12_pictures_[i].intra;
    // A keyframe flag alone is not enough for H.264: pictures after an I-picture that is not IDR
    // may still refer to ones before it.
    return keyframes_[i] && (!sequence_ || pictures_[i].idr);
}

bool StoredOrder::Told() const {
    return std::ranges::any_of(told_, [](int64_t t) { return t >= 0; });
}

size_t StoredOrder::CopyLimit(const std::vector<int64_t>& shows) const {
    if (sequence_ || mpeg12_) return shows.size();
    // Without a keyframe, find() gives the end, so first_key equals the number of packets and the
    // limit is all of shows. With flags false, false, true it is 2.
    const size_t first_key = size_t(std::ranges::find(keyframes_, true) - keyframes_.begin());
    return first_key < shows.size() ? EndOfSteadyDelay(places_, shows, keyframes_, first_key)
                                    : shows.size();
}

}  // namespace media
