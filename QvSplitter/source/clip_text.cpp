// DescribeTime and the trimmed-clip line.
#include "source/clip_text.h"

#include "shell/frm_splitter.h"
#include "source/time_text.h"

QString DescribeTime(frmSplitter& f, double time_s, const QString& mode) {
    QString words = DescribeTimeText(time_s, mode);
    f.lblNet->clear();
    auto start_s = TypedNumber(f.lblStartTimeValue->text());
    auto end_s = TypedNumber(f.lblStopTimeValue->text());
    if (start_s && end_s) f.lblNet->setText(ClipLineText(*start_s, *end_s));
    return words;
}
