// The modal exchanges with the user: message boxes and the open dialog.
#include "user_prompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace hedrix {

void DialogPrompts::Message(const QString& text, MessageKind kind) {
    if (kind == MessageKind::Warning)
        QMessageBox::warning(parent_, QStringLiteral("Hedrix"), text, QMessageBox::Ok);
    else
        QMessageBox::information(parent_, QStringLiteral("Hedrix"), text, QMessageBox::Ok);
}

QString DialogPrompts::OpenFileName(const QString& name_filter) {
    return QFileDialog::getOpenFileName(parent_, QStringLiteral("Open"), QString(), name_filter);
}

}  // namespace hedrix
