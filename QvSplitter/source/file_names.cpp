// The suggested target name and the file-type filter.
#include "source/file_names.h"

#include <QStringList>

QString SuggestedTarget(const QString& source_path, int32_t save_count) {
    QString stem = source_path.left(std::max<qsizetype>(0, source_path.size() - 4));
    return stem + "_" + QString::number(save_count) + ".avi";
}

QString SetFilter() {
    const QStringList entries = {
        "All Video Files(*.avi;*.mpg;*.mpeg;*.mpe;*.m1v;*.mp2;*.mpv2;*.mpa;*.ivf;*.qva;*.qvm)"
        "|*.avi;*.mpg;*.mpeg;*.mpe;*.m1v;*.mp2;*.mpv2;*.mpa;*.ivf;*.qva;*.qvm",
        "Video files (*.avi)|*.avi",
        "MPEG Movie files (*.mpg;*.mpeg;*.mpe;*.m1v;*.mp2;*.mpv2;*.mpa)"
        "|*.mpg;*.mpeg;*.mpe;*.m1v;*.mp2;*.mpv2;*.mpa",
        "Indeo Video (*.ivf)|*.ivf",
        "Qv Sonmera files (*.qva;*.qvm)|*.qva;*.qvm",
    };
    return entries.join(u'|');
}

QString QtNameFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        // Qt reads the patterns from the last parenthesis; the description keeps its own.
        entries << parts[i] + " (" + patterns + ")";
    }
    return entries.join(QStringLiteral(";;"));
}
