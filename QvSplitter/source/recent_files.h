// The recent files list: newest first, each path once, at most ten.
#pragma once

#include <QStringList>
#include <functional>

inline constexpr int kRecentFilesLimit = 10;

/// The list after opening `path`: it moves to the front, the oldest beyond the limit go.
QStringList WithRecentFile(const QStringList& recent, const QString& path);

/// The list without empty entries, repeats, and files that `exists` no longer finds; at most
/// the limit.
QStringList StillRecent(const QStringList& recent,
                        const std::function<bool(const QString&)>& exists);
