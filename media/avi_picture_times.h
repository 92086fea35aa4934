// Gives the MPEG-4 Part 2 and MPEG-1/2 keyframes of an AVI file the times they show at (see
// mpeg4_times.h and mpeg_video_times.h). Private to media/.
#pragma once

#include <gst/gst.h>

/// Watches a pad the demuxer added: for an AVI demuxer's MPEG-4 Part 2 or MPEG-1/2 video with
/// B-frames, keyframes leave with the time their picture header gives; anything else passes as
/// it is.
void FixAviPictureTimes(GstElement* demuxer, GstPad* pad);

/// As above, for a pad that feeds a decoder: once MPEG-4 Part 2 B-pictures show up, every
/// picture leaves with the time its header gives, and none with a decoding time.
void FixAviPictureTimesForDecoding(GstElement* demuxer, GstPad* pad);
