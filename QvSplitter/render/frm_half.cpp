// The "Split in half" dialog.
#include "render/frm_half.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

// Asks which half of a movie to keep and leaves the answer in public fields for the caller. A
// click on either radio button sets lHalfChoice from the state of the first one, so it stays at
// its initial 1 until the second is picked. The Cancel button sets bHalfCancelled before
// rejecting.
frmHalf::frmHalf(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Split in half"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(new QLabel(QStringLiteral("Which half do you want to save?")));
    for (QRadioButton*& option : Option1) {
        option = new QRadioButton(this);
        column->addWidget(option);
        connect(option, &QRadioButton::clicked, this,
                [this] { lHalfChoice = Option1[0]->isChecked() ? 1 : 2; });
    }
    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("OK"));
    Command2 = new QPushButton(QStringLiteral("Cancel"));
    Command1->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    column->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command2, &QPushButton::clicked, this, [this] {
        bHalfCancelled = true;
        reject();
    });
}

void frmHalf::CentreOnScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // Settles the size from the layout before it is measured. On a screen 1920 wide, an outer
    // width of 300 gives left = 960 - 150 = 810.
    adjustSize();
    QRect area = screen->geometry();
    QSize outer = frameGeometry().size();
    move(area.width() / 2 - outer.width() / 2, area.height() / 2 - outer.height() / 2);
}
