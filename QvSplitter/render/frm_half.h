// The "Split in half" dialog: which half of the movie to keep.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <array>

class frmHalf : public QDialog {
    Q_OBJECT
public:
    explicit frmHalf(QWidget* parent = nullptr);

    /// 1 = the first half, 2 = the second.
    int lHalfChoice = 1;
    bool bHalfCancelled = false;

    std::array<QRadioButton*, 2> Option1{};
    QPushButton* Command1 = nullptr;  // OK
    QPushButton* Command2 = nullptr;  // Cancel

    /// Top = screen height / 2 - dialog height / 2, left likewise.
    void CentreOnScreen();
};
