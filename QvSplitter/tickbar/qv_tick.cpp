// QvTick: a painted strip of tick marks with per-tick tooltips and click reports.
#include "tickbar/qv_tick.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "tickbar/tick_layout.h"

namespace {

// Tick indices travel in a 16-bit field of TickClick.
constexpr int32_t kMaxTickIndex = 32767;

// The template tick as laid out: 60 x 360 twips at 90 twips from the left, hidden.
constexpr int32_t kTemplateLeftTwips = 90;
constexpr int32_t kTemplateHeightTwips = 360;

// A new control is 4800 x 405 twips.
constexpr int kDefaultWidthTwips = 4800;
constexpr int kDefaultHeightTwips = 405;

QString FrameToolTip(int64_t number) {
    return QStringLiteral("Frame (%1) - Left click to set start, right to set end").arg(number);
}

int TwipsToPixels(int32_t twips) {
    return static_cast<int>(std::nearbyint(twips / double{QvTick::kTwipsPerPixel}));
}

// The 16-bit button code of the release: 1 left, 2 right, 4 middle; 0 for any other button.
int16_t ButtonCode(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

QvTick::QvTick(QWidget* parent) : QWidget(parent) {
    Tick element0;
    element0.left_twips = kTemplateLeftTwips;
    element0.width_twips = kTickWidthTwips;
    element0.height_twips = kTemplateHeightTwips;
    element0.tooltip = QStringLiteral("Left click to set start, right to set end");
    ticks_.push_back(element0);
    resize(sizeHint());
}

QSize QvTick::sizeHint() const {
    return {kDefaultWidthTwips / kTwipsPerPixel, kDefaultHeightTwips / kTwipsPerPixel};
}

void QvTick::CreateTicks(int32_t& TickCount) {
    ClearTicks();
    laid_out_size_ = size();
    const int32_t height_twips = HeightTwips();
    const TickPlan plan = PlanTicks(TickCount, WidthTwips(), ticks_[0].width_twips);
    if (plan.tick_count < TickCount) TickCount = plan.tick_count;
    // Without ticks the spacing keeps its previous value.
    if (plan.tick_space_twips) TickSpace = *plan.tick_space_twips;

    Tick& element0 = ticks_[0];
    element0.top_twips = 0;
    element0.height_twips = height_twips;
    element0.tooltip = FrameToolTip(TickLabelNumber(0, plan.label_step));
    element0.visible = true;

    const int32_t count = std::min(plan.tick_count, kMaxTickIndex);
    ticks_.reserve(static_cast<size_t>(count) + 1);
    for (int32_t i = 1; i <= count; ++i) {
        Tick tick = ticks_[0];
        tick.left_twips = TickLeftTwips(i, TickSpace, tick.width_twips);
        tick.tooltip = FrameToolTip(TickLabelNumber(i, plan.label_step));
        ticks_.push_back(tick);
    }
    TicksChanged();
}

void QvTick::ResizeTicks() {
    laid_out_size_ = size();
    const int highest = HighestTickIndex();
    if (highest < 1) return;
    if (auto space = TickSpaceFor(WidthTwips(), highest)) TickSpace = *space;
    const int32_t height_twips = HeightTwips();
    for (int i = 0; i <= highest; ++i) {
        Tick& tick = ticks_[static_cast<size_t>(i)];
        tick.top_twips = 0;
        tick.height_twips = height_twips;
        tick.left_twips = i == 0 ? 0 : TickLeftTwips(i, TickSpace, tick.width_twips);
        tick.visible = true;
    }
    TicksChanged();
}

void QvTick::ClearTicks() {
    ticks_.resize(1);
    ticks_[0].visible = false;
    TicksChanged();
}

void QvTick::Refresh() {
    strip_valid_ = false;
    repaint();
}

void QvTick::SetAutoRedraw(bool auto_redraw) {
    auto_redraw_ = auto_redraw;
    strip_valid_ = false;
    if (!auto_redraw_) strip_ = QPixmap();
    emit AutoRedrawChanged(auto_redraw_);
    update();
}

QRect QvTick::TickRectTwips(int index) const {
    if (index < 0 || index > HighestTickIndex()) return {};
    const Tick& tick = ticks_[static_cast<size_t>(index)];
    return {tick.left_twips, tick.top_twips, tick.width_twips, tick.height_twips};
}

bool QvTick::IsTickVisible(int index) const {
    return index >= 0 && index <= HighestTickIndex() && ticks_[static_cast<size_t>(index)].visible;
}

QString QvTick::TickToolTip(int index) const {
    if (index < 0 || index > HighestTickIndex()) return {};
    return ticks_[static_cast<size_t>(index)].tooltip;
}

int QvTick::TickIndexAt(const QPoint& point_px) const {
    // Later ticks lie on top of earlier ones where they overlap.
    for (int i = HighestTickIndex(); i >= 0; --i) {
        const Tick& tick = ticks_[static_cast<size_t>(i)];
        if (tick.visible && TickRectPixels(tick).contains(point_px)) return i;
    }
    return -1;
}

QRect QvTick::TickRectPixels(const Tick& tick) const {
    const int left = TwipsToPixels(tick.left_twips);
    const int top = TwipsToPixels(tick.top_twips);
    // At least one pixel each way, so every tick can be seen and clicked.
    const int right = std::max(left + 1, TwipsToPixels(tick.left_twips + tick.width_twips));
    const int bottom = std::max(top + 1, TwipsToPixels(tick.top_twips + tick.height_twips));
    return {left, top, right - left, bottom - top};
}

void QvTick::TicksChanged() {
    strip_valid_ = false;
    update();
}

bool QvTick::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int index = TickIndexAt(help->pos());
    if (index < 0) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const Tick& tick = ticks_[static_cast<size_t>(index)];
    QToolTip::showText(help->globalPos(), tick.tooltip, this, TickRectPixels(tick));
    return true;
}

void QvTick::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (!auto_redraw_) {
        PaintTicks(painter);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    const QSize pixel_size = size() * ratio;
    if (!strip_valid_ || strip_.size() != pixel_size) {
        strip_ = QPixmap(pixel_size);
        strip_.setDevicePixelRatio(ratio);
        strip_.fill(Qt::transparent);
        QPainter strip_painter(&strip_);
        PaintTicks(strip_painter);
        strip_valid_ = true;
    }
    painter.drawPixmap(0, 0, strip_);
}

void QvTick::PaintTicks(QPainter& painter) const {
    for (const Tick& tick : ticks_) {
        if (tick.visible) painter.fillRect(TickRectPixels(tick), Qt::black);
    }
}

void QvTick::mousePressEvent(QMouseEvent* event) {
    // Keep the press here, so that its release comes back to this control.
    event->accept();
}

void QvTick::mouseReleaseEvent(QMouseEvent* event) {
    const int16_t button = ButtonCode(event->button());
    const int index = button == 0 ? -1 : TickIndexAt(event->position().toPoint());
    if (index < 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    emit TickClick(button, static_cast<int16_t>(index),
                   static_cast<float>(ticks_[static_cast<size_t>(index)].left_twips));
}

void QvTick::resizeEvent(QResizeEvent* event) {
    strip_valid_ = false;
    // A control shown for the first time gets a resize for the size it already had; only a
    // change of size spreads the ticks (and moves element 0 to the left edge).
    if (event->size() != laid_out_size_) ResizeTicks();
    QWidget::resizeEvent(event);
}
