// The keyframe marks over the position bar: short yellow strokes at the foot of the bar, drawn
// only where they stay apart. Clicks and drags pass through to the bar beneath.
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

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
