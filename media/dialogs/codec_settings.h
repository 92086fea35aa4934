// A compressor's settings: the writable properties of its encoder, and the values a user
// applied, kept per user and per codec in the registry store and given to every new instance.
#pragma once

#include <gst/gst.h>

#include <string>
#include <vector>

#include "com/types.h"

namespace media {

enum class SettingKind { Integer, Real, Boolean, Choice };

/// One writable property as a settings page shows it.
struct Setting {
    std::string name;
    std::string nick;   ///< the readable name ("Sliced Threads" for sliced-threads)
    std::string blurb;  ///< what the setting does, in a sentence
    SettingKind kind = SettingKind::Integer;
    double minimum = 0;
    double maximum = 0;
    std::vector<std::string> choices;       ///< the nicks of an enumeration, in value order
    std::vector<std::string> choice_names;  ///< the readable names of the same values
};

/// The properties of `element` a user may set: numbers with their ranges, booleans and
/// enumerations; others (text, flags, objects) are left out.
std::vector<Setting> WritableSettings(GstElement* element);

/// The registry key (under HKEY_CURRENT_USER) holding a codec's applied settings.
std::string SettingsKey(const std::string& factory);
/// Stores `value` (GStreamer's text form of the property's value) for the codec.
HRESULT StoreSetting(const std::string& factory, const std::string& name, const std::string& value);
/// Sets every stored setting of the codec on a new instance of it.
void ApplyStoredSettings(GstElement* element, const std::string& factory);

}  // namespace media
