// The recent files, the last folder and the window's place, kept in the settings store.
#include "shell/remembered_choices.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include "shell/frm_splitter.h"
#include "shell/settings.h"
#include "source/open_movie.h"
#include "source/recent_files.h"

namespace {

// Keeps the user's choices as text in the settings store and turns them back into menu entries, a
// folder and a window place. The recent list passes through the store on each change:
// RememberOpenedMovie writes it, and ShowRecentFiles reads it back to rebuild the menu. The
// window's place is stored as base64, so saving and restoring must keep the same encoding.
const QString kApp = QStringLiteral("QvSplitter");
const QString kRecent = QStringLiteral("Recent");

// Slots count from 0 in the code and from 1 in the store: slot 0 is "File1".
QString RecentKey(int i) { return QStringLiteral("File%1").arg(i + 1); }

QStringList StoredRecentFiles() {
    QStringList list;
    for (int i = 0; i < kRecentFilesLimit; ++i) list << GetSetting(kApp, kRecent, RecentKey(i));
    return StillRecent(list, [](const QString& path) { return QFileInfo(path).isFile(); });
}

void StoreRecentFiles(const QStringList& list) {
    // Slots past the end of the list are overwritten with empty text, so a shortened list leaves
    // no old entries behind.
    for (int i = 0; i < kRecentFilesLimit; ++i)
        SaveSetting(kApp, kRecent, RecentKey(i), i < list.size() ? list[i] : QString());
}

// Any overlap with a screen's usable area is enough, even a corner of the frame.
bool OnSomeScreen(const QRect& frame) {
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(frame)) return true;
    return false;
}

}  // namespace

bool RestoreWindowPlace(frmSplitter& f) {
    const QByteArray stored = QByteArray::fromBase64(
        GetSetting(kApp, QStringLiteral("Window"), QStringLiteral("Geometry")).toLatin1());
    if (stored.isEmpty()) return false;
    const QRect before = f.geometry();
    if (!f.restoreGeometry(stored)) return false;
    if (OnSomeScreen(f.frameGeometry())) return true;
    // restoreGeometry has already moved the window by now, so its earlier place is put back before
    // the caller chooses another.
    f.setGeometry(before);
    return false;
}

void ShowRecentFiles(frmSplitter& f) {
    const QStringList list = StoredRecentFiles();
    f.mnuRecent->clear();
    for (int i = 0; i < list.size(); ++i) {
        const QString path = list[i];
        // The first nine carry a number key; the file name shows, the whole path in the tip.
        QString label = QFileInfo(path).fileName().replace(u'&', QStringLiteral("&&"));
        // The file name's ampersands are doubled before this prefix is added, so only the digit
        // becomes a mnemonic: "A&B.avi" turns into "&1 A&&B.avi".
        if (i < 9) label = QStringLiteral("&%1 ").arg(i + 1) + label;
        QAction* entry = f.mnuRecent->addAction(label);
        entry->setToolTip(path);
        entry->setStatusTip(path);
        QObject::connect(entry, &QAction::triggered, &f, [&f, path] {
            // Checked at the moment of the click, so entries do nothing while opening a movie is
            // disabled.
            if (f.mnuNew->isEnabled()) OpenMovieFile(f, path);
        });
    }
    f.mnuRecent->setEnabled(!list.isEmpty());
}

void RememberOpenedMovie(frmSplitter& f, const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The absolute path keeps the entry valid when a later run starts in another working folder.
    StoreRecentFiles(WithRecentFile(StoredRecentFiles(), absolute));
    SaveSetting(kApp, QStringLiteral("Init"), QStringLiteral("LastFolder"),
                QFileInfo(absolute).absolutePath());
    ShowRecentFiles(f);
}

QString LastMovieFolder() {
    const QString folder = GetSetting(kApp, QStringLiteral("Init"), QStringLiteral("LastFolder"));
    // A stored folder that has since disappeared also gives an empty result.
    return QFileInfo(folder).isDir() ? folder : QString();
}

void RememberWindowPlace(const frmSplitter& f) {
    SaveSetting(kApp, QStringLiteral("Window"), QStringLiteral("Geometry"),
                QString::fromLatin1(f.saveGeometry().toBase64()));
}
