// The step-through preview of the selected range.
#include "render/step_through.h"

#include <QElapsedTimer>
#include <QStyle>

#include "render-recipe/rounding.h"
#include "shell/busy_cursor.h"
#include "shell/command_enabling.h"
#include "shell/frm_splitter.h"
#include "shell/layout_pass.h"
#include "shell/settings.h"
#include "source/snapshots.h"
#include "source/time_text.h"

namespace {

// The menu entry reads this caption while the panel is hidden, so comparing against it tells the
// panel's state.
const QString kShowPanel = QStringLiteral("Show Selected Panel");

// The menu caption decides when the entry exists; the bHideSelected field is only the fallback.
bool PanelHidden(const frmSplitter& f) {
    return f.mnuHideSelected ? ActionCaption(f.mnuHideSelected) == kShowPanel : f.bHideSelected;
}

// Icon and tooltip switch together, so the one button reads as start or as stop; without the
// button nothing happens.
void SetStepButton(frmSplitter& f, bool stepping) {
    QAction* button = f.ToolButton(QStringLiteral("PreviewTrimmed"));
    if (!button) return;
    button->setToolTip(stepping ? QStringLiteral("Stop Step Through")
                                : QStringLiteral("Step Through Trimmed Movie"));
    button->setIcon(
        f.style()->standardIcon(stepping ? QStyle::SP_MediaStop : QStyle::SP_MediaSeekForward));
}

void EnableToolButton(frmSplitter& f, const char* key) {
    if (QAction* button = f.ToolButton(QString::fromLatin1(key))) button->setEnabled(true);
}

// The whole frame number a box holds; empty when it holds no number.
std::optional<int32_t> BoxFrame(const QLineEdit* box) {
    std::optional<double> value = TypedNumber(box->text());
    if (!value) return std::nullopt;
    return RoundToInt32(*value);
}

// Frame 50 at 25 frames a second gives 2.0 seconds; a rate of zero or less gives 0 instead of a
// division by zero.
double FrameTime(const frmSplitter& f, int32_t frame) {
    return f.dFrameRate > 0 ? frame / f.dFrameRate : 0.0;
}

// Shows frames first..last, each for its grab time plus one frame interval, until a stop.
void StepFrames(frmSplitter& f, int32_t first, int32_t last) {
    QElapsedTimer clock;
    clock.start();
    auto now_s = [&clock] { return clock.nsecsElapsed() / 1e9; };
    // The last frame is included: 10 to 12 shows three frames, and a start past the end shows
    // none.
    for (int32_t n = first; n <= last; ++n) {
        f.lblFrameNo->setText(QString::number(n));
        GrabFrame(f, FrameTime(f, n));
        // Noted after the grab, so the grab's own time does not shorten the interval waited below.
        double noted_s = now_s();
        long passes = 0;
        for (;;) {
            double fps = LabelNumber(f.lblFPSValue->text());
            if (fps <= 0) break;  // nothing to divide by: the frame shows no longer
            if (!(static_cast<float>(noted_s + 1 / fps) > static_cast<float>(now_s()))) break;
            // Runs the click that stops the run: ToggleStepThrough is then entered from inside
            // this loop and sets bStopStepping, which is looked at once the frame's interval is
            // over.
            Pump();
            ++passes;
        }
        // No pass means the wait was over at its first check. The run ends there, with the warning
        // unless a stop had already been asked for.
        if (passes == 0) {
            if (!f.bStopStepping)
                f.Prompts().Message(
                    QStringLiteral("Your system may not be able to support this feature.\n"
                                   "Try closing any other open applications."),
                    PromptIcon::Warning);
            f.bStopStepping = true;
        }
        if (f.bStopStepping) break;
    }
}

void EndStepThrough(frmSplitter& f) {
    f.cmdPlay->setText(QStringLiteral("Start"));
    SetStepButton(f, false);
    // Puts the picture of the selected frame back in place of the last one stepped: a label of 120
    // at 25 frames a second grabs at 4.8 seconds.
    GrabFrame(f, FrameTime(f, RoundHalfEven(LabelNumber(f.lblCurrentFrameValue->text()))));
    EnableCommands(f);
    f.lblFrameNo->setText(QString());
    f.bStepping = false;
    // StartStepThrough may have opened a hidden panel for the run only; the stored setting decides
    // how it is left.
    f.bHideSelected = StoredHideSelected();
    ShowPanelCaption(f);
    LayoutPass(f);
    f.bPlayTrimmed = false;
}

void StartStepThrough(frmSplitter& f) {
    if (PanelHidden(f)) {
        f.bHideSelected = false;
        ShowPanelCaption(f);
        LayoutPass(f);
    }
    SetStepButton(f, true);
    // ToggleStepThrough tells a start from a stop by this caption, so it must change before
    // StepFrames lets events run.
    f.cmdPlay->setText(QStringLiteral("Stop"));
    DisableCommands(f);
    // DisableCommands has just switched these two off; the step button has to work during the run
    // because it is also the stop button.
    EnableToolButton(f, "PreviewTrimmed");
    EnableToolButton(f, "Half");
    f.bStopStepping = false;
    f.bStepping = true;
    // Both boxes are read once, before the first frame, so the range stays fixed for the whole
    // run.
    std::optional<int32_t> last = BoxFrame(f.txtEnd);
    std::optional<int32_t> first = BoxFrame(f.txtStart);
    // Without a frame rate or with a box that holds no number no frame is stepped.
    if (first && last && f.dFrameRate > 0) StepFrames(f, *first, *last);
    f.bStopStepping = true;
    EndStepThrough(f);
}

}  // namespace

void ToggleStepThrough(frmSplitter& f) {
    if (f.cmdPlay->text().compare(QLatin1String("Start"), Qt::CaseInsensitive) == 0) {
        // Returns only when the run is over, as StepFrames works inside this call.
        StartStepThrough(f);
        return;
    }
    f.bStopStepping = true;
    // The stop arrives while StartStepThrough is still on the stack, so EndStepThrough runs here
    // and once more when that call unwinds; it sets fixed end states, so the repeat changes
    // nothing further.
    EndStepThrough(f);
    f.bPlayTrimmed = false;
}

bool StoredHideSelected() {
    const QString text = GetSetting(QStringLiteral("QvSplitter"), QStringLiteral("Init"),
                                    QStringLiteral("HideSelected"), QStringLiteral("False"));
    // "True" in any case and any number but zero count as hidden: " true " and "-1" do, "0" and
    // "yes" do not.
    if (text.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    bool number = false;
    double value = text.toDouble(&number);
    return number && value != 0;
}
