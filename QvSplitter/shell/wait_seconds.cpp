// WaitSeconds: a wait that leaves the window responsive.
#include "shell/wait_seconds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>

#include "shell/busy_cursor.h"

void WaitSeconds(double seconds) {
    BusyCursor busy;
    QElapsedTimer clock;  // monotonic: a clock change or midnight does not matter
    clock.start();
    const qint64 wait_ms = seconds > 0 ? static_cast<qint64>(seconds * 1000) : 0;
    do {
        const qint64 left_ms = std::max<qint64>(1, wait_ms - clock.elapsed());
        QCoreApplication::processEvents(QEventLoop::AllEvents,
                                        static_cast<int>(std::min<qint64>(50, left_ms)));
    } while (clock.elapsed() < wait_ms);
}
