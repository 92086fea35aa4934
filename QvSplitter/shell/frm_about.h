// The about window: logo, title, owner notice, version, and a film strip that scrolls.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

/// The scrolling picture's next top (twips): 15 higher each tick, and back in below the panel
/// once it has left at the top.
double ScrollPictureTop(double top_twips, double height_twips);

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent);

    QLabel* Picture1 = nullptr;
    QLabel* Label1 = nullptr;  // owner notice, a mail link
    QLabel* Label2 = nullptr;  // version
    QWidget* Picture2 = nullptr;
    QLabel* Picture3 = nullptr;
    QPushButton* Command1 = nullptr;  // OK
    QPushButton* Command2 = nullptr;  // Web Site
    QTimer* Timer1 = nullptr;
    double Picture3Top = 0;  // twips

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Scroll();
};
