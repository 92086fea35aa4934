// Fitting a picture of a given shape into a panel: the largest size of that shape that fits.
#pragma once

#include <QRect>
#include <QSize>

/// The largest size of width/height `aspect` inside `box`, each side rounded (halves to even)
/// and at least 1; the whole box when the aspect is not known (0 or less).
QSize FitPicture(QSize box, double aspect);

/// Where that size sits in `box`, centred: the rest of the box is bars.
QRect FitPictureRect(const QRect& box, double aspect);
