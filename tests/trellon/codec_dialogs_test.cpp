// Trellon's about and configuration boxes: the property frame over a compressor's pages,
// driven here as a user would, and settings that stay with the codec for later instances.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "../registry/temp_store.h"
#include "codec-component/trellon_obj.h"
#include "graph_helpers.h"
#include "leak_check.h"
#include "media/catalogue/catalogue.h"
#include "registry/store.h"

namespace {

using namespace graph_test;

// The initialiser runs before main, so the environment is registered before RUN_ALL_TESTS, as
// GoogleTest requires. GoogleTest takes ownership of it; the pointer must not be deleted.
const auto* const kLeakCheck = ::testing::AddGlobalTestEnvironment(new NoObjectLeftBehind);

// The category GUID comes before the backslash and the GStreamer element's factory name after it.
const std::string kX264 = "@device:cm:" + GuidToString(CLSID_VideoCompressorCategory) + "\\x264enc";

// Fixture with a component, a visible owner window and a store folder of its own for each test. Qt
// widgets need a QApplication first; SetUpTestSuite provides it before GoogleTest constructs the
// first fixture, and with it `owner_`.
class CodecDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QApplication keeps references to argc and argv for as long as it lives, so all three are
        // static and argv ends in a null pointer.
        static int argc = 1;
        static char name[] = "codec_dialogs_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        // The component's own Create is called here, so nothing has to be registered in the test's
        // store.
        ASSERT_EQ(trellon::TrellonObj::Create(nullptr, ITrellonObj::iid, obj_.PutVoid()), S_OK);
        owner_.show();
    }

    // Runs `user` on the modal dialog once it is up, while `show` runs.
    void WithDialog(const std::function<void(QDialog&)>& user, const std::function<void()>& show) {
        bool seen = false;
        // Queued before `show` is called, because `show` blocks while the modal dialog is open.
        // The dialog's own event loop then fires the timer, and `user` runs inside that call.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            seen = true;
            user(*dialog);
            // A dialog that `user` left open is closed here; otherwise `show` would never return.
            // This also covers a failed ASSERT in `user`, which only leaves that function.
            if (dialog->isVisible()) dialog->reject();
        });
        show();
        EXPECT_TRUE(seen) << "no modal dialog came up";
    }
    // The interface takes the owner as a number, so the component has to find the widget again
    // from its window id. The about box test checks that with parentWidget().
    LONG Owner() { return static_cast<LONG>(owner_.winId()); }

    // Gives an empty list when the dialog has no tab widget, so the caller's comparison fails
    // instead of a null pointer being used.
    static QStringList Tabs(QDialog& dialog) {
        QStringList names;
        auto* tabs = dialog.findChild<QTabWidget*>();
        for (int i = 0; tabs && i < tabs->count(); ++i) names << tabs->tabText(i);
        return names;
    }

    // Declared first and so destroyed last, after the component. A fresh folder for each test
    // means that settings applied in one are not seen by the next.
    TempStoreFolder store_;
    ComPtr<ITrellonObj> obj_;
    QWidget owner_;
};

TEST_F(CodecDialogTest, CompressorsAnswerBothQuestionsWithTheirPages) {
    Bstr id(kX264);
    VARIANT_BOOL about = 0, configure = 0;
    EXPECT_EQ(obj_->DoesCodecHaveAboutBox(id.Get(), &about), S_OK);
    EXPECT_EQ(about, VARIANT_TRUE);
    // S_FALSE is still a success code, and the answer is yes: callers have to read the out value
    // and not the return code.
    EXPECT_EQ(obj_->DoesCodecHaveConfigureBox(id.Get(), &configure), S_FALSE);
    EXPECT_EQ(configure, VARIANT_TRUE);
}

TEST_F(CodecDialogTest, AboutBoxShowsOnlyTheAboutPageOwnedByTheGivenWindow) {
    Bstr id(kX264);
    WithDialog(
        [&](QDialog& dialog) {
            EXPECT_EQ(dialog.parentWidget(), &owner_);
            EXPECT_TRUE(dialog.isModal());
            EXPECT_EQ(dialog.windowTitle(), "x264 H.264 Encoder");
            EXPECT_EQ(Tabs(dialog), QStringList{"About"});
            auto text = [&](const char* name) {
                // Labels are found by object name. A missing one reads as an empty string, which
                // fails both the comparisons and the isEmpty checks below.
                auto* label = dialog.findChild<QLabel*>(name);
                return label ? label->text() : QString();
            };
            EXPECT_EQ(text("name"), "x264 H.264 Encoder");
            EXPECT_EQ(text("plugin"), "x264");
            // Nothing to change: one Close button.
            auto* buttons = dialog.findChild<QDialogButtonBox*>();
            ASSERT_TRUE(buttons);
            EXPECT_EQ(buttons->standardButtons(), QDialogButtonBox::Close);
            for (const char* field : {"description", "author", "version", "licence"})
                EXPECT_FALSE(text(field).isEmpty()) << field;
        },
        [&] { EXPECT_EQ(obj_->ShowCodecAboutBox(Owner(), id.Get()), S_OK); });
}

TEST_F(CodecDialogTest, ConfigureBoxShowsAllPagesWithTheEncodersSettings) {
    Bstr id(kX264);
    WithDialog(
        [&](QDialog& dialog) {
            EXPECT_EQ(Tabs(dialog), (QStringList{"About", "Settings"}));
            auto* bitrate = dialog.findChild<QSpinBox*>("bitrate");
            ASSERT_TRUE(bitrate);
            EXPECT_EQ(bitrate->minimum(), 1);
            EXPECT_EQ(bitrate->maximum(), 2048000);
            EXPECT_EQ(bitrate->value(), 2048);
            // Each setting's widget carries the property's name as its object name, and the
            // property's type decides the widget class: a whole number gets a QSpinBox, a fraction
            // a QDoubleSpinBox, a flag a QCheckBox and a choice a QComboBox.
            struct Control {
                const char* property;
                const char* widget;  // null: not offered
            } controls[] = {
                {"bitrate", "QSpinBox"},      {"ip-factor", "QDoubleSpinBox"},
                {"byte-stream", "QCheckBox"}, {"pass", "QComboBox"},
                {"option-string", nullptr},  // text is no setting of the page
            };
            for (const Control& c : controls) {
                QWidget* w = dialog.findChild<QWidget*>(c.property);
                if (!c.widget) {
                    EXPECT_FALSE(w) << c.property;
                    continue;
                }
                ASSERT_TRUE(w) << c.property;
                EXPECT_STREQ(w->metaObject()->className(), c.widget) << c.property;
            }
            // Choices show their readable names and keep GStreamer's nicks behind them.
            auto* pass = dialog.findChild<QComboBox*>("pass");
            // The item's data holds the nick and its text the readable name. The loop above has
            // already asserted that "pass" exists.
            EXPECT_EQ(pass->currentData().toString(), "cbr");
            EXPECT_EQ(pass->currentText(), "Constant Bitrate Encoding");
            // findData returns -1 for an absent item, so any index from 0 up means that the choice
            // is offered.
            EXPECT_GE(pass->findData("quant"), 0);
            // Settings go by their readable names, with what they do beside them; the frame
            // opens on them.
            auto* form = qobject_cast<QFormLayout*>(bitrate->parentWidget()->layout());
            ASSERT_TRUE(form);
            auto* caption = qobject_cast<QLabel*>(form->labelForField(bitrate));
            ASSERT_TRUE(caption);
            EXPECT_EQ(caption->text(), "Bitrate:");
            auto* sliced = dialog.findChild<QWidget*>("sliced-threads");
            ASSERT_TRUE(sliced);
            EXPECT_EQ(qobject_cast<QLabel*>(form->labelForField(sliced))->text(),
                      "Sliced Threads:");
            auto* described = dialog.findChild<QLabel*>("bitrate-description");
            ASSERT_TRUE(described);
            EXPECT_TRUE(described->text().contains("kbit")) << described->text().toStdString();
            // Tab 0 is About and tab 1 is Settings.
            EXPECT_EQ(dialog.findChild<QTabWidget*>()->currentIndex(), 1);
            // Big enough for the widest setting without a sideways scroll bar.
            auto* page = dialog.findChild<QScrollArea*>();
            ASSERT_TRUE(page);
            // The viewport leaves out the frame and any vertical scroll bar, so this compares the
            // width really left for the settings.
            EXPECT_GE(page->viewport()->width(), page->widget()->sizeHint().width());
            // The about page has a label called "name", and every GStreamer element has a property
            // of that name. A settings widget made for the property would show up here as
            // something other than a label.
            for (QWidget* w : dialog.findChildren<QWidget*>("name"))
                EXPECT_TRUE(qobject_cast<QLabel*>(w)) << "the element's name is no setting";
            auto* buttons = dialog.findChild<QDialogButtonBox*>();
            ASSERT_TRUE(buttons);
            EXPECT_TRUE(buttons->button(QDialogButtonBox::Ok));
            EXPECT_TRUE(buttons->button(QDialogButtonBox::Cancel));
            EXPECT_TRUE(buttons->button(QDialogButtonBox::Apply));
        },
        [&] { EXPECT_EQ(obj_->ShowCodecConfigureBox(Owner(), id.Get()), S_OK); });
}

// Two seconds of noise through x264 in a new process; the file's size, or 0.
unsigned long long WrittenSize(const std::string& name) {
    std::string path = TempPath(name);
    // The single quotes keep the shell from taking the backslash in the identifier as an escape.
    std::string command = std::string(WRITE_WITH_CODEC) + " '" + kX264 + "' '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    unsigned long long size = 0;
    // Output that does not start with a number counts as 0, as does a pipe that could not be
    // opened, so callers need only check for a size above 0.
    if (pipe && std::fscanf(pipe, "%llu", &size) != 1) size = 0;
    if (pipe) pclose(pipe);
    return size;
}

TEST_F(CodecDialogTest, AppliedSettingsStayWithTheCodecForLaterInstancesAndProcesses) {
    // The default size has to be measured before anything is applied, since later processes pick
    // up the kept settings.
    unsigned long long before = WrittenSize("x264-default.avi");
    ASSERT_GT(before, 0u);
    EXPECT_FALSE(std::filesystem::exists(store_.StorePath()))
        << "a compressor made with no settings kept writes no store";
    Bstr id(kX264);
    WithDialog(
        [&](QDialog& dialog) {
            auto* bitrate = dialog.findChild<QSpinBox*>("bitrate");
            ASSERT_TRUE(bitrate);
            bitrate->setValue(64);
            auto* search = dialog.findChild<QComboBox*>("me");
            ASSERT_TRUE(search);
            // Selected by nick, which is also the form the store is expected to hold below.
            search->setCurrentIndex(search->findData("umh"));
            // Only Apply is clicked. If the box is still open, WithDialog rejects it afterwards,
            // and the checks below show that this takes nothing back.
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply)->click();
        },
        [&] { obj_->ShowCodecConfigureBox(Owner(), id.Get()); });

    std::unique_ptr<registry::Store> store;
    ASSERT_EQ(registry::Store::OpenDefault(store), S_OK);
    EXPECT_EQ(store->QueryString(registry::Hive::CurrentUser,
                                 "Software\\QvSplitter\\Compressors\\x264enc", "bitrate"),
              "64");
    EXPECT_EQ(store->QueryString(registry::Hive::CurrentUser,
                                 "Software\\QvSplitter\\Compressors\\x264enc", "me"),
              "umh");
    unsigned long long after = WrittenSize("x264-64k.avi");
    ASSERT_GT(after, 0u);
    // The bit rates differ by a factor of 32 (2048 / 64). Only a factor of 4 is asked for, which
    // leaves room for container overhead and loose rate control on a short clip.
    EXPECT_LT(after * 4, before) << "64 kbit/s against the default 2048 kbit/s";

    // A new configuration box starts from the kept value; Cancel keeps nothing new.
    WithDialog(
        [&](QDialog& dialog) {
            auto* bitrate = dialog.findChild<QSpinBox*>("bitrate");
            ASSERT_TRUE(bitrate);
            EXPECT_EQ(bitrate->value(), 64);
            // 5000 is within the spin box's range, so it is Cancel and not clamping that keeps it
            // out of the store.
            bitrate->setValue(5000);
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        },
        [&] { obj_->ShowCodecConfigureBox(Owner(), id.Get()); });
    EXPECT_EQ(store->QueryString(registry::Hive::CurrentUser,
                                 "Software\\QvSplitter\\Compressors\\x264enc", "bitrate"),
              "64");
}

}  // namespace
