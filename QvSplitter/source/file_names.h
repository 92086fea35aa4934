// Names the program derives: the suggested target of a source and the open-dialog filter.
#pragma once

#include <QString>
#include <functional>

/// The source path without its last four characters, "_", the save count and ".avi":
/// /clips/movie.avi with 2 gives /clips/movie_2.avi, /clips/movie.mpeg gives /clips/movie._2.avi.
QString SuggestedTarget(const QString& source_path, int32_t save_count);

/// The first suggested target from `save_count` on that `exists` does not know, so the
/// proposal never names a file already there (the count restarts with the program, the files
/// stay); after a thousand taken names, the last one tried.
QString FreeSuggestedTarget(const QString& source_path, int32_t save_count,
                            const std::function<bool(const QString&)>& exists);

/// The file-type filter: entries "description|patterns" joined by "|": all movies, each movie
/// kind the installed GStreamer reads, then all files.
QString SetFilter();

/// A "description|patterns|..." filter in the form of Qt's file dialogs
/// ("description (p1 p2)" entries joined by ";;"), the same entries in the same order; a
/// description's own "(...)" gives way to the patterns, so they show once.
QString QtNameFilter(const QString& filter);
