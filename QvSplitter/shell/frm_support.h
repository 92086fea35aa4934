// The customer support window: mail, tutorial and web buttons.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

class frmSupport : public QDialog {
    Q_OBJECT
public:
    /// `show_tutorial` opens the tutorial (it does nothing when the file is missing).
    frmSupport(QWidget* parent, std::function<void()> show_tutorial);

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QToolButton* Command2 = nullptr;  // Email Technical Support
    QToolButton* Command3 = nullptr;  // Tutorial
    QToolButton* Command5 = nullptr;  // Customer Support Web
    QFrame* Label2_0 = nullptr;
    QPushButton* Command4 = nullptr;  // Exit

protected:
    void showEvent(QShowEvent* event) override;
};
