// Numbers written in the user's number format, as the player's boxes and the half dialog show
// them.
#pragma once

#include <QLocale>
#include <QString>

/// Shortest text of the value in `locale` (its decimal separator, no group separators):
/// 50.5 gives "50.5" in English and "50,5" in German, 2 gives "2".
QString UserNumberText(double value, const QLocale& locale = QLocale());
