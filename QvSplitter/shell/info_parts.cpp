// The doubled title and the centring of the information windows.
#include "shell/info_parts.h"

#include <QScreen>

#include "shell/startup.h"
#include "shell/window_parts.h"

namespace {

// Makes the two-colour title, centres windows and supplies the version line. Title builds one
// bold, transparent label in a given colour, and MakeTitleLabels stacks two of them, slightly
// offset, so that the red copy shows behind the yellow as a shadow. The parent widget owns both
// labels; the returned struct only points to them.
QLabel* Title(QWidget* parent, const QString& text, const QColor& colour, double point_size) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(point_size);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent").arg(colour.name()));
    return label;
}

}  // namespace

TitleLabels MakeTitleLabels(QWidget* parent, const QString& text, double left, double top,
                            double width, double height, double point_size) {
    TitleLabels t{Title(parent, text, QColor(255, 0, 0), point_size),
                  Title(parent, text, QColor(255, 255, 0), point_size)};
    PlaceTwips(t.red, left + 30, top + 15, width, height);
    PlaceTwips(t.yellow, left, top, width, height);
    t.yellow->raise();
    return t;
}

void CentreOnScreen(QWidget* window) {
    QScreen* screen = window->screen();
    if (!screen) return;
    const QRect area = screen->geometry();
    // The frame size includes the title bar and borders, which move() also positions by.
    const QSize size = window->frameGeometry().size();
    // Adding the screen's origin matters with several monitors: on a 1920-wide screen starting at
    // x = 1920, a 450-wide window goes to 1920 + 735 = 2655.
    window->move(area.x() + (area.width() - size.width()) / 2,
                 area.y() + (area.height() - size.height()) / 2);
}

QString VersionCaption() { return QStringLiteral("Version: ") + VersionText(); }
