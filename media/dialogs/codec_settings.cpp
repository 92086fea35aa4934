// Settings of compressors: which properties a page offers, and their stored values.
#include "media/dialogs/codec_settings.h"

#include <cstring>
#include <limits>
#include <memory>

#include "registry/store.h"

namespace media {
namespace {

// Properties that name or place the element rather than set up its coding.
bool IsHousekeeping(const char* name) {
    // Both come from GstObject: setting them would rename the element or move it to another
    // parent.
    return std::strcmp(name, "name") == 0 || std::strcmp(name, "parent") == 0;
}

// Fills in the kind and the range or choices from the property's spec. False means a page has no
// control for the type, and the caller then drops the setting.
bool Describe(GParamSpec* spec, Setting& setting) {
    GType type = G_PARAM_SPEC_VALUE_TYPE(spec);
    auto range = [&](double lo, double hi, SettingKind kind) {
        setting.kind = kind;
        setting.minimum = lo;
        setting.maximum = hi;
        return true;
    };
    // Each enumeration is registered as a type of its own, so the switch needs the fundamental
    // type to recognise them all as G_TYPE_ENUM.
    switch (G_TYPE_FUNDAMENTAL(type)) {
        case G_TYPE_INT: {
            auto* s = G_PARAM_SPEC_INT(spec);
            return range(s->minimum, s->maximum, SettingKind::Integer);
        }
        case G_TYPE_UINT: {
            auto* s = G_PARAM_SPEC_UINT(spec);
            return range(s->minimum, s->maximum, SettingKind::Integer);
        }
        case G_TYPE_INT64: {
            // A double holds integers exactly only up to 2^53, so wider 64-bit limits are rounded:
            // G_MAXINT64 becomes 2^63.
            auto* s = G_PARAM_SPEC_INT64(spec);
            return range(static_cast<double>(s->minimum), static_cast<double>(s->maximum),
                         SettingKind::Integer);
        }
        case G_TYPE_UINT64: {
            auto* s = G_PARAM_SPEC_UINT64(spec);
            return range(static_cast<double>(s->minimum), static_cast<double>(s->maximum),
                         SettingKind::Integer);
        }
        case G_TYPE_FLOAT: {
            auto* s = G_PARAM_SPEC_FLOAT(spec);
            return range(s->minimum, s->maximum, SettingKind::Real);
        }
        case G_TYPE_DOUBLE: {
            auto* s = G_PARAM_SPEC_DOUBLE(spec);
            return range(s->minimum, s->maximum, SettingKind::Real);
        }
        case G_TYPE_BOOLEAN:
            setting.kind = SettingKind::Boolean;
            return true;
        case G_TYPE_ENUM: {
            setting.kind = SettingKind::Choice;
            GEnumClass* values = G_PARAM_SPEC_ENUM(spec)->enum_class;
            // Both lists grow together, so one index finds the nick and the readable name of the
            // same value.
            for (guint i = 0; i < values->n_values; ++i) {
                setting.choices.push_back(values->values[i].value_nick);
                setting.choice_names.push_back(values->values[i].value_name);
            }
            return !setting.choices.empty();
        }
        default:
            return false;
    }
}

}  // namespace

std::vector<Setting> WritableSettings(GstElement* element) {
    std::vector<Setting> settings;
    guint count = 0;
    GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(element), &count);
    for (guint i = 0; i < count; ++i) {
        GParamSpec* spec = specs[i];
        // Construct-only properties can be set only while the element is being created, but stored
        // settings are applied to an element that already exists.
        if (!(spec->flags & G_PARAM_WRITABLE) || (spec->flags & G_PARAM_CONSTRUCT_ONLY) ||
            IsHousekeeping(spec->name))
            continue;
        Setting setting;
        setting.name = spec->name;
        const char* nick = g_param_spec_get_nick(spec);
        // An empty nick would leave the setting without a label, so the property name takes its
        // place.
        setting.nick = nick && *nick ? nick : spec->name;
        const char* blurb = g_param_spec_get_blurb(spec);
        setting.blurb = blurb ? blurb : "";
        if (Describe(spec, setting)) settings.push_back(std::move(setting));
    }
    // Only the array belongs to the caller; the specs in it belong to the class and must not be
    // freed.
    g_free(specs);
    return settings;
}

// The key goes by factory, so two encoders of the same codec, such as x264enc and openh264enc,
// keep separate settings.
std::string SettingsKey(const std::string& factory) {
    return "Software\\QvSplitter\\Compressors\\" + factory;
}

// Writes the text without checking it against the property; it is turned into the property's type
// only when ApplyStoredSettings sets it.
HRESULT StoreSetting(const std::string& factory, const std::string& name,
                     const std::string& value) {
    std::unique_ptr<registry::Store> store;
    HRESULT hr = registry::Store::OpenDefault(store);
    if (FAILED(hr)) return hr;
    return store->SetValue(registry::Hive::CurrentUser, SettingsKey(factory), name,
                           registry::Value::String(value));
}

// Works on a best-effort basis: if the store cannot be opened, the element keeps the values it has
// and the caller is not told.
void ApplyStoredSettings(GstElement* element, const std::string& factory) {
    std::unique_ptr<registry::Store> store;
    if (FAILED(registry::Store::OpenDefault(store, nullptr, registry::Access::Read))) return;
    std::string key = SettingsKey(factory);
    for (const std::string& name : store->ValueNames(registry::Hive::CurrentUser, key)) {
        // A stored name may belong to a property the installed encoder does not have, so names
        // unknown to its class are passed over.
        if (!g_object_class_find_property(G_OBJECT_GET_CLASS(element), name.c_str())) continue;
        if (auto value = store->QueryString(registry::Hive::CurrentUser, key, name))
            gst_util_set_object_arg(G_OBJECT(element), name.c_str(), value->c_str());
    }
}

}  // namespace media
