// The picture's size and place inside a panel.
#include "source/picture_fit.h"

#include <algorithm>

#include "render-recipe/rounding.h"

// The width is filled first and the height follows from the aspect; the height rules only when
// that is too tall. The rectangle centres the result.
QSize FitPicture(QSize box, double aspect) {
    if (box.isEmpty()) return {std::max(1, box.width()), std::max(1, box.height())};
    if (!(aspect > 0)) return box;
    int width = box.width();
    int height = RoundHalfEven(width / aspect);
    // A 400 by 200 box at aspect 1.5 would need height 267, so the picture becomes 300 by 200.
    if (height > box.height()) {
        height = box.height();
        width = RoundHalfEven(height * aspect);
    }
    return {std::clamp(width, 1, box.width()), std::clamp(height, 1, box.height())};
}

QRect FitPictureRect(const QRect& box, double aspect) {
    const QSize size = FitPicture(box.size(), aspect);
    return {box.x() + (box.width() - size.width()) / 2,
            box.y() + (box.height() - size.height()) / 2, size.width(), size.height()};
}
