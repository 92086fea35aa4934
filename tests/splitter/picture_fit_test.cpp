// Fitting a picture's shape into a panel.
#include "source/picture_fit.h"

#include <gtest/gtest.h>

TEST(PictureFitTest, LargestSizeOfTheShapeInsideTheBox) {
    const struct {
        QSize box;
        double aspect;
        QSize fitted;
    } cases[] = {
        {{196, 219}, 16.0 / 9, {196, 110}},  // 110.25: wide, bars above and below
        {{196, 219}, 4.0 / 3, {196, 147}},
        {{196, 100}, 4.0 / 3, {133, 100}},  // 133.33: tall box limits, bars at the sides
        {{200, 150}, 4.0 / 3, {200, 150}},  // exactly the box
        {{196, 219}, 0, {196, 219}},        // shape unknown: the whole box
        {{196, 219}, -1, {196, 219}},
        {{10, 1}, 0.01, {1, 1}},  // never below one pixel
        {{0, 0}, 1, {1, 1}},
        {{3, 2}, 2.5, {3, 1}},  // 1.2 rounds to 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitPicture(c.box, c.aspect), c.fitted)
            << c.box.width() << "x" << c.box.height() << " at " << c.aspect;
}

TEST(PictureFitTest, PictureSitsInTheMiddle) {
    EXPECT_EQ(FitPictureRect(QRect(2, 2, 196, 219), 16.0 / 9), QRect(2, 56, 196, 110));
    EXPECT_EQ(FitPictureRect(QRect(0, 0, 196, 100), 4.0 / 3), QRect(31, 0, 133, 100));
}
