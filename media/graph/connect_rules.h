// Which converters a connection tries, in order, when two pads' formats do not meet.
#pragma once

#include <gst/gst.h>

#include <string>
#include <vector>

namespace media {

/// Chains of element factories to put between a source offering `upstream` and an input
/// that refuses it: colour space and scaling for raw video, sample format and rate for raw
/// audio, a parser for coded streams.
std::vector<std::vector<std::string>> ConverterChains(const GstCaps* upstream);

}  // namespace media
