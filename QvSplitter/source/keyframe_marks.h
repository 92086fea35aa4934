// The keyframe marks: the badge at the right end of a panel's frame number, and short yellow
// strokes at the foot of the position bar, drawn only where they stay apart.
#pragma once

#include <QLabel>
#include <QWidget>
#include <cstdint>
#include <vector>

/// "Key", at the right end of `value` (a frame number, drawn from the left) and following
/// its size; hidden until shown.
class KeyframeBadge : public QLabel {
public:
    explicit KeyframeBadge(QLabel* value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceAtRightEnd();
};

/// The strokes over the position bar. Clicks and drags pass through to the bar beneath.
class KeyframeMarks : public QWidget {
public:
    /// Covers `bar` and follows its size.
    explicit KeyframeMarks(QWidget* bar);
    /// The keyframes of a movie of `frame_count` frames; none clears the marks.
    void SetKeyframes(std::vector<int64_t> keyframes, int64_t frame_count);
    /// The marks' left edges in pixels, as drawn now.
    std::vector<int> Positions() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<int64_t> keyframes_;
    int64_t frame_count_ = 0;
};
