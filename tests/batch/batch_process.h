// QvBatch run as a user runs it, from the tests: its exit status and what it printed.
#pragma once

#include <gtest/gtest.h>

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

// Starts QvBatch (with --json and `args`) and returns once a cut is under way.
inline void StartCuts(QProcess& p, const QStringList& args) {
    p.start(QStringLiteral(QVBATCH_PATH), QStringList{"--json"} + args);
    ASSERT_TRUE(p.waitForStarted());
    QByteArray seen;
    while (!seen.contains("\"percent\":1") && p.state() == QProcess::Running) {
        p.waitForReadyRead(1000);
        seen += p.readAllStandardOutput();
    }
    ASSERT_EQ(p.state(), QProcess::Running) << seen.toStdString();
}

// Starts QvBatch on the long movie and returns once its cut is under way.
inline void StartLongCut(QProcess& p, const QString& output) {
    StartCuts(p, {"-o", output, Movie(TestMovie::Long)});
}
