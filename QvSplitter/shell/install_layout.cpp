// The program's help and output folders, portable or installed.
#include "shell/install_layout.h"

#include <QDir>
#include <QFileInfo>

#ifndef QV_DATA_FROM_BIN
#define QV_DATA_FROM_BIN "../share/qvsplitter"
#endif

// Decides the help and output folders from one test: whether the general help page is a regular
// file beside the program. HelpFolder feeds that result and the build's data folder into
// HelpFolderFor.
bool IsPortableLayout(const QString& program_folder) {
    return QFileInfo(program_folder + u'/' + QLatin1String(kGeneralHelpPage)).isFile();
}

QString HelpFolderFor(const QString& program_folder, bool portable, const QString& data_from_bin) {
    if (portable || data_from_bin.isEmpty()) return program_folder;
    // An absolute data folder is used as it stands; a relative one such as "../share/qvsplitter"
    // turns /opt/qv/bin into /opt/qv/share/qvsplitter.
    if (QDir::isAbsolutePath(data_from_bin)) return QDir::cleanPath(data_from_bin);
    return QDir::cleanPath(program_folder + u'/' + data_from_bin);
}

QString OutputBaseFor(const QString& program_folder, bool portable, bool writable,
                      const QString& user_data) {
    return portable && writable ? program_folder : user_data;
}

QString HelpFolder(const QString& program_folder) {
    return HelpFolderFor(program_folder, IsPortableLayout(program_folder),
                         QStringLiteral(QV_DATA_FROM_BIN));
}
