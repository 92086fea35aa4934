// QvBatch run as a user runs it, from the tests: its exit status and what it printed.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include "test_movies.h"

struct BatchResult {
    int status = -1;
    QString out, err;
};

inline BatchResult RunBatch(const QStringList& args, const QProcessEnvironment& environment =
                                                         QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(QVBATCH_PATH), args);
    p.waitForFinished(240000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

inline QString Movie(TestMovie m) { return QString::fromStdString(TestMoviePath(m)); }
