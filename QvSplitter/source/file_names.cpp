// The suggested target name and the file-type filter.
#include "source/file_names.h"

#include <QRegularExpression>
#include <QStringList>
#include <limits>

QString SuggestedTarget(const QString& source_path, int32_t save_count) {
    QString stem = source_path.left(std::max<qsizetype>(0, source_path.size() - 4));
    return stem + "_" + QString::number(save_count) + ".avi";
}

QString FreeSuggestedTarget(const QString& source_path, int32_t save_count,
                            const std::function<bool(const QString&)>& exists) {
    constexpr int32_t kTries = 1000;
    QString target;
    for (int32_t i = 0; i < kTries && save_count <= std::numeric_limits<int32_t>::max() - i; ++i) {
        target = SuggestedTarget(source_path, save_count + i);
        if (!exists(target)) break;
    }
    return target;
}

namespace {

// The movie kinds the GStreamer plugin sets we install read, each with its usual endings.
const struct {
    const char* description;
    const char* patterns;
} kMovieKinds[] = {
    {"AVI", "*.avi"},
    {"MP4", "*.mp4;*.m4v"},
    {"QuickTime", "*.mov;*.qt"},
    {"Matroska", "*.mkv"},
    {"WebM", "*.webm"},
    {"MPEG", "*.mpg;*.mpeg;*.mpe;*.m1v;*.m2v;*.mp2;*.mpv2;*.mpa;*.vob"},
    {"MPEG transport stream", "*.ts;*.m2ts;*.mts"},
    {"Windows Media", "*.wmv;*.asf"},
    {"Flash Video", "*.flv"},
    {"Ogg Video", "*.ogv"},
    {"3GP", "*.3gp;*.3g2"},
    {"Indeo Video", "*.ivf"},
    {"Qv Sonmera files", "*.qva;*.qvm"},
};

}  // namespace

QString SetFilter() {
    QStringList all, entries;
    for (const auto& kind : kMovieKinds) {
        all << QString::fromLatin1(kind.patterns);
        entries << QString::fromLatin1(kind.description) + "|" + QString::fromLatin1(kind.patterns);
    }
    entries.prepend("All movies|" + all.join(u';'));
    entries << QStringLiteral("All files|*");
    return entries.join(u'|');
}

QString QtNameFilter(const QString& filter) {
    static const QRegularExpression own_patterns(QStringLiteral(R"(\s*\([^()]*\)\s*$)"));
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        // Qt reads the patterns from the last parenthesis and shows them: a description that
        // names its patterns already loses them, so each shows once.
        QString description = parts[i];
        description.remove(own_patterns);
        entries << description + " (" + patterns + ")";
    }
    return entries.join(QStringLiteral(";;"));
}
