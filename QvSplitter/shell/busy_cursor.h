// The busy pointer while a command works, restored on every way out.
#pragma once

#include <QApplication>
#include <QCursor>

class BusyCursor {
public:
    explicit BusyCursor(Qt::CursorShape shape = Qt::BusyCursor) {
        QApplication::setOverrideCursor(QCursor(shape));
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    ~BusyCursor() noexcept { Restore(); }

    /// Back to the normal pointer now rather than at the end of the scope.
    void Restore() noexcept {
        if (active_) QApplication::restoreOverrideCursor();
        active_ = false;
    }

private:
    bool active_ = true;
};

/// Lets pending window events run, as the long commands do between their steps.
inline void Pump() { QCoreApplication::processEvents(); }
