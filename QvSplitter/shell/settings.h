// The per-user settings store: text values by application, section and key, one INI file per
// application name in the user's configuration folder.
#pragma once

#include <QString>

/// The stored text, or `fallback` when there is none.
QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& fallback = {});

/// Stores the text; false when the store could not be written.
bool SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value);
