// QvTick: a strip of evenly spaced tick marks, one per frame (or per step of frames), above the
// position bar. Each tick has a tooltip and reports clicks with its left edge in twips.
#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

class QvTick : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool AutoRedraw READ AutoRedraw WRITE SetAutoRedraw NOTIFY AutoRedrawChanged)
    Q_CLASSINFO("AutoRedraw",
                "Returns/sets the output from a graphics method to a persistent bitmap.")
    Q_CLASSINFO("Refresh", "Forces a complete repaint of a object.")

public:
    /// Twips per screen pixel.
    static constexpr int kTwipsPerPixel = 15;

    explicit QvTick(QWidget* parent = nullptr);

    /// Replaces the ticks with ticks for TickCount frames. When they do not fit side by side
    /// the count is lowered, and the lowered count is written back to TickCount.
    void CreateTicks(int32_t& TickCount);
    /// Spreads the existing ticks over the current width. Also run when the control's size
    /// changes (not on the resize Qt delivers when a control is first shown at its size).
    void ResizeTicks();
    /// Removes every tick except element 0 and hides element 0.
    void ClearTicks();
    /// Repaints the control at once.
    void Refresh();

    /// Whether the drawing persists in a bitmap (the strip is drawn once and kept).
    bool AutoRedraw() const { return auto_redraw_; }
    /// Sets AutoRedraw; every set reports the property as changed.
    void SetAutoRedraw(bool auto_redraw);

    /// Distance between the right edges of two neighbouring ticks, in twips. Also the least
    /// distance a dragged position-bar marker keeps from the other marker.
    int32_t TickSpace = 0;

    /// Highest tick index (0 when only element 0 exists).
    int HighestTickIndex() const { return static_cast<int>(ticks_.size()) - 1; }
    /// Geometry of tick `index` in twips relative to the control (empty rect for a bad index).
    QRect TickRectTwips(int index) const;
    /// Whether tick `index` is shown.
    bool IsTickVisible(int index) const;
    /// Tooltip text of tick `index`.
    QString TickToolTip(int index) const;
    /// Index of the shown tick drawn under the pixel point, -1 when there is none.
    int TickIndexAt(const QPoint& point_px) const;

    QSize sizeHint() const override;

signals:
    /// A mouse button was released over a tick. Button: 1 left, 2 right, 4 middle; X: the
    /// tick's left edge in twips.
    void TickClick(int16_t Button, int16_t Index, float X);
    /// AutoRedraw was set.
    void AutoRedrawChanged(bool AutoRedraw);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Tick {
        int32_t left_twips = 0;
        int32_t top_twips = 0;
        int32_t width_twips = 0;
        int32_t height_twips = 0;
        bool visible = false;
        QString tooltip;
    };

    int32_t WidthTwips() const { return width() * kTwipsPerPixel; }
    int32_t HeightTwips() const { return height() * kTwipsPerPixel; }
    QRect TickRectPixels(const Tick& tick) const;
    void PaintTicks(QPainter& painter) const;
    void TicksChanged();

    std::vector<Tick> ticks_;  // element 0 is the template tick
    bool auto_redraw_ = false;
    QPixmap strip_;  // the persistent drawing while AutoRedraw is on
    bool strip_valid_ = false;
    QSize laid_out_size_;  // the size the ticks were last created or spread for
};
