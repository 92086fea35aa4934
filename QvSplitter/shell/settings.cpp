// Settings through QSettings in INI format: $XDG_CONFIG_HOME/<application>.ini.
#include "shell/settings.h"

#include <QSettings>

namespace {

// Each call opens its own QSettings object, so no state is shared between calls. Section and key
// are joined by a slash, which puts "Init/LastFolder" under the group Init.
QString SettingKey(const QString& section, const QString& key) { return section + u'/' + key; }

}  // namespace

QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& fallback) {
    QSettings store(QSettings::IniFormat, QSettings::UserScope, application);
    return store.value(SettingKey(section, key), fallback).toString();
}

bool SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value) {
    QSettings store(QSettings::IniFormat, QSettings::UserScope, application);
    store.setValue(SettingKey(section, key), value);
    // Forces the write now, so that the status below reflects it.
    store.sync();
    return store.status() == QSettings::NoError;
}
