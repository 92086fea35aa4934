// Texts of numbers and times as the window shows them, and the words for a time.
#pragma once

#include <QString>
#include <optional>

/// Two decimals at most (halves to even), a point, no leading zero below one, no trailing
/// zeros: 0.5 gives ".5", 4 gives "4", 12.25 gives "12.25".
QString DecimalText(double value);

/// The time of frame `frame` at `frame_rate` as DecimalText; "0" when the rate is 0.
QString FrameTimeText(int32_t frame, double frame_rate);

/// Words for a whole number of seconds: "0 hours , 1 minute , 1 second."
QString TimeWords(int64_t seconds);

/// The described time: the time rounded to whole seconds (halves to even) in words, with
/// "Total time = " for mode "end" and "Start time = " for mode "start" (exact case).
QString DescribeTimeText(double time_s, const QString& mode);

/// The trimmed-clip line for the texts of the two time labels: "Trimmed clip: " and the words
/// for the difference truncated to whole seconds, counted in hundredths as the texts are
/// written; empty when end is not after start or a text is not a number.
QString ClipLineText(const QString& start_text, const QString& end_text);

/// What the saved clip holds, for the clip line: the end frame is the first frame not saved,
/// so start..end holds start to end - 1 ("Frames 4 to 28 (25 frames)."); empty when the end is
/// not after the start.
QString ClipFramesText(int32_t start, int32_t end);

/// A decimal text (as TypedNumber takes it) in hundredths, exactly, halves to even beyond the
/// second decimal; empty for anything else or past 15 whole digits.
std::optional<int64_t> Hundredths(const QString& text);

/// A typed entry: plain integers and decimals with a point pass (blanks around allowed);
/// empty text, letters and anything else give nothing.
std::optional<double> TypedNumber(const QString& text);

/// The decimal number at the start of a label's text; 0 when there is none.
double LabelNumber(const QString& text);
