// The recent files rules.
#include "source/recent_files.h"

// Builds new lists in the order of the old one and leaves the argument untouched, so a caller has
// to store the result.
QStringList WithRecentFile(const QStringList& recent, const QString& path) {
    QStringList list{path};
    for (const QString& old : recent)
        if (old != path && list.size() < kRecentFilesLimit) list << old;
    return list;
}

QStringList StillRecent(const QStringList& recent,
                        const std::function<bool(const QString&)>& exists) {
    QStringList list;
    // The file check comes last, so entries dropped by the other tests never reach it.
    for (const QString& path : recent)
        if (!path.isEmpty() && !list.contains(path) && list.size() < kRecentFilesLimit &&
            exists(path))
            list << path;
    return list;
}
