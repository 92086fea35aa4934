// The Tools menu: companion programs started by path, with no shell and no arguments.
#include "shell/tools.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <csignal>

#include "endpoints.h"
#include "render-recipe/rounding.h"
#include "shell/busy_cursor.h"
#include "shell/frm_splitter.h"
#include "shell/settings.h"
#include "shell/wait_seconds.h"
#include "shell/window_search.h"
#include "source/file_helpers.h"

namespace {

// How long the capture command waits for its tool's window at most.
constexpr int kCaptureWaitLimit_s = 30;

/// Starts the program; its process id, or 0 when it could not be started.
qint64 StartProgram(const QString& path) {
    qint64 pid = 0;
    // The path is passed apart from the empty argument list, so spaces in it need no quoting. The
    // started program is detached and may outlive this one.
    if (!QProcess::startDetached(path, {}, QString(), &pid)) return 0;
    return pid;
}

void StartOrReport(frmSplitter& f, const QString& path, const QString& missing) {
    // Checked first so that a missing program gets the caller's own wording. A file that exists
    // but cannot be launched, for example one without execute permission, gets the message below.
    if (!FileExists(path)) {
        f.Prompts().Message(missing, PromptIcon::Warning);
        return;
    }
    if (StartProgram(path) == 0)
        f.Prompts().Message(QStringLiteral("Can't start ") + path + u'.', PromptIcon::Critical);
}

// A process that has ended but is not yet reaped (a zombie) counts as ended.
bool ProcessRunning(qint64 pid) {
    // Signal 0 delivers nothing and only tests whether the process can be signalled. Any failure
    // counts as ended.
    if (::kill(static_cast<pid_t>(pid), 0) != 0) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // Without a readable /proc entry the answer from kill stands.
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2;  // the name may hold spaces and ")"
    // In "42 (my tool) S 1" the last ")" is at 11, so the state letter is at 13. Without a ")" the
    // index becomes 1, which the first test rejects, and the process counts as ended.
    return state >= 2 && state < line.size() && line[state] != 'Z';
}

// Waits for the started tool's window; gives up when the tool has ended or after the limit.
uint32_t WaitForWindow(qint64 pid) {
    QDeadlineTimer limit(kCaptureWaitLimit_s * 1000);
    // Searching once before the loop spares the one-second wait when the window is already there.
    uint32_t window = FindProcessWindow(pid);
    while (window == 0 && ProcessRunning(pid) && !limit.hasExpired()) {
        // Events keep running here, so the main window stays responsive during a wait of up to
        // about 30 seconds.
        WaitSeconds(1);
        window = FindProcessWindow(pid);
    }
    return window;
}

}  // namespace

QString BatchEncoderPath(const frmSplitter& f) { return f.sProgramFolder + "/QvBatch"; }
QString HeaderWriterPath(const frmSplitter& f) { return f.sProgramFolder + "/Hedrix"; }
QString CapturePath(const frmSplitter& f) { return f.sProgramFolder + "/wmcap"; }
QString ConverterPath(const frmSplitter& f) { return f.sProgramFolder + "/QvConverter"; }
QString IndeoPath(const frmSplitter& f) { return f.sProgramFolder + "/Indeo"; }
QString VirtualDubPath(const frmSplitter& f) { return f.sProgramFolder + "/VirtualDub/VirtualDub"; }
// With an empty folder setting this gives "/WMEnc", which is why StartWindowsMediaEncoder tests
// the setting itself before the path.
QString WindowsMediaEncoderPath(const frmSplitter& f) { return f.sWinMediaEncoderDir + "/WMEnc"; }

void ShowInstalledTools(frmSplitter& f) {
    f.mnuVirtualDub->setVisible(FileExists(VirtualDubPath(f)));
    f.mnuBatchEncoder->setVisible(FileExists(BatchEncoderPath(f)));
    f.mnuHedrix->setVisible(FileExists(HeaderWriterPath(f)));
    f.mnuCapture->setVisible(FileExists(CapturePath(f)));
    f.mnuIndeo->setVisible(FileExists(IndeoPath(f)));
    // A missing converter is reported only when the entry is chosen, by StartConverter's message.
    f.mnuConvert->setVisible(true);
}

void StartBatchEncoder(frmSplitter& f) {
    StartOrReport(f, BatchEncoderPath(f), "Can't find " + BatchEncoderPath(f) + ".");
}

void StartHeaderWriter(frmSplitter& f) {
    StartOrReport(f, HeaderWriterPath(f), "Can't find " + HeaderWriterPath(f) + ".");
}

void StartConverter(frmSplitter& f) {
    StartOrReport(f, ConverterPath(f), QStringLiteral("Qv Video Converter is not installed."));
}

// Desktops start programs in their normal window state; the encoder minimises itself if it
// wishes.
void StartIndeoEncoder(frmSplitter& f) {
    StartOrReport(f, IndeoPath(f),
                  QStringLiteral("Can't find Indeo. Please resinstall the Indeo encoder."));
}

void StartVirtualDub(frmSplitter& f) {
    StartOrReport(f, VirtualDubPath(f), "Can't find " + VirtualDubPath(f) + ".");
}

void StartWindowsMediaEncoder(frmSplitter& f) {
    const QString path = WindowsMediaEncoderPath(f);
    if (f.sWinMediaEncoderDir.isEmpty() || !FileExists(path)) {
        // Forgets a folder that does not hold the encoder. Later calls then stop at the empty test
        // until the setting is filled again; no message is shown here.
        f.sWinMediaEncoderDir.clear();
        return;
    }
    // Lives to the end of the function, so it spans both the launch and the two seconds after it.
    BusyCursor busy(Qt::WaitCursor);
    StartProgram(path);
    WaitSeconds(2);
}

QString CaptureMissingMessage(const QString& program_folder) {
    return QStringList{QStringLiteral("The capture add in is not installed."),
                       QStringLiteral("You can download the Microsoft Windows Media Resource "
                                      "Kit from"),
                       QStringLiteral(QV_MEDIA_DOWNLOAD_URL "."),
                       "Then copy wmcap to " + program_folder + "."}
        .join(u'\n');
}

QRect CapturePlacement(int screen_width, int screen_height, const QString& active_window) {
    const bool small = active_window.compare(QLatin1String("320X240"), Qt::CaseInsensitive) == 0;
    const int width = small ? 320 : 640, height = small ? 300 : 540;
    const double half_w = small ? 160 : 320, half_h = small ? 120 : 240;
    // On a 1024 x 768 screen the small setting gives left 512 - 160 = 352 and top 384 - 120 = 264.
    // An odd screen size leaves a half for RoundHalfEven to settle.
    return QRect(RoundHalfEven(screen_width / 2.0 - half_w),
                 RoundHalfEven(screen_height / 2.0 - half_h), width, height);
}

void StartCaptureTool(frmSplitter& f) {
    // StartOrReport is not used because the process id is needed below to find the window.
    if (!FileExists(CapturePath(f))) {
        f.Prompts().Message(CaptureMissingMessage(f.sProgramFolder), PromptIcon::Information);
        return;
    }
    BusyCursor busy;
    const qint64 pid = StartProgram(CapturePath(f));
    if (pid == 0) return;
    const uint32_t window = WaitForWindow(pid);
    // No window within the limit, or a tool that has already ended, means there is nothing to
    // place; a tool still running is left as it is.
    if (window == 0) return;
    // The tool may still be arranging its own window; moving it after this second lets the
    // placement below override what the tool did meanwhile.
    WaitSeconds(1);
    // Only the width and height are used below; 1024 x 768 stands in when the window has no
    // screen.
    const QRect screen = f.screen() ? f.screen()->geometry() : QRect(0, 0, 1024, 768);
    // Read from the sibling program's settings. When nothing is stored, the default selects the
    // small size.
    const QString setting = GetSetting(QStringLiteral("QvRivore"), QStringLiteral("Options"),
                                       QStringLiteral("ActiveWindow"), QStringLiteral("320X240"));
    MoveWindow(window, CapturePlacement(screen.width(), screen.height(), setting));
}
