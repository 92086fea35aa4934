// The header writer's one window: its controls, their places and the wiring of its buttons.
#pragma once

#include <QWidget>
#include <array>
#include <optional>

#include "avi_header.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace hedrix {

class UserPrompts;

/// The window "AVI Header-Writer". Holds the controls; the routines live in their own files.
class frmHeaderWriter : public QWidget {
    Q_OBJECT

public:
    /// Client area in twips; fixed.
    static constexpr int kWidthTwips = 5475;
    static constexpr int kHeightTwips = 3390;

    /// Builds the window with "Change" and the options disabled, centred on its screen.
    /// `prompts` carries every modal exchange and must outlive the window.
    explicit frmHeaderWriter(UserPrompts& prompts, QWidget* parent = nullptr);

    UserPrompts& Prompts() { return prompts_; }

    QLabel* Label5 = nullptr;                ///< "File Name:"
    QLabel* lblFileName = nullptr;           ///< the chosen file's path
    QLabel* Label1 = nullptr;                ///< caption beside the first code box
    QLabel* Label2 = nullptr;                ///< caption beside the second code box
    std::array<QLabel*, 2> lblFourC{};       ///< the codes at offsets 112 and 188
    QLabel* Label3 = nullptr;                ///< "Current FOURCC Code"
    QLabel* lblExp = nullptr;                ///< the recognised codec's description
    QLabel* Label4 = nullptr;                ///< "New FOURCC Code"
    std::array<QRadioButton*, 3> Option2{};  ///< one option a known codec
    std::array<QLabel*, 3> Label6{};         ///< separator lines
    QPushButton* Command2 = nullptr;         ///< "Open"
    QPushButton* Command4 = nullptr;         ///< "Change"
    QPushButton* Command5 = nullptr;         ///< "Exit"

    /// The file last read by `LoadFile`; "Change" writes only to that very file.
    std::optional<FileIdentity> loadedIdentity;

private:
    void CreateLabels();
    void CreateCodeBoxes();
    void CreateOptions();
    void CreateButtons();
    void FormLoad();

    UserPrompts& prompts_;
};

}  // namespace hedrix
