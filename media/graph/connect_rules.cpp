// Converter chains for intelligent connection.
#include "media/graph/connect_rules.h"

#include <string_view>

namespace media {
namespace {

// Picks the elements that might bridge two pads: fixed converter chains for raw video and audio,
// and for other formats one single-element chain per parser whose input can take the caps.
std::vector<std::vector<std::string>> Parsers(const GstCaps* upstream) {
    std::vector<std::vector<std::string>> chains;
    GList* parsers =
        gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_PARSER, GST_RANK_MARGINAL);
    GList* fitting = gst_element_factory_list_filter(parsers, upstream, GST_PAD_SINK, FALSE);
    // Higher-ranked parsers come first, so they are tried first.
    fitting = g_list_sort(fitting, gst_plugin_feature_rank_compare_func);
    for (GList* l = fitting; l; l = l->next) chains.push_back({GST_OBJECT_NAME(l->data)});
    gst_plugin_feature_list_free(fitting);
    gst_plugin_feature_list_free(parsers);
    return chains;
}

}  // namespace

std::vector<std::vector<std::string>> ConverterChains(const GstCaps* upstream) {
    const std::vector<std::string> video = {"videoconvert"};
    const std::vector<std::string> scaled_video = {"videoconvert", "videoscale"};
    const std::vector<std::string> audio = {"audioconvert", "audioresample"};
    // Caps that say nothing about the format get the video chains and then the audio chain.
    if (!upstream || gst_caps_is_empty(upstream) || gst_caps_is_any(upstream))
        return {video, scaled_video, audio};
    // The first structure alone decides, so caps listing raw video before raw audio count as
    // video.
    std::string_view name = gst_structure_get_name(gst_caps_get_structure(upstream, 0));
    if (name == "video/x-raw") return {video, scaled_video};
    if (name == "audio/x-raw") return {audio};
    return Parsers(upstream);
}

}  // namespace media
