// Every modal exchange with the user goes through UserPrompts; tests script it.
#pragma once

#include <QString>

class QDialog;
class QWidget;

enum class PromptIcon { None, Information, Warning, Critical, Question };
enum class PromptButtons { Ok, YesNo, OkCancel };
enum class PromptAnswer { Ok, Yes, No, Cancel };

/// Message boxes and file dialogs of the main program.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    /// A message box; the title is the program's unless one is given.
    virtual PromptAnswer Message(const QString& text, PromptIcon icon,
                                 PromptButtons buttons = PromptButtons::Ok,
                                 const QString& title = QStringLiteral("QvSplitter")) = 0;
    /// The open dialog with a Qt name filter, showing `folder` first (the dialog's own choice
    /// when empty); empty when cancelled.
    virtual QString OpenFileName(const QString& name_filter, const QString& folder = {}) = 0;
    /// The save dialog with a proposed path; empty when cancelled.
    virtual QString SaveFileName(const QString& name_filter, const QString& proposed_path) = 0;
    /// A folder chooser showing `folder` first; empty when cancelled.
    virtual QString FolderName(const QString& folder) = 0;
    /// Runs one of the program's own dialogs modally; tests work its controls instead.
    virtual void RunDialog(QDialog& dialog);
};

/// The real dialogs: QMessageBox and QFileDialog, owned by `parent`.
class QtUserPrompts final : public UserPrompts {
public:
    explicit QtUserPrompts(QWidget* parent) : parent_(parent) {}
    PromptAnswer Message(const QString& text, PromptIcon icon, PromptButtons buttons,
                         const QString& title) override;
    QString OpenFileName(const QString& name_filter, const QString& folder) override;
    QString SaveFileName(const QString& name_filter, const QString& proposed_path) override;
    QString FolderName(const QString& folder) override;

private:
    QWidget* parent_;
};
