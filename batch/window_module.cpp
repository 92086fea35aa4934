// The batch window's module: the widget application QvBatch runs without arguments.
#include "window_module.h"

#include <QApplication>
#include <type_traits>

#include "app_identity.h"
#include "frm_batch.h"
#include "media/warm_up.h"
#include "prompts/user_prompts.h"

extern "C" __attribute__((visibility("default"))) int QvBatchWindowMain(int* argc, char** argv) {
    static_assert(std::is_same_v<decltype(&QvBatchWindowMain), WindowEntry>);
    StartMediaWarmUp();
    QApplication app(*argc, argv);
    QApplication::setApplicationName(QStringLiteral("QvBatch"));
    SetDesktopIdentity(QStringLiteral("QvSplitter"));  // QvSplitter's companion, in its entry
    QtUserPrompts prompts(nullptr);
    frmBatch window(prompts);
    window.show();
    return QApplication::exec();
}
