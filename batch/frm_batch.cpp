// The batch window.
#include "frm_batch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "com/activation.h"
#include "prompts/user_prompts.h"

namespace {

// Gathers movies, range and compressors in a window and hands them as BatchOptions to a BatchRun,
// whose callbacks write each file's state back into its list row. run_ is set only while a batch
// is under way: StartClicked creates it, and StopClicked or Finished drops it and switches the
// Start and Stop buttons back. The callbacks name a file by its place in the inputs, which is the
// list row it was read from. trellon_ serves only the About and Configure buttons and may be
// empty, so each use tests it first.
Bstr ToBstr(const QString& text) {
    // The cast needs OLECHAR to be 16 bits wide, like the units utf16() gives. SysAllocString
    // copies up to the terminating null, and the copy has to be freed, so the Bstr takes it over.
    return Bstr::Adopt(SysAllocString(reinterpret_cast<const OLECHAR*>(text.utf16())));
}

// The row has no parent yet: addWidget makes it the parent of the widgets, and the layout it is
// later put into gives it a parent in turn. The margins are zero so that its edges line up with
// the list and the form.
QWidget* Row(std::initializer_list<QWidget*> widgets) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets) layout->addWidget(w);
    return row;
}

}  // namespace

// The order matters. The boxes are filled before currentIndexChanged is connected, because the
// first item added changes the index and EnableCodecButtons would then use buttons that do not
// exist yet. It is called once by hand after all of them are made.
frmBatch::frmBatch(UserPrompts& prompts, QWidget* parent) : QWidget(parent), prompts_(prompts) {
    setWindowTitle(QStringLiteral("QvBatch"));
    setAcceptDrops(true);
    // The result is not needed here: on failure trellon_ stays empty, the codec buttons stay
    // disabled and the rest of the window works.
    CoCreateInstance(CLSID_Trellon, nullptr, CLSCTX_INPROC_SERVER, ITrellonObj::iid,
                     trellon_.PutVoid());
    lstFiles = new QListWidget;
    lstFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cmdAdd = new QPushButton(QStringLiteral("Add..."));
    cmdRemove = new QPushButton(QStringLiteral("Remove"));
    txtStart = new QLineEdit;
    txtEnd = new QLineEdit;
    txtStart->setPlaceholderText(QStringLiteral("0"));
    txtEnd->setPlaceholderText(QStringLiteral("end"));
    cboHalf = new QComboBox;
    // StartClicked turns the index of the chosen item into a word through its halves table, so the
    // order here and there must agree.
    cboHalf->addItems({QStringLiteral("Start to end"), QStringLiteral("First half"),
                       QStringLiteral("Second half")});
    cboVideo = new QComboBox;
    cboAudio = new QComboBox;
    FillCodecs(cboVideo, 1);
    FillCodecs(cboAudio, 2);
    cmdVideoAbout = new QPushButton(QStringLiteral("About..."));
    cmdVideoConfig = new QPushButton(QStringLiteral("Configure..."));
    cmdAudioAbout = new QPushButton(QStringLiteral("About..."));
    cmdAudioConfig = new QPushButton(QStringLiteral("Configure..."));
    txtOutputDir = new QLineEdit;
    txtOutputDir->setPlaceholderText(QStringLiteral("the first movie's folder"));
    cmdBrowse = new QPushButton(QStringLiteral("Browse..."));
    chkForce = new QCheckBox(QStringLiteral("Replace existing files"));
    cmdStart = new QPushButton(QStringLiteral("Start"));
    cmdStop = new QPushButton(QStringLiteral("Stop"));
    cmdStop->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Movies (drop files here):")));
    layout->addWidget(lstFiles);
    layout->addWidget(Row({cmdAdd, cmdRemove}));
    layout->addLayout(BuildForm());
    layout->addWidget(Row({cmdStart, cmdStop}));
    EnableCodecButtons();

    connect(cmdAdd, &QPushButton::clicked, this, [this] { AddClicked(); });
    // Deleting a QListWidgetItem also takes it out of its list, so nothing else has to be updated.
    connect(cmdRemove, &QPushButton::clicked, this,
            [this] { qDeleteAll(lstFiles->selectedItems()); });
    for (QComboBox* box : {cboVideo, cboAudio})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { EnableCodecButtons(); });
    connect(cmdVideoAbout, &QPushButton::clicked, this,
            [this] { ShowCodecWindow(cboVideo, false); });
    connect(cmdVideoConfig, &QPushButton::clicked, this,
            [this] { ShowCodecWindow(cboVideo, true); });
    connect(cmdAudioAbout, &QPushButton::clicked, this,
            [this] { ShowCodecWindow(cboAudio, false); });
    connect(cmdAudioConfig, &QPushButton::clicked, this,
            [this] { ShowCodecWindow(cboAudio, true); });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { BrowseClicked(); });
    connect(cmdStart, &QPushButton::clicked, this, [this] { StartClicked(); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { StopClicked(); });
}

frmBatch::~frmBatch() = default;

// One grid for every row, so the fields start at one edge and the compressors' About and
// Configure buttons stand in columns; a row with one field spans the button columns.
QGridLayout* frmBatch::BuildForm() {
    auto* grid = new QGridLayout;
    int row = 0;
    // Column 0 holds the caption and columns 1 to 3 the fields, so a row takes one to three
    // fields. One field spans 4 - 1 = 3 columns; with two, the first spans columns 1 and 2 and the
    // second stands in column 3; with three, each has one column.
    auto add = [grid, &row](const QString& caption, std::initializer_list<QWidget*> fields) {
        // A row without a caption leaves column 0 empty, which keeps its field in line with the
        // others.
        if (!caption.isEmpty()) grid->addWidget(new QLabel(caption), row, 0);
        int column = 1;
        const int span = 4 - int(fields.size());  // the first field takes what is left
        for (QWidget* field : fields) {
            const int width = column == 1 ? span : 1;
            grid->addWidget(field, row, column, 1, width);
            column += width;
        }
        ++row;
    };
    add(QStringLiteral("Start (frame or time):"), {txtStart});
    add(QStringLiteral("End (frame or time):"), {txtEnd});
    add(QStringLiteral("Range:"), {cboHalf});
    add(QStringLiteral("Video compressor:"), {cboVideo, cmdVideoAbout, cmdVideoConfig});
    add(QStringLiteral("Audio compressor:"), {cboAudio, cmdAudioAbout, cmdAudioConfig});
    add(QStringLiteral("Output folder:"), {txtOutputDir, cmdBrowse});
    add(QString(), {chkForce});
    // Spare width goes to the first field column, so the buttons do not grow with the window.
    grid->setColumnStretch(1, 1);
    return grid;
}

void frmBatch::BrowseClicked() {
    const QString folder = prompts_.FolderName(txtOutputDir->text());
    // An empty answer keeps the folder already entered.
    if (folder.isEmpty()) return;
    txtOutputDir->setText(folder);
}

// Each item carries its identifier as data, and an empty one means no compression. That item comes
// first and is therefore the initial choice. Listed entries with an empty identifier are left out,
// since they would read back as the same choice. When the compressors cannot be listed, it is the
// only item.
void frmBatch::FillCodecs(QComboBox* box, int category) {
    box->addItem(QStringLiteral("No compression"), QString());
    for (const CodecEntry& e : ListCodecs(category))
        if (!e.id.isEmpty()) box->addItem(e.name, e.id);
}

void frmBatch::EnableCodecButtons() {
    auto enable = [this](QComboBox* box, QPushButton* about, QPushButton* configure) {
        // Both start as false, so the buttons are disabled when no compressor is chosen or Trellon
        // is absent.
        VARIANT_BOOL has_about = 0, has_configure = 0;
        QString id = box->currentData().toString();
        if (!id.isEmpty() && trellon_) {
            Bstr guid = ToBstr(id);
            trellon_->DoesCodecHaveAboutBox(guid.Get(), &has_about);
            trellon_->DoesCodecHaveConfigureBox(guid.Get(), &has_configure);
        }
        about->setEnabled(has_about != 0);
        configure->setEnabled(has_configure != 0);
    };
    enable(cboVideo, cmdVideoAbout, cmdVideoConfig);
    enable(cboAudio, cmdAudioAbout, cmdAudioConfig);
}

void frmBatch::ShowCodecWindow(QComboBox* box, bool configure) {
    QString id = box->currentData().toString();
    if (id.isEmpty() || !trellon_) return;
    Bstr guid = ToBstr(id);
    // winId() creates the native window if there is none yet; the interface takes the handle as a
    // LONG, hence the cast.
    auto window = static_cast<LONG>(winId());
    if (configure)
        trellon_->ShowCodecConfigureBox(window, guid.Get());
    else
        trellon_->ShowCodecAboutBox(window, guid.Get());
}

void frmBatch::AddFile(const QString& path) {
    if (path.isEmpty() || !lstFiles->findItems(path, Qt::MatchStartsWith).isEmpty()) return;
    auto* item = new QListWidgetItem(path, lstFiles);
    // The bare path is kept apart from the text, because ShowState appends the state to the text.
    // StartClicked reads the path from here.
    item->setData(Qt::UserRole, path);
    // Until a folder is chosen, the outputs go beside the first movie.
    if (txtOutputDir->text().trimmed().isEmpty())
        txtOutputDir->setText(QFileInfo(path).absolutePath());
}

void frmBatch::AddClicked() {
    AddFile(prompts_.OpenFileName(
        QStringLiteral("Movies (*.avi *.mpg *.mpeg *.mp4 *.mkv *.mov *.wmv);;All files (*)")));
}

void frmBatch::dragEnterEvent(QDragEnterEvent* event) {
    // Without this acceptance Qt would not deliver the drop to dropEvent, which then takes only
    // the URLs that are local files.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void frmBatch::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) AddFile(url.toLocalFile());
    event->acceptProposedAction();
}

// Returns its condition unchanged, so that checks can be chained with || and the user sees a
// message for the first failure only.
bool frmBatch::Check(bool ok, const QString& message) {
    if (!ok) prompts_.Message(message, PromptIcon::Warning, PromptButtons::Ok, windowTitle());
    return ok;
}

void frmBatch::StartClicked() {
    BatchOptions o;
    for (int i = 0; i < lstFiles->count(); ++i)
        o.inputs << lstFiles->item(i)->data(Qt::UserRole).toString();
    o.start = txtStart->text().trimmed();
    o.end = txtEnd->text().trimmed();
    // Indexed by cboHalf: 0 gives the empty string, which the worker reads as the whole range, 1
    // gives "first" and 2 gives "second".
    static const char* const halves[] = {"", "first", "second"};
    o.half = QString::fromLatin1(halves[cboHalf->currentIndex()]);
    o.video_id = cboVideo->currentData().toString();
    // An audio compressor goes in only together with a video one, the rule the command line keeps
    // for --audio. The audio choice is dropped silently when the video is not compressed.
    o.audio_id = o.video_id.isEmpty() ? QString() : cboAudio->currentData().toString();
    o.output_dir = txtOutputDir->text().trimmed();
    o.force = chkForce->isChecked();
    // One cut for each processor, within 1 to 4: 2 processors give 2 jobs, 16 give 4.
    o.jobs = std::clamp(QThread::idealThreadCount(), 1, 4);
    o.worker = sWorkerProgram;
    if (!Check(!o.inputs.isEmpty(), QStringLiteral("Add the movies to cut first.")) ||
        !Check(o.start.isEmpty() || ParseRangePoint(o.start),
               QStringLiteral("The start is neither a frame number nor a time.")) ||
        !Check(o.end.isEmpty() || ParseRangePoint(o.end),
               QStringLiteral("The end is neither a frame number nor a time.")) ||
        !Check(!o.output_dir.isEmpty() && QDir(o.output_dir).exists(),
               QStringLiteral("The output folder does not exist.")))
        return;
    // Done before the run starts, so that it cannot overwrite a progress text; it also clears the
    // states left by an earlier run.
    for (int i = 0; i < lstFiles->count(); ++i) ShowState(i, QStringLiteral("waiting"));
    BatchEvents e;
    e.progress = [this](int i, int percent, double speed) {
        ShowState(i, QStringLiteral("%1%  %2x").arg(percent).arg(speed, 0, 'f', 1));
    };
    e.written = [this](int i, const QString& target, double,
                       const std::optional<CopyCounts>& copied) {
        ShowState(i, QStringLiteral("written to ") + target +
                         (copied ? " (" + CopyCountsText(*copied) + ")" : QString()));
    };
    e.failed = [this](int i, const QString& message) {
        ShowState(i, QStringLiteral("failed: ") + message);
    };
    // Finished destroys the BatchRun, which must not happen while that object is still inside its
    // own callback. The queued call runs later, from the event loop.
    e.finished = [this] {
        QMetaObject::invokeMethod(
            this, [this] { Finished(); }, Qt::QueuedConnection);
    };
    run_ = std::make_unique<BatchRun>(o, std::move(e));
    cmdStart->setEnabled(false);
    cmdStop->setEnabled(true);
    run_->Start();
}

// The text is rebuilt from the stored path each time, so states replace one another instead of
// piling up. An index without a row is ignored.
void frmBatch::ShowState(int index, const QString& state) {
    QListWidgetItem* item = lstFiles->item(index);
    if (item) item->setText(item->data(Qt::UserRole).toString() + QStringLiteral("  —  ") + state);
}

// A stopped batch gets no summary: run_ is empty afterwards, so a Finished call still waiting in
// the event queue returns at once.
void frmBatch::StopClicked() {
    if (!run_) return;
    run_->Stop();
    for (int i = 0; i < lstFiles->count(); ++i)
        if (!lstFiles->item(i)->text().contains(QLatin1String("written")) &&
            !lstFiles->item(i)->text().contains(QLatin1String("failed")))
            ShowState(i, QStringLiteral("stopped"));
    run_.reset();
    cmdStart->setEnabled(true);
    cmdStop->setEnabled(false);
}

void frmBatch::Finished() {
    if (!run_) return;
    // Read before the reset below, which destroys the run that holds the number.
    int failures = run_->Failures();
    int count = lstFiles->count();
    run_.reset();
    cmdStart->setEnabled(true);
    cmdStop->setEnabled(false);
    prompts_.Message(QStringLiteral("%1 of %2 files written.").arg(count - failures).arg(count),
                     failures ? PromptIcon::Warning : PromptIcon::Information, PromptButtons::Ok,
                     windowTitle());
}
