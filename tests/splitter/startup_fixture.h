// A main window loaded as the program loads it, with its settings, program folder and
// registry store in a private folder.
#pragma once

#include <QSettings>

#include "shell/layout_pass.h"
#include "window_fixture.h"

class StartupTest : public SplitterWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Runs the load sequence; the temporary folder stays under this test's folder.
    bool Load();
    /// Writes a setting of the main program as a previous run would have.
    static void Store(const QString& section, const QString& key, const QString& value);
    /// Puts a stand-in program at `relative` under the program folder; it touches
    /// `<its path>.ran` when it runs.
    QString PlaceProgram(const QString& relative);
    /// The Tools menu's visible entries, separators as "-".
    QStringList VisibleTools() const;

    QString program_folder, output_base, settings_folder;
    QByteArray old_registry;
};
