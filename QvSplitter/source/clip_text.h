// The words for a time, and the trimmed-clip line that follows every description.
#pragma once

#include <QString>

class frmSplitter;

/// The words for `time_s` (see DescribeTimeText); also rewrites lblNet from the start and end
/// time labels.
QString DescribeTime(frmSplitter& f, double time_s, const QString& mode);
