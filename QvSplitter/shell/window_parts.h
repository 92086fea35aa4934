// Small widgets of the main window: labels that react to their text, geometry in twips,
// and the slider that draws its selection range.
#pragma once

#include <QLabel>
#include <QSlider>
#include <functional>

/// Places a widget in its parent, in twips (15 twips to a pixel).
void PlaceTwips(QWidget* widget, double left, double top, double width, double height);

/// A label whose reaction runs whenever code sets its text.
class StateLabel : public QLabel {
public:
    using QLabel::QLabel;
    void setText(const QString& text);
    std::function<void()> onChange;
};

/// A label that keeps its left edge and width in twips, fractions included.
class TwipsLabel : public QLabel {
public:
    using QLabel::QLabel;
    double Left() const { return left_; }
    double Width() const { return width_; }
    double Top() const { return top_; }
    double Height() const { return height_; }
    void SetLeft(double left);
    void SetWidth(double width);
    void SetGeometryTwips(double left, double top, double width, double height);

private:
    void Apply();
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

/// A frame panel: its picture drawn in the picture's own shape, as large as fits, smoothly
/// scaled and centred between black bars.
class PictureBox : public TwipsLabel {
public:
    using TwipsLabel::TwipsLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// The frame slider: value, range and a selection range drawn over the groove.
class SelectionSlider : public QSlider {
    Q_OBJECT
public:
    explicit SelectionSlider(QWidget* parent);
    int SelStart() const { return sel_start_; }
    int SelLength() const { return sel_length_; }
    void SetSelStart(int frame);
    void SetSelLength(int frames);
    /// Sets the value from code: no scroll reaction runs.
    void SetValue(int frame);
    /// Sets the range from code; a value the new range clamps runs no scroll reaction either.
    void SetRange(int minimum, int maximum);

signals:
    /// The user moved the slider (mouse or keyboard).
    void Scrolled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int sel_start_ = 0;
    int sel_length_ = 0;
};
