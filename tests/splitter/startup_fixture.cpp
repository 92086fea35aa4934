/*
 * Prepares a hidden main window whose settings, registry store, programs and output lie in the
 * test's own folder, then runs the load sequence on it. SetUp fixes those paths first; a test then
 * stores the settings and places the programs it needs, and calls Load last, since loading reads
 * them.
 */
#include "startup_fixture.h"

#include <QDir>
#include <QFile>

#include "shell/layout_pass.h"
#include "shell/settings.h"
#include "shell/startup.h"

void StartupTest::SetUp() {
    SplitterWindowTest::SetUp();
    // Hidden so that a window visible after Load was shown by the load sequence.
    window->hide();
    settings_folder = temp.filePath("config");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_folder);
    program_folder = temp.filePath("program");
    output_base = temp.filePath("data");
    QDir().mkpath(program_folder);
    old_registry = qgetenv("QV_REGISTRY");
    qputenv("QV_REGISTRY", QFile::encodeName(temp.filePath("registry.db")));
}

void StartupTest::TearDown() {
    old_registry.isNull() ? qunsetenv("QV_REGISTRY") : qputenv("QV_REGISTRY", old_registry);
}

bool StartupTest::Load() {
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const bool loaded = LoadSplitter(*window, program_folder, output_base);
    // Put back at once, so only the load sequence sees the changed TMPDIR; a null array means it
    // was unset.
    tmpdir.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmpdir);
    return loaded;
}

void StartupTest::Store(const QString& section, const QString& key, const QString& value) {
    ASSERT_TRUE(SaveSetting("QvSplitter", section, key, value));
}

QString StartupTest::PlaceProgram(const QString& relative) {
    const QString path = program_folder + "/" + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile program(path);
    EXPECT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\ntouch \"$0.ran\"\n");
    program.close();
    // Without the execute permission the script could not be started directly.
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QStringList StartupTest::VisibleTools() const {
    QStringList entries;
    for (QAction* entry : window->mnuTools->actions())
        if (entry->isVisible()) entries << (entry->isSeparator() ? "-" : ActionCaption(entry));
    return entries;
}
