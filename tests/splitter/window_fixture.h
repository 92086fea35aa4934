// A real main window on the offscreen platform, with scripted dialogs and test movies.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <ostream>
#include <vector>

#include "shell/frm_splitter.h"
#include "test_movies.h"

/// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

struct ShownMessage {
    QString text;
    PromptIcon icon;
    QString title;
};

/// Answers the dialogs from a script and records every message shown.
class ScriptedPrompts : public UserPrompts {
public:
    std::deque<QString> open_answers;
    std::vector<QString> open_folders;  ///< the folder each open dialog showed first
    std::vector<ShownMessage> messages;

    PromptAnswer Message(const QString& text, PromptIcon icon, PromptButtons,
                         const QString& title) override {
        messages.push_back({text, icon, title});
        return PromptAnswer::Ok;
    }
    QString OpenFileName(const QString&, const QString& folder) override {
        open_folders.push_back(folder);
        if (open_answers.empty()) return {};
        QString answer = open_answers.front();
        open_answers.pop_front();
        return answer;
    }
    QString SaveFileName(const QString&, const QString&) override { return {}; }
    QString FolderName(const QString&) override { return {}; }
};

class SplitterWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    /// Opens the movie through File > Open with the dialog answering its path.
    void Open(TestMovie movie);
    void OpenPath(const QString& path);
    /// The frame number a panel's picture shows, -1 when it shows none.
    static int ShownFrame(const QLabel* picture);
    /// Makes start..end the selection through the entry boxes, end first.
    void Select(int start, int end);
    /// Fields, labels and the slider's selection agree.
    void ExpectSelection(int start, int end);

    ScriptedPrompts prompts;
    QTemporaryDir temp;
    std::unique_ptr<frmSplitter> window;
};
