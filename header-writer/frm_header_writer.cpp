// The header writer's one window: its controls, their places and the wiring of its buttons.
#include "frm_header_writer.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>

#include "codec_rules.h"
#include "header_commands.h"
#include "twips.h"

namespace hedrix {
namespace {

// At 15 twips a pixel these are 17, 97, 25 and 20 pixels. All are multiples of 15, so the integer
// division loses nothing.
constexpr int kLabelHeightTwips = 255;
constexpr int kButtonWidthTwips = 1455;
constexpr int kButtonHeightTwips = 375;
constexpr int kOptionStepTwips = 300;

// Narrows a caption's letters, not its place, where the text would not fit the place.
void FitCaption(QWidget* control, const QString& text, int room_px) {
    // Each pass measures with the font set so far and stops once the text fits. Nothing is
    // measured after the second narrowing, so a very long text can still exceed its room.
    for (int stretch : {QFont::SemiCondensed, QFont::Condensed}) {
        if (control->fontMetrics().horizontalAdvance(text) <= room_px) return;
        QFont narrower = control->font();
        narrower.setStretch(stretch);
        control->setFont(narrower);
    }
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, QRect place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    FitCaption(label, text, place.width());
    return label;
}

// The box starts empty, so FitCaption leaves its font alone; text set later by LoadFile is not
// narrowed.
QLabel* MakeBox(QWidget* parent, const QString& name, QRect place) {
    QLabel* box = MakeLabel(parent, name, QString(), place);
    box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

}  // namespace

frmHeaderWriter::frmHeaderWriter(UserPrompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      prompts_(prompts) {
    setObjectName(QStringLiteral("frmHeaderWriter"));
    setWindowTitle(QStringLiteral("AVI Header-Writer"));
    // 5475 by 3390 twips become 365 by 226 pixels.
    setFixedSize(TwipsToPixels(kWidthTwips), TwipsToPixels(kHeightTwips));
    // The places leave room for 8-point text, as on the small dialogs this layout comes from.
    QFont small_font = font();
    // The font must be set before the controls are created: they take it over from this window,
    // and FitCaption measures with it. Set afterwards, the captions would have been fitted to the
    // wrong letter size.
    small_font.setPointSize(8);
    setFont(small_font);
    CreateLabels();
    CreateCodeBoxes();
    CreateOptions();
    CreateButtons();
    // Centring uses the window's size, so it comes after setFixedSize.
    FormLoad();
}

void frmHeaderWriter::CreateLabels() {
    const int h = kLabelHeightTwips;
    Label5 = MakeLabel(this, "Label5", "File Name:", TwipsRect(180, 105, 855, h));
    lblFileName = MakeLabel(this, "lblFileName", QString(), TwipsRect(1080, 105, 4215, h));
    Label1 = MakeLabel(this, "Label1", "Video Format FOURCC Code", TwipsRect(2370, 705, 2175, h));
    Label2 = MakeLabel(this, "Label2", "Video Codec Handler FOURCC Code",
                       TwipsRect(1785, 1005, 2760, h));
    Label3 = MakeLabel(this, "Label3", "Current FOURCC Code", TwipsRect(180, 1320, 2400, h));
    Label4 = MakeLabel(this, "Label4", "New FOURCC Code", TwipsRect(3330, 1320, 1965, h));
    // The tops are not in order down the window: 435, 2745 and 1575 twips give pixel rows 29, 183
    // and 105. Each line is 2 pixels high.
    const std::array<int, 3> separator_tops_twips = {435, 2745, 1575};
    for (int i = 0; i < 3; ++i) {
        Label6[i] = MakeLabel(this, QStringLiteral("Label6_%1").arg(i), QString(),
                              TwipsRect(0, separator_tops_twips[i], kWidthTwips, 30));
        Label6[i]->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    }
}

void frmHeaderWriter::CreateCodeBoxes() {
    // The index is shared with LoadFile, which puts the code from offset 112 in box 0 and the one
    // from 188 in box 1.
    lblFourC[0] = MakeBox(this, "lblFourC_0", TwipsRect(4560, 645, 735, 285));
    lblFourC[1] = MakeBox(this, "lblFourC_1", TwipsRect(4560, 960, 735, 285));
    lblExp = MakeBox(this, "lblExp", TwipsRect(180, 1755, 2955, 315));
}

void frmHeaderWriter::CreateOptions() {
    for (KnownCodec codec : kKnownCodecs) {
        // The codec's value serves as array index, object name and row: tops of 1710, 2010 and
        // 2310 twips give pixel rows 114, 134 and 154. LoadFile and ChosenCodec find the option by
        // the same index.
        const int i = OptionIndex(codec);
        // Radio buttons with the same parent exclude each other, so no button group is needed.
        auto* option = new QRadioButton(CodecOptionCaption(codec), this);
        option->setObjectName(QStringLiteral("Option2_%1").arg(i));
        option->setGeometry(TwipsRect(3315, 1710 + i * kOptionStepTwips, 1980, kLabelHeightTwips));
        option->setLayoutDirection(Qt::RightToLeft);  // caption left of the button
        // Stays disabled until LoadFile has read a file and recognised its codec.
        option->setEnabled(false);
        // The round indicator and the gap beside it take part of the option's 132 pixels; only the
        // rest is room for the caption.
        const int indicator_px = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                                 style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
        FitCaption(option, option->text(), option->width() - indicator_px);
        Option2[i] = option;
    }
}

void frmHeaderWriter::CreateButtons() {
    const auto make = [this](const char* name, const char* text, int left_twips) {
        auto* button = new QPushButton(QString::fromLatin1(text), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(TwipsRect(left_twips, 2910, kButtonWidthTwips, kButtonHeightTwips));
        return button;
    };
    Command2 = make("Command2", "Open", 195);
    Command4 = make("Command4", "Change", 2085);
    Command5 = make("Command5", "Exit", 3825);
    Command4->setEnabled(false);
    // Passing this as context ends the connection together with the window, so the captured
    // pointer is not used after it.
    connect(Command2, &QPushButton::clicked, this, [this] { OpenCommand(*this); });
    connect(Command4, &QPushButton::clicked, this, [this] { ChangeCommand(*this); });
    connect(Command5, &QPushButton::clicked, this, &QWidget::close);
}

void frmHeaderWriter::FormLoad() {
    const QScreen* where = screen();
    if (where == nullptr) return;
    // The whole screen counts, panels included. For a 1920 by 1080 screen at 0,0 and a size of 365
    // by 226, the corner is 960 - 182 = 778 and 540 - 113 = 427.
    move(CentredTopLeft(where->geometry(), frameGeometry().size()));
}

}  // namespace hedrix
