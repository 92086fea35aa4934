// Signals and events of the source controls, each to its command.
#include "source/source_handlers.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "shell/busy_cursor.h"
#include "shell/frm_splitter.h"
#include "source/position_bar.h"
#include "source/selection_editing.h"
#include "source/snapshots.h"
#include "tickbar/qv_tick.h"

namespace {

bool IsEnter(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Mouse and key events that Qt's widgets do not turn into signals of their own: double-clicks
// on the panel titles, Enter held on a step button, presses on the slider, and marker drags.
class SourceEvents : public QObject {
public:
    explicit SourceEvents(frmSplitter& f) : QObject(&f), f_(f) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            if (watched == f_.Label4) StartAtFirstFrame(f_);
            if (watched == f_.Label5) EndAtLastFrame(f_);
        }
        if (IsEnter(event)) {
            // Each key repeat is one more press; a press during a running step is ignored.
            if (auto* button = qobject_cast<QPushButton*>(watched)) {
                button->click();
                return true;
            }
        }
        if (watched == f_.ctrlSlider) SliderEvent(event);
        if (watched == f_.imgSplitter || watched == f_.imgSplitter2 || watched == f_.PositionBar)
            return MarkerEvent(watched, event);
        return false;
    }

private:
    // Any press on the slider, on its handle or its groove, holds the one-second refresh
    // until the button comes up.
    void SliderEvent(QEvent* event) {
        if (event->type() == QEvent::MouseButtonPress) f_.tmrTimer->stop();
        if (event->type() == QEvent::MouseButtonRelease) {
            Pump();
            f_.tmrTimer->start();
        }
    }

    bool MarkerEvent(QObject* watched, QEvent* event) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                if (watched == f_.PositionBar) return false;
                BeginMarkerDrag(f_, watched == f_.imgSplitter2);
                f_.PositionBar->grabMouse();  // the marker hides; the bar follows the drag
                return true;
            case QEvent::MouseMove: {
                if (watched != f_.PositionBar) return false;
                auto* mouse = static_cast<QMouseEvent*>(event);
                MoveMarkerDrag(f_,
                               f_.PositionBar->mapFromGlobal(mouse->globalPosition()).x() * 15.0);
                return true;
            }
            case QEvent::MouseButtonRelease:
                if (!f_.bDragStart && !f_.bDragEnd) return false;
                f_.PositionBar->releaseMouse();
                EndMarkerDrag(f_);
                return true;
            default:
                return false;
        }
    }

    frmSplitter& f_;
};

void ConnectButtons(frmSplitter& f) {
    QObject::connect(f.cmdSelStart, &QPushButton::clicked, &f, [&f] { SetStart(f); });
    QObject::connect(f.cmdSetStop, &QPushButton::clicked, &f, [&f] { SetEnd(f); });
    QObject::connect(f.txtStart, &QLineEdit::returnPressed, &f, [&f] { SetStart(f); });
    QObject::connect(f.txtEnd, &QLineEdit::returnPressed, &f, [&f] { SetEnd(f); });
    QObject::connect(f.Command1, &QPushButton::clicked, &f, [&f] { StartFromSelected(f); });
    QObject::connect(f.Command2, &QPushButton::clicked, &f, [&f] { EndFromSelected(f); });
    QObject::connect(f.cmdStartUp, &QPushButton::clicked, &f, [&f] { StepStart(f, +1); });
    QObject::connect(f.cmdStartDown, &QPushButton::clicked, &f, [&f] { StepStart(f, -1); });
    QObject::connect(f.cmdEndUp, &QPushButton::clicked, &f, [&f] { StepEnd(f, +1); });
    QObject::connect(f.cmdEndDown, &QPushButton::clicked, &f, [&f] { StepEnd(f, -1); });
}

}  // namespace

QObject* ConnectSourceHandlers(frmSplitter& f) {
    ConnectLabelReactions(f);
    ConnectButtons(f);
    QObject::connect(f.ctrlSlider, &SelectionSlider::Scrolled, &f, [&f] { SliderScrolled(f); });
    QObject::connect(f.tmrTimer, &QTimer::timeout, &f, [&f] { RefreshSelectedFrame(f); });
    QObject::connect(f.QvTick1, &QvTick::TickClick, &f,
                     [&f](int16_t button, int16_t, float x) { TickClicked(f, button, x); });

    auto* events = new SourceEvents(f);
    for (QObject* watched : std::initializer_list<QObject*>{
             f.Label4, f.Label5, f.cmdStartUp, f.cmdStartDown, f.cmdEndUp, f.cmdEndDown,
             f.ctrlSlider, f.imgSplitter, f.imgSplitter2, f.PositionBar})
        watched->installEventFilter(events);
    return events;
}
