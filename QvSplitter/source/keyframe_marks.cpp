// Keyframe marks beside the frame numbers and over the position bar.
#include "source/keyframe_marks.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "source/keyframe_rules.h"

namespace {

// Two child widgets draw over a parent and follow its size: each installs itself as an event
// filter there, sets its own geometry again on a resize and lets the event go on. The badge is
// only placed here and starts hidden, so a caller decides when it shows. The strokes are worked
// out at each paint from the stored keyframes, the frame count and the present width, so a resize
// needs no new data.
constexpr int kMarkHeightPx = 6;

}  // namespace

KeyframeBadge::KeyframeBadge(QLabel* value) : QLabel(QStringLiteral("Key"), value) {
    setStyleSheet(QStringLiteral(
        "background: rgb(255, 212, 0); color: black; font-weight: bold; padding: 0px 3px"));
    setToolTip(QStringLiteral("A keyframe: decoding can start at this frame"));
    setAlignment(Qt::AlignCenter);
    adjustSize();
    PlaceAtRightEnd();
    hide();
    value->installEventFilter(this);
}

bool KeyframeBadge::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) PlaceAtRightEnd();
    // False passes the resize on to the label itself; true would swallow it.
    return false;
}

void KeyframeBadge::PlaceAtRightEnd() {
    const QWidget* value = parentWidget();
    resize(width(), std::min(sizeHint().height(), value->height()));
    move(value->width() - width(), (value->height() - height()) / 2);
}

KeyframeMarks::KeyframeMarks(QWidget* bar) : QWidget(bar) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setToolTip(QStringLiteral("Keyframes"));
    setGeometry(bar->rect());
    bar->installEventFilter(this);
}

void KeyframeMarks::SetKeyframes(std::vector<int64_t> keyframes, int64_t frame_count) {
    keyframes_ = std::move(keyframes);
    frame_count_ = frame_count;
    raise();  // above the markers and the selection bar
    update();
}

std::vector<int> KeyframeMarks::Positions() const {
    return KeyframeMarkPositions(keyframes_, frame_count_, width());
}

bool KeyframeMarks::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
}

// A dark edge keeps the yellow stroke visible on the green and red markers and the grey bar.
void KeyframeMarks::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int top = height() - kMarkHeightPx;
    for (int x : Positions()) {
        // The last frame of a 200-pixel bar falls on x = 200, outside the widget; capped at 198,
        // both yellow columns stay visible.
        const int left = std::min(x, width() - 2);
        // The dark rectangle goes first, one pixel wider on either side and one higher, so the
        // yellow painted over it leaves a rim.
        painter.fillRect(left - 1, top - 1, 4, kMarkHeightPx + 1, QColor(40, 40, 40));
        painter.fillRect(left, top, 2, kMarkHeightPx, QColor(255, 212, 0));
    }
}
