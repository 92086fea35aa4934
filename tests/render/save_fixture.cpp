/*
 * Stands in for the user: it answers message boxes, file dialogs and the codec dialog from queues
 * that a test fills beforehand, and records much of what was shown. SetUp hands these prompts to a
 * real main window; Open, Select and SaveAs then work that window, which calls back into the
 * prompts. Answers must be queued before the command that asks for them, in the order of asking.
 * An empty queue means Ok for a message box and cancel elsewhere, so a test does not wait for
 * input.
 */
#include "save_fixture.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>

#include "source/open_movie.h"
#include "source/selection_editing.h"

PromptAnswer SavePrompts::Message(const QString& text, PromptIcon icon, PromptButtons buttons,
                                  const QString&) {
    // Recorded before an answer is looked up, so an unexpected message is seen even when nothing
    // was scripted for it.
    messages.push_back({text, icon, buttons});
    if (message_answers.empty()) return PromptAnswer::Ok;
    PromptAnswer answer = message_answers.front();
    message_answers.pop_front();
    return answer;
}

QString SavePrompts::FolderName(const QString& folder) {
    shown_folders.push_back(folder);
    if (folder_answers.empty()) return {};
    QString answer = folder_answers.front();
    folder_answers.pop_front();
    return answer;
}

QString SavePrompts::OpenFileName(const QString&, const QString&) {
    if (open_answers.empty()) return {};
    QString answer = open_answers.front();
    open_answers.pop_front();
    return answer;
}

QString SavePrompts::SaveFileName(const QString&, const QString& proposed_path) {
    proposed_paths.push_back(proposed_path);
    if (save_answers.empty()) return {};
    QString answer = save_answers.front();
    save_answers.pop_front();
    return answer;
}

void SavePrompts::RunDialog(QDialog& dialog) {
    ++dialogs_shown;
    // The cast is unchecked: only commands whose dialog is the codec dialog may be run with these
    // prompts.
    auto& codecs = static_cast<frmCodecDialog&>(dialog);
    if (dialog_scripts.empty()) {
        codecs.CmdCancel->click();
        return;
    }
    // Copied and removed before it runs, so a script may queue another one.
    auto script = dialog_scripts.front();
    dialog_scripts.pop_front();
    script(codecs);
}

void ClickOk(frmCodecDialog& d) {
    d.ListVideoCodecs->setCurrentRow(kNoCompressionRow);
    d.CmdOK->click();
}

namespace {

bool SelectEntry(frmCodecDialog& d, QListWidget* list, int category, const QString& factory) {
    for (int row = 0; row < list->count(); ++row) {
        // The identifier is read from the current row, so each row is selected in turn and a match
        // stays selected. The backslash makes the whole last part of the identifier match, not
        // just its ending.
        list->setCurrentRow(row);
        if (d.GetSelectedItemGuid(category).endsWith(u'\\' + factory)) return true;
    }
    return false;
}

}  // namespace

std::function<void(frmCodecDialog&)> ChooseCodecs(QString video_factory, QString audio_factory) {
    // Captures the names by value, since the script runs after this call has returned.
    return [=](frmCodecDialog& d) {
        EXPECT_TRUE(SelectEntry(d, d.ListVideoCodecs, 1, video_factory))
            << video_factory.toStdString();
        if (!audio_factory.isEmpty()) {
            EXPECT_TRUE(SelectEntry(d, d.ListAudioCodecs, 2, audio_factory))
                << audio_factory.toStdString();
        }
        d.CmdOK->click();
    };
}

void SaveTest::SetUpTestSuite() {
    // Qt allows one application object per process, and several suites share this fixture.
    if (qApp) return;
    static int argc = 1;
    static char name[] = "save_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

void SaveTest::SetUp() {
    // Settings of this test alone: a save keeps the codecs it used.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    // These flags are static and would otherwise carry over from the previous test's window.
    frmCodecDialog::bCodecCancelled = false;
    frmCodecDialog::bInsertFailed = false;
    window = std::make_unique<frmSplitter>(&prompts);
    window->tmrTimer->stop();
    window->show();
}

void SaveTest::TearDown() { window.reset(); }

void SaveTest::Open(TestMovie movie) {
    prompts.open_answers.push_back(QString::fromStdString(TestMoviePath(movie)));
    OpenMovie(*window);
    ASSERT_TRUE(window->bFileLoaded);
}

void SaveTest::Select(int start, int end) {
    window->txtEnd->setText(QString::number(end));
    SetEnd(*window);
    window->txtStart->setText(QString::number(start));
    SetStart(*window);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(window->ctrlSlider->SelStart(), start);
    ASSERT_EQ(window->ctrlSlider->SelLength(), end - start);
}

void SaveTest::SaveAs(const QString& target) {
    prompts.save_answers.push_back(target);
    window->mnuSave->trigger();
}
