// The codec dialog on its own: the lists from the component, the information text's setting,
// insertion errors with their two answers, and OK without a video entry.
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTextEdit>

#include "media/graph/interfaces.h"
#include "save_fixture.h"

namespace {

using CodecSelectionDialogTest = SaveTest;

QSettings Settings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("QvSplitter"));
}

// A graph with nothing in it: there is no multiplexer to insert in front of.
ComPtr<IUnknown> EmptyGraph() {
    ComPtr<IUnknown> graph;
    CreateFilterGraph(IID_IUnknown, graph.PutVoid());
    return graph;
}

TEST_F(CodecSelectionDialogTest, ListsStartWithCopyAndNoCompressionAndNothingSelected) {
    Settings().setValue(kHideCodecMsgKey, "False");
    int video = 0, audio = 0;
    prompts.dialog_scripts.push_back([&](frmCodecDialog& d) {
        video = d.ListVideoCodecs->count();
        audio = d.ListAudioCodecs->count();
        for (QListWidget* list : {d.ListVideoCodecs, d.ListAudioCodecs}) {
            EXPECT_TRUE(list->item(0)->text().startsWith("Direct stream copy"));
            EXPECT_EQ(list->item(kNoCompressionRow)->text(), "<<< No Compression >>>");
        }
        EXPECT_EQ(d.ListVideoCodecs->currentRow(), -1);
        EXPECT_FALSE(d.Check1->isChecked());
        EXPECT_TRUE(d.Text1->isVisibleTo(&d));
        EXPECT_EQ(d.GetSelectedItemGuid(1), "");
        // Copy and the no-compression entry leave About and Configure off, a codec turns
        // About on.
        for (int row : {0, kNoCompressionRow}) {
            d.ListVideoCodecs->setCurrentRow(row);
            emit d.ListVideoCodecs->itemClicked(d.ListVideoCodecs->item(row));
            EXPECT_FALSE(d.CmdAbout->isEnabled()) << row;
        }
        d.ListVideoCodecs->setCurrentRow(kFirstCodecRow);
        emit d.ListVideoCodecs->itemClicked(d.ListVideoCodecs->item(kFirstCodecRow));
        EXPECT_TRUE(d.CmdAbout->isEnabled());
        EXPECT_NE(d.GetSelectedItemGuid(0), "");
        // On the audio tab the current list is the audio one, with nothing selected there.
        d.TabStripCodecs->setCurrentIndex(1);
        EXPECT_TRUE(d.ListAudioCodecs->isVisibleTo(&d));
        EXPECT_FALSE(d.ListVideoCodecs->isVisibleTo(&d));
        EXPECT_EQ(d.GetSelectedItemGuid(0), "");
        EXPECT_TRUE(d.CmdAbout->isEnabled());  // a tab change leaves the buttons
        d.Check1->click();                     // hide the text
        d.CmdCancel->click();
    });
    EXPECT_FALSE(frmCodecDialog::Popup(EmptyGraph().Get(), window.get(), prompts));
    EXPECT_GT(video, kFirstCodecRow);
    EXPECT_GT(audio, kFirstCodecRow);
    EXPECT_EQ(Settings().value(kHideCodecMsgKey).toString(), "True");
}

TEST_F(CodecSelectionDialogTest, StoredSettingOtherThanFalseHidesTheText) {
    for (const char* stored : {"false", "True", "x"}) {
        Settings().setValue(kHideCodecMsgKey, stored);
        prompts.dialog_scripts.push_back([&](frmCodecDialog& d) {
            EXPECT_TRUE(d.Check1->isChecked()) << stored;
            EXPECT_FALSE(d.Text1->isVisibleTo(&d)) << stored;
            EXPECT_EQ(d.height(), 4700 / 15);
            ClickOk(d);
        });
        // OK without a video entry: nothing is inserted, and the answer is "go on".
        EXPECT_TRUE(frmCodecDialog::Popup(EmptyGraph().Get(), window.get(), prompts));
        EXPECT_FALSE(frmCodecDialog::bInsertFailed);
        EXPECT_TRUE(prompts.messages.empty());
    }
    Settings().setValue(kHideCodecMsgKey, "False");
}

TEST_F(CodecSelectionDialogTest, InsertionErrorOffersToChooseAgain) {
    auto choose_first_codec = [](frmCodecDialog& d) {
        d.ListVideoCodecs->setCurrentRow(kFirstCodecRow);
        d.CmdOK->click();
    };
    // Yes: the dialog comes back with fresh lists; OK there without a selection goes on.
    int second_count = 0;
    prompts.dialog_scripts = {choose_first_codec, [&](frmCodecDialog& d) {
                                  second_count = d.ListVideoCodecs->count();
                                  ClickOk(d);
                              }};
    prompts.message_answers = {PromptAnswer::Yes};
    EXPECT_TRUE(frmCodecDialog::Popup(EmptyGraph().Get(), window.get(), prompts));
    EXPECT_EQ(prompts.dialogs_shown, 2);
    EXPECT_GT(second_count, kFirstCodecRow);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.startsWith(
        "There was an error inserting the codec into the graph:\n"));
    EXPECT_TRUE(prompts.messages[0].text.endsWith("\nWould you like to select other codecs?"));
    EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Critical);
    EXPECT_EQ(prompts.messages[0].buttons, PromptButtons::YesNo);

    // No: the save ends as cancelled.
    prompts.dialog_scripts = {choose_first_codec};
    prompts.message_answers = {PromptAnswer::No};
    EXPECT_FALSE(frmCodecDialog::Popup(EmptyGraph().Get(), window.get(), prompts));
    EXPECT_EQ(prompts.dialogs_shown, 3);
}

// The codecs of the last save come back selected; OK with no video entry asks once whether
// to save uncompressed, and No leaves the dialog open.
TEST_F(CodecSelectionDialogTest, KeepsTheLastChoiceAndAsksBeforeSavingUncompressed) {
    QString chosen_video, chosen_audio;
    prompts.dialog_scripts.push_back([&](frmCodecDialog& d) {
        EXPECT_EQ(d.ListVideoCodecs->currentRow(), -1);  // first time: nothing chosen
        d.ListVideoCodecs->setCurrentRow(kFirstCodecRow);
        d.ListAudioCodecs->setCurrentRow(kFirstCodecRow);
        chosen_video = d.GetSelectedItemGuid(1);
        chosen_audio = d.GetSelectedItemGuid(2);
        d.CmdCancel->click();  // a cancelled dialog keeps nothing
    });
    EXPECT_FALSE(frmCodecDialog::Popup(EmptyGraph().Get(), window.get(), prompts));
    ASSERT_FALSE(chosen_video.isEmpty());
    EXPECT_FALSE(Settings().contains(kVideoCodecKey));

    // As a successful save leaves them.
    Settings().setValue(kVideoCodecKey, chosen_video);
    Settings().setValue(kAudioCodecKey, chosen_audio);
    prompts.dialog_scripts.push_back([&](frmCodecDialog& d) {
        EXPECT_EQ(d.GetSelectedItemGuid(1), chosen_video);
        EXPECT_EQ(d.GetSelectedItemGuid(2), chosen_audio);
        EXPECT_TRUE(d.CmdAbout->isEnabled());
        d.ListVideoCodecs->clearSelection();
        d.ListVideoCodecs->setCurrentRow(-1);
        prompts.message_answers = {PromptAnswer::No};
        d.CmdOK->click();
        EXPECT_TRUE(d.isVisible() || d.result() == QDialog::Rejected);
        EXPECT_EQ(prompts.messages.size(), 1u);
        prompts.message_answers = {PromptAnswer::Yes};
        d.CmdOK->click();
    });
    EXPECT_TRUE(frmCodecDialog::Popup(EmptyGraph().Get(), window.get(), prompts));
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].icon, PromptIcon::Question);
    EXPECT_EQ(prompts.messages[0].buttons, PromptButtons::YesNo);
    EXPECT_TRUE(prompts.messages[0].text.contains("uncompressed"));
    // Uncompressed was the choice: next time "<<< No Compression >>>" is selected.
    EXPECT_EQ(Settings().value(kVideoCodecKey).toString(), "");
    prompts.dialog_scripts.push_back([&](frmCodecDialog& d) {
        EXPECT_EQ(d.ListVideoCodecs->currentRow(), kNoCompressionRow);
        d.CmdOK->click();
    });
    EXPECT_TRUE(frmCodecDialog::Popup(EmptyGraph().Get(), window.get(), prompts));
    EXPECT_EQ(prompts.messages.size(), 2u);  // a chosen "No Compression" needs no question
}

// Without a render front end that can copy, the copy entries are shown off, each with its
// reason, and neither a click nor the last save's choice selects them.
TEST_F(CodecSelectionDialogTest, CopyThatCannotWorkIsGreyedWithItsReason) {
    Settings().setValue(kVideoCodecKey, "copy");
    Settings().setValue(kAudioCodecKey, "copy");
    prompts.dialog_scripts.push_back([&](frmCodecDialog& d) {
        const struct {
            QListWidget* list;
            const char* why;
        } lists[] = {{d.ListVideoCodecs, "this movie's video cannot be copied in this save"},
                     {d.ListAudioCodecs, "this movie's sound cannot be copied in this save"}};
        for (int tab : {0, 1}) {
            d.TabStripCodecs->setCurrentIndex(tab);
            QListWidget* list = lists[tab].list;
            const QString why = QString::fromLatin1(lists[tab].why);
            QListWidgetItem* copy = list->item(0);
            EXPECT_EQ(copy->text(), "Direct stream copy \u2013 " + why);
            EXPECT_EQ(copy->toolTip(), why);
            EXPECT_FALSE(copy->flags() & Qt::ItemIsEnabled);
            EXPECT_EQ(list->currentRow(), -1);
            list->setCurrentRow(0);
            EXPECT_FALSE(copy->isSelected());
            EXPECT_TRUE(d.lblCopyNote->isVisibleTo(&d));
            EXPECT_EQ(d.lblCopyNote->text(), "Direct stream copy cannot be used: " + why + ".");
        }
        EXPECT_EQ(d.GetSelectedItemGuid(1), "");
        d.CmdCancel->click();
    });
    EXPECT_FALSE(frmCodecDialog::Popup(EmptyGraph().Get(), window.get(), prompts, [] {
        ADD_FAILURE() << "no copy plan without a copy";
        return QString();
    }));
}

}  // namespace
