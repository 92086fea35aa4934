// The real message boxes and file dialogs.
#include "prompts/user_prompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// Shows Qt message boxes and file dialogs, turning the program's own enums into Qt's on the way in
// and the pressed button into a PromptAnswer on the way out. The calls are modal and return once
// the user has finished.
QMessageBox::Icon BoxIcon(PromptIcon icon) {
    switch (icon) {
        case PromptIcon::Information:
            return QMessageBox::Information;
        case PromptIcon::Warning:
            return QMessageBox::Warning;
        case PromptIcon::Critical:
            return QMessageBox::Critical;
        case PromptIcon::Question:
            return QMessageBox::Question;
        case PromptIcon::None:
            break;
    }
    // Reached by None and by a value outside the enum.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons BoxButtons(PromptButtons buttons) {
    switch (buttons) {
        case PromptButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case PromptButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case PromptButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

}  // namespace

PromptAnswer QtUserPrompts::Message(const QString& text, PromptIcon icon, PromptButtons buttons,
                                    const QString& title) {
    QMessageBox box(BoxIcon(icon), title, text, BoxButtons(buttons), parent_);
    // Closing the box without a button counts as its escape button: Cancel for OkCancel, No for
    // YesNo, Ok when it stands alone.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return PromptAnswer::Yes;
        case QMessageBox::No:
            return PromptAnswer::No;
        case QMessageBox::Cancel:
            return PromptAnswer::Cancel;
        default:
            return PromptAnswer::Ok;
    }
}

QString QtUserPrompts::OpenFileName(const QString& name_filter, const QString& folder) {
    return QFileDialog::getOpenFileName(parent_, QStringLiteral("Open"), folder, name_filter);
}

QString QtUserPrompts::SaveFileName(const QString& name_filter, const QString& proposed_path) {
    // The program asks its own question before replacing a file: the dialog asks none.
    return QFileDialog::getSaveFileName(parent_, QStringLiteral("Save As"), proposed_path,
                                        name_filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

// Qt returns a null string on cancel, which callers can test with isEmpty.
QString QtUserPrompts::FolderName(const QString& folder) {
    return QFileDialog::getExistingDirectory(parent_, QStringLiteral("Output folder"), folder);
}

// The dialog's result code is dropped, so a caller that needs the outcome must ask the dialog
// afterwards.
void UserPrompts::RunDialog(QDialog& dialog) { dialog.exec(); }
