// The header writer's window under test, with the user's side of its dialogs scripted.
#pragma once

#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <deque>
#include <vector>

#include "avi_fixture.h"
#include "frm_header_writer.h"
#include "user_prompts.h"

namespace hedrix {

// Plays the user's side of the dialogs and remembers what was shown.
class ScriptedPrompts : public UserPrompts {
public:
    void Message(const QString& text, MessageKind kind) override {
        messages.push_back(text);
        kinds.push_back(kind);
    }
    QString OpenFileName(const QString& name_filter) override {
        filters.push_back(name_filter);
        if (file_names.empty()) return {};
        const QString next = file_names.front();
        file_names.pop_front();
        return next;
    }

    std::deque<QString> file_names;  ///< answers to the open dialog; empty means cancel
    std::vector<QString> messages;
    std::vector<MessageKind> kinds;
    std::vector<QString> filters;
};

/// A fresh window and a folder of test files for each test.
class HedrixWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { hedrix_test::EnsureApplication(); }

    // Opens `path` through the "Open" button, as the user would.
    void Open(const QString& path) {
        prompts_.file_names.push_back(path);
        form_.Command2->click();
    }

    // Chooses option `index` and presses "Change".
    void ChangeTo(int index) {
        form_.Option2[index]->setChecked(true);
        form_.Command4->click();
    }

    std::vector<bool> OptionsEnabled() const {
        return {form_.Option2[0]->isEnabled(), form_.Option2[1]->isEnabled(),
                form_.Option2[2]->isEnabled()};
    }

    hedrix_test::AviFolder folder_;
    ScriptedPrompts prompts_;
    frmHeaderWriter form_{prompts_};
};

}  // namespace hedrix
