// Reacting labels, twips geometry and the selection slider.
#include "shell/window_parts.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>

#include "render-recipe/rounding.h"
#include "source/picture_fit.h"

// Converts twips to whole pixels and provides the widgets that build on this. TwipsLabel stores
// the unrounded values and each setter ends in Apply, so rounding never feeds back into them;
// PictureBox inherits that and replaces the painting when it has a picture. SelectionSlider passes
// value changes on as Scrolled, except while SetValue or SetRange blocks its signals.
void PlaceTwips(QWidget* widget, double left, double top, double width, double height) {
    widget->setGeometry(RoundHalfEven(left / 15), RoundHalfEven(top / 15),
                        RoundHalfEven(width / 15), RoundHalfEven(height / 15));
}

void StateLabel::setText(const QString& text) {
    QLabel::setText(text);
    // Runs after the text is set, so the reaction reads the new text; it also runs when the text
    // is unchanged.
    if (onChange) onChange();
}

void TwipsLabel::SetLeft(double left) {
    left_ = left;
    Apply();
}

void TwipsLabel::SetWidth(double width) {
    // A negative width is stored as 0, so Width() reports 0 too.
    width_ = width < 0 ? 0 : width;
    Apply();
}

void TwipsLabel::SetGeometryTwips(double left, double top, double width, double height) {
    left_ = left, top_ = top, width_ = width, height_ = height;
    Apply();
}

void TwipsLabel::Apply() { PlaceTwips(this, left_, top_, width_, height_); }

void PictureBox::paintEvent(QPaintEvent* event) {
    const QPixmap picture = pixmap();
    if (picture.isNull()) {
        // Without a picture the label paints itself as usual, including any text.
        TwipsLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect box = contentsRect();
    painter.fillRect(box, Qt::black);
    const QSizeF shown = picture.deviceIndependentSize();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(FitPictureRect(box, shown.width() / shown.height()), picture);
}

SelectionSlider::SelectionSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setTickPosition(QSlider::TicksBelow);
    connect(this, &QSlider::valueChanged, this, &SelectionSlider::Scrolled);
}

void SelectionSlider::SetSelStart(int frame) {
    sel_start_ = frame;
    update();
}

void SelectionSlider::SetSelLength(int frames) {
    sel_length_ = frames;
    update();
}

void SelectionSlider::SetValue(int frame) {
    // Blocks valueChanged, which the constructor connects to Scrolled, until the function returns.
    QSignalBlocker quiet(this);
    setValue(frame);
}

void SelectionSlider::SetRange(int minimum, int maximum) {
    QSignalBlocker quiet(this);
    setRange(minimum, maximum);
}

void SelectionSlider::paintEvent(QPaintEvent* event) {
    QSlider::paintEvent(event);
    // An empty range or selection leaves the plain slider.
    if (maximum() <= minimum() || sel_length_ <= 0) return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    int span = groove.width();
    // Frames are mapped to pixels along the groove: with range 0 to 100, start 25, length 50 and a
    // groove of 200, the bar runs from 50 to 150. Ends outside the range are held at the groove's
    // ends.
    int from = QStyle::sliderPositionFromValue(minimum(), maximum(), sel_start_, span);
    int to = QStyle::sliderPositionFromValue(minimum(), maximum(), sel_start_ + sel_length_, span);
    QPainter painter(this);
    painter.fillRect(QRect(groove.left() + from, groove.center().y() - 2, to - from, 4),
                     QColor(0, 0, 128));
}
