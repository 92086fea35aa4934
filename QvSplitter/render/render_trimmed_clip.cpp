// The render pipeline behind the Save command.
#include "render/render_trimmed_clip.h"

#include <QAction>
#include <QProgressBar>

#include "com/activation.h"
#include "media/stream_copy/stream_copy.h"
#include "output-file/output_file.h"
#include "render-recipe/progress_watch.h"
#include "render-recipe/render_recipe.h"
#include "render/frm_codec_dialog.h"
#include "shell/busy_cursor.h"
#include "shell/command_enabling.h"
#include "shell/frm_splitter.h"
#include "source/keyframe_rules.h"
#include "source/keyframes.h"

// Builds a timeline from the slider's selection, renders it through a filter graph into a separate
// working file, and puts that file in the target's place only after a complete run.
// RenderTrimmedClip drives the steps in order: BuildGraph, the codec dialog, which works on the
// graph before it runs, then RunGraph, Finish and PlaceResult. The outcome travels as one HRESULT:
// S_OK means finished, S_FALSE cancelled by the user, and a failure code picks the message.
// RenderRun holds the COM objects throughout, and Finish must release them before the file is
// committed.
const char* const kInvalidTimesMessage =
    "Error creating file.  Verify that the start/stop times are valid before continuing.";

namespace {

// Everything one run holds; all of it goes in the finishing steps.
struct RenderRun {
    ComPtr<IAMTimeline> timeline;
    GroupNodes video, audio;
    ComPtr<IAMTimelineSrc> last_clip;
    ComPtr<IRenderEngine> engine;
    ComPtr<IMediaControl> graph;
    ComPtr<IMediaEvent> events;
    ComPtr<IMediaPosition> position;
    ComPtr<media::IAMStreamCopy> copy;  // set when the picture is copied
};

// The pointer during the run; the Save command restores the normal one afterwards.
void SetPointer(Qt::CursorShape shape) {
    // This swaps the current override instead of stacking another, so the number of restores
    // needed stays the same.
    if (QApplication::overrideCursor()) QApplication::changeOverrideCursor(QCursor(shape));
}

// Steps 1 to 12: the timeline, the engine's graph and the writer filters.
HRESULT BuildGraph(frmSplitter& f, RenderRun& run, const std::string& write_path) {
    HRESULT hr = CoCreateInstance(CLSID_AMTimeline, nullptr, CLSCTX_INPROC_SERVER, IAMTimeline::iid,
                                  run.timeline.PutVoid());
    ClipTimes t = ClipTimesOf(f.ctrlSlider->SelStart(), f.ctrlSlider->SelLength(), f.dFrameRate);
    // Each step runs only while hr is still a success, so the first failure skips the rest and is
    // what the caller gets.
    if (SUCCEEDED(hr)) hr = BuildGroup(run.timeline.Get(), 0, t, f.sSourceFile, run.video);
    run.last_clip = run.video.source;
    if (SUCCEEDED(hr) && f.bHasAudio) {
        hr = BuildGroup(run.timeline.Get(), 1, t, f.sSourceFile, run.audio);
        run.last_clip = run.audio.source;
    }
    // With sound, last_clip is the audio group's clip, otherwise the video group's; both are built
    // on the same source file.
    if (SUCCEEDED(hr)) hr = run.video.group->SetRecompFormatFromSource(run.last_clip.Get());
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(CLSID_SmartRenderEngine, nullptr, CLSCTX_INPROC_SERVER,
                              IRenderEngine::iid, run.engine.PutVoid());
    if (SUCCEEDED(hr)) hr = run.engine->SetTimelineObject(run.timeline.Get());
    // The groups' output pins exist only once the front end is connected, so this has to come
    // before RenderGroupPins.
    if (SUCCEEDED(hr)) hr = run.engine->ConnectFrontEnd();
    ComPtr<IGraphBuilder> builder;
    if (SUCCEEDED(hr)) hr = run.engine->GetFilterGraph(builder.Put());
    if (SUCCEEDED(hr)) hr = View(builder.Get(), run.graph);
    if (FAILED(hr)) return hr;
    Bstr target(write_path);
    AddWriterFilters(run.graph.Get(), target.Get());
    RenderGroupPins(run.engine.Get(), run.timeline.Get());
    return S_OK;
}

// With the picture copied: how many frames were copied and how many re-encoded; empty else.
QString CopyCounts(const RenderRun& run) {
    LONG copied = 0, reencoded = 0;
    // Runs without a copied picture have no copy interface, and the empty text then keeps both the
    // bar and the final label free of counts.
    if (!run.copy || FAILED(run.copy->GetCopyCounts(0, &copied, &reencoded))) return {};
    return CopyCountsText(copied, reencoded);
}

void ShowCopyCounts(frmSplitter& f, const RenderRun& run) {
    const QString counts = CopyCounts(run);
    if (counts.isEmpty()) return;
    f.ProgressBar1->setFormat(counts);
    f.ProgressBar1->setTextVisible(true);
}

// Step 18: polls the running graph until it completes, fails or the user cancels.
HRESULT PollUntilDone(frmSplitter& f, RenderRun& run, const ClipTimes& t) {
    QProgressBar* bar = f.ProgressBar1;
    // The bar counts milliseconds while max is in seconds: a 12.5 second clip gave the bar a
    // maximum of 12500, which becomes 12.5 again here.
    float max = static_cast<float>(bar->maximum()) / 1000;
    ProgressWatch watch;
    for (;;) {
        double now = 0;
        run.position->get_CurrentPosition(&now);
        ShowCopyCounts(f, run);
        // Window events run here on each round; without this the bar would not repaint and no
        // click could set bCancel before the test below.
        Pump();
        if (watch.Stalled(now, ProgressWatch::Clock::now())) return VFW_E_TIMEOUT;
        if (t.length > 0) {
            float value = static_cast<float>(now);
            bar->setValue(static_cast<int>(value * 1000));
            max = NextProgressMax(max, value);
            bar->setMaximum(static_cast<int>(max * 1000));
        }
        if (f.bCancel) {
            f.ToolButton(QStringLiteral("Stop"))->setVisible(false);
            return E_ABORT;
        }
        if (!run.events) return S_OK;
        LONG code = 0;
        HRESULT hr = run.events->WaitForCompletion(100, &code);
        // From the wait, E_ABORT only means that the 100 ms ran out, so the loop goes round for
        // another progress update. A user's cancel has already returned the same code above.
        if (hr == E_ABORT) continue;
        if (FAILED(hr)) return hr;
        if (code == EC_COMPLETE) return S_OK;
        // An error ends the stream for good: waiting on would never finish.
        if (code == EC_ERRORABORT) return E_FAIL;
    }
}

// Steps 15 to 19.
HRESULT RunGraph(frmSplitter& f, RenderRun& run, const ClipTimes& t) {
    SetPointer(Qt::BusyCursor);
    HRESULT hr = run.graph->Run();
    if (FAILED(hr)) return hr;
    View(run.graph.Get(), run.events);
    View(run.graph.Get(), run.position);
    QProgressBar* bar = f.ProgressBar1;
    bar->setValue(0);
    bar->setVisible(true);
    // The length is known once the graph has started; wait for that, but not for long.
    LONG state = 0;
    run.graph->GetState(2000, &state);
    double duration = 0;
    if (run.position) run.position->get_Duration(&duration);
    bar->setMaximum(static_cast<int>(static_cast<float>(duration) * 1000));
    if (!run.position) return E_NOINTERFACE;
    hr = PollUntilDone(f, run, t);
    // S_FALSE is a success code other than S_OK, so PlaceResult neither commits the file nor shows
    // a message.
    if (hr == E_ABORT) return S_FALSE;  // cancelled: the engine tears the graph down
    if (FAILED(hr)) return hr;
    run.graph->Stop();
    return S_OK;
}

// Step 20, on every path.
void Finish(frmSplitter& f, RenderRun& run) {
    f.ProgressBar1->setVisible(false);
    f.ProgressBar1->setTextVisible(false);
    f.mnuSave->setEnabled(true);
    f.ToolButton(QStringLiteral("SaveAs"))->setEnabled(true);
    // The engine is null when the output file could not be created or the build failed early.
    // ScrapIt has to come before the next line, which drops the last pointer held here to the
    // engine.
    if (run.engine) run.engine->ScrapIt();
    run = RenderRun{};
}

void WarnInvalidTimes(frmSplitter& f) {
    f.Prompts().Message(QString::fromLatin1(kInvalidTimesMessage), PromptIcon::Warning,
                        PromptButtons::Ok);
}

void ReportNotSaved(frmSplitter& f, const std::string& cause) {
    f.Prompts().Message(QStringLiteral("The clip could not be saved as ") +
                            f.lblWriteFileName->text() + QStringLiteral(":\n") +
                            QString::fromStdString(cause) + u'.',
                        PromptIcon::Critical, PromptButtons::Ok);
}

// After the run: the finished file takes the target's place; a failed one says why. True when
// the file is in place.
bool PlaceResult(frmSplitter& f, OutputFile& out, HRESULT hr, bool replace) {
    const std::string target = f.lblWriteFileName->text().toStdString();
    // The test is for S_OK itself, because SUCCEEDED would also accept the S_FALSE of a cancelled
    // run and commit a partial file.
    if (hr == S_OK) {
        if (out.Commit(replace)) return true;
        ReportNotSaved(f, OutputErrorText(out.error(), target));
    }
    if (hr == E_INVALIDARG) {
        WarnInvalidTimes(f);
    } else if (hr == VFW_E_TIMEOUT) {
        ReportNotSaved(f, "it made no progress for " + std::to_string(kRenderStallLimit.count()) +
                              " seconds and was stopped");
    } else if (FAILED(hr)) {
        // A write error recorded by the output file, such as a full disk, says more than the
        // graph's code, so it goes first; zero leaves the general text.
        int cause = out.WriteFailure();
        ReportNotSaved(f, cause ? OutputErrorText(cause, target)
                                : "the media framework stopped with an error while writing");
    }
    return false;
}

}  // namespace

void RenderTrimmedClip(frmSplitter& f, bool replace) {
    RenderRun run;
    OutputFile out;
    // Creating the file first means that a target that cannot be written is reported before the
    // timeline is built or the codec dialog appears.
    if (!out.Create(f.lblWriteFileName->text().toStdString())) {
        ReportNotSaved(f, OutputErrorText(out.error(), f.lblWriteFileName->text().toStdString()));
        Finish(f, run);
        return;
    }
    ClipTimes t = ClipTimesOf(f.ctrlSlider->SelStart(), f.ctrlSlider->SelLength(), f.dFrameRate);
    HRESULT hr = BuildGraph(f, run, out.WritePath());
    if (FAILED(hr)) {
        if (hr == E_INVALIDARG)
            WarnInvalidTimes(f);
        else
            ReportNotSaved(
                f, ActivationFailureText(hr, QStringLiteral("the timeline could not be built"))
                       .toStdString());
        Finish(f, run);
        return;
    }
    SetPointer(Qt::ArrowCursor);
    if (!frmCodecDialog::Popup(run.graph.Get(), &f, f.Prompts(),
                               [&f] { return CopyPlanLine(f); })) {
        EnableCommands(f);
        Finish(f, run);
        return;
    }
    // bVideoCopied keeps its value between showings, so it is read only after Popup has returned
    // true.
    if (frmCodecDialog::bVideoCopied) run.copy = media::FindStreamCopy(run.graph.Get());
    hr = RunGraph(f, run, t);
    // The counts are read before Finish, which clears run and with it the copy interface they come
    // from.
    const QString counts = CopyCounts(run);
    Finish(f, run);  // the writer lets go of the file
    if (PlaceResult(f, out, hr, replace) && !counts.isEmpty())
        f.lblNet->setText(QStringLiteral("Saved: ") + counts + u'.');
}
