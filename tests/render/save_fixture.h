// A real main window with scripted prompts for the save tests: answers for message boxes and
// the save dialog, and scripts that work the codec dialog's controls.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "render/frm_codec_dialog.h"
#include "shell/frm_splitter.h"
#include "test_movies.h"

struct ShownPrompt {
    QString text;
    PromptIcon icon;
    PromptButtons buttons;
};

class SavePrompts : public UserPrompts {
public:
    std::deque<QString> open_answers, save_answers;
    std::deque<PromptAnswer> message_answers;                         // Ok when empty
    std::deque<std::function<void(frmCodecDialog&)>> dialog_scripts;  // Cancel when empty
    std::vector<ShownPrompt> messages;
    std::vector<QString> proposed_paths;
    int dialogs_shown = 0;

    PromptAnswer Message(const QString& text, PromptIcon icon, PromptButtons buttons,
                         const QString&) override;
    QString OpenFileName(const QString&, const QString&) override;
    QString SaveFileName(const QString&, const QString& proposed_path) override;
    /// Answers with the next of `folder_answers` (empty: cancelled).
    QString FolderName(const QString& folder) override;
    std::deque<QString> folder_answers;
    std::vector<QString> shown_folders;
    void RunDialog(QDialog& dialog) override;
};

/// Rows of the codec dialog's lists: "Direct stream copy", "<<< No Compression >>>", then the
/// compressors.
inline constexpr int kNoCompressionRow = 1;
inline constexpr int kFirstCodecRow = 2;

/// Scripts for the codec dialog. ClickOk: "<<< No Compression >>>", then OK.
void ClickOk(frmCodecDialog& d);
/// Selects the first entry whose identifier contains `video_factory` (and `audio_factory`,
/// when given), then OK.
std::function<void(frmCodecDialog&)> ChooseCodecs(QString video_factory, QString audio_factory);

class SaveTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    void Open(TestMovie movie);
    void Select(int start, int end);
    /// Saves through File > "Save As..." with the dialog answering `target`.
    void SaveAs(const QString& target);
    QString Target(const QString& name) const { return temp.filePath(name); }

    SavePrompts prompts;
    QTemporaryDir temp;
    QTemporaryDir settings;  // the program's settings, apart from the files a test saves
    std::unique_ptr<frmSplitter> window;
};
