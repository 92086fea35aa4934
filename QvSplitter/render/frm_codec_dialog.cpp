// The codec selection dialog.
#include "render/frm_codec_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTabBar>
#include <QTextEdit>

#include "com/activation.h"
#include "media/stream_copy/stream_copy.h"
#include "prompts/user_prompts.h"
#include "shell/busy_cursor.h"
#include "shell/window_parts.h"

namespace {

// Lets the user pick a video and an audio compressor and splices the pair into a render graph.
// Popup stores the graph in a static, then Load fills both lists from events fired by the Trellon
// control. Each list row shares its number with an entry in a separate identifier list, so the two
// must grow and clear in step. Ok inserts the chosen codecs, and done releases the control on
// every way out. The outcome travels in static flags, because the dialog is gone by the time Popup
// reads them.
const char* const kInformation =
    "Below is a list of the codecs installed on your computer. A codec (acronym for "
    "compress/decompress) is an installed component that translates video and audio between an "
    "uncompressed size and compressed size using a method similar to that used in .zip file "
    "compression and decompression technology.\n\n"
    "The size and quality of your output file depends upon how well the codec does its job. Qv "
    "Rerevero has no control over the codecs installed on your machine, how well they work or if "
    "they work at all. The illegal, hacked DivX ;-) version 3 and earlier codecs including Angel "
    "Potion will probably crash this application and your operating system.\n\n"
    "To use an external encoder/compression tool select ''Do not compress'' from the list, save "
    "your file and then select the uncompressed file in the encoder. Uncompressed files are very "
    "large so you will need adequate drive space.";

// Twips, 15 to the pixel: ApplyLayout turns 6045 into 403 pixels and 6975 into 465, while 4700 is
// cut to 313.
constexpr double kWidth = 6045, kTallHeight = 6975, kShortHeight = 4700;
constexpr double kInnerWidth = 5775, kCheckHeight = 255, kFrameHeight = 4250;

// The identifier lists and the graph, kept from one showing to the next.
struct Fields {
    // Entry n identifies the codec at row n of the matching list widget. Reordering or sorting a
    // widget alone would make a selection return another codec's identifier.
    ComPtr<IStringList> video_guids, audio_guids;
    ComPtr<IUnknown> graph;
};
// Built on the first call and shared by all dialogs, so its contents outlive each one. That is why
// Load clears the lists and Popup drops the graph.
Fields& Kept() {
    static Fields fields;
    return fields;
}

// A StringList from the component, made on first use.
IStringList* GuidList(ComPtr<IStringList>& list) {
    // A failed creation leaves the pointer null and is tried again at the next call, so callers
    // test the result.
    if (!list)
        CoCreateInstance(CLSID_StringList, nullptr, CLSCTX_INPROC_SERVER, IStringList::iid,
                         list.PutVoid());
    return list.Get();
}

// QSettings cannot be copied; this works because the returned object is built directly in the
// caller. Each call gives a short-lived object over the same user INI file.
QSettings Settings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("QvSplitter"));
}

// The cast relies on OLECHAR being 16 bits wide, like QString's units. SysAllocString makes its
// own copy, so the result does not depend on `text` staying alive.
Bstr ToBstr(const QString& text) {
    return Bstr::Adopt(SysAllocString(reinterpret_cast<const OLECHAR*>(text.utf16())));
}

}  // namespace

// The result comes from the static flags. A failed insertion followed by Yes leaves
// bCodecCancelled false and bInsertFailed true, so a fresh dialog opens; after No, bCodecCancelled
// is true and false is returned at once.
bool frmCodecDialog::Popup(IUnknown* pGraph, QWidget* owner, UserPrompts& prompts,
                           std::function<QString()> copy_plan) {
    Kept().graph = ComPtr<IUnknown>(pGraph);
    // Ok leaves this flag alone when there is nothing to insert. Without the reset, a failure
    // followed by an uncompressed save would still read as failed and reopen the dialog.
    bInsertFailed = false;
    bVideoCopied = false;
    {
        // The inner scope destroys this dialog, and with it its control, before a retry opens the
        // next one.
        frmCodecDialog dialog(owner, prompts);
        // Copied, not moved, since a retry passes the same function on. It must be set before
        // Load, whose ShowCopyNote may call it.
        dialog.copy_plan_ = copy_plan;
        dialog.Load();
        prompts.RunDialog(dialog);
    }
    bool result = !bCodecCancelled;
    if (result && bInsertFailed) result = Popup(pGraph, owner, prompts, std::move(copy_plan));
    Kept().graph.Reset();  // the graph belongs to the render run
    return result;
}

// Creates and places the controls; the lists stay empty until Load runs. The tab handler is
// connected after the tabs are added, because adding the first tab already changes the current
// index, at a time when the lists and the note do not exist yet.
frmCodecDialog::frmCodecDialog(QWidget* owner, UserPrompts& prompts)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::CustomizeWindowHint),
      prompts_(prompts) {
    setWindowTitle(QStringLiteral("Select a Compression Codec"));
    setModal(true);
    Text1 = new QTextEdit(this);
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Check1 = new QCheckBox(QStringLiteral("Hide Codec Information Message"), this);
    FrameCodecs = new QFrame(this);
    FrameCodecs->setFrameShape(QFrame::NoFrame);
    TabStripCodecs = new QTabBar(FrameCodecs);
    TabStripCodecs->addTab(QStringLiteral("Video Codec"));
    TabStripCodecs->addTab(QStringLiteral("Audio Codec"));
    ListVideoCodecs = new QListWidget(FrameCodecs);
    ListAudioCodecs = new QListWidget(FrameCodecs);
    // Matches the first tab, Video Codec, which is current at the start.
    ListAudioCodecs->hide();
    lblCopyNote = new QLabel(FrameCodecs);
    lblCopyNote->setWordWrap(true);
    lblCopyNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    CmdAbout = new QPushButton(QStringLiteral("About..."), FrameCodecs);
    CmdConfig = new QPushButton(QStringLiteral("Configure..."), FrameCodecs);
    CmdOK = new QPushButton(QStringLiteral("OK"), FrameCodecs);
    CmdCancel = new QPushButton(QStringLiteral("Cancel"), FrameCodecs);
    CmdAbout->setEnabled(false);
    CmdConfig->setEnabled(false);
    CmdOK->setDefault(true);
    PlaceTwips(TabStripCodecs, 0, 0, kInnerWidth, 360);
    PlaceTwips(ListVideoCodecs, 0, 400, kInnerWidth, 2880);
    PlaceTwips(ListAudioCodecs, 0, 400, kInnerWidth, 2880);
    PlaceTwips(lblCopyNote, 0, 3310, kInnerWidth, 420);
    const double button_top = 3750, button_width = 1335;
    PlaceTwips(CmdAbout, 0, button_top, button_width, 375);
    PlaceTwips(CmdConfig, 1480, button_top, button_width, 375);
    // Right-aligned with a gap of 145: OK starts at 5775 - 2670 - 145 = 2960 and ends at 4295, and
    // Cancel starts at 4440.
    PlaceTwips(CmdOK, kInnerWidth - 2 * button_width - 145, button_top, button_width, 375);
    PlaceTwips(CmdCancel, kInnerWidth - button_width, button_top, button_width, 375);

    // `clicked` reports user clicks only, so the setChecked in Load does not come through here and
    // Load calls ApplyLayout itself.
    connect(Check1, &QCheckBox::clicked, this, [this] { ApplyLayout(); });
    connect(TabStripCodecs, &QTabBar::currentChanged, this, [this](int index) {
        bool video = TabStripCodecs->tabText(index) == QLatin1String("Video Codec");
        ListAudioCodecs->setVisible(!video);
        ListVideoCodecs->setVisible(video);
        ShowCopyNote();
    });
    for (QListWidget* list : {ListVideoCodecs, ListAudioCodecs}) {
        connect(list, &QListWidget::itemClicked, this, [this] { EnableAboutConfigButtons(); });
        // Also fires when the row changes from the keyboard or from code, so the note follows the
        // choice SelectKeptChoice restores.
        connect(list, &QListWidget::currentRowChanged, this, [this] { ShowCopyNote(); });
    }
    connect(CmdAbout, &QPushButton::clicked, this, [this] { ShowCodecWindow(false); });
    connect(CmdConfig, &QPushButton::clicked, this, [this] { ShowCodecWindow(true); });
    connect(CmdOK, &QPushButton::clicked, this, [this] { Ok(); });
    connect(CmdCancel, &QPushButton::clicked, this, [this] { Cancel(); });
}

// The order matters: the layout fixes the size before centring uses it, the identifier lists are
// made and emptied before ListCodecs appends to them, and the kept choices can be found only once
// the rows exist.
void frmCodecDialog::Load() {
    Text1->setPlainText(QString::fromLatin1(kInformation));
    QString hide =
        Settings().value(QLatin1String(kHideCodecMsgKey), QStringLiteral("False")).toString();
    // Anything other than exactly "False" hides the text; a missing key defaults to "False" and
    // shows it.
    Check1->setChecked(hide != QLatin1String("False"));
    ApplyLayout();
    if (QScreen* screen = QApplication::primaryScreen()) {
        QRect area = screen->geometry();
        move((area.width() - width()) / 2, (area.height() - height()) / 2);
    }
    // Leftovers from an earlier showing would shift every identifier away from its row.
    if (IStringList* list = GuidList(Kept().video_guids)) list->RemoveAll();
    if (IStringList* list = GuidList(Kept().audio_guids)) list->RemoveAll();
    BusyCursor hourglass(Qt::WaitCursor);
    ListCodecs();
    SelectKeptChoice(ListVideoCodecs, Kept().video_guids.Get(), kVideoCodecKey);
    SelectKeptChoice(ListAudioCodecs, Kept().audio_guids.Get(), kAudioCodecKey);
    EnableAboutConfigButtons();
    ShowCopyNote();
}

// The entry chosen at the last save, found by its identifier; none on the first save, when
// that codec has gone, or when it is a copy this movie does not allow.
void frmCodecDialog::SelectKeptChoice(QListWidget* list, IStringList* guids, const char* key) {
    // Rows are matched by identifier, not by number, since the installed codecs may differ from
    // those at the last save. The first enabled match wins; without one the list keeps no
    // selection.
    const QVariant kept = Settings().value(QLatin1String(key));
    if (!kept.isValid() || !guids) return;
    for (int row = 0; row < list->count(); ++row) {
        Bstr guid;
        if (SUCCEEDED(guids->Get(row, guid.Put())) &&
            QString::fromStdString(guid.Utf8()) == kept.toString() &&
            (list->item(row)->flags() & Qt::ItemIsEnabled)) {
            list->setCurrentRow(row);
            return;
        }
    }
}

// OK with no video entry would save uncompressed without a word: the user says so first.
bool frmCodecDialog::UncompressedAgreed() {
    // An item can be current without being selected, for instance after a Ctrl+click on it, so
    // both are checked.
    if (ListVideoCodecs->currentItem() && ListVideoCodecs->currentItem()->isSelected()) return true;
    const bool agreed =
        prompts_.Message(QStringLiteral("No video codec is selected, so the movie would be saved "
                                        "uncompressed: a very large file.\n"
                                        "Save it uncompressed?"),
                         PromptIcon::Question, PromptButtons::YesNo) == PromptAnswer::Yes;
    return agreed;
}

// Stores the check box state at once, then fits the window to it. With the text hidden, the frame
// moves up to 60 and ends at 4310, and the check box goes below it at 4700 - 255 - 50 = 4395. With
// the text shown, the box sits at 2220, between the text and the frame.
void frmCodecDialog::ApplyLayout() {
    bool hidden = Check1->isChecked();
    Settings().setValue(QLatin1String(kHideCodecMsgKey),
                        hidden ? QStringLiteral("True") : QStringLiteral("False"));
    double height = hidden ? kShortHeight : kTallHeight;
    setFixedSize(static_cast<int>(kWidth / 15), static_cast<int>(height / 15));
    Text1->setVisible(!hidden);
    PlaceTwips(Text1, 75, 60, kInnerWidth, 2100);
    PlaceTwips(FrameCodecs, 75, hidden ? 60 : 2595, kInnerWidth, kFrameHeight);
    PlaceTwips(Check1, 75, hidden ? height - kCheckHeight - 50 : 2220, kInnerWidth, kCheckHeight);
}

// Hosts the control with an event sink that turns each listed codec into a CodecListed call. Load
// selects the kept rows straight after this returns, so it counts on the events arriving during
// the two listing calls. If the control cannot be made, the lists stay empty and trellon_ stays
// null, which the other methods check.
void frmCodecDialog::ListCodecs() {
    ComPtr<IDispatch> sink;
    com::CreateEventSink(
        DIID__ITrellonObjEvents,
        [this](DISPID dispid, std::span<const VARIANT> args) {
            // The argument count is checked before indexing; the three are name, identifier and
            // category.
            if (dispid != DISPID_CompressionCodecListed || args.size() != 3) return;
            CodecListed(QString::fromStdString(Utf8FromBstr(args[0].bstrVal)), args[1].bstrVal,
                        args[2].lVal);
        },
        sink.Put());
    if (FAILED(trellon_site_.Create(kTrellonProgID, {}, sink.Get()))) return;
    trellon_ = trellon_site_.As<ITrellonObj>();
    if (!trellon_) return;
    // Not read afterwards: a listing that fails shows only as missing entries.
    tagTrellonError ignored{};
    trellon_->ListAVICompressionCodecs(CodecCategoryAudio, &ignored);
    trellon_->ListAVICompressionCodecs(CodecCategoryVideo, &ignored);
}

// The item's constructor appends it to its list widget, which then owns it, and the identifier is
// appended in the same call; this keeps row numbers equal. Load must have created the identifier
// lists, as a null one is skipped here.
void frmCodecDialog::CodecListed(const QString& name, BSTR guid, LONG category) {
    bool video = category == CodecCategoryVideo;
    auto* item = new QListWidgetItem(name, video ? ListVideoCodecs : ListAudioCodecs);
    if (Utf8FromBstr(guid) == media::kStreamCopyId) OfferCopy(item, video ? 0 : 1);
    if (IStringList* list = (video ? Kept().video_guids : Kept().audio_guids).Get())
        list->Add(guid);
}

// The copy entry stays usable only where the render graph's front end can copy this movie's
// stream of `kind` (0 video, 1 sound); elsewhere it is shown off, with the reason after a dash
// and on the line under the list.
void frmCodecDialog::OfferCopy(QListWidgetItem* item, LONG kind) {
    ComPtr<media::IAMStreamCopy> copy = media::FindStreamCopy(Kept().graph.Get());
    Bstr reason;
    // Compared with S_OK, not tested with SUCCEEDED, so that a success code such as S_FALSE also
    // counts as a refusal.
    if (copy && copy->CanCopy(kind, reason.Put()) == S_OK) return;
    QString why = QString::fromStdString(reason.Utf8());
    if (why.isEmpty())
        why = kind == 0 ? QStringLiteral("this movie's video cannot be copied in this save")
                        : QStringLiteral("this movie's sound cannot be copied in this save");
    item->setText(item->text() + QStringLiteral(" \u2013 ") + why);
    item->setToolTip(why);
    // The row stays in place to keep the numbering. Without the enabled flag, SelectKeptChoice
    // passes over it too.
    item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    copy_refused_[kind] = QStringLiteral("Direct stream copy cannot be used: ") + why + u'.';
}

// Both lists use the same copy identifier, so the category alone tells picture from sound.
bool frmCodecDialog::ChoseCopy(int category) const {
    return GetSelectedItemGuid(category) == QLatin1String(media::kStreamCopyId);
}

// The line under the lists: why the shown list's copy entry is off, or while the picture is
// to be copied, how the range splits.
void frmCodecDialog::ShowCopyNote() {
    // copy_refused_ counts video as 0 and sound as 1, while ChoseCopy takes 1 and 2. A refusal
    // comes before the plan, and the plan depends on the video choice even while the audio tab is
    // shown.
    QString note = copy_refused_[TabStripCodecs->currentIndex() == 0 ? 0 : 1];
    if (note.isEmpty() && ChoseCopy(1) && copy_plan_) note = copy_plan_();
    lblCopyNote->setText(note);
    lblCopyNote->setVisible(!note.isEmpty());
}

// Resolves 0 to the tab in front, then uses the selected row as an index into the identifier list.
// No selection, another category, a missing list or a failed read all give an empty string, which
// callers take as no codec.
QString frmCodecDialog::GetSelectedItemGuid(int category) const {
    if (category == 0)
        category =
            TabStripCodecs->tabText(TabStripCodecs->currentIndex()) == QLatin1String("Video Codec")
                ? 1
                : 2;
    if (category != 1 && category != 2) return {};
    QListWidget* list = category == 1 ? ListVideoCodecs : ListAudioCodecs;
    IStringList* guids = (category == 1 ? Kept().video_guids : Kept().audio_guids).Get();
    int row = list->currentRow();
    if (row < 0 || !list->currentItem() || !list->currentItem()->isSelected() || !guids) return {};
    Bstr guid;
    if (FAILED(guids->Get(row, guid.Put()))) return {};
    return QString::fromStdString(guid.Utf8());
}

// Asks the control which windows the codec in the current tab offers. Both answers start at 0, so
// without a selection or a control the two buttons go off.
void frmCodecDialog::EnableAboutConfigButtons() {
    QString guid = GetSelectedItemGuid(0);
    VARIANT_BOOL about = 0, configure = 0;
    if (!guid.isEmpty() && trellon_) {
        Bstr id = ToBstr(guid);
        trellon_->DoesCodecHaveAboutBox(id.Get(), &about);
        trellon_->DoesCodecHaveConfigureBox(id.Get(), &configure);
    }
    // Tested against 0 because VARIANT_TRUE is -1, not 1.
    CmdAbout->setEnabled(about != 0);
    CmdConfig->setEnabled(configure != 0);
}

void frmCodecDialog::ShowCodecWindow(bool configure) {
    QString guid = GetSelectedItemGuid(0);
    if (guid.isEmpty() || !trellon_) return;
    Bstr id = ToBstr(guid);
    // winId makes Qt create a native window for the dialog if it has none yet.
    auto window = static_cast<LONG>(winId());
    if (configure)
        trellon_->ShowCodecConfigureBox(window, id.Get());
    else
        trellon_->ShowCodecAboutBox(window, id.Get());
}

// Settles the choice, inserts it, and closes the dialog even when the insertion failed; Popup then
// decides from the flags whether to open another. Declining the uncompressed save returns before
// any flag is touched and keeps the dialog open.
void frmCodecDialog::Ok() {
    if (!UncompressedAgreed()) return;
    bCodecCancelled = false;
    QString video = GetSelectedItemGuid(1);
    QString audio = GetSelectedItemGuid(2);
    bool video_selected =
        ListVideoCodecs->currentItem() && ListVideoCodecs->currentItem()->isSelected();
    // Without a video codec the sound is not compressed either, though it may still be copied.
    if (!video_selected && !ChoseCopy(2)) audio.clear();
    // With no video choice, an ordinary audio codec has been cleared by now and nothing is
    // inserted, but a sound copy still goes in with an empty video identifier.
    if ((video_selected || !audio.isEmpty()) && trellon_) {
        Bstr video_id = ToBstr(video), audio_id = ToBstr(audio);
        // Starts as an error, so a call that returns without setting it counts as a failure.
        tagTrellonError result = tlErrorGeneric;
        trellon_->InsertCompressorIntoRenderedGraph(Kept().graph.Get(), video_id.Get(),
                                                    audio_id.Get(), &result);
        bInsertFailed = result != tlErrorNoError;
        if (bInsertFailed) {
            Bstr text;
            trellon_->TranslateError(result, text.Put());
            PromptAnswer answer = prompts_.Message(
                QStringLiteral("There was an error inserting the codec into the graph:\n") +
                    QString::fromStdString(text.Utf8()) +
                    QStringLiteral("\nWould you like to select other codecs?"),
                PromptIcon::Critical, PromptButtons::YesNo);
            bCodecCancelled = answer != PromptAnswer::Yes;
        }
    }
    // Kept for the next save.
    if (!bInsertFailed) {
        // Empty choices are written too and replace the earlier ones; after a failed insertion the
        // previous choices stay.
        Settings().setValue(QLatin1String(kVideoCodecKey), video);
        Settings().setValue(QLatin1String(kAudioCodecKey), audio);
        bVideoCopied = video == QLatin1String(media::kStreamCopyId);
    }
    accept();
}

void frmCodecDialog::Cancel() { reject(); }

// Cancel, Escape and closing the window all come through here, so each of them sets the flag.
void frmCodecDialog::reject() {
    bCodecCancelled = true;
    QDialog::reject();
}

// Both accept and reject end here, which makes it the one place to release the control. The
// interface pointer goes before the site that hosts it.
void frmCodecDialog::done(int result) {
    Settings().setValue(QLatin1String(kHideCodecMsgKey),
                        Check1->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    trellon_.Reset();
    trellon_site_.Reset();
    QDialog::done(result);
}
