// Number and time texts, and the words for a time.
#include "source/time_text.h"

#include <QRegularExpression>
#include <cmath>

#include "render-recipe/rounding.h"

// Turns numbers, frame positions and times into display strings, and reads typed or shown strings
// back as numbers. Decimals go out through DecimalText, which rounds before it looks at the sign,
// so -0.001 gives "0" and not "-0". Times in words all pass through TimeWords. The clip line first
// parses both texts with Hundredths, so its difference is taken in integers and not in binary
// fractions.
QString DecimalText(double value) {
    double rounded = RoundTwoDecimals(value);
    if (rounded == 0.0) return QStringLiteral("0");
    // The fixed two decimals keep the trimming inside the fraction: "100.00" shrinks to "100." and
    // then loses the point. The sign stays off until the end so that the "0." test also works for
    // -0.5, which becomes "-.5".
    QString text = QString::number(std::fabs(rounded), 'f', 2);
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
    if (text.startsWith(QStringLiteral("0."))) text.remove(0, 1);
    return rounded < 0 ? u'-' + text : text;
}

QString FrameTimeText(int32_t frame, double frame_rate) {
    if (frame_rate == 0.0) return QStringLiteral("0");
    return DecimalText(frame / frame_rate);
}

QString TimeWords(int64_t seconds) {
    int64_t h = seconds / 3600;
    int64_t m = (seconds - 3600 * h) / 60;
    int64_t s = seconds - 3600 * h - 60 * m;
    QString words = h == 1 ? QStringLiteral("1 hour ") : QString::number(h) + " hours ";
    words += m == 1 ? QStringLiteral(", 1 minute ") : ", " + QString::number(m) + " minutes ";
    words += s == 1 ? QStringLiteral(", 1 second.") : ", " + QString::number(s) + " seconds.";
    return words;
}

QString DescribeTimeText(double time_s, const QString& mode) {
    QString words = TimeWords(RoundHalfEven64(time_s));
    if (mode == QStringLiteral("end")) return "Total time = " + words;
    if (mode == QStringLiteral("start")) return "Start time = " + words;
    return words;
}

QString ClipLineText(const QString& start_text, const QString& end_text) {
    auto start = Hundredths(start_text);
    auto end = Hundredths(end_text);
    if (!start || !end || *end <= *start) return {};
    // With "1.5" and "4.25" this is 425 - 150 = 275, so 2 seconds.
    return "Trimmed clip: " + TimeWords((*end - *start) / 100);
}

QString ClipFramesText(int32_t start, int32_t end) {
    if (end <= start) return {};
    if (end - start == 1) return "Frame " + QString::number(start) + " (1 frame).";
    return "Frames " + QString::number(start) + " to " + QString::number(end - 1) + " (" +
           QString::number(int64_t(end) - start) + " frames).";
}

std::optional<int64_t> Hundredths(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*([+-]?)(?:(\d+)\.?(\d*)|\.(\d+))\s*$)"));
    auto match = number.match(text);
    if (!match.hasMatch()) return std::nullopt;
    QString whole = match.captured(2);
    while (whole.size() > 1 && whole.startsWith(u'0')) whole.remove(0, 1);
    // Leading zeros do not count towards the limit; 15 digits times 100 still fit in 64 bits.
    if (whole.size() > 15) return std::nullopt;
    const QString fraction = match.captured(3) + match.captured(4);
    int64_t value = whole.toLongLong() * 100 + QString(fraction + "00").left(2).toLongLong();
    // Digits past the second decimal round the last one, halves to even.
    const QString rest = fraction.mid(2);
    if (!rest.isEmpty() && rest[0] >= u'5') {
        // 12.345 is a tie on an even 1234 and stays, 12.355 goes from 1235 to 1236, and 12.3451 is
        // no tie and gives 1235.
        const bool tie = rest[0] == u'5' && rest.count(u'0') == rest.size() - 1;
        if (!tie || value % 2 != 0) ++value;
    }
    return match.captured(1) == u'-' ? -value : value;
}

std::optional<double> TypedNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)\s*$)"));
    if (!number.match(text).hasMatch()) return std::nullopt;
    return text.trimmed().toDouble();
}

double LabelNumber(const QString& text) {
    static const QRegularExpression leading(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+))"));
    auto match = leading.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}
