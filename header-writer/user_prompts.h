// The modal exchanges with the user: message boxes and the open dialog.
#pragma once

#include <QString>

class QWidget;

namespace hedrix {

/// What a message box says: news (the information icon) or a problem (the warning icon).
enum class MessageKind { Information, Warning };

/// Every modal exchange of the header writer goes through here, so tests can script the user.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    /// Shows `text` with an OK button and the icon of its kind, and waits for it.
    virtual void Message(const QString& text, MessageKind kind = MessageKind::Information) = 0;

    /// Asks for an existing file to open, offering `name_filter` (a Qt name filter).
    /// Returns the empty string when the user cancels.
    virtual QString OpenFileName(const QString& name_filter) = 0;
};

/// The real prompts: QMessageBox and QFileDialog, modal to `parent`.
class DialogPrompts final : public UserPrompts {
public:
    explicit DialogPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    void Message(const QString& text, MessageKind kind) override;
    QString OpenFileName(const QString& name_filter) override;

private:
    QWidget* parent_;
};

}  // namespace hedrix
