// WaitSeconds: a wait that leaves the window responsive.
#include "shell/wait_seconds.h"

#include <QDeadlineTimer>
#include <QEventLoop>

#include "shell/busy_cursor.h"

void WaitSeconds(double seconds) {
    BusyCursor busy;
    QDeadlineTimer deadline(static_cast<qint64>(seconds * 1000));
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(
            QEventLoop::AllEvents,
            static_cast<int>(std::min<qint64>(50, std::max<qint64>(1, deadline.remainingTime()))));
}
